/*
 * Supplies a default date that needs no accounting code: an installed object is read through the
 * function pointer that came with it, and a plain stored end date serves otherwise.
 */
#include "foundation/periods_service.h"

namespace {
// End date used while no periods object is installed; 0 while no document is open.
Date1904 sCurrentPeriodEnd = 0;
CPeriods* sInstalled = nullptr;
Date1904 (*sInstalledEnd)(const CPeriods&) = nullptr;

Date1904 CurrentEnd() {
  if (sInstalled && sInstalledEnd) return sInstalledEnd(*sInstalled);
  return sCurrentPeriodEnd;
}
}  // namespace

CPeriods* CPeriods::Installed() { return sInstalled; }

void CPeriods::Install(CPeriods* periods, Date1904 (*currentEnd)(const CPeriods&)) {
  sInstalled = periods;
  sInstalledEnd = periods ? currentEnd : nullptr;
}

Date1904 CPeriods::DefaultDate() {
  Date1904 today = DateToday();
  Date1904 end = CurrentEnd();
  // An end of 0 stands for no document, so it must not pass as a date before today.
  if (end != 0 && end < today) return end;
  return today;
}

void CPeriods::SetCurrentPeriodEnd(Date1904 end) { sCurrentPeriodEnd = end; }

bool CPeriods::Exists() { return sInstalled != nullptr || sCurrentPeriodEnd != 0; }
