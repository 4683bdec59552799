// Owner drawing: the year badge a history period's line carries.
#include "controls/owner_draw.h"

#include <gtest/gtest.h>

TEST(OwnerDrawTest, AHistoryPeriodsBadgeFollowsItsYear) {
  const struct {
    std::int16_t period;
    const char* badge;
  } cases[] = {
      {2612, "EOTY"}, {2605, "TY"},  // this year (the current period is 2605)
      {2512, "EOLY"}, {2501, "LY"},  // last year: its last period, another
      {2412, "EOY"},  {2407, ""},    // older years: only the year end
  };
  for (const auto& c : cases) EXPECT_EQ(PeriodBadgeName(c.period, 2605, 12), c.badge) << c.period;
  EXPECT_EQ(PeriodBadgeName(2513, 2605, 13), "EOLY");  // thirteen periods a year
}
