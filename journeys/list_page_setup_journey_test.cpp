// Journeys of a list window's Page Setup: File > Page Setup... with a list in front opens the
// page set-up window on the page that list prints on; the orientation chosen is kept with
// that kind of list's print options, so its next Print comes out on that sheet, and saved
// with the document it is there in the next run, while other kinds of list keep their own.
// Cancel keeps the page as it was. The Transactions window's own report follows its page
// too. Page Setup changes nothing in the books.
//
// journey: command 8 "Pa&ge Setup..."
#include <filesystem>
#include <string>
#include <vector>

#include "journeys/journey.h"

namespace fs = std::filesystem;

namespace {

constexpr char kPageSetup[] = "Page Setup";
constexpr char kPrintList[] = "Print List";
constexpr char kPdfDialog[] = "Please name the PDF file";
// The program's PDF printer's A4 sheet, upright and turned.
constexpr char kPortrait[] = "595 x 842", kLandscape[] = "842 x 595";

class ListPageSetupJourney : public CPrintingJourney {
 protected:
  // The list opened from the Show menu's item (the window titled list); its row is clicked
  // before each command, so that the list takes it (a dialog leaves the keys elsewhere).
  void OpenList(const std::string& item, const std::string& list, const std::string& row) {
    Choose({"Show", item});
    ASSERT_TRUE(WaitForWindow(list)) << Screen();
    mList = list;
    mRow = row;
  }
  // File > Page Setup... shows the printable area of the page kept (the A4 sheet's "210 × 297
  // mm" upright); then turned to the orientation given when one is, and answered.
  void PageSetup(const std::string& shown, const std::string& orientation, const std::string& answer) {
    Click(mRow, mList);
    Choose({"File", "Page Setup..."});
    ASSERT_TRUE(WaitForWindow(kPageSetup)) << Screen();
    EXPECT_TRUE(ShowsText("Printable area: " + shown, kPageSetup)) << Joined(kPageSetup);
    if (!orientation.empty()) Click(orientation, kPageSetup);
    Click(answer, kPageSetup);
    ASSERT_TRUE(WaitUntilGone(kPageSetup)) << Screen();
  }
  // File > Print... of the list in front, the whole list to the PDF named pdf; its page size.
  std::string PrintToPdf(const std::string& pdf) {
    Click(mRow, mList);
    Choose({"File", "Print..."});
    EXPECT_TRUE(WaitForWindow(kPrintList)) << Screen();
    if (!ShowsText("PDF File", kPrintList)) {
      Click("Preview", kPrintList);
      Click("PDF File");
    }
    Click("Print Highlighted Records Only", kPrintList);
    Click("Print", kPrintList);
    EXPECT_TRUE(WaitForWindow(kPdfDialog)) << Screen();
    AnswerFileDialog(kPdfDialog, pdf);
    if (ShowsText("The PDF has been saved.")) Answer("OK");
    return PdfPageSize(pdf);
  }

  std::string mList, mRow;
};

TEST_F(ListPageSetupJourney, TheOrientationChosenIsThePageTheListPrintsOnAndIsKeptWithTheDocument) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(OpenList("Accounts", "Accounts", "Telephone"));
  EXPECT_EQ(PrintToPdf(Documents() + "/upright.pdf"), kPortrait) << "before any Page Setup";
  ASSERT_NO_FATAL_FAILURE(PageSetup("210 × 297 mm", "Landscape", "Cancel"));
  ASSERT_NO_FATAL_FAILURE(PageSetup("210 × 297 mm", "Landscape", "OK"));
  const std::string turned = Documents() + "/turned.pdf";
  EXPECT_EQ(PrintToPdf(turned), kLandscape);
  for (const char* row : {"Telephone", "Widget Sales"}) EXPECT_NE(PdfText(turned).find(row), std::string::npos) << PdfText(turned);
  // Another kind of list keeps its own page.
  ASSERT_NO_FATAL_FAILURE(OpenList("Items", "Items", "W100"));
  ASSERT_NO_FATAL_FAILURE(PageSetup("210 × 297 mm", "", "Cancel"));
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));

  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(OpenList("Accounts", "Accounts", "Telephone"));
  ASSERT_NO_FATAL_FAILURE(PageSetup("297 × 210 mm", "", "Cancel"));
  EXPECT_EQ(PrintToPdf(Documents() + "/reopened.pdf"), kLandscape) << "after the document reopened";
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
  ExpectSoundBooks();
}

// The Transactions window prints its own report of the highlighted rows, straight to
// "<Documents>/<title>.pdf", on the page its Page Setup keeps.
TEST_F(ListPageSetupJourney, TheTransactionsReportFollowsItsPageSetup) {
  // File > Print... of the highlighted payment: whether the sheet is wider than high.
  auto printsWide = [&] {
    Click(mRow, mList);
    Choose({"File", "Print..."});
    const std::string pdf = Documents() + "/" + mList + ".pdf";
    const std::string size = PdfPageSize(pdf);
    EXPECT_NE(PdfText(pdf).find(mRow), std::string::npos) << PdfText(pdf);
    fs::remove(pdf);
    const std::size_t by = size.find(" x ");
    EXPECT_NE(by, std::string::npos) << "no page in " << pdf;
    return by != std::string::npos && std::stod(size.substr(0, by)) > std::stod(size.substr(by + 3));
  };
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(OpenList("Transactions", "Transactions for Duvi Widgets Zint", "RENT01"));
  Click("Payments", mList);
  EXPECT_FALSE(printsWide()) << "before any Page Setup";
  ASSERT_NO_FATAL_FAILURE(PageSetup("210 × 297 mm", "Landscape", "OK"));
  EXPECT_TRUE(printsWide());
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
  ExpectSoundBooks();
}

}  // namespace
