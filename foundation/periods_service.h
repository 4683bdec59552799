// Stand-in for the accounting engine's periods object as far as the date parser needs it:
// the default date from which typed dates without a year take theirs.
#pragma once

#include "foundation/dates.h"

class CPeriods {
 public:
  // Today, or the end date of the document's current period when that comes earlier.
  static Date1904 DefaultDate();
  // Sets the end date of the current period (0: no document with periods).
  static void SetCurrentPeriodEnd(Date1904 end);
  // True while a document with periods is open (a period end has been set).
  static bool Exists();
};
