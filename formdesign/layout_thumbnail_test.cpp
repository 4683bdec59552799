// Layout thumbnails over the sample: an invoice layout and a form without records each get
// a PNG picture of their first page that reads back; a Form Group and a file that is no
// layout get none.
#include "formdesign/layout_thumbnail.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "forms/layout_preview.h"
#include "forms/form_group_file.h"
#include "forms/form_print_test_util.h"
#include "dialogs/report_folder_test_fixture.h"
#include "storage/x_data_file.h"

namespace {

class LayoutThumbnailTest : public ReportFolderTest {
 protected:
  void TearDown() override {
    std::error_code ignored;
    for (const std::string& path : written) std::filesystem::remove(path, ignored);
    ReportFolderTest::TearDown();
  }
  std::string Layout(const std::string& name, const char (&type)[5]) {
    FormLayout layout = form_test::Layout(type);
    layout.sections[0].push_back(form_test::Text("Page one"));
    written.push_back(reports + "/" + name);
    form_test::WriteLayoutFile(written.back(), layout);
    return written.back();
  }
  std::vector<std::string> written;
};

TEST_F(LayoutThumbnailTest, ALayoutKeepsAPictureOfItsFirstPage) {
  // Without the program's maker a layout's picture is only the one it keeps.
  const LayoutPreviewMaker maker = SetLayoutPreviewMakerRoutine(nullptr);
  for (const std::string& path : {Layout("Invoice.invc", "INVC"), Layout("Cover.rept", "REPT")}) {
    EXPECT_EQ(LayoutPreviewPicture(path), "") << "none before it is made";
    ASSERT_TRUE(MakeLayoutThumbnail(path)) << path;
    const std::string png = LayoutPreviewPicture(path);
    ASSERT_GT(png.size(), 8u) << path;
    EXPECT_EQ(png.substr(1, 3), "PNG") << path;
  }
  SetLayoutPreviewMakerRoutine(maker);
}

TEST_F(LayoutThumbnailTest, AGroupOrAFileThatIsNoLayoutHasNone) {
  FormGroup group;
  group.members = {"Cover.rept"};
  written.push_back(reports + "/Pack.rept");
  Owned<CXDataFile> file(new CXDataFile(written.back().c_str()));
  ASSERT_EQ(WriteFormGroup(*file, MakeFourCharCode("REPT"), group), noErr);
  file.reset();
  EXPECT_FALSE(MakeLayoutThumbnail(written.back()));
  written.push_back(reports + "/Stray.rept");
  std::ofstream(written.back()) << "no layout";
  EXPECT_FALSE(MakeLayoutThumbnail(written.back()));
  EXPECT_EQ(LayoutPreviewPicture(written.back()), "");
  EXPECT_FALSE(MakeLayoutThumbnail(reports + "/Missing.rept"));
}

}  // namespace
