// Due dates from terms: days after the date, and the day-of-a-following-month forms with
// their month ends, leap years and year ends.
#include "accounting/due_dates.h"

#include <gtest/gtest.h>

#include "foundation/dates.h"

namespace {

struct DueCase {
  Date1904 date;
  std::int16_t terms;
  Date1904 due;
};

Date1904 At(int day, int month, int year, int hour = 0, int minute = 0, int second = 0) {
  return MakeDate(day, month, year) + hour * 3600 + minute * 60 + second;
}

TEST(DueDateForTerms, FollowsTheTermsTable) {
  const DueCase cases[] = {
      {At(15, 3, 2024), 30, At(14, 4, 2024)},       // days after, across a month end
      {At(1, 2, 2024), 29, At(1, 3, 2024)},         // through a leap day
      {At(9, 5, 2024, 13, 45, 10), 0, At(9, 5, 2024, 13, 45, 10)},
      {At(31, 1, 2023), -30, At(28, 2, 2023)},      // a day the next month lacks: its last
      {At(31, 1, 2024), -30, At(29, 2, 2024)},      // leap year
      {At(15, 12, 2024), -10, At(10, 1, 2025)},     // into the next year
      {At(10, 3, 2024), -20, At(20, 4, 2024)},
      {At(10, 1, 2023), -31, At(28, 2, 2023)},      // -31: the last day of next month
      {At(10, 4, 2024), -31, At(31, 5, 2024)},
      {At(10, 1, 2023), -105, At(5, 3, 2023)},      // the 5th of the month after next
      {At(10, 1, 2023), -205, At(5, 4, 2023)},      // the 5th of the third month
      {At(10, 11, 2023), -131, At(31, 1, 2024)},
      {At(20, 12, 2024), -112, At(12, 2, 2025)},
      {At(10, 1, 2023), -45, At(17, 3, 2023)},      // past 31: counts on from the month's end
      {At(10, 12, 2023), -200, At(10, 5, 2024)},    // day 100 of February 2024
      {At(15, 1, 2024, 13, 45, 10), -20, At(20, 2, 2024, 13, 45, 10)},  // time of day kept
      {At(1, 1, 2040), 32767, 0},                   // beyond the last date
  };
  for (const DueCase& c : cases) {
    EXPECT_EQ(DueDateForTerms(c.date, c.terms), c.due) << c.date << " " << c.terms;
  }
}

}  // namespace
