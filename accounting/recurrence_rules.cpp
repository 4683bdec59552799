#include "accounting/recurrence_rules.h"

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "foundation/calendar_utils.h"
#include "foundation/dates.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record.h"

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kSecondsPerWeek = 7 * kSecondsPerDay;

enum class Mode { kEveryDays, kDayOfMonth, kNthWeekday, kLastDay, kLastWeekday, kEveryWeeks, kNone };

Mode ModeOf(const RecurrenceRule& rule) {
  if (rule.LastDay) {
    if (!rule.NMonthly) return Mode::kNone;
    return rule.NDaily ? Mode::kLastDay : Mode::kLastWeekday;
  }
  if (rule.NMonthly) return rule.NDaily ? Mode::kDayOfMonth : Mode::kNthWeekday;
  return rule.NDaily ? Mode::kEveryDays : Mode::kEveryWeeks;
}

// x mod 7 in 0..6 for negative x too.
int Mod7(int x) { return ((x % 7) + 7) % 7; }

int WeekdayOf(Date1904 date) { return DateToFields(date).weekday; }

// The rule's weekday with Sunday 0 (DayOfWeek 1).
int RuleWeekday(const RecurrenceRule& rule) { return int(rule.DayOfWeek) - 1; }

// Seconds added to a date; 0 when the result leaves the representable range.
// No date (0: a step past the last date the books hold) stays no date.
Date1904 AddSeconds(Date1904 date, std::int64_t seconds) {
  if (date == 0) return 0;
  const std::int64_t moved = std::int64_t(date) + seconds;
  return moved < 0 || moved > std::int64_t(UINT32_MAX) ? 0 : Date1904(moved);
}

// The date's month moved on by months, with its day set to day (a day past the month's
// end carries into the next months), at the date's time of day.
Date1904 MonthDay(Date1904 date, int months, int day) {
  DateFields fields = DateToFields(date);
  fields.month += months;
  fields.day = day;
  NormaliseSystemTime(fields);
  return FieldsToDate(fields);
}

// The last day of the month that lies months after the date's.
Date1904 LastOfMonth(Date1904 date, int months) { return AddSeconds(MonthDay(date, months + 1, 1), -kSecondsPerDay); }

// The occurrence-th weekday (from 1) of the month that lies months after the date's.
Date1904 NthWeekday(Date1904 date, int months, int weekday, int occurrence) {
  const Date1904 first = MonthDay(date, months, 1);
  return AddSeconds(first, (Mod7(weekday - WeekdayOf(first)) + 7 * (occurrence - 1)) * kSecondsPerDay);
}

// The latest given weekday on or before the date.
Date1904 BackToWeekday(Date1904 date, int weekday) {
  return AddSeconds(date, -Mod7(WeekdayOf(date) - weekday) * kSecondsPerDay);
}

// A field of the Message record and the rule member it fills.
template <class T>
struct Slot {
  std::int16_t field;
  T RecurrenceRule::*member;
};
// The rule's fields in two tables, for reading and writing alike.
constexpr Slot<std::uint8_t> kByteSlots[] = {
    {MessageFields::LastDay, &RecurrenceRule::LastDay},
    {MessageFields::NDaily, &RecurrenceRule::NDaily},
    {MessageFields::NWeekly, &RecurrenceRule::NWeekly},
    {MessageFields::NMonthly, &RecurrenceRule::NMonthly},
    {MessageFields::Once, &RecurrenceRule::Once},
    {MessageFields::XTimes, &RecurrenceRule::XTimes},
    {MessageFields::Forever, &RecurrenceRule::Forever},
    {MessageFields::Day, &RecurrenceRule::Day},
    {MessageFields::DayOfWeek, &RecurrenceRule::DayOfWeek},
    {MessageFields::N, &RecurrenceRule::N},
    {MessageFields::X, &RecurrenceRule::X},
    {MessageFields::AvoidWeekends, &RecurrenceRule::AvoidWeekends},
};
constexpr Slot<Date1904> kDateSlots[] = {
    {MessageFields::StartDate, &RecurrenceRule::StartDate},
    {MessageFields::EndDate, &RecurrenceRule::EndDate},
    {MessageFields::NextDate, &RecurrenceRule::NextDate},
};

}  // namespace

// Anchors, for a date A:
//   day D of the month: A's month with its day set to D (day 31 of a 30-day month is the
//     1st of the next); D-th weekday: counted from the 1st of A's month; last day: of A's
//     month; last weekday: back from the last day of A's month; weekly: the latest weekday
//     W on or before A.
Date1904 RecurrenceAnchor(const RecurrenceRule& rule, Date1904 date) {
  switch (ModeOf(rule)) {
    case Mode::kDayOfMonth:
      return MonthDay(date, 0, rule.Day);
    case Mode::kNthWeekday:
      return NthWeekday(date, 0, RuleWeekday(rule), rule.Day);
    case Mode::kLastDay:
      return LastOfMonth(date, 0);
    case Mode::kLastWeekday:
      return BackToWeekday(LastOfMonth(date, 0), RuleWeekday(rule));
    case Mode::kEveryWeeks:
      return BackToWeekday(date, RuleWeekday(rule));
    case Mode::kEveryDays:
    case Mode::kNone:
      break;
  }
  return date;
}

