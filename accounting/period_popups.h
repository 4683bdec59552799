// Refilling a period popup: the popup remembers its type and fill options, and after the
// periods change (a new period opened, a lock moved) it is filled again with the same
// options and keeps showing the period it showed before. The popup control itself holds
// the items; this is the part of the refill that knows periods.
#pragma once

#include "accounting/periods.h"

// A period popup's type and fill options as the popup remembers them.
struct PeriodPopupSpec {
  int type = 1;              // 1 open (unlocked), 2 open with locks, 3 unpurged, 5 with data, 6 history
  bool withYear = false;     // types 1-3
  bool withEndDate = false;  // types 1-3
  char mode = '\\';          // type 5: '\\' up to the current period, '0' up to 18 ahead
  int count = 0;             // type 6: how many periods
  bool separators = false;   // type 6: a divider before each period 1
};

// The period shown by the 1-based item of a popup of spec (0 for none or an unknown type).
std::int16_t PeriodOfPeriodPopupItem(const CPeriods& periods, const PeriodPopupSpec& spec, int item);
// The 1-based item of a popup of spec that shows period (0 for an unknown type).
int PeriodPopupItemOfPeriod(const CPeriods& periods, const PeriodPopupSpec& spec, std::int16_t period);
// Appends the items of a popup of spec (a type-1 popup fills as type 2 while the log-in is
// exempt from locks).
void FillPeriodPopup(const CPeriods& periods, const PeriodPopupSpec& spec, PeriodPopupItems& items);

// Refills items (the popup's current items, selectedItem chosen among them) from the
// periods as they are now and returns the item to select: the one showing the period that
// was selected, or 1 when that period is no longer listed.
int RefillPeriodPopup(const CPeriods& periods, const PeriodPopupSpec& spec, int selectedItem,
                      PeriodPopupItems& items);
