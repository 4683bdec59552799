/*
 * Turns the option text of an accounts export into settings and keeps its period runs within
 * range. Each key is looked up from the start of the text, so options may come in any order and
 * unknown ones are ignored. A run that parses switches its column bit on, and FitPeriodRun may
 * then shorten its count in place.
 */
#include "export/accounts_export_options.h"

#include <algorithm>
#include <cstdlib>

#include "accounting/periods.h"
#include "platform/ui_port.h"

namespace {

// Same bit as kAccountsHeader, so settings built here also ask for the heading line.
constexpr std::uint32_t kAccountCode = 0x1;

// The value of key in "key=value;key=value".
std::string Option(const std::string& options, const std::string& key) {
  std::size_t at = 0;
  while (at < options.size()) {
    // The last option has no ';': min turns npos into the text's end, and the next step past it
    // ends the loop.
    const std::size_t next = std::min(options.find(';', at), options.size());
    const std::string option = options.substr(at, next - at);
    if (option.rfind(key + "=", 0) == 0) return option.substr(key.size() + 1);
    at = next + 1;
  }
  return {};
}

// "first,count" of a run; false when absent.
bool Run(const std::string& text, std::int16_t& first, std::int16_t& count) {
  const std::size_t comma = text.find(',');
  if (text.empty() || comma == std::string::npos) return false;
  first = std::int16_t(std::atoi(text.substr(0, comma).c_str()));
  count = std::int16_t(std::atoi(text.substr(comma + 1).c_str()));
  return first > 0;
}

}  // namespace

bool FitPeriodRun(const CPeriods& periods, std::int16_t first, std::int16_t& count, std::int16_t maximum,
                  int periodsAfterCurrent) {
  // A count cut to maximum alone raises no alert.
  count = std::clamp<std::int16_t>(count, 1, maximum);
  const std::int16_t limit = periods.AddPeriods(periods.Current(), periodsAfterCurrent);
  const std::int16_t last = periods.AddPeriods(first, count - 1);
  if (last <= limit) return true;
  // With 202 current and no periods ahead, 201,3 would end at 203; one period between 201 and 202,
  // plus one, leaves 2.
  count = std::int16_t(std::max(1, periods.PeriodsBetween(first, limit) + 1));
  DoAlert("That many periods would exceed the range of valid periods.", "", 0, nullptr, kDefaultButtons, nullptr,
          nullptr, 0);
  return false;
}

AccountsExportSettings AccountsExportSettingsFrom(const CPeriods& periods, const std::string& options) {
  AccountsExportSettings settings;
  const std::string columns = Option(options, "columns");
  settings.columns = (columns.empty() ? ~0u & ~(kAccountsBalances | kAccountsBudgets)
                                      : std::uint32_t(std::strtoul(columns.c_str(), nullptr, 0))) |
                     kAccountCode;
  // Only a parsed run may set these bits: "columns=0x82" without runs ends as 0x3.
  settings.columns &= ~(kAccountsBalances | kAccountsBudgets);
  if (Run(Option(options, "balances"), settings.firstBalancePeriod, settings.balancePeriodCount)) {
    settings.columns |= kAccountsBalances;
    FitPeriodRun(periods, settings.firstBalancePeriod, settings.balancePeriodCount, kBalancePeriodsMax, 0);
  }
  if (Run(Option(options, "budgets"), settings.firstBudgetPeriod, settings.budgetPeriodCount)) {
    settings.columns |= kAccountsBudgets;
    FitPeriodRun(periods, settings.firstBudgetPeriod, settings.budgetPeriodCount, kBudgetPeriodsMax,
                 kBudgetPeriodsAhead);
  }
  return settings;
}