Date1904 NextRecurrenceDate(RecurrenceRule& rule, Date1904 date) {
  const Date1904 anchor = RecurrenceAnchor(rule, date);
  // An anchor past the last date the books hold has no next occurrence.
  if (anchor == 0) return 0;
  Date1904 next = anchor;
  switch (ModeOf(rule)) {
    case Mode::kEveryDays:
      next = AddSeconds(anchor, rule.Day * kSecondsPerDay);
      break;
    case Mode::kDayOfMonth: {
      // One month at a time, normalised after each, as a calendar would be turned.
      DateFields fields = DateToFields(anchor);
      for (int i = 0; i < rule.N; ++i) {
        ++fields.month;
        NormaliseSystemTime(fields);
      }
      next = FieldsToDate(fields);
      break;
    }
    case Mode::kNthWeekday:
      next = NthWeekday(anchor, rule.N, RuleWeekday(rule), rule.Day);
      break;
    case Mode::kLastDay:
      next = LastOfMonth(anchor, rule.N);
      break;
    case Mode::kLastWeekday:
      // The weekday of the anchor, which already lies on the pattern.
      next = BackToWeekday(LastOfMonth(anchor, rule.N), WeekdayOf(anchor));
      break;
    case Mode::kEveryWeeks:
      next = AddSeconds(anchor, rule.Day * kSecondsPerWeek);
      break;
    case Mode::kNone:
      break;
  }
  if (rule.Once) return 0;
  if (rule.XTimes) {
    rule.X = rule.X > 0 ? std::uint8_t(rule.X - 1) : 0;
    if (rule.X == 0) return 0;
  } else if (!rule.Forever && next > rule.EndDate) {
    return 0;
  }
  return next == date ? 0 : next;
}

Date1904 MoveOffWeekend(Date1904 date) {
  if (date == 0) return 0;
  switch (WeekdayOf(date)) {
    case 0:
      return date - 2 * kSecondsPerDay;
    case 6:
      return date - kSecondsPerDay;
    default:
      return date;
  }
}

bool ReadRecurrenceText(const std::string& text, RecurrenceRule& rule) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  if (words.size() < 5 || words.size() > 6) return false;
  // The date as YYYY-MM-DD only: no order of the day and month to guess.
  const std::string& next = words[0];
  for (std::size_t i = 0; i < next.size(); ++i)
    if ((i == 4 || i == 7) ? next[i] != '-' : !std::isdigit(static_cast<unsigned char>(next[i]))) return false;
  if (next.size() != 10) return false;
  Str255 date;
  CToPStr(next.c_str(), date);
  RecurrenceRule read;
  read.StartDate = ParseDateYMD(date, '-');
  // A number from 1 to most, or "*" (0) where the mode does without it.
  const auto number = [&](std::size_t n, int most, bool used, std::uint8_t& out) {
    if (words[n] == "*") return !used;
    char* end = nullptr;
    const long value = std::strtol(words[n].c_str(), &end, 10);
    if (*end != 0 || value < 1 || value > most) return false;
    out = std::uint8_t(value);
    return true;
  };
  std::uint8_t mode = 0;
  if (read.StartDate == 0 || !number(1, 6, true, mode)) return false;
  const bool weekday = mode == 2 || mode == 4 || mode == 6, monthly = mode >= 3;
  const bool day = mode <= 4;
  if (!number(2, mode == 4 ? 5 : mode >= 3 ? 31 : 255, day, read.Day) || !number(3, 7, weekday, read.DayOfWeek) ||
      !number(4, 99, monthly, read.N))
    return false;
  read.NDaily = mode == 1 || mode == 3 || mode == 5;
  read.NWeekly = mode == 2;
  read.NMonthly = monthly;
  read.LastDay = mode == 5 || mode == 6;
  if (words.size() == 6 && words[5] != "*") {
    if (!number(5, 255, true, read.X)) return false;
    read.XTimes = 1;
  } else {
    read.Forever = 1;
  }
  read.NextDate = read.StartDate;
  rule = read;
  return true;
}

RecurrenceRule ReadRecurrenceRule(CRecord& message) {
  RecurrenceRule rule;
  for (const auto& slot : kByteSlots) rule.*slot.member = RawField8(message, slot.field);
  for (const auto& slot : kDateSlots) rule.*slot.member = RawField32(message, slot.field);
  return rule;
}

void WriteRecurrenceRule(const RecurrenceRule& rule, CRecord& message) {
  for (const auto& slot : kByteSlots) SetField8(message, slot.field, rule.*slot.member);
  for (const auto& slot : kDateSlots) SetField32(message, slot.field, rule.*slot.member);
}
