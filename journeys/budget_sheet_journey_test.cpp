// The Budgets window's printing, finding and drops: File > Print... sends the grid to a PDF
// named in the save dialog, each ledger's code beside the budgets typed; Select > Find...
// narrows the rows to the ledgers found and Find All brings every ledger back; a budget
// file dropped on a cell opens Import Budgets at that cell's period, and the budgets it
// imports show in the grid and stay in the books. A user below an account's security level
// sees none of its ledgers: not in the rows, after Find All, nor printed.
#include <optional>
#include <string>

#include "journeys/journey.h"

namespace {

constexpr char kBudgets[] = "A Budgets";
constexpr char kPrintList[] = "Print List";
constexpr char kPdfDialog[] = "Please name the PDF file";

class BudgetSheetJourney : public CPrintingJourney {
 protected:
  // File > Print... to a PDF at path; the text printed.
  std::string PrintedText(const std::string& path) {
    Choose({"File", "Print..."});
    EXPECT_TRUE(WaitForWindow(kPrintList)) << Screen();
    Click("Preview", kPrintList);
    Click("PDF File");
    Click("Print", kPrintList);
    EXPECT_TRUE(WaitForWindow(kPdfDialog)) << Screen();
    AnswerFileDialog(kPdfDialog, path);
    if (ShowsText("The PDF has been saved.")) Answer("OK");
    return PdfText(path);
  }
  // Select > Find... of the ledgers whose account code starts with code (the dialog keeps
  // the field of its last search).
  void FindAccount(const std::string& code) {
    Choose({"Select", "Find..."});
    ASSERT_TRUE(WaitForWindow("Find")) << Screen();
    if (!ShowsText("AccountCode", "Find")) {
      Click("SequenceNumber", "Find");
      Click("AccountCode");
    }
    ASSERT_TRUE(ShowsText("starts with", "Find")) << Joined("Find");
    ClickField("Find");
    Keys("ctrl+a");
    Type(code);
    Keys("Return");
    ASSERT_TRUE(WaitUntilGone("Find")) << Screen();
  }
  // The row of the code, typed in "Go to account:", shown when the grid has it (the rows
  // are the ledgers by code, more than fit the window).
  std::optional<DrawnText> Row(const std::string& code) {
    ClickBeside("Go to account:", 60, kBudgets);
    Keys("ctrl+a");
    Type(code);
    Keys("Return");
    return ShownRow(code);
  }
  // A row's code drawn in the grid's row ruler (not the same text typed in "Go to account:").
  std::optional<DrawnText> ShownRow(const std::string& code) const {
    const std::optional<DrawnText> label = Shown("Go to account:");
    for (const DrawnText& drawn : DrawnTexts(kBudgets))
      if (drawn.text == code && label && drawn.rect.top > label->rect.bottom) return drawn;
    return std::nullopt;
  }
  std::optional<DrawnText> Shown(const std::string& text) const {
    for (const DrawnText& drawn : DrawnTexts(kBudgets))
      if (drawn.text == text) return drawn;
    return std::nullopt;
  }
  // Where the row of the ledger and the column of the period cross.
  Point CellOf(const std::string& code, const std::string& period) const {
    const std::optional<DrawnText> row = ShownRow(code), column = Shown(period);
    EXPECT_TRUE(row && column) << code << " " << period << ": " << Joined(kBudgets);
    if (!row || !column) return {};
    return {(column->rect.left + column->rect.right) / 2, (row->rect.top + row->rect.bottom) / 2};
  }
};

TEST_F(BudgetSheetJourney, TheGridPrintsToAPdfFindNarrowsItsRowsAndADroppedFileImportsAtTheCell) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Budgets"});
  ASSERT_TRUE(WaitForWindow(kBudgets)) << Screen();
  ASSERT_TRUE(Row("BANK1")) << Joined(kBudgets);
  ClickAt(CellOf("BANK1", "Mar:2024/25"));
  Type("4321");
  Keys("Return");
  ASSERT_TRUE(ShowsText("4321", kBudgets)) << Joined(kBudgets);

  const std::string printed = PrintedText(Documents() + "/budgets.pdf");
  EXPECT_NE(printed.find("Mar:2024/25"), std::string::npos) << printed;
  EXPECT_NE(printed.find("BANK1"), std::string::npos) << printed;
  EXPECT_NE(printed.find("4321"), std::string::npos) << printed;

