// The Print Form window over the sample, with forms without records of the test's own in the
// custom Reports folder: the window shows what a layout or Form Group says of itself (an
// expression's value for a description beginning "=") and its thumbnail, gives back where
// the pages go, and the print writes a form's one page, or each member of a group to a file of its own.
#include "printwin/print_report_form_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "controls/picture.h"
#include "controls/popup.h"
#include "formdesign/layout_thumbnail.h"
#include "forms/layout_preview.h"
#include "forms/form_group_file.h"
#include "forms/form_print_test_util.h"
#include "output/pdf_test_util.h"
#include "platform/testing/run_tool.h"
#include "dialogs/report_folder_test_fixture.h"
#include "storage/file_test_util.h"
#include "storage/x_data_file.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/pane.h"

namespace {

using Item = CPrintReportForm::Item;

// Puts four files into the reports folder: two layouts, a group naming both, and a text file that
// only has a report's extension. Between them they give a computed description, a plain one, a
// group's own and none.
class PrintReportFormTest : public ReportFolderTest {
 protected:
  void SetUp() override {
    ReportFolderTest::SetUp();
    // A fatal failure in the base SetUp returns from that method only. Without this check the
    // files would be written although the folder may not have been set up.
    if (HasFatalFailure()) return;
    // The text between << and >> is an expression, so the page prints "Cover page 5", which the
    // print test looks for. The comment begins with "=" and is evaluated too.
    WriteForm("Cover.rept", "Cover page <<2 + 3>>", "=\"For \" + Company_Name");
    WriteForm("Notes.rept", "Notes page", "Plain words");
    FormGroup group;
    group.members = {"Cover.rept", "Notes.rept"};
    group.comment = "Two forms";
    Owned<CXDataFile> file(new CXDataFile(Path("Pack.rept").c_str()));
    ASSERT_EQ(WriteFormGroup(*file, MakeFourCharCode("REPT"), group), noErr);
    std::ofstream(Path("Stray.rept")) << "no layout";
  }
  void TearDown() override {
    // With the error_code overload a failed removal does not throw, so the loop goes on and the
    // base TearDown still runs.
    std::error_code ignored;
    for (const char* name : {"Cover.rept", "Notes.rept", "Pack.rept", "Stray.rept"})
      std::filesystem::remove(Path(name), ignored);
    ReportFolderTest::TearDown();
  }
  std::string Path(const std::string& name) const { return reports + "/" + name; }
  // Adds one text to the first section of the helper's layout, which must therefore have at least
  // one section: the index is not checked.
  void WriteForm(const std::string& name, const std::string& text, const std::string& comment) {
    FormLayout layout = form_test::Layout("REPT");
    layout.sections[0].push_back(form_test::Text(text, 10));
    layout.comment = comment;
    form_test::WriteLayoutFile(Path(name), layout);
  }
  // If pdftotext gives no result the text is empty, and a search in it then fails the test in the
  // ordinary way.
  static std::string Text(const std::string& pdf) { return RunOracle({"pdftotext", pdf, "-"}).value_or(""); }
};

// A file that is no layout, a missing file and an empty path all give an empty description, not an
// error.
TEST_F(PrintReportFormTest, TheDescriptionShownIsTheLayoutsOwnOrItsExpressionsValue) {
  const struct {
    const char* file;
    const char* shown;
  } cases[] = {{"Cover.rept", "For Duvi Widgets Ltd"},
               {"Notes.rept", "Plain words"},
               {"Pack.rept", "Two forms"},
               {"Stray.rept", ""},
               {"Missing.rept", ""}};
  for (const auto& c : cases) EXPECT_EQ(ReportFormHelp(Path(c.file)), c.shown) << c.file;
  EXPECT_EQ(ReportFormHelp(""), "");
}

TEST_F(PrintReportFormTest, TheWindowShowsTheDescriptionAndGivesBackTheDestination) {
  ReportFormOptions options;
  options.path = Path("Cover.rept");
  // Captures options by reference, so both runs below share them: what the first run writes back
  // is what the second opens on.
  const auto run = [&] { return RunModalForm(new CPrintReportForm, kPrintReportFormForm, &options, nullptr); };
  EXPECT_TRUE(RunAnswering<CPrintReportForm>(
      [](CPrintReportForm& form) {
        EXPECT_EQ(form.GetTextString(Item::T_HELP), "For Duvi Widgets Ltd");
        auto* where = dynamic_cast<CPopup*>(form.GetPane(Item::M_WHERE));
        ASSERT_NE(where, nullptr);
        // Options that name no destination open the window on the preview.
        EXPECT_EQ(where->GetValue(), kReportFormToPreview);
        where->SetValue(kReportFormToPDF);
      },
      VK_RETURN, run));
  EXPECT_EQ(options.destination, kReportFormToPDF);
  // The window opens on the options' destination; Cancel answers false.
  EXPECT_FALSE(RunAnswering<CPrintReportForm>(
      [](CPrintReportForm& form) {
        EXPECT_EQ(dynamic_cast<CPopup*>(form.GetPane(Item::M_WHERE))->GetValue(), kReportFormToPDF);
      },
      VK_ESCAPE, run));
}

TEST_F(PrintReportFormTest, TheWindowShowsTheFormsThumbnailAndNoneForAGroup) {
  InstallPictureItems();  // as the program's frame does
  // Only Cover gets its thumbnail beforehand. Notes makes the window produce one itself, and Pack,
  // a group, must show none.
  ASSERT_TRUE(MakeLayoutThumbnail(Path("Cover.rept")));
  for (const char* name : {"Cover.rept", "Notes.rept", "Pack.rept"}) {
    ReportFormOptions options;
    options.path = Path(name);
    // As a std::string the name is compared by its text below; two char pointers would be compared
    // by address.
    const std::string shown = name;
    EXPECT_FALSE(RunAnswering<CPrintReportForm>(
        [&](CPrintReportForm& form) {
          auto* page = dynamic_cast<CPicture*>(form.GetPane(Item::P_PAGE));
          ASSERT_NE(page, nullptr);
          // Notes kept no picture: the window has it made; a Form Group has none.
          EXPECT_EQ(page->HasPicture(), shown != "Pack.rept") << shown;
          // For the group the pane must be hidden as well as empty.
          EXPECT_EQ(page->shown, shown != "Pack.rept") << shown;
        },
        VK_ESCAPE, [&] { return RunModalForm(new CPrintReportForm, kPrintReportFormForm, &options, nullptr); }));
  }
}

TEST_F(PrintReportFormTest, AFormPrintsOnceAndAGroupEachMemberToAFileOfItsOwn) {
  if (!HaveTool("pdfinfo") || !HaveTool("pdftotext")) GTEST_SKIP() << "poppler-utils are not installed";
  const std::string folder = MakeScratchFolder();
  ReportFormOptions form{Path("Cover.rept"), kReportFormToPDF, folder + "/Cover.pdf"};
  std::string error;
  ASSERT_TRUE(PrintReportForm(form, error)) << error;
  EXPECT_EQ(PdfPages(form.output), 1);
  EXPECT_NE(Text(form.output).find("Cover page 5"), std::string::npos) << Text(form.output);

  // The first member takes the output name as given and the second gets a number before the
  // extension: Pack.pdf holds the Cover page, Pack-2.pdf the Notes page.
  ReportFormOptions pack{Path("Pack.rept"), kReportFormToPDF, folder + "/Pack.pdf"};
  ASSERT_TRUE(PrintReportForm(pack, error)) << error;
  EXPECT_NE(Text(folder + "/Pack.pdf").find("Cover page"), std::string::npos);
  EXPECT_NE(Text(folder + "/Pack-2.pdf").find("Notes page"), std::string::npos) << Text(folder + "/Pack-2.pdf");

  // A file that is no layout must make the print return false and leave a message in error.
  ReportFormOptions stray{Path("Stray.rept"), kReportFormToPDF, folder + "/Stray.pdf"};
  EXPECT_FALSE(PrintReportForm(stray, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
