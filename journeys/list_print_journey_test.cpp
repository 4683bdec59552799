// Journeys of printing a list window: File > Print... asks in the Print List window where
// the list goes, whether only its highlighted rows print and whether they are subtotalled by
// the column the list is sorted by; a PDF named in the save dialog reads back with the rows
// asked for. Each kind of list keeps where it last printed, in the document, apart from the
// others. Printing changes nothing in the books.
//
// journey: command 9 "&Print..."
// journey: button "Print List" "Print"
#include "journeys/journey.h"

#include <string>
#include <vector>

namespace {

constexpr char kAccounts[] = "Accounts";
constexpr char kPrintList[] = "Print List";
constexpr char kPdfDialog[] = "Please name the PDF file";

class ListPrintJourney : public CPrintingJourney {
 protected:
  // File > Print... of the list in front (the window saying shown of its rows), its output
  // sent to a PDF named pdf.
  void PrintToPdf(const std::string& pdf, const std::string& shown, bool highlightedOnly) {
    Choose({"File", "Print..."});
    ASSERT_TRUE(WaitForWindow(kPrintList)) << Screen();
    EXPECT_TRUE(ShowsText(shown, kPrintList)) << Joined(kPrintList);
    // The list's print options keep the place it last printed to.
    if (!ShowsText("PDF File", kPrintList)) {
      Click("Preview", kPrintList);
      Click("PDF File");
    }
    if (!highlightedOnly) Click("Print Highlighted Records Only", kPrintList);
    Click("Print", kPrintList);
    ASSERT_TRUE(WaitForWindow(kPdfDialog)) << Screen();
    AnswerFileDialog(kPdfDialog, pdf);
    if (ShowsText("The PDF has been saved.")) Answer("OK");
  }
  // Clicks the row of the list drawn with that text, keys held as holding says.
  void ClickRow(const std::string& text, const std::string& holding) {
    for (const DrawnText& drawn : DrawnTexts(kAccounts))
      if (drawn.text == text) return ClickAt({(drawn.rect.left + drawn.rect.right) / 2, (drawn.rect.top + drawn.rect.bottom) / 2}, 1, holding);
    ADD_FAILURE() << "no row " << text << ": " << Joined(kAccounts);
  }
};

TEST_F(ListPrintJourney, TheHighlightedRowsOrTheWholeListPrintToAPdf) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Accounts"});
  ASSERT_TRUE(WaitForWindow(kAccounts));
  Click("Widget Sales", kAccounts);
  ClickRow("Freight Recovered", "ctrl");
  ASSERT_TRUE(ShowsText("37 records; 2 highlighted", kAccounts)) << Joined(kAccounts);

  const std::string highlighted = Documents() + "/two accounts.pdf";
  ASSERT_NO_FATAL_FAILURE(PrintToPdf(highlighted, "2 selected records out of 37", true));
  const std::string two = PdfText(highlighted);
  EXPECT_NE(two.find("Widget Sales"), std::string::npos) << two;
  EXPECT_NE(two.find("Freight Recovered"), std::string::npos) << two;
  EXPECT_NE(two.find("Tax Code"), std::string::npos) << "the headings: " << two;
  EXPECT_EQ(two.find("Telephone"), std::string::npos) << "a row not highlighted: " << two;

  // The list clicked again (a dialog leaves the keys with the navigator), one row highlighted.
  Click("Telephone", kAccounts);
  const std::string all = Documents() + "/all accounts.pdf";
  ASSERT_NO_FATAL_FAILURE(PrintToPdf(all, "1 selected record out of 37", false));
  const std::string whole = PdfText(all);
  for (const char* row : {"Widget Sales", "Telephone", "Share Capital", "Office Supplies"})
    EXPECT_NE(whole.find(row), std::string::npos) << row << " in " << whole;
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
  ExpectSoundBooks();
}

