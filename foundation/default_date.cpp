/*
 * Keeps one process-wide reader of the current period's end and takes the earlier of that end and
 * today.
 */
#include "foundation/default_date.h"

namespace {
CurrentPeriodEndProc sCurrentPeriodEnd = nullptr;
}  // namespace

CurrentPeriodEndProc InstallCurrentPeriodEnd(CurrentPeriodEndProc proc) {
  CurrentPeriodEndProc previous = sCurrentPeriodEnd;
  sCurrentPeriodEnd = proc;
  return previous;
}

bool DocumentHasPeriods() { return sCurrentPeriodEnd != nullptr; }

Date1904 DefaultDate() {
  Date1904 today = DateToday();
  Date1904 end = sCurrentPeriodEnd ? sCurrentPeriodEnd() : 0;
  // An end of 0 counts as no date.
  if (end != 0 && end < today) return end;
  return today;
}
