// The date and period pair of the banking windows that post: a popup of the open, unlocked
// periods beside a date field. The date chooses the period; a date outside the open periods
// is refused (the user may accept one of a later open period when asked). Main thread.
#pragma once

#include <cstdint>

#include "foundation/dates.h"

class CForm;

// Fills the popup with the open periods and shows the period of date (the first entry when
// that period is not listed).
void FillEntryPeriods(CForm& form, std::int16_t periodItem, Date1904 date);
// Fills the popup with the open periods and shows the default date (today, within the
// current period) with its period (the first entry when that period is not listed).
void SetUpEntryPeriod(CForm& form, std::int16_t dateItem, std::int16_t periodItem);
// The period of the popup's entry; 0 when none.
std::int16_t ChosenEntryPeriod(CForm& form, std::int16_t periodItem);
// The date field is being left: an empty date beeps and is refused, one outside the open
// periods refused as the periods' check says; else the popup shows its period. False:
// refused (the focus stays).
bool LeaveEntryDate(CForm& form, std::int16_t dateItem, std::int16_t periodItem);

// The range a number field accepts.
void LimitFieldRange(CForm& form, std::int16_t item, double least, double most);
