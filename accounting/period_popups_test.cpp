// Refilling period popups after the periods change: the same type and options, and the
// item of the period that was selected.
#include "accounting/period_popups.h"

#include <gtest/gtest.h>

#include "accounting/periods_test_util.h"

namespace {

using PeriodPopupsTest = periods_test::PeriodWindowTest;

TEST_F(PeriodPopupsTest, ANewPeriodKeepsTheSelectedPeriodAndAddsItsItem) {
  Build(2503, 3, 2, 0);
  const PeriodPopupSpec spec{2, false, false};
  PeriodPopupItems items;
  FillPeriodPopup(periods, spec, items);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(PeriodOfPeriodPopupItem(periods, spec, 2), 2502);

  Build(2504, 4, 2, 0);  // period 2504 opened
  EXPECT_EQ(RefillPeriodPopup(periods, spec, 2, items), 2);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[3].text, "M4");
  EXPECT_EQ(items[1].text, "M2");
}

TEST_F(PeriodPopupsTest, EveryTypeNumbersItsItemsBothWays) {
  Build(2503, 60, 35, 2);
  const PeriodPopupSpec specs[] = {
      {1, false, false}, {2, true, false}, {3, false, false}, {5, false, false, '\\'},
      {6, false, false, '\\', 8, true},
  };
  for (const PeriodPopupSpec& spec : specs) {
    SCOPED_TRACE(spec.type);
    PeriodPopupItems items;
    FillPeriodPopup(periods, spec, items);
    ASSERT_FALSE(items.empty());
    for (int item = 1; item <= int(items.size()); ++item) {
      const std::int16_t period = PeriodOfPeriodPopupItem(periods, spec, item);
      if (!items[std::size_t(item) - 1].enabled || items[std::size_t(item) - 1].text == "(-") continue;
      EXPECT_EQ(PeriodPopupItemOfPeriod(periods, spec, period), item) << period;
    }
  }
}

TEST_F(PeriodPopupsTest, AnExemptLogInFillsTheOpenPopupWithItsLockedPeriods) {
  Build(2503, 3, 2, 2);
  const PeriodPopupSpec spec{1, false, false};
  PeriodPopupItems items;
  FillPeriodPopup(periods, spec, items);
  EXPECT_EQ(items.size(), 1u);
  periods.SetLockExempt(true);
  EXPECT_EQ(RefillPeriodPopup(periods, spec, 1, items), 1);
  EXPECT_EQ(items.size(), 3u);  // filled as type 2: the locked periods too
  // A selection that no longer maps to a listed period falls back to the first item.
  EXPECT_EQ(RefillPeriodPopup(periods, spec, 9, items), 1);
}

}  // namespace
