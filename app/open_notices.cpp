/*
 * Checks for due reminders and for an ended period that should be followed by the next one.
 * ShowTodaysMessages queries the message table and then picks the list window or an alert.
 * AutoOpenPeriod passes the period's dates through PeriodWantsAutoOpening before it takes the
 * document for a single-user operation. Times are counted in seconds, 86400 to a day.
 */
#include "app/open_notices.h"

#include <memory>

#include "accounting/new_period.h"
#include "accounting/periods.h"
#include "accounting/recurring_transactions.h"
#include "accounting/shared_locks.h"
#include "documents/document_hooks.h"
#include "documents/document_services.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "documents/sounds.h"
#include "foundation/app_flags.h"
#include "lists/message_list.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/ui_port.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/file_system.h"
#include "ui/framework/application.h"
#include "ui/framework/window.h"

namespace {

constexpr int kNoteKind = 4;                 // ErrorAlert: the information icon
constexpr int kNewRemindersAlert = 46;       // "There are new reminder messages."
constexpr Date1904 kDay = 86400;
constexpr Date1904 kThirtyOneDays = 2678400;

bool RemindersDueToday() {
  if (!gFileSys && !DocumentHooks().IsServerClient()) return false;
  // The selection is released through its own Dispose, on every way out of the function.
  struct Disposer {
    void operator()(CSelection* s) const { s->Dispose(); }
  };
  std::unique_ptr<CSelection, Disposer> messages(NewSelection(kMessageTable));
  messages->SelectAll();
  SelectDueMessages(*messages, DateToday(), [](std::int16_t privilege) { return CheckPrivilege(privilege, true); });
  return messages->Count() > 0;
}

// Drops the seconds past midnight: 200000 becomes 172800, the start of its day.
Date1904 DayOf(Date1904 moment) { return moment - moment % kDay; }

}  // namespace

int ShowTodaysMessages(bool quiet) {
  if (!RemindersDueToday()) return 0;
  if (!gModalRunning) {
    // Opened afresh, so that it shows what is due now.
    if (CTabbedFileList* open = OpenedListWindow(kTodaysMessagesCommand)) open->Close(false);
    if (gApplication) gApplication->DoCommand(kTodaysMessagesCommand, 0, 0);
  } else if (!quiet) {
    ErrorAlert(kNoteKind, kNewRemindersAlert);
  }
  if (!quiet && !HeadlessFlag) PlaySoundEffect(kNoticeSound);
  // Tells that reminders are due, even if a quiet call inside a modal window showed nothing.
  return 1;
}

bool PeriodWantsAutoOpening(Date1904 periodEnd, Date1904 now, Date1904 currentOpened) {
  // Both ends are excluded: exactly 86400 seconds after periodEnd is too early, one second more is
  // enough, and exactly 2678400 is too late.
  if (!(periodEnd + kDay < now && now < periodEnd + kThirtyOneDays)) return false;
  return DayOf(currentOpened) != DayOf(now);
}

void AutoOpenPeriod() {
  MDocumentHooks& hooks = DocumentHooks();
  CPeriods* periods = CPeriods::Installed();
  if (!periods || !hooks.IsServerClient() || hooks.IsReadOnly() || !gGlobal->Boolean(kBooleanOfferNewPeriod)) return;
  const std::int16_t current = periods->Current();
  if (!PeriodWantsAutoOpening(periods->EndDate(current), DateTimeNow(), periods->OpenedDate(current))) return;
  // Once this succeeds, the code below must reach EndSingleUserOperation, so add no early return
  // between them.
  if (!BeginSingleUserOperation(false, false)) return;
  // Worked out from the period that was current before the opening. The last two digits are its
  // number in the year: with 12 periods, 2412 gives 12, a year end, and 2411 does not.
  const bool yearEnd = current % 100 == periods->Block().PeriodsPerYear;
  if (CanOpenAnotherPeriod() && OpenNextPeriodOfDocument(*periods, kNewPeriodSilent))
    PostReminderMessage(yearEnd ? "New period and NEW FINANCIAL YEAR was auto-opened" : "New period was auto-opened", false,
                        kReminderNotice);
  EndSingleUserOperation();
}
