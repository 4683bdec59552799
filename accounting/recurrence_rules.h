// Recurrence rules: the repetition schedule of a recurring transaction or reminder message,
// kept in the fields of a Message record. NextRecurrenceDate steps a rule from its latest
// occurrence to the next; the callers store the result as the rule's StartDate and, moved
// off the weekend when AvoidWeekends is set, as its NextDate, so the pattern never drifts.
//
// The modes, by the flags (D = Day, W = the weekday of DayOfWeek with Sunday 0, N months):
//   NDaily NMonthly LastDay
//     1      0        0     every D days
//     1      1        0     day D of every N-th month (a day past the month's end carries
//                           into the next month: day 31 after 31 January is 3 March)
//     0      1        0     the D-th weekday W of every N-th month
//     1      1        1     the last day of every N-th month
//     0      1        1     the last weekday W of every N-th month
//     0      0        0     every D weeks on weekday W
//    any     0        1     no further occurrence
// Dates are seconds since 1904, local wall-clock time; the time of day is kept.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/dates.h"

class CRecord;

// The rule part of a Message record, under the record's field names.
struct RecurrenceRule {
  Date1904 StartDate = 0;  // the latest occurrence
  Date1904 EndDate = 0;    // the last allowed occurrence when the rule ends on a date
  Date1904 NextDate = 0;   // the occurrence as shown and acted on
  std::uint8_t LastDay = 0;
  std::uint8_t NDaily = 0;
  std::uint8_t NWeekly = 0;  // kept for the window; the step does not read it
  std::uint8_t NMonthly = 0;
  std::uint8_t Once = 0;
  std::uint8_t XTimes = 0;
  std::uint8_t Forever = 0;
  std::uint8_t Day = 0;        // days, day of the month, which weekday, or weeks
  std::uint8_t DayOfWeek = 0;  // 0 "Day", else 1 Sunday .. 7 Saturday
  std::uint8_t N = 0;          // months between occurrences
  std::uint8_t X = 0;          // occurrences still to come with XTimes
  std::uint8_t AvoidWeekends = 0;
};

// The date placed on the rule's pattern within its month or week (see the .cpp); a rule
// with no further occurrence, or every D days, leaves it as it is.
Date1904 RecurrenceAnchor(const RecurrenceRule& rule, Date1904 date);

// The occurrence after date (the latest one), or 0 when there is none: with Once set; with
// XTimes set when X, counted down here, reaches 0; past EndDate unless Forever is set; or
// when the step lands on date itself.
Date1904 NextRecurrenceDate(RecurrenceRule& rule, Date1904 date);

// A Saturday moves back 1 day and a Sunday 2, to the Friday before; 0 stays 0.
Date1904 MoveOffWeekend(Date1904 date);

// A rule from its text, as imported transactions carry it in their Recurring column: blank-
// separated words, at least five,
//   next  mode  D  W  N  [X]
// next the next occurrence as YYYY-MM-DD; mode 1 every D days, 2 every D weeks on weekday W,
// 3 day D of every N-th month, 4 the D-th weekday W of every N-th month, 5 the last day of
// every N-th month, 6 the last weekday W of every N-th month; W 1 Sunday .. 7 Saturday; X
// the occurrences to come (none or "*": no end). "*" stands for a number the mode does not
// use. False, rule left as it was, for a text that does not read so.
bool ReadRecurrenceText(const std::string& text, RecurrenceRule& rule);

// The rule fields of a Message record, and back into it (the other fields untouched).
RecurrenceRule ReadRecurrenceRule(CRecord& message);
void WriteRecurrenceRule(const RecurrenceRule& rule, CRecord& message);
