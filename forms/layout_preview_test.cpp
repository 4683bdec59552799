// The layout's preview picture for the print windows: the stored one, or one made through
// the program's maker when the layout has none, once a run for each file, and never for a
// signed layout; a Form Group's picture of its members' pictures cascaded.
#include "forms/layout_preview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "forms/form_group_file.h"
#include "forms/form_layout_file.h"
#include "forms/form_print_test_util.h"
#include "foundation/memory.h"
#include "foundation/process_state.h"
#include "platform/drawing/graphics.h"
#include "script/builtins/book_document_test_util.h"
#include "storage/file_test_util.h"
#include "storage/plugin_folders.h"
#include "storage/x_data_file.h"

namespace {

// How often the maker was asked for each file; it makes a picture unless the name says no.
std::map<std::string, int> sAsked;
bool MakePreview(const std::string& path) {
  ++sAsked[path];
  if (path.find("unwritable") != std::string::npos) return false;
  form_test::AddPreviewPicture(path);
  return true;
}

class LayoutPreviewTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    sAsked.clear();
    previous = SetLayoutPreviewMakerRoutine(&MakePreview);
    folder = MakeScratchFolder();
  }
  void TearDown() override { SetLayoutPreviewMakerRoutine(previous); }
  std::string Layout(const std::string& name) {
    FormLayout layout = form_test::Layout("PROD");
    layout.sections[0].push_back(form_test::Text("Tag"));
    const std::string path = folder + "/" + name;
    form_test::WriteLayoutFile(path, layout);
    return path;
  }
  std::string folder;
  LayoutPreviewMaker previous = nullptr;
};

TEST_F(LayoutPreviewTest, ALayoutWithoutAPictureHasItMadeOnceAndKeepsIt) {
  const std::string made = Layout("Tag.prod");
  EXPECT_FALSE(LayoutPreviewPicture(made).empty());
  EXPECT_FALSE(LayoutPreviewPicture(made).empty());
  EXPECT_EQ(sAsked[made], 1) << "the second time the stored picture is read";

  const std::string stored = Layout("Stored.prod");
  form_test::AddPreviewPicture(stored);
  EXPECT_FALSE(LayoutPreviewPicture(stored).empty());
  EXPECT_EQ(sAsked.count(stored), 0u);

  const std::string failing = Layout("unwritable.prod");
  EXPECT_EQ(LayoutPreviewPicture(failing), "");
  EXPECT_EQ(LayoutPreviewPicture(failing), "");
  EXPECT_EQ(sAsked[failing], 1) << "a file that could not take it is not printed again";
  EXPECT_EQ(LayoutPreviewPicture(""), "");
}

// A saved group [Red, #, Missing, Blue] keeps the picture of its members: three that are no
// pause shrink each picture to 64 per cent (1.25 x 0.8^3); Red's stands 10 pixels in from the
// top left, Blue's, in the fourth place of four, 36 pixels further down and right over it,
// the button face around them; the missing member draws nothing. A group saved before it
// kept one gets the same picture made when it is shown; it is never printed.
class GroupPictureTest : public book_test::BookDocumentTest {
 protected:
  void SetUp() override {
    book_test::BookDocumentTest::SetUp();
    if (HasFatalFailure()) return;
    sAsked.clear();
    previous = SetLayoutPreviewMakerRoutine(&MakePreview);
    SetUpPlugInFolders();
    ASSERT_TRUE(EnsureCustomPluginsFolder());
  }
  void TearDown() override {
    SetLayoutPreviewMakerRoutine(previous);
    ResetPlugInFolders();
    book_test::BookDocumentTest::TearDown();
  }
  LayoutPreviewMaker previous = nullptr;
};

TEST_F(GroupPictureTest, AFormGroupsPictureCascadesItsMembersPictures) {
  const std::string forms = PlugInFolderSpec(PlugInFolder::CustomForms).GetPathString();
  ASSERT_NO_FATAL_FAILURE(form_test::WriteColouredLayout(forms + "/Red.prod", "PROD", 0xFFFF0000));
  ASSERT_NO_FATAL_FAILURE(form_test::WriteColouredLayout(forms + "/Blue.prod", "PROD", 0xFF0000FF));
  const std::string group = forms + "/Pack.prod";
  FormGroup members;
  members.members = {"Red.prod", "#", "Missing.prod", "Blue.prod"};
  {
    Owned<CXDataFile> file(new CXDataFile(group.c_str()));
    ASSERT_EQ(WriteFormGroup(*file, MakeFourCharCode("PROD"), members), noErr);
  }
  Owned<CXDataFile> file(new CXDataFile(group.c_str()));
  Handle bmp = file->GetResourceData(kGroupPreviewType, -1);
  ASSERT_NE(bmp, nullptr) << "no picture saved with the group";
  EXPECT_EQ(std::string(*bmp, 2), "BM");
  file.reset();
  const std::unique_ptr<ImageSurface> shown = DecodeImage(LayoutPreviewPicture(group));
  ASSERT_TRUE(shown);
  ASSERT_EQ(shown->Width(), 100);
  ASSERT_EQ(shown->Height(), 100);
  const std::uint32_t face = shown->Pixel(2, 97);
  EXPECT_NE(face, 0xFFFF0000u);
  EXPECT_NE(face, 0xFF0000FFu);
  const struct {
    int x, y;
    std::uint32_t argb;
  } places[] = {{12, 12, 0xFFFF0000}, {55, 20, 0xFFFF0000}, {55, 55, 0xFF0000FF}, {99, 99, face}, {90, 90, 0xFF0000FF},
                {80, 20, face}};
  for (const auto& place : places)
    EXPECT_EQ(shown->Pixel(place.x, place.y), place.argb) << place.x << "," << place.y;
  EXPECT_EQ(MakeGroupPreview(members.members), LayoutPreviewPicture(group)) << "made as saved";
  EXPECT_TRUE(sAsked.empty()) << "the group was not printed";
}

TEST_F(LayoutPreviewTest, ASignedLayoutIsLeftWithoutOne) {
  const std::string signedLayout = Layout("Signed.prod");
  {
    Owned<CXDataFile> file(new CXDataFile(signedLayout.c_str()));
    Handle signature = NewHandle(4);
    std::memcpy(*signature, "sign", 4);
    ASSERT_EQ(file->AddResource(MakeFourCharCode("Priv"), 0, signature), noErr);
  }
  Owned<CXDataFile> check(new CXDataFile(signedLayout.c_str()));
  ASSERT_TRUE(FormLayoutFileIsSigned(*check));
  check.reset();
  EXPECT_EQ(LayoutPreviewPicture(signedLayout), "");
  EXPECT_TRUE(sAsked.empty()) << "the maker was not asked";
}

}  // namespace
