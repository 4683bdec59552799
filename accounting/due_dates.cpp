/*
 * Turns payment terms into a date: terms of zero or more add whole days in seconds, negative ones
 * shift calendar fields and convert back.
 */
#include "accounting/due_dates.h"

#include <algorithm>
#include <limits>

#include "foundation/calendar_utils.h"

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr int kLastDayTerms = 31;
constexpr int kMonthStep = 100;

}  // namespace

Date1904 DueDateForTerms(Date1904 date, std::int16_t terms) {
  if (terms >= 0) {
    const std::int64_t due = std::int64_t(date) + terms * kSecondsPerDay;
    return due > std::numeric_limits<Date1904>::max() ? 0 : Date1904(due);
  }
  int day = -int(terms);
  DateFields fields = DateToFields(date);
  if (day > kMonthStep) {
    // 205 gives (205 - 101) / 100 + 1 = 2 months and day 5; 200 gives one month and day 100, not
    // two and day 0.
    const int months = (day - (kMonthStep + 1)) / kMonthStep + 1;
    fields.month += months;
    day -= kMonthStep * months;
  }
  fields.month += 1;
  fields.year += (fields.month - 1) / 12;
  fields.month = (fields.month - 1) % 12 + 1;
  if (day <= kLastDayTerms) {
    fields.day = std::min(day, DaysInMonth(fields.month, fields.year));
  } else {
    fields.day = day;
    NormaliseSystemTime(fields);
  }
  return FieldsToDate(fields);
}