  // Find narrows the rows to the ledgers found; Find All shows every one again.
  ASSERT_TRUE(Row("ACCPAY")) << Joined(kBudgets);
  ASSERT_NO_FATAL_FAILURE(FindAccount("BANK"));
  EXPECT_TRUE(ShownRow("BANK1")) << Joined(kBudgets);
  EXPECT_FALSE(Row("ACCPAY")) << Joined(kBudgets);
  Choose({"Select", "Find All"});
  EXPECT_TRUE(Row("ACCPAY")) << Joined(kBudgets);
  ASSERT_TRUE(Row("BANK1")) << Joined(kBudgets);

  // A budget file (a line of headings, then BANK1's) dropped on BANK1's May cell imports
  // from May on.
  const std::string file = WriteHomeFile("bank budgets.txt", "Account\tMay\tJun\nBANK1\t700\t800\n");
  DropAt(CellOf("BANK1", "May:2024/25"), {file});
  ASSERT_TRUE(WaitForWindow("Import Budgets")) << Screen();
  EXPECT_TRUE(ShowsText("May:2024/25", "Import Budgets")) << "the first period: " << Joined("Import Budgets");
  Click("Continue\u2026", "Import Budgets");
  ASSERT_TRUE(ShowsText("There are no errors in the data. You may click Import to begin the import.")) << Screen();
  Click("Import");
  EXPECT_TRUE(ShowsText("created: 0; updated: 1", "", true)) << Screen();
  Click("Close");
  ASSERT_TRUE(WaitUntilGone("Import Budgets")) << Screen();
  EXPECT_TRUE(ShowsText("700", kBudgets)) << Joined(kBudgets);
  EXPECT_TRUE(ShowsText("800", kBudgets)) << Joined(kBudgets);
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  ExpectSoundBooks();
}

// Warehouse Rent (6000) raised to security level 3; the clerk, a new user, sees level 0
// accounts only, the master user every one.
TEST_F(BudgetSheetJourney, AUserBelowAnAccountsSecurityLevelSeesNoneOfItsLedgers) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Accounts"});
  ASSERT_TRUE(WaitForWindow("Accounts")) << Screen();
  DoubleClick("Warehouse Rent", "Accounts");
  ASSERT_TRUE(WaitForWindow("Account")) << Screen();
  ClickBeside("Security Level:", 60, "Account");
  Click("3");
  Click("OK", "Account");
  ASSERT_TRUE(WaitUntilGone("Account")) << Screen();

  ASSERT_NO_FATAL_FAILURE(ProtectSample());
  Choose({"File", "Users and Security..."});
  ASSERT_TRUE(WaitForWindow("Password Control")) << Screen();
  ASSERT_NO_FATAL_FAILURE(TypeNewUser("Clerk", "CL", "counter"));
  Click("OK", "User Privileges");
  ASSERT_TRUE(ShowsText("Clerk", "Password Control")) << Screen();
  Click("Done", "Password Control");

  // The master user finds the ledger.
  Choose({"Show", "Budgets"});
  ASSERT_TRUE(WaitForWindow(kBudgets)) << Screen();
  ASSERT_NO_FATAL_FAILURE(FindAccount("6000"));
  ASSERT_TRUE(ShownRow("6000")) << Joined(kBudgets);
  CloseWindow(kBudgets);

  ASSERT_NO_FATAL_FAILURE(ReopenSampleAs("Clerk", "counter"));
  Choose({"Show", "Budgets"});
  ASSERT_TRUE(WaitForWindow(kBudgets)) << Screen();
  ASSERT_TRUE(Row("BANK1")) << Joined(kBudgets);
  ASSERT_NO_FATAL_FAILURE(FindAccount("6000"));
  EXPECT_FALSE(ShownRow("6000")) << "Find: " << Joined(kBudgets);
  Choose({"Select", "Find All"});
  EXPECT_TRUE(Row("BANK1")) << Joined(kBudgets);
  const std::string printed = PrintedText(Documents() + "/clerk budgets.pdf");
  EXPECT_NE(printed.find("Computer Equipment"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("6000"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("Warehouse Rent"), std::string::npos) << printed;
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  ExpectSoundBooks("", {"-u", "Clerk:counter"});  // the document is protected now
}

}  // namespace
