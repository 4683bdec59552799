// Test support for the periods: an in-memory period block of 12-period financial years
// named after the calendar years (period n of year 25 is month n of 2025), every window
// period opened and ending at its month's end, with month names "M1".."M15".
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "accounting/periods.h"
#include "foundation/dates.h"
#include "foundation/pstring.h"

namespace periods_test {

constexpr Date1904 kDay = 86400;

// A block at current whose window periods are all opened, the current one ending tomorrow and
// the others long ago: every date up to today falls in the current period.
inline void OpenWindowThroughToday(PeriodBlock& block, std::int16_t current) {
  block.CurrentPeriod = current;
  block.OpenCount = 3;
  for (int i = 0; i < kPeriodWindow; ++i) block.EndDates[i] = block.OpenedDates[i] = 1;
  block.EndDates[kPeriodWindow - 1] = DateToday() + kDay;
}

// The last day of period n of year y.
inline Date1904 MonthEnd(int y, int n) { return MakeDate(1, n + 1, 2000 + y) - kDay; }

// Makes block a window at current period `current` for periods: every window period
// opened and ending at its month's end, month names "M1".."M15".
inline void BuildWindow(PeriodBlock& block, CPeriods& periods, std::int16_t current, int open, int closed, int locked,
                        int perYear = 12) {
  block = PeriodBlock();
  block.PeriodsPerYear = std::int16_t(perYear);
  block.CurrentPeriod = current;
  block.OpenCount = std::uint8_t(open);
  block.ClosedCount = std::uint8_t(closed);
  block.LockedCount = std::uint8_t(locked);
  periods.AttachPeriodBlock(block);
  for (int i = 0; i < kPeriodWindow; ++i) {
    const std::int16_t p = periods.AddPeriods(current, i - (kPeriodWindow - 1));
    if (p <= 0) continue;
    block.OpenedDates[i] = 1;
    block.EndDates[i] = MonthEnd(p / 100, std::min(p % 100, 12));
  }
  for (int n = 0; n < kMaxPeriodsPerYear; ++n)
    CToPStr(("M" + std::to_string(n + 1)).c_str(), block.PeriodNames[n].data(), 4);
}

class PeriodWindowTest : public testing::Test {
 protected:
  // Current period `current`, every window period opened and ending at its month's end.
  void Build(std::int16_t current, int open, int closed, int locked, int perYear = 12) {
    BuildWindow(block, periods, current, open, closed, locked, perYear);
  }

  PeriodBlock block;
  CPeriods periods{block};
};

}  // namespace periods_test
