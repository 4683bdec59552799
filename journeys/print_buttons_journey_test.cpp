// Journeys of the Print buttons of the program's windows: each prints what the window shows
// to a PDF that the user names in the save dialog (through the print preview's PDF where
// the window previews first), and the PDF reads back with the window's figures; the About
// box's System Info prints straight to the Documents folder. Printing changes nothing in
// the books.
//
// journey: button "Diagnostics" "Print"
// journey: button "Name" "Print"
// journey: button "Item" "Print"
// journey: button "Bank Reconciliation" "Print"
// journey: button "Banking" "Print"
// journey: button "Settings" "Print"
// journey: button "Brantovale" "Print"
// journey: button "Accounts QuickSetup" "Print"
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "journeys/journey.h"

namespace fs = std::filesystem;

namespace {

constexpr char kPdfDialog[] = "Please name the PDF file";

class PrintButtonsJourney : public CPrintingJourney {
 protected:
  // The save dialog (suggesting suggested) answered with pdf, and the program's word that the
  // PDF was saved taken; nothing more when the dialog does not show.
  void NamePdf(const std::string& suggested, const std::string& pdf) {
    ASSERT_TRUE(WaitForWindow(kPdfDialog)) << Screen();
    EXPECT_TRUE(ShowsText(suggested, kPdfDialog)) << Screen();
    AnswerFileDialog(kPdfDialog, pdf);
    if (ShowsText("The PDF has been saved.")) Answer("OK");
  }
  // The print preview of that title's PDF button, the PDF named; the preview then closed by
  // its close box.
  void PdfFromPreview(const std::string& preview, const std::string& suggested, const std::string& pdf) {
    std::string shown;
    for (const std::string& title : Titles())
      if (title.rfind(preview + " @ ", 0) == 0) shown = title;
    ASSERT_FALSE(shown.empty()) << "no preview " << preview << ": " << Screen();
    Click("PDF", shown);
    ASSERT_NO_FATAL_FAILURE(NamePdf(suggested, pdf));
    CloseWindow(shown);
  }
};

// A window opened as the user opens it, its Print pressed and what the user then sees
// answered; the PDF holds the window's figures.
struct PrintCase {
  const char* window;
  std::function<void()> open;  // from the sample's frame to the window in front
  const char* button;
  const char* preview;    // the print preview's title before " @ ", "" when the dialog comes at once
  const char* suggested;  // the PDF's name the dialog suggests
  std::vector<const char*> printed;
  std::function<void()> leave;  // back to the frame, the books as they were
};

TEST_F(PrintButtonsJourney, EachWindowPrintsWhatItShowsToAPdf) {
  const auto cancel = [this](const char* window) {
    return [this, window] {
      Click("Cancel", window);
      if (Shows("Brantovale") && ShowsText("Discard", "Brantovale")) Answer("Discard");
      EXPECT_TRUE(WaitUntilGone(window)) << Screen();
    };
  };
  const PrintCase cases[] = {
      {"Diagnostics",
       [this] {
         Choose({"File", "Diagnostics..."});
         ASSERT_TRUE(WaitForWindow("Diagnostics"));
         Click("Start", "Diagnostics");
         Wait(2000);
       },
       "Print", "", "Diagnostics.pdf", {"Diagnosing document: Duvi Widgets Zint", "Transactions OK"},
       [this] {
         Click("Close", "Diagnostics");
         EXPECT_TRUE(WaitUntilGone("Diagnostics")) << Screen();
       }},
      {"Name",
       [this] {
         Choose({"Show", "Names"});
         ASSERT_TRUE(WaitForWindow("Names"));
         DoubleClick("EDGE", "Names");
         ASSERT_TRUE(WaitForWindow("Name"));
         Click("Contacts", "Name");
         Click("Add Memo", "Name");
         Keys("Tab");
         Type("Called about the March order");
         Keys("Tab");
       },
       "Print", "", "Contact memos.pdf", {"Called about the March order"}, cancel("Name")},
      {"Item",
       [this] {
         Choose({"Show", "Items"});
         ASSERT_TRUE(WaitForWindow("Items"));
         DoubleClick("KIT1", "Items");
         ASSERT_TRUE(WaitForWindow("Item"));
         Click("Inventory", "Item");
         Click("Manufacture this item according to bill of materials", "Item");
         Click("BOM", "Item");
         Click("Add Part", "Item");
         Type("W100");
         Keys("Tab");
         Type("2");
         Keys("Tab");
       },
       "Print", "", "Parts of KIT1.pdf", {"W100", "Widget 100 mm"}, cancel("Item")},
      {"Bank Reconciliation",
       [this] {
         Choose({"Command", "Bank Reconciliation..."});
         ASSERT_TRUE(WaitForWindow("Bank Reconciliation"));
         Click("Reconcile...", "Bank Reconciliation");
         ASSERT_TRUE(WaitForWindow("Bank Reconciliation"));
       },
       "Print", "Reconciliation Summary", "Reconciliation Summary", {"BANK1", "31,175.31"}, cancel("Bank Reconciliation")},
      {"Banking",
       [this] {
         Choose({"Command", "Banking..."});
         ASSERT_TRUE(WaitForWindow("Banking"));
         Click("CASH99", "Banking");
       },
       "Print\u2026", "Deposit Slip", "Deposit Slip", {"Deposit to account Ma", "115.00"}, cancel("Banking")},
      {"Settings",
       [this] {
         Choose({"Reports", "GST Return"});
         ASSERT_TRUE(WaitForWindow("Settings for \u201CGST Return\u201D"));
         Click("Preview", "Settings for \u201CGST Return\u201D");
         Click("PDF");
       },
       "Print", "", "GST Return.pdf", {"2 month period ending 01/31/25"},
       [this] {
         ASSERT_TRUE(WaitForWindow("Finalise GST")) << Screen();
         Click("Don\u2019t Finalise", "Finalise GST", 1);
         EXPECT_TRUE(WaitUntilGone("Finalise GST")) << Screen();
       }},
  };
  // A posted counter receipt waiting in Unbanked, for the deposit slip.
  const std::string receipt = WriteTransactionImport(
      Home() + "/receipt.txt",
      {{{"OurRef", "CASH99"}, {"TransDate", "2025-01-22"}, {"Type", "CR"}, {"NameCode", "ALPINE"},
        {"Description", "Counter sale"}, {"Gross", "115.00"}, {"Contra", "UNBANK"}, {"Detail.Account", "4000"},
        {"Detail.Description", "Widgets"}, {"Detail.TaxCode", "G"}, {"Detail.Debit", "100.00"}, {"Detail.Tax", "15.00"},
        {"Detail.Gross", "115.00"}}});
  ShellOnSample({"import filename=\"Transaction\" file=\"" + receipt + "\" post=\"true\""});
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  for (const PrintCase& c : cases) {
    SCOPED_TRACE(c.window);
    ASSERT_NO_FATAL_FAILURE(c.open());
    const std::string window = FrontTitle();
    Click(c.button, window);
    const std::string pdf = Documents() + "/" + c.window + " printed.pdf";
    if (*c.preview)
      ASSERT_NO_FATAL_FAILURE(PdfFromPreview(c.preview, c.suggested, pdf));
    else
      ASSERT_NO_FATAL_FAILURE(NamePdf(c.suggested, pdf));
    const std::string text = PdfText(pdf);
    for (const char* shown : c.printed) EXPECT_NE(text.find(shown), std::string::npos) << shown << " in\n" << text;
    ASSERT_NO_FATAL_FAILURE(c.leave());
  }
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

// The About box's System Info prints the configuration to the Documents folder at once.
TEST_F(PrintButtonsJourney, TheSystemInfoPrintsToTheDocumentsFolder) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Help", "About Brantovale..."});
  ASSERT_TRUE(WaitForWindow("Brantovale")) << Screen();
  Click("System Info", "Brantovale");
  Click("Print\u2026", "Brantovale");
  const std::string pdf = Documents() + "/System Configuration.pdf";
  ASSERT_TRUE(fs::exists(pdf)) << Screen();
  EXPECT_NE(PdfText(pdf).find("Application version: 9.2.3"), std::string::npos) << PdfText(pdf);
  Click("Close", "Brantovale");
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// A new document's Accounts QuickSetup previews the chart it proposes; its PDF lists the
// system accounts.
TEST_F(PrintButtonsJourney, TheQuickSetupsChartPrintsThroughItsPreview) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Choose({"File", "New", "Brantovale Document..."});
  AnswerFileDialog("Please name your new document", NewDocumentPath("Fresh"));
  ASSERT_TRUE(WaitForWindow("Set Up New Document")) << Screen();
  Click("Accounts…", "Set Up New Document");
  ASSERT_TRUE(WaitForWindow("Accounts QuickSetup")) << Screen();
  Click("Print...", "Accounts QuickSetup");
  const std::string pdf = Documents() + "/Chart.pdf";
  ASSERT_NO_FATAL_FAILURE(PdfFromPreview("Accounts QuickSetup", "Accounts QuickSetup", pdf));
  const std::string text = PdfText(pdf);
  for (const char* shown : {"ACCPAY", "Accounts Payable", "GSTPAID", "UNBANK"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << " in\n" << text;
  Click("Use", "Accounts QuickSetup");
  ASSERT_TRUE(WaitUntilGone("Accounts QuickSetup")) << Screen();
  Click("Periods…", "Set Up New Document");
  for (const auto& step : {std::pair{"Financial Year", "OK"}, {"Set Up New Document", "Accept"}, {"Bank Balances", "OK"}}) {
    ASSERT_TRUE(WaitForWindow(step.first)) << Screen();
    Click(step.second, step.first);
  }
  ASSERT_TRUE(WaitForWindow("Fresh.brantovale - Brantovale Zint")) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks(NewDocumentPath("Fresh"));
}

}  // namespace
