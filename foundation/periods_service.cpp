#include "foundation/periods_service.h"

namespace {
// End date of the open document's current period; 0 while no document with periods is open.
Date1904 sCurrentPeriodEnd = 0;
}  // namespace

Date1904 CPeriods::DefaultDate() {
  Date1904 today = DateToday();
  if (sCurrentPeriodEnd != 0 && sCurrentPeriodEnd < today) return sCurrentPeriodEnd;
  return today;
}

void CPeriods::SetCurrentPeriodEnd(Date1904 end) { sCurrentPeriodEnd = end; }

bool CPeriods::Exists() { return sCurrentPeriodEnd != 0; }
