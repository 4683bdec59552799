// Calendar helpers over the date fields of dates.h: carrying out-of-range fields into
// the next ones, and the weekday numbered from Monday. The date arithmetic itself
// (MakeDate, DateToday, DaysInMonth...) lives in dates.h.
#pragma once

#include "foundation/dates.h"

// Carries a day beyond its month's length into the following months, then a month
// beyond 12 into the year, then a month of 0 into December of the year before.
void NormaliseSystemTime(DateFields& time);

// 1 = Monday ... 7 = Sunday.
int DayOfWeek1to7(Date1904 date);
