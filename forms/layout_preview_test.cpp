// The layout's preview picture for the print windows: the stored one, or one made through
// the program's maker when the layout has none, once a run for each file, and never for a
// Form Group or a signed layout.
#include "forms/layout_preview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "forms/form_group_file.h"
#include "forms/form_layout_file.h"
#include "forms/form_print_test_util.h"
#include "foundation/memory.h"
#include "foundation/process_state.h"
#include "storage/file_test_util.h"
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

TEST_F(LayoutPreviewTest, AFormGroupOrASignedLayoutIsLeftWithoutOne) {
  const std::string group = folder + "/Pack.prod";
  {
    FormGroup members;
    members.members = {"Tag.prod"};
    Owned<CXDataFile> file(new CXDataFile(group.c_str()));
    ASSERT_EQ(WriteFormGroup(*file, MakeFourCharCode("PROD"), members), noErr);
  }
  EXPECT_EQ(LayoutPreviewPicture(group), "");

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
