// Recurrence rules: each mode of the rule table stepped over month ends, leap days and
// year ends, the endings, the weekend move, and the rule read from and written to a
// Message record.
#include "accounting/recurrence_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/dates.h"
#include "records/field_numbers.h"
#include "records/record_factory.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"

namespace {

constexpr std::uint8_t kSunday = 1, kMonday = 2, kTuesday = 3, kWednesday = 4, kFriday = 6;

Date1904 At(int day, int month, int year, int hour = 0) { return MakeDate(day, month, year) + hour * 3600; }

// A rule that runs for ever in one of the modes.
RecurrenceRule EveryDays(int days) {
  RecurrenceRule rule;
  rule.NDaily = 1;
  rule.Day = std::uint8_t(days);
  rule.Forever = 1;
  return rule;
}
RecurrenceRule DayOfMonth(int day, int months) {
  RecurrenceRule rule = EveryDays(day);
  rule.NMonthly = 1;
  rule.N = std::uint8_t(months);
  return rule;
}
RecurrenceRule NthWeekday(int nth, std::uint8_t weekday, int months) {
  RecurrenceRule rule = DayOfMonth(nth, months);
  rule.NDaily = 0;
  rule.DayOfWeek = weekday;
  return rule;
}
RecurrenceRule LastDay(int months) {
  RecurrenceRule rule = DayOfMonth(0, months);
  rule.LastDay = 1;
  return rule;
}
RecurrenceRule LastWeekday(std::uint8_t weekday, int months) {
  RecurrenceRule rule = NthWeekday(0, weekday, months);
  rule.LastDay = 1;
  return rule;
}
RecurrenceRule EveryWeeks(int weeks, std::uint8_t weekday) {
  RecurrenceRule rule = EveryDays(weeks);
  rule.NDaily = 0;
  rule.DayOfWeek = weekday;
  return rule;
}

struct StepCase {
  const char* what;
  RecurrenceRule rule;
  Date1904 from;
  Date1904 next;
};

TEST(NextRecurrenceDate, StepsEachModeOfTheRuleTable) {
  const StepCase cases[] = {
      {"every 10 days over a leap day", EveryDays(10), At(25, 2, 2024), At(6, 3, 2024)},
      {"every 7 days into the next year", EveryDays(7), At(28, 12, 2023, 9), At(4, 1, 2024, 9)},
      {"day 31: the days past February carry", DayOfMonth(31, 1), At(31, 1, 2023), At(3, 3, 2023)},
      {"day 31 in a leap year", DayOfMonth(31, 1), At(31, 1, 2024), At(2, 3, 2024)},
      {"day 15 of every 3rd month from off the pattern", DayOfMonth(15, 3), At(20, 11, 2023), At(15, 2, 2024)},
      {"day 29 yearly from a leap day", DayOfMonth(29, 12), At(29, 2, 2024), At(1, 3, 2025)},
      {"2nd Tuesday", NthWeekday(2, kTuesday, 1), At(9, 1, 2024), At(13, 2, 2024)},
      {"1st Monday of a month that begins on one", NthWeekday(1, kMonday, 1), At(15, 12, 2023), At(1, 1, 2024)},
      {"5th Friday runs into the next month", NthWeekday(5, kFriday, 1), At(29, 3, 2024), At(3, 5, 2024)},
      {"1st Sunday of every 2nd month", NthWeekday(1, kSunday, 2), At(5, 11, 2023), At(7, 1, 2024)},
      {"last day to a leap February", LastDay(1), At(31, 1, 2024), At(29, 2, 2024)},
      {"last day after a leap February", LastDay(1), At(29, 2, 2024), At(31, 3, 2024)},
      {"last day from mid-month", LastDay(1), At(15, 1, 2023), At(28, 2, 2023)},
      {"last day of every 2nd month over a year end", LastDay(2), At(30, 11, 2023), At(31, 1, 2024)},
      {"last Friday of every 2 months", LastWeekday(kFriday, 2), At(26, 1, 2024), At(29, 3, 2024)},
      {"last Wednesday", LastWeekday(kWednesday, 1), At(31, 1, 2024), At(28, 2, 2024)},
      {"every 2 weeks on Wednesday from a Friday", EveryWeeks(2, kWednesday), At(8, 3, 2024), At(20, 3, 2024)},
      {"weekly on its own weekday", EveryWeeks(1, kFriday), At(29, 12, 2023), At(5, 1, 2024)},
  };
  for (const StepCase& c : cases) {
    RecurrenceRule rule = c.rule;
    EXPECT_EQ(NextRecurrenceDate(rule, c.from), c.next) << c.what;
  }
}

TEST(NextRecurrenceDate, EndsAsTheRuleSays) {
  RecurrenceRule none = DayOfMonth(5, 1);
  none.NMonthly = 0;
  none.LastDay = 1;  // "Last" without months: nothing further
  EXPECT_EQ(NextRecurrenceDate(none, At(5, 1, 2024)), 0u);

  RecurrenceRule once = DayOfMonth(5, 1);
  once.Once = 1;
  EXPECT_EQ(NextRecurrenceDate(once, At(5, 1, 2024)), 0u);

  RecurrenceRule times = DayOfMonth(5, 1);
  times.Forever = 0;
  times.XTimes = 1;
  times.X = 3;
  EXPECT_EQ(NextRecurrenceDate(times, At(5, 1, 2024)), At(5, 2, 2024));
  EXPECT_EQ(times.X, 2);
  times.X = 1;  // after one more time: no further date, and nothing left
  EXPECT_EQ(NextRecurrenceDate(times, At(5, 2, 2024)), 0u);
  EXPECT_EQ(times.X, 0);
  EXPECT_EQ(NextRecurrenceDate(times, At(5, 2, 2024)), 0u);
  EXPECT_EQ(times.X, 0);  // an exhausted count does not wrap

  RecurrenceRule until = DayOfMonth(5, 1);
  until.Forever = 0;
  until.EndDate = At(5, 3, 2024);
  EXPECT_EQ(NextRecurrenceDate(until, At(5, 2, 2024)), At(5, 3, 2024));  // the end date itself
  EXPECT_EQ(NextRecurrenceDate(until, At(5, 3, 2024)), 0u);

  RecurrenceRule standing = EveryDays(0);  // lands on its own input
  EXPECT_EQ(NextRecurrenceDate(standing, At(5, 3, 2024)), 0u);
  RecurrenceRule noMonths = DayOfMonth(5, 0);
  EXPECT_EQ(NextRecurrenceDate(noMonths, At(5, 3, 2024)), 0u);

  // Past the last date the books can hold (6 February 2040) a rule of any mode ends; it does
  // not start again in 1904.
  for (RecurrenceRule late : {NthWeekday(2, 3, 11), DayOfMonth(10, 1), LastDay(1), LastWeekday(3, 1),
                              EveryWeeks(4, 3), EveryDays(30)})
    EXPECT_EQ(NextRecurrenceDate(late, At(25, 1, 2040)), 0u);
  // Nor does a day of the month whose anchor already lies past it (31 February 2040).
  RecurrenceRule yearly = DayOfMonth(31, 12);
  EXPECT_EQ(NextRecurrenceDate(yearly, At(3, 2, 2040)), 0u);
}

// The text of an imported transaction's Recurring column: each mode reads as the rule of that
// mode (stepped once to show it), with or without a count of occurrences; texts that do not
// read leave the rule as it was.
TEST(ReadRecurrenceText, ReadsEachModeAndRefusesTheRest) {
  const struct {
    const char* text;
    Date1904 second;  // the occurrence after the first
    std::uint8_t x;   // occurrences to come, 0 for no end
  } cases[] = {
      {"2025-03-10 1 10 * *", At(20, 3, 2025), 0},
      {"2025-03-10 2 2 2 *", At(24, 3, 2025), 0},      // every 2 weeks on Monday
      {"2025-01-31 3 31 * 1 12", At(3, 3, 2025), 12},  // day 31 carries into March
      {"2025-03-11 4 2 3 1", At(8, 4, 2025), 0},       // the second Tuesday
      {"2025-01-31  5 * *  2  *", At(31, 3, 2025), 0},
      {"2025-03-28 6 * 6 1 3", At(25, 4, 2025), 3},    // the last Friday
  };
  for (const auto& c : cases) {
    RecurrenceRule rule;
    ASSERT_TRUE(ReadRecurrenceText(c.text, rule)) << c.text;
    EXPECT_EQ(rule.X, c.x) << c.text;
    EXPECT_EQ(rule.Forever, c.x == 0 ? 1 : 0) << c.text;
    EXPECT_EQ(rule.NextDate, rule.StartDate) << c.text;
    EXPECT_EQ(NextRecurrenceDate(rule, rule.StartDate), c.second) << c.text;
  }
  for (const char* bad : {"", "2025-03-10 1 10 *", "10/03/2025 1 10 * *", "2025-03-10 7 1 * *", "2025-03-10 1 * * *",
                          "2025-03-10 3 32 * 1", "2025-03-10 2 2 8 *", "2025-03-10 1 1x * *", "2025-03-10 1 1 * * 1 1"}) {
    RecurrenceRule rule = EveryDays(3);
    EXPECT_FALSE(ReadRecurrenceText(bad, rule)) << bad;
    EXPECT_EQ(rule.Day, 3) << bad;
  }
}

TEST(RecurrenceAnchor, PlacesADateOnThePattern) {
  const StepCase cases[] = {
      {"1st Monday of a month that begins on one", NthWeekday(1, kMonday, 1), At(20, 1, 2024), At(1, 1, 2024)},
      {"day 31 of April is 1 May", DayOfMonth(31, 1), At(10, 4, 2024), At(1, 5, 2024)},
      {"last day of a leap February", LastDay(1), At(3, 2, 2024), At(29, 2, 2024)},
      {"last Friday of January 2024", LastWeekday(kFriday, 1), At(2, 1, 2024), At(26, 1, 2024)},
      {"latest Wednesday on or before", EveryWeeks(1, kWednesday), At(5, 3, 2024, 8), At(28, 2, 2024, 8)},
      {"every D days: unchanged", EveryDays(3), At(5, 3, 2024), At(5, 3, 2024)},
  };
  for (const StepCase& c : cases) EXPECT_EQ(RecurrenceAnchor(c.rule, c.from), c.next) << c.what;
}

TEST(MoveOffWeekend, BringsWeekendsBackToFriday) {
  EXPECT_EQ(MoveOffWeekend(At(2, 3, 2024)), At(1, 3, 2024));         // Saturday
  EXPECT_EQ(MoveOffWeekend(At(3, 3, 2024, 10)), At(1, 3, 2024, 10));  // Sunday, time kept
  EXPECT_EQ(MoveOffWeekend(At(4, 3, 2024)), At(4, 3, 2024));         // Monday
  EXPECT_EQ(MoveOffWeekend(At(1, 3, 2024)), At(1, 3, 2024));         // Friday
  EXPECT_EQ(MoveOffWeekend(0), 0u);
}

class RecurrenceRuleRecordTest : public record_test::RecordDatabaseTest {
 protected:
  RecurrenceRuleRecordTest() : RecordDatabaseTest(&CurrentSchema()) {}
};

TEST_F(RecurrenceRuleRecordTest, ReadsAndWritesTheMessageFields) {
  Owned<CRecord> message = Attached(NewRecordForTable, kMessageTable);
  RecurrenceRule rule = LastWeekday(kFriday, 2);
  rule.StartDate = At(26, 1, 2024);
  rule.EndDate = At(1, 1, 2025);
  rule.NextDate = At(26, 1, 2024);
  rule.XTimes = 1;
  rule.X = 7;
  rule.AvoidWeekends = 1;
  rule.NWeekly = 1;
  const std::uint8_t reverse = 1;
  message->SetField(MessageFields::Reverse, &reverse);
  WriteRecurrenceRule(rule, *message);
  const RecurrenceRule back = ReadRecurrenceRule(*message);
  EXPECT_EQ(std::memcmp(&back, &rule, sizeof rule), 0);
  unsigned char raw[256] = {};
  message->GetRawField(MessageFields::Reverse, raw);
  EXPECT_EQ(raw[0], reverse);  // fields outside the rule untouched
  message->GetRawField(MessageFields::NextDate, raw);
  EXPECT_EQ(raw[0] | raw[1] << 8 | raw[2] << 16 | std::uint32_t(raw[3]) << 24, rule.NextDate);  // little-endian
}

}  // namespace
