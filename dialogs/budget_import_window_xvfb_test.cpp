// The built program on an X display: File > Import > Budgets... opens the Import Budgets
// window; Continue... asks for the text file with the Open dialog and the figures are imported
// into budget A from the current period, as the import progress window shows. After File > Exit the document
// checks clean and the ledgers hold the figures.
#include <fstream>
#include <string>

#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "app/program_on_display_test_fixture.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/schema_tables.h"

using namespace program_on_display;

namespace {

class ImportBudgetsOnDisplayTest : public ProgramOnDisplayTest {};

TEST_F(ImportBudgetsOnDisplayTest, FileImportBudgetsImportsTheChosenFile) {
  const std::string budgets = home + "/budgets.txt";
  // A year of figures: the window proposes a year's periods when it has no file yet.
  std::ofstream(budgets) << "Account\tFirst\tSecond\n1300\t500\t600\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\n";
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  // File > Import (the fifth choosable item from the bottom: Export... is off without a list) > Budgets...
  Keys({"alt+f", "Up", "Up", "Up", "Up", "Up", "Right", "b"});
  const Window window = WaitForWindow("Import Budgets");
  ASSERT_NE(window, 0u) << "the Import Budgets window did not show";
  ASSERT_TRUE(ClickInForm(window, 20, 321));   // First Line of Text File Contains Headings
  ASSERT_TRUE(ClickInForm(window, 454, 363));  // Continue...
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Please select a text file", budgets));
  ASSERT_TRUE(AnswerImportProgress(display, true)) << "the import progress window did not show, or did not close";

  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, data + "/Duvi Widgets Zint.brantovale"));
  const CPeriods& periods = *CPeriods::Installed();
  Owned<CRecord> ledger = posting_books::FindByText(kLedgerTable, LedgerFields::Concat, "1300-");
  EXPECT_EQ(static_cast<CLedger&>(*ledger).RBudget(periods.Current(), false), 500);
  EXPECT_EQ(static_cast<CLedger&>(*ledger).RBudget(periods.AddPeriods(periods.Current(), 1), false), 600);
  ledger.reset();
  CloseDocument(false);
}

}  // namespace
