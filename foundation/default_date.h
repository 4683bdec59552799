// The default date of date entry, and the seam through which the open document's periods
// give it: the accounting engine installs the reader of the current period's end date
// while a document with periods is open (accounting/periods.h InstallPeriods).
#pragma once

#include "foundation/dates.h"

// Reads the open document's current period end date.
using CurrentPeriodEndProc = Date1904 (*)();
// Installs the reader (null: no document with periods) and returns the previous one.
CurrentPeriodEndProc InstallCurrentPeriodEnd(CurrentPeriodEndProc proc);
// True while a document with periods is open.
bool DocumentHasPeriods();
// Today, or the current period's end date when today is later.
Date1904 DefaultDate();
