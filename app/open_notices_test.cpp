// When a server document's ended period opens by itself: the window of days after its end
// and the guard against opening twice on one day.
#include "app/open_notices.h"

#include <gtest/gtest.h>

namespace {

constexpr Date1904 kDay = 86400;
constexpr Date1904 kEnd = 3900000000u - 3900000000u % kDay + kDay - 1;  // the last second of a day

struct Case {
  const char* what;
  Date1904 now;
  Date1904 opened;
  bool opens;
};

}  // namespace

TEST(AutoOpenPeriodTest, OpensOnlyBetweenADayAndThirtyOneDaysAfterTheEndAndOncePerDay) {
  const Case cases[] = {
      {"the day the period ended", kEnd - 3600, 0, false},
      {"exactly one day after the end", kEnd + kDay, 0, false},
      {"two days after the end", kEnd + 2 * kDay, 0, true},
      {"thirty days after the end", kEnd + 30 * kDay, 0, true},
      {"thirty-one days after the end", kEnd + 31 * kDay, 0, false},
      {"the current period was opened earlier today", kEnd + 2 * kDay, kEnd + 2 * kDay - 3600, false},
      {"the current period was opened yesterday", kEnd + 2 * kDay, kEnd + kDay, true},
  };
  for (const Case& c : cases) EXPECT_EQ(PeriodWantsAutoOpening(kEnd, c.now, c.opened), c.opens) << c.what;
}
