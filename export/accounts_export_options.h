// The choices of an accounts export without its window: the column bits (the account code
// always), and the runs of balance and budget periods, a balance run ending at the current
// period at the latest and a budget run at most 18 periods after it. Reached from the
// shell's and scripts' export of the Account table (format "accounts;columns=..;
// balances=first,count;budgets=first,count").
#pragma once

#include <cstdint>
#include <string>

#include "export/accounts_export.h"

class CPeriods;

constexpr std::int16_t kBalancePeriodsMax = 92;
constexpr std::int16_t kBudgetPeriodsMax = 48;
constexpr int kBudgetPeriodsAhead = 18;

// Cuts count (first clamped to 1 .. maximum) so that the run from first ends no later than
// periodsAfterCurrent periods after the current one; false, after message 3 ("That many
// periods would exceed the range of valid periods.") is shown, when it was cut.
bool FitPeriodRun(const CPeriods& periods, std::int16_t first, std::int16_t& count, std::int16_t maximum,
                  int periodsAfterCurrent);

// The settings of the option text (after "accounts"), runs fitted; selection and file unset.
AccountsExportSettings AccountsExportSettingsFrom(const CPeriods& periods, const std::string& options);
