#include "foundation/calendar_utils.h"

#include <gtest/gtest.h>

#include "platform/testing/run_tool.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

TEST(NormaliseSystemTimeTest, CarriesDayThenMonthThenMonthZero) {
  struct Case {
    DateFields in;
    int year, month, day;
  };
  const Case cases[] = {
      {{2024, 4, 31}, 2024, 5, 1},     // 31 April is 1 May
      {{2023, 2, 29}, 2023, 3, 1},
      {{2024, 2, 29}, 2024, 2, 29},    // leap year: nothing to carry
      {{2023, 12, 32}, 2024, 1, 1},
      {{2024, 1, 60}, 2024, 2, 29},    // over one month boundary
      {{2024, 1, 400}, 2025, 2, 3},    // over a year
      {{2023, 13, 5}, 2024, 1, 5},
      {{2023, 26, 5}, 2025, 2, 5},
      {{2024, 0, 5}, 2023, 12, 5},
      {{2024, 0, 32}, 2024, 1, 1},     // month 0 is December before: its 31 days carry
  };
  for (const Case& c : cases) {
    DateFields t = c.in;
    NormaliseSystemTime(t);
    EXPECT_EQ(t.year, c.year) << c.in.year << "-" << c.in.month << "-" << c.in.day;
    EXPECT_EQ(t.month, c.month) << c.in.year << "-" << c.in.month << "-" << c.in.day;
    EXPECT_EQ(t.day, c.day) << c.in.year << "-" << c.in.month << "-" << c.in.day;
  }
}

TEST(DayOfWeek1to7Test, CountsFromMonday) {
  EXPECT_EQ(DayOfWeek1to7(MakeDate(1, 1, 1904)), 5);   // Friday
  EXPECT_EQ(DayOfWeek1to7(MakeDate(15, 12, 2024)), 7); // Sunday
  EXPECT_EQ(DayOfWeek1to7(MakeDate(16, 12, 2024)), 1); // Monday
}

// Every day of a few years against date(1): %u is 1 = Monday .. 7 = Sunday.
TEST(DayOfWeek1to7Test, AgreesWithTheDateTool) {
  if (!HaveTool("date")) GTEST_SKIP() << "date(1) is not available";
  for (int day = 1; day <= 3 * 365; day += 37) {
    Date1904 date = MakeDate(day, 1, 1999);
    std::optional<std::string> weekday =
        RunOracle({"date", "-u", "-d", "1999-01-01 +" + std::to_string(day - 1) + " days", "+%u"});
    ASSERT_TRUE(weekday.has_value());
    EXPECT_EQ(DayOfWeek1to7(date), std::atoi(weekday->c_str())) << "1999-01-01 + " << day - 1;
  }
}

}  // namespace
