#include "foundation/calendar_utils.h"

void NormaliseSystemTime(DateFields& time) {
  // DaysInMonth carries a month outside 1..12 into the year itself, so the day can be
  // carried before the month is.
  for (int length = DaysInMonth(time.month, time.year); time.day > length;
       length = DaysInMonth(time.month, time.year)) {
    time.day -= length;
    ++time.month;
  }
  if (time.month > 12) {
    time.year += (time.month - 1) / 12;
    time.month = (time.month - 1) % 12 + 1;
  }
  if (time.month == 0) {
    time.month = 12;
    --time.year;
  }
}

int DayOfWeek1to7(Date1904 date) {
  int weekday = DateToFields(date).weekday;
  return weekday == 0 ? 7 : weekday;
}
