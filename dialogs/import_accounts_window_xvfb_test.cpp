// The built program on an X display: File > Import > Accounts... opens the Import Accounts
// window; with headings and updates chosen, Continue... asks for the text file with the Open
// dialog, the chart is checked and imported in the import progress window. After File > Exit the
// document checks clean, the new account is there and the existing one took the new text.
#include <fstream>
#include <string>

#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "app/program_on_display_test_fixture.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"

using namespace program_on_display;

namespace {

class ImportAccountsOnDisplayTest : public ProgramOnDisplayTest {};

TEST_F(ImportAccountsOnDisplayTest, FileImportAccountsImportsTheChosenChart) {
  const std::string chart = home + "/chart.txt";
  std::ofstream(chart) << "Code\tDescription\tType\tGroup\tTax Code\tCategory\tP&L Account\n"
                          "1310\tSpare Widgets\tCA\t\tG\t\t\n1300\tWidgets in Stock\tCA\t\tG\t\t\n";
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  // File > Import (the fifth choosable item from the bottom: Export... is off without a list) > Accounts...
  Keys({"alt+f", "Up", "Up", "Up", "Up", "Up", "Right", "a"});
  const Window window = WaitForWindow("Import Accounts");
  ASSERT_NE(window, 0u) << "the Import Accounts window did not show";
  ASSERT_TRUE(ClickInForm(window, 20, 367));  // First Line of Text File Contains Headings
  ASSERT_TRUE(ClickInForm(window, 20, 389));  // Update if account already exists
  ASSERT_TRUE(ClickInForm(window, 454, 435));  // Continue...
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Please select a text file", chart));
  ASSERT_TRUE(AnswerImportProgress(display, true)) << "the import progress window did not show, or did not close";

  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, data + "/Duvi Widgets Zint.brantovale"));
  EXPECT_EQ(posting_books::FindByText(kAccountTable, AccountFields::Code, "1310")->GetFieldString(AccountFields::Description),
            "Spare Widgets");
  EXPECT_EQ(posting_books::FindByText(kAccountTable, AccountFields::Code, "1300")->GetFieldString(AccountFields::Description),
            "Widgets in Stock");
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

}  // namespace