// A list sorted by a column (its heading clicked) offers to subtotal by it; the PDF says so.
TEST_F(ListPrintJourney, ASortedListPrintsSubtotalledByItsSortColumn) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Accounts"});
  ASSERT_TRUE(WaitForWindow(kAccounts));
  Click("Type", kAccounts);
  Click("Telephone", kAccounts);
  Choose({"File", "Print..."});
  ASSERT_TRUE(WaitForWindow(kPrintList)) << Screen();
  ASSERT_TRUE(ShowsText("Subtotal by Type", kPrintList)) << Joined(kPrintList);
  Click("Print Highlighted Records Only", kPrintList);
  Click("Subtotal by Type", kPrintList);
  Click("Preview", kPrintList);
  Click("PDF File");
  Click("Print", kPrintList);
  ASSERT_TRUE(WaitForWindow(kPdfDialog)) << Screen();
  const std::string pdf = Documents() + "/by type.pdf";
  AnswerFileDialog(kPdfDialog, pdf);
  if (ShowsText("The PDF has been saved.")) Answer("OK");
  const std::string text = PdfText(pdf);
  EXPECT_NE(text.find("Subtotalled by Type"), std::string::npos) << text;
  EXPECT_NE(text.find("Widget Sales"), std::string::npos) << text;
  EXPECT_LT(text.find("Accounts Receivable"), text.find("Telephone")) << "in the order shown: " << text;
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
}

// Each kind of list keeps its own print options: printed to a PDF, it opens the Print List
// window on "PDF File" the next time, while the kinds not printed yet still open on the
// preview; saved with the document, the choice is there in the next run.
TEST_F(ListPrintJourney, EachKindOfListKeepsWhereItLastPrinted) {
  struct Kind {
    std::vector<std::string> menu;
    std::string window, row;  // a row clicked so that the list takes the commands
  };
  const std::vector<Kind> kinds = {
      {{"Show", "Accounts"}, "Accounts", "Telephone"},
      {{"Show", "Items"}, "Items", "W100"},
      {{"Show", "Jobs"}, "Jobs", "Alpine store fit-out"},
      {{"Show", "Asset Categories"}, "Asset Categories", "Computer equipment"},
  };
  auto openPrintList = [&](const Kind& kind) {
    Choose(kind.menu);
    ASSERT_TRUE(WaitForWindow(kind.window)) << Screen();
    Click(kind.row, kind.window);
    Choose({"File", "Print..."});
    ASSERT_TRUE(WaitForWindow(kPrintList)) << Screen();
  };
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  for (const Kind& kind : kinds) {
    ASSERT_NO_FATAL_FAILURE(openPrintList(kind));
    EXPECT_TRUE(ShowsText("Preview", kPrintList)) << kind.window << " before it printed: " << Joined(kPrintList);
    Click("Preview", kPrintList);
    Click("PDF File");
    Click("Print", kPrintList);
    const std::string pdf = Documents() + "/" + kind.window + ".pdf";
    ASSERT_NO_FATAL_FAILURE(AnswerFileDialog(kPdfDialog, pdf));
    if (ShowsText("The PDF has been saved.")) Answer("OK");
    EXPECT_NE(PdfText(pdf).find(kind.window), std::string::npos) << kind.window;
    Click(kind.row, kind.window);  // the dialogs leave the keys with the navigator
    Choose({"File", "Print..."});
    ASSERT_TRUE(WaitForWindow(kPrintList)) << Screen();
    EXPECT_TRUE(ShowsText("PDF File", kPrintList)) << kind.window << " printed: " << Joined(kPrintList);
    Click("Cancel", kPrintList);
    ASSERT_TRUE(WaitUntilGone(kPrintList)) << Screen();
    CloseWindow(kind.window);
  }
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  for (const Kind& kind : {kinds.front(), kinds.back()}) {
    ASSERT_NO_FATAL_FAILURE(openPrintList(kind));
    EXPECT_TRUE(ShowsText("PDF File", kPrintList)) << kind.window << " after the document reopened: " << Joined(kPrintList);
    Click("Cancel", kPrintList);
    ASSERT_TRUE(WaitUntilGone(kPrintList)) << Screen();
  }
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
  ExpectSoundBooks();
}

}  // namespace
