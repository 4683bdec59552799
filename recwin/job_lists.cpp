#include "recwin/job_lists.h"

#include "documents/privileges.h"
#include "foundation/dates.h"
#include "lists/rec_list.h"
#include "lists/record_list.h"
#include "platform/ui_port.h"
#include "records/change_notices.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "recwin/job_entry_window.h"
#include "recwin/job_window.h"
#include "storage/field_codec.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "ui/framework/bartender.h"
#include "ui/framework/framework_tables.h"

namespace {

constexpr std::int16_t kCreateJobs = 85, kBillJobs = 89;
constexpr std::int32_t kPendingTab = 87695, kBudgetsTab = 87697;
constexpr std::uint16_t kPending = TwoCharCode('P', 'E'), kProcessed = TwoCharCode('P', 'R');

}  // namespace

void CJobList::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == kNewRecordCommand && !CheckPrivilege(kCreateJobs, false)) return;
  if (command == kNewRecordCommand || command == kDuplicateRecordCommand) PendingJobCode().clear();
  CTabbedFileList::DoCommand(command, a, b);
}

void CJobList::UpdateMenus() {
  CTabbedFileList::UpdateMenus();
  SetListButtonTitles("Job", frameOwner && frameOwner->list->selection.Count() != 1);
}

bool CJobEntryList::ShowsBudgets() const { return currentTabCommand == kBudgetsTab; }

bool CJobEntryList::ShowsPending() const { return currentTabCommand == kPendingTab; }

void CJobEntryList::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == kNewRecordCommand || command == kDuplicateRecordCommand) gJobEntryNewKind = ShowsBudgets() ? "BU" : "PE";
  if (command == kMoveToProcessedCommand) {
    // Moving without a bill takes the billing privilege.
    if (!ShowsPending() || !CheckPrivilege(kBillJobs, false)) return;
    if (DoAlert("Really move these job sheet items to Processed?", "The items will not be billed", 0, nullptr, "Move",
                "Cancel", nullptr, 0) != 1)
      return;
    MoveToProcessed();
    return;
  }
  CTabbedFileList::DoCommand(command, a, b);
}

void CJobEntryList::UpdateMenus() {
  CTabbedFileList::UpdateMenus();
  SetListButtonTitles("Job Sheet Entry", frameOwner && frameOwner->list->selection.Count() != 1);
  if (ShowsPending() && frameOwner && frameOwner->list->selection.Count() > 0) {
    SetMenuCommandText(kMoveToProcessedCommand, "Move to Processed without billing");
    EnableMenuCommand(kMoveToProcessedCommand);
  }
}

std::int32_t CJobEntryList::MoveToProcessed() {
  Owned<CSelection> chosen(HighlightedClone());
  OwnedRecord item(NewRecordForTable(kJobSheetTable));
  item->AttachSelection(chosen.get());
  std::int32_t moved = 0, locked = 0;
  {
    StSessionTransaction transaction(kTransModifyRecord);
    for (std::int32_t i = 0; i < chosen->Count(); ++i) {
      chosen->SetCursor(i);
      if (!item->LoadWithLock()) {
        ++locked;
        continue;
      }
      if (RawField16(*item, JobSheetFields::Status) == kPending) {
        SetField16(*item, JobSheetFields::Status, kProcessed);
        SetField32(*item, JobSheetFields::TimeProcessed, DateTimeNow());
        item->Write();
        ++moved;
      }
    }
  }
  NotifyTablesChanged({kJobSheetTable});
  CTabbedFileList::DoCommand(kFindAllCommand);
  if (locked > 0)
    DoAlert("Some items were locked by another user", "Those items were not moved", 0, nullptr, kDefaultButtons, nullptr,
            nullptr, 0);
  return moved;
}
