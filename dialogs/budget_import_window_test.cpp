// The Import Budgets window on the headless host over the sample: a file handed to it
// proposes headings and the number of periods from its first line; Continue... imports the
// figures into the chosen budget from the chosen period, negated when credits are given as
// positive figures, through the shared import operation; a run past 18 periods ahead is cut
// back with message 3; without a source the file is asked for; a bad line writes nothing;
// the choices are kept for the next opening.
#include "dialogs/budget_import_window.h"

#include <gtest/gtest.h>

#include "dialogs/import_window_test_fixture.h"

#include "dialogs/period_run_items.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/schema_tables.h"

namespace {

enum : std::int16_t {
  E_BUDPERS = 2, M_BUDSTART = 3, R_POS = 5, R_NEG = 6, C_IGNOREFIRST = 10, R_BUDA = 19, R_BUDB = 20
};

class ImportBudgetsWindowTest : public import_test::ImportWindowTest {
 protected:
  // Runs the window over the source; act looks at and changes it before Continue...
  bool Run(const ImportChoreSource& source, const std::function<void(CBudIOForm&)>& act) {
    return RunImportWindow<CBudIOForm>(act, [&] { return RunImportBudgetsWindow(source); });
  }
  static std::int32_t Budget(const std::string& concat, int periodsAfterCurrent, bool b) {
    Owned<CRecord> ledger = posting_books::FindByText(kLedgerTable, LedgerFields::Concat, concat);
    const CPeriods& periods = *CPeriods::Installed();
    return static_cast<CLedger&>(*ledger).RBudget(periods.AddPeriods(periods.Current(), periodsAfterCurrent), b);
  }
  static void Hit(CForm& form, std::int16_t item) { form.DoCommand(std::int32_t(item | kItemHitBit)); }
};

TEST_F(ImportBudgetsWindowTest, AHandedFileProposesItsLayoutAndImportsIntoTheChosenBudget) {
  const std::string file = Write("budgets.txt", "Account\t2025/1\t2025/2\n1300\t500\t600\n4000-\t-700\t-800\n");
  const CPeriods& periods = *CPeriods::Installed();
  AnswerProgress({CImportProgress::B_IMPORT, CImportProgress::B_DONE});
  EXPECT_TRUE(Run({file, {}}, [&](CBudIOForm& form) {
    EXPECT_TRUE(form.IsSet(C_IGNOREFIRST));
    EXPECT_EQ(form.GetLong(E_BUDPERS), 2);
    EXPECT_TRUE(form.IsSet(R_BUDA));
    EXPECT_TRUE(form.IsSet(R_NEG));
    EXPECT_EQ(form.Parameters()[1].second, std::to_string(periods.Current())) << "the current period first";
    form.SetChecked(R_BUDB, true);
    form.SetChecked(R_BUDA, false);
    form.SetChecked(R_POS, true);
    form.SetChecked(R_NEG, false);
  }));
  ASSERT_EQ(progressSeen.size(), 2u);
  EXPECT_EQ(progressSeen[1], "Done. Click Close to finish. | created: 0; updated: 2\r\n");
  EXPECT_EQ(Budget("1300-", 0, true), -500);
  EXPECT_EQ(Budget("1300-", 1, true), -600);
  EXPECT_EQ(Budget("4000-", 1, true), 800);
  EXPECT_EQ(Budget("1300-", 0, false), 0) << "budget A untouched";

  // The next opening keeps the choices; a run from 10 periods ahead is cut to 9 periods.
  // Refused: Go Back returns to the window, whose Continue... checks the file again.
  import_test::ChosenFile() = Write("bad budgets.txt", "1300\t1\n1399\t2\n");
  AnswerProgress({CImportProgress::B_BACK, CImportProgress::B_DONE}, true);
  EXPECT_FALSE(Run({}, [&](CBudIOForm& form) {
    for (std::int16_t item : {C_IGNOREFIRST, R_BUDB, R_POS}) EXPECT_TRUE(form.IsSet(item)) << "the last choice " << item;
    EXPECT_EQ(form.GetLong(E_BUDPERS), 2);
    form.SetChecked(C_IGNOREFIRST, false);
    form.SetLong(E_BUDPERS, 20);
    SelectPopupPeriod(form, M_BUDSTART, periods.AddPeriods(periods.Current(), 10));
    Hit(form, M_BUDSTART);
    EXPECT_EQ(form.GetLong(E_BUDPERS), 9);
    EXPECT_EQ(TheHeadlessUIPort().Alerts().back().message, "That many periods would exceed the range of valid periods.");
    form.SetLong(E_BUDPERS, 1);
  }));
  ASSERT_EQ(progressSeen.size(), 2u);
  for (const std::string& seen : progressSeen)
    EXPECT_EQ(seen.rfind("There were errors in the data. It cannot be imported. | "
                         "Line 2: The account \xE2\x80\x9C" "1399-\xE2\x80\x9D does not exist.", 0),
              0u)
        << seen;
  EXPECT_EQ(Budget("1300-", 10, true), 0) << "nothing written";

  import_test::ChosenFile().clear();
  TheHeadlessUIPort().Reset();
  EXPECT_FALSE(Run({}, [](CBudIOForm&) {}));
  EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty()) << "a cancelled open dialog imports nothing";
  EXPECT_NEAR(posting_books::TrialBalance(periods.Current()), 0, 0.005);
}

}  // namespace
