// The accounts export's choices: the balance run ends at the current period at the latest,
// the budget run 18 periods after it; a longer run is cut with message 3; the column bits
// always hold the account code.
#include "export/accounts_export_options.h"

#include <gtest/gtest.h>

#include "accounting/periods.h"
#include "export/export_test_util.h"
#include "platform/ui_port.h"

namespace {

class AccountsExportOptionsTest : public export_test::ExportTest {};

TEST_F(AccountsExportOptionsTest, RunsAreFittedToTheValidPeriods) {
  const CPeriods& p = *periods;
  struct Case {
    std::int16_t first;
    std::int16_t count;
    std::int16_t maximum;
    int ahead;
    bool fits;
    std::int16_t fitted;
  };
  const Case cases[] = {
      {p.AddPeriods(p.Current(), -1), 2, kBalancePeriodsMax, 0, true, 2},  // ends at the current period
      {p.AddPeriods(p.Current(), -1), 3, kBalancePeriodsMax, 0, false, 2},
      {p.AddPeriods(p.Current(), -1), 500, kBalancePeriodsMax, 0, false, 2},
      {p.Current(), 19, kBudgetPeriodsMax, kBudgetPeriodsAhead, true, 19},
      {p.Current(), 20, kBudgetPeriodsMax, kBudgetPeriodsAhead, false, 19},
      {p.AddPeriods(p.Current(), 1), 19, kBudgetPeriodsMax, kBudgetPeriodsAhead, false, 18},
  };
  for (const Case& c : cases) {
    TheHeadlessUIPort().Reset();
    std::int16_t count = c.count;
    EXPECT_EQ(FitPeriodRun(p, c.first, count, c.maximum, c.ahead), c.fits) << c.first << " " << c.count;
    EXPECT_EQ(count, c.fitted) << c.first << " " << c.count;
    EXPECT_EQ(TheHeadlessUIPort().Alerts().size(), c.fits ? 0u : 1u);
  }
}

TEST_F(AccountsExportOptionsTest, OptionTextGivesColumnsAndRuns) {
  const AccountsExportSettings plain = AccountsExportSettingsFrom(*periods, "columns=0x6");
  EXPECT_EQ(plain.columns, 0x7u);
  const AccountsExportSettings runs =
      AccountsExportSettingsFrom(*periods, "columns=0x2;balances=201,3;budgets=" + std::to_string(periods->Current()) + ",30");
  EXPECT_EQ(runs.columns, 0x1u | 0x2u | kAccountsBalances | kAccountsBudgets);
  EXPECT_EQ(runs.firstBalancePeriod, 201);
  EXPECT_EQ(runs.balancePeriodCount, 2);  // 201 and 202, the current period
  EXPECT_EQ(runs.budgetPeriodCount, 19);
}

}  // namespace
