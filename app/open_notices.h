// What the windowed program tells the user as a document opens and while it stays open:
// Today's Messages when reminders are due today, and the next period opened by itself on
// a server document whose period has ended. Main thread.
#pragma once

#include "foundation/dates.h"

// Opens Today's Messages afresh (closing an open one) when reminders are due today for the
// user, and plays the reminder sound unless quiet; inside a modal window it alerts "There
// are new reminder messages." instead (unless quiet). 0 when none are due, else 1.
int ShowTodaysMessages(bool quiet);

// Whether a period that ended at periodEnd is opened by itself at now: more than a day and
// less than 31 days after its end, and not when the current period was opened today.
bool PeriodWantsAutoOpening(Date1904 periodEnd, Date1904 now, Date1904 currentOpened);
// On a writable server document with "period opening" on: opens the next period when it
// wants opening and another may be opened, inside a single-user operation, and posts the
// notice "New period was auto-opened" (at a year end "New period and NEW FINANCIAL YEAR was
// auto-opened"). Nothing on a local document.
void AutoOpenPeriod();
