// The Print Forms/Labels window over the sample's items: it offers the product layouts of
// the forms folders with their descriptions, prints the highlighted items (or, with "Print
// Highlighted Records Only" off, the whole list) into the PDF, and the document keeps the
// layout chosen for products; the chosen layout shows by its preview picture.
#include "lists/print_labels_window.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "controls/picture.h"
#include "controls/popup.h"
#include "forms/form_print_test_util.h"
#include "dialogs/sample_window_test_fixture.h"
#include "output/pdf_test_util.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "reports/run/report_settings.h"
#include "selection/search_expression.h"
#include "storage/file_test_util.h"
#include "storage/plugin_folders.h"
#include "storage/text_file_prompts.h"
#include "foundation/pstring.h"
#include "ui/framework/window.h"

namespace {

using Item = CPrintLabels::Item;

// The save dialog: the PDF goes to sSaveFolder under the name offered.
std::string sSaveFolder, sOffered;
// Stands in for the user: it notes the name offered, so a test can check it, and accepts it
// unchanged. The folder has to be set beforehand, which SetUp does.
bool AnswerSave(CFileSpec& spec, ConstStr255Param, ConstStr255Param name, const FourCharCode*, int) {
  sOffered = PStrToString(name);
  return spec.SetPath((sSaveFolder + "/" + sOffered).c_str());
}

// Pins the remembered ids along with the layout types, because a changed id would lose the choices
// documents already hold.
TEST(LabelsKindTest, EachListedTableHasItsLayoutTypeAndRememberedForm) {
  struct Case {
    std::int32_t table;
    FourCharCode type;
    std::int16_t remembered;
  };
  for (const Case& c : {Case{kNameTable, MakeFourCharCode("STMT"), 205},
                        Case{kProductTable, MakeFourCharCode("PROD"), 206},
                        Case{kJobTable, MakeFourCharCode("JOB_"), 207},
                        Case{kAssetTable, MakeFourCharCode("ASST"), 210}}) {
    LabelsKind kind;
    ASSERT_TRUE(LabelsKindOfTable(c.table, kind)) << c.table;
    EXPECT_EQ(kind.layoutType, c.type) << c.table;
    EXPECT_EQ(kind.rememberedId, c.remembered) << c.table;
  }
  // Transactions have no labels kind, so they stand for the tables that are turned down.
  LabelsKind none;
  EXPECT_FALSE(LabelsKindOfTable(kTransactionTable, none));
}

// Puts two product layouts into the custom forms folder and answers the save dialog, so that the
// real window and print run without a user.
class PrintLabelsWindowTest : public list_test::SampleWindowTest {
 protected:
  void SetUp() override {
    SampleWindowTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so it has to be checked
    // here before going on.
    if (HasFatalFailure()) return;
    // The tests count pages in the PDF, which needs this tool; without it they are skipped and do
    // not fail.
    if (!HaveTool("pdfinfo")) GTEST_SKIP() << "pdfinfo is not installed";
    SetUpPlugInFolders();
    forms = PlugInFolderSpec(PlugInFolder::CustomForms).GetPathString();
    ASSERT_FALSE(forms.empty());
    std::filesystem::create_directories(forms);
    // Two product layouts, one form a page; the second describes itself.
    for (const char* name : {"A Tags.prod", "B Tags.prod"}) {
      // One form a page makes the page count equal the number of records printed, which the tests
      // rely on.
      FormLayout layout = form_test::Layout("PROD");
      layout.sections[0].push_back(form_test::Text("<<Code>>", 10));
      // "A Tags.prod" keeps an empty comment, so the help line can be seen to change from empty to
      // this text.
      if (std::string(name) == "B Tags.prod") layout.comment = "Tags for the shelves";
      form_test::WriteLayoutFile(forms + "/" + name, layout);
    }
    sSaveFolder = MakeScratchFolder();
    dialogs.askSave = AnswerSave;
    SetTextFileDialogs(&dialogs);
  }
  void TearDown() override {
    // The dialogs object is a member of the fixture, so the pointer to it is withdrawn before the
    // fixture is destroyed.
    SetTextFileDialogs(nullptr);
    // The layouts lie in the program's own forms folder, where later scans for product layouts
    // would find them.
    for (const char* name : {"A Tags.prod", "B Tags.prod"}) std::filesystem::remove(forms + "/" + name);
    SampleWindowTest::TearDown();
  }
  static Owned<CSelection> Items(const char* search) {
    Owned<CSelection> found(NewSelection(kProductTable));
    RunSearchExpression(search, found.get(), false, true, nullptr, false);
    return found;
  }
  static CPopup& Popup(CPrintLabels& form, std::int16_t item) { return *dynamic_cast<CPopup*>(form.GetPane(item)); }
  // The PDF the save dialog named: the layout's name.
  static std::string Pdf(const char* layout) { return sSaveFolder + "/" + layout + ".pdf"; }

