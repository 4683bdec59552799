// Due dates from payment terms: the date an invoice falls due, or its prompt-payment date,
// given the transaction date and the name's terms. Posting, the transaction windows and the
// script built-in CalcDueDate ask it.
#pragma once

#include <cstdint>

#include "foundation/dates.h"

// The due date of date under terms:
//   terms >= 0: terms days after date (same time of day);
//   terms < 0, d = -terms: a day of a following month. d above 100 first moves on
//     (d - 101) / 100 + 1 whole months and keeps d - 100 of each; then one more month.
//     d <= 31 is that day of the month, or its last day when the month is shorter; d above
//     31 counts on past the month's end into the months after.
// So -20 is the 20th of next month, -31 its last day, -105 the 5th of the month after
// next. The time of day of date is kept. A due date beyond the last representable date
// (February 2040) is 0, no date.
Date1904 DueDateForTerms(Date1904 date, std::int16_t terms);