  std::string forms;
  TextFileDialogs dialogs;
};

// Runs the window twice over the same selections: first with the highlighted items and the second
// layout, then with the whole list, to see that the layout was remembered in between.
TEST_F(PrintLabelsWindowTest, PrintsTheHighlightedItemsOrTheWholeListAndRemembersTheLayout) {
  Owned<CSelection> highlighted = Items("Code = `W100` or Code = `W150`");
  Owned<CSelection> listed = Items("Code = `W@`");
  ASSERT_EQ(highlighted->Count(), 2);
  ASSERT_GT(listed->Count(), 2);
  // Shows that the answering function ran; without it the expectations inside could be passed over
  // unnoticed.
  bool shown = false;
  ASSERT_TRUE(RunAnswering<CPrintLabels>(
      [&](CPrintLabels& form) {
        shown = true;
        EXPECT_EQ(CWindow::GetTitle(form.window), "Print Forms/Labels...");
        EXPECT_EQ(form.GetTextString(Item::T_HIGHLIGHTED),
                  "2 selected records out of " + std::to_string(listed->Count()));
        EXPECT_TRUE(form.IsSet(Item::C_HIGHLIGHT));
        EXPECT_EQ(Popup(form, Item::M_FORM).ValueText(), "A Tags.prod");
        EXPECT_EQ(form.GetTextString(Item::T_HELP), "");
        // The help line is refreshed only in ItemHit, so the test reports the change of the popup
        // itself.
        Popup(form, Item::M_FORM).SetValue(2);
        form.ItemHit(Item::M_FORM);
        EXPECT_EQ(form.GetTextString(Item::T_HELP), "Tags for the shelves");
        Popup(form, Item::M_WHERE).SetValue(kTransactionFormsToPDF);
      },
      VK_RETURN, [&] { return RunPrintLabels(*highlighted, listed.get()); }));
  EXPECT_TRUE(shown);
  EXPECT_EQ(sOffered, "B Tags.pdf");
  // Two highlighted items at one form a page give two pages; the whole list would give more, as
  // the counts asserted above ensure.
  EXPECT_EQ(PdfPages(Pdf("B Tags")), 2);
  // 206 is the id for products, and the result is a popup value starting at 1, so 2 means "B
  // Tags.prod".
  EXPECT_EQ(FindDocumentPopupChoice({"A Tags.prod", "B Tags.prod"}, 206), 2);

  // The layout chosen last comes first; without the highlight option the whole list prints.
  std::filesystem::remove(Pdf("B Tags"));
  // The first PDF has been removed, so the pages counted below can only come from this run. The
  // popup is not touched: the remembered layout has to be there already.
  ASSERT_TRUE(RunAnswering<CPrintLabels>(
      [&](CPrintLabels& form) {
        EXPECT_EQ(Popup(form, Item::M_FORM).ValueText(), "B Tags.prod");
        // Turning the option off makes RunPrintLabels take the listed selection in place of the
        // highlighted one.
        form.SetChecked(Item::C_HIGHLIGHT, false);
        Popup(form, Item::M_WHERE).SetValue(kTransactionFormsToPDF);
      },
      VK_RETURN, [&] { return RunPrintLabels(*highlighted, listed.get()); }));
  EXPECT_EQ(PdfPages(Pdf("B Tags")), listed->Count());
}

// Looks only at the preview and leaves with Escape, so nothing prints and RunPrintLabels returns
// false, as expected.
TEST_F(PrintLabelsWindowTest, TheChosenLayoutShowsByItsPreviewPicture) {
  InstallPictureItems();  // as the program's frame does
  ASSERT_NO_FATAL_FAILURE(form_test::AddPreviewPicture(forms + "/B Tags.prod"));
  Owned<CSelection> highlighted = Items("Code = `W100`");
  EXPECT_FALSE(RunAnswering<CPrintLabels>(
      [&](CPrintLabels& form) {
        auto* page = dynamic_cast<CPicture*>(form.GetPane(Item::P_PAGE));
        // Inside the lambda a failed assertion leaves only the lambda; it still prevents the null
        // page from being used below.
        ASSERT_NE(page, nullptr);
        // The first layout was written without a picture and the second was given one above, so
        // both ways of getting a preview are covered.
        Popup(form, Item::M_FORM).SetValue(1);
        form.ItemHit(Item::M_FORM);
        EXPECT_TRUE(page->HasPicture()) << "A Tags kept no preview: the window has it made";
        Popup(form, Item::M_FORM).SetValue(2);
        form.ItemHit(Item::M_FORM);
        EXPECT_TRUE(page->HasPicture());
      },
      VK_ESCAPE, [&] { return RunPrintLabels(*highlighted, nullptr); }));
}

}  // namespace
