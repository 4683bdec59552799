/*
 * Runs two tabbed list windows, one over jobs and one over job sheet items. A command first passes
 * through RememberTab, which saves a change of tab in the document; then the list's own commands
 * are handled and the rest go on to the base class. Exports, sums, deletions and moves work on an
 * owned clone of the highlighted rows. Deletions and moves run inside a session transaction whose
 * scope closes before other windows are notified and the list is rebuilt. The panes supply the
 * column text, the icons and the exported text for the rows.
 */
#include "recwin/job_lists.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "accounting/ledger_posting_records.h"
#include "accounting/shared_locks.h"
#include "documents/document_login.h"
#include "documents/global.h"
#include "export/record_exports.h"
#include "export/selection_text_export.h"
#include "documents/privileges.h"
#include "foundation/dialog_utils.h"
#include "foundation/pstring.h"
#include "foundation/dates.h"
#include "controls/field_text.h"
#include "dialogs/export_to_file.h"
#include "dialogs/hier_list_pane.h"
#include "dialogs/print_invoices_window.h"
#include "dialogs/rec_list.h"
#include "platform/window/device_context.h"
#include "platform/window/resources.h"
#include "dialogs/record_list.h"
#include "dialogs/selection_sum_window.h"
#include "platform/ui_port.h"
#include "records/change_notices.h"
#include "records/data/tables/privilege_numbers.h"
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
#include "ui/framework/window_factory.h"

namespace {

using posting_records::SelectText;
using posting_records::ShortText;

constexpr std::int32_t kPendingTab = 87695, kProcessedTab = 87696, kBudgetsTab = 87697, kActualTab = 87698,
                       kAllJobsTab = 314434;
// The tab commands by the tab value the document remembers.
constexpr std::int32_t kJobsTabs[] = {314431, 314432, 314433, kAllJobsTab};
// The position of each command must equal the tab value of its navigator row, because RememberTab
// saves the row's value and StartOnRememberedTab uses it as an index here. A saved 2 opens
// kBudgetsTab.
constexpr std::int32_t kJobSheetTabs[] = {kPendingTab, kProcessedTab, kBudgetsTab, kActualTab};
constexpr std::uint16_t kPending = TwoCharCode('P', 'E'), kProcessed = TwoCharCode('P', 'R'),
                        kBudget = TwoCharCode('B', 'U');
constexpr int kJobNoun = 31;

// Without a gGlobal, job costing counts as off.
bool JobCosting() { return gGlobal && gGlobal->Boolean(kBooleanExtendedJobCosting); }

// The tab value the window starts on: the remembered one with job costing, else that of
// the first row (All Jobs, Actual). The tab values index the table of the four commands.
std::uint8_t RememberedTab(int character) {
  const std::uint8_t value = JobCosting() && gGlobal ? gGlobal->Char(character) : 3;
  // The value comes from stored data, so it is checked before it can index past the four commands:
  // a stored 7 gives 3, the last tab.
  return value < 4 ? value : 3;
}

// Starts the window on its remembered tab: that row is selected and its command run.
void StartOnRememberedTab(CTabbedFileList& list, const std::int32_t (&tabs)[4], int character) {
  const std::uint8_t value = RememberedTab(character);
  // A window already on the wanted tab is left alone, which saves running the same command again.
  if (tabs[value] == list.currentTabCommand) return;
  list.navigator->SelectByKey(0, value);
  // The command comes back through the list's own DoCommand and so through RememberTab, which
  // writes nothing while the document already holds this value.
  list.DoCommand(tabs[value]);
}

// Remembers the tab value of a tab command (its navigator row's) in the document; false when
// it is none of the tabs.
bool RememberTab(const CTabbedFileList& list, const std::int32_t (&tabs)[4], int character, std::int32_t command) {
  if (!list.navigator || std::find(std::begin(tabs), std::end(tabs), command) == std::end(tabs)) return false;
  const std::int16_t value = list.navigator->TabOfCommand(command);
  // The comparison comes before the transaction is opened, so choosing the tab that is already
  // remembered writes nothing to the document.
  if (gGlobal && gGlobal->Char(character) != value) {
    StSessionTransaction transaction(kTransChangePreferences);
    gGlobal->SetChar(character, static_cast<std::uint8_t>(value));
  }
  return true;
}

}  // namespace

void CJobList::Setup(void* parameter) {
  CTabbedFileList::Setup(parameter);
  // The base setup has to run first, since the window may give up opening there; without a
  // navigator there is no row to select.
  if (abortOpening || !navigator) return;
  StartOnRememberedTab(*this, kJobsTabs, kCharJobsTab);
}

OSErr CJobList::ExportHighlighted() {
  // Nothing highlighted ends here with kExportStopped, before ExportRecordsToFile is called.
  if (!frameOwner || frameOwner->list->selection.Count() == 0) return kExportStopped;
  Owned<CSelection> chosen(HighlightedClone());
  return ExportRecordsToFile(*chosen, "Jobs", &ExportJobs);
}

bool CJobList::PrintJobForms(TransactionFormOptions& options) {
  if (!frameOwner || frameOwner->list->selection.Count() == 0 || !Record()) return false;
  options.type = "JB";
  options.title = "Print Job Forms";
  // Layouts the caller has already put in the options are kept; the job form layouts are looked up
  // just when there are none. The second test then catches a document that has no such forms.
  if (options.layouts.empty()) options.layouts = FormLayoutsOfKinds({MakeFourCharCode("JOB_")});
  if (options.layouts.empty()) {
    DoAlert("There are no job forms", "Make a job form with File > New > Custom Form.", 0, nullptr, kDefaultButtons,
            nullptr, nullptr, 0);
    return false;
  }
  Owned<CSelection> chosen(HighlightedClone());
  return RunPrintTransactionForms(options, *chosen, Record()->Selection());
}

void CJobList::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  // The result is ignored on purpose: a tab command still has to reach the base class below, and
  // RememberTab leaves other commands alone.
  RememberTab(*this, kJobsTabs, kCharJobsTab, command);
  if (command == kExportListCommand) {
    ExportHighlighted();
    return;
  }
  if (command == kPrintJobFormsCommand) {
    TransactionFormOptions options;
    PrintJobForms(options);
    return;
  }
  if (command == kDeleteRecordsCommand && !CheckPrivilege(kDeleteJobsPrivilege, false)) return;
  if (command == kNewRecordCommand && !CheckPrivilege(kCreateJobsPrivilege, false)) return;
  // The pending code is emptied before the base class acts, so that one left from earlier does not
  // reach the job about to be made.
  if (command == kNewRecordCommand || command == kDuplicateRecordCommand) PendingJobCode().clear();
  CTabbedFileList::DoCommand(command, a, b);
}

void CJobList::UpdateMenus() {
  CTabbedFileList::UpdateMenus();
  // The flag asks for the plural, so a count of 0 takes the plural as well and just a single
  // highlighted row gives the singular.
  SetListButtonTitles("Job", frameOwner && frameOwner->list->selection.Count() != 1);
  if (frameOwner && frameOwner->list->selection.Count() > 0) {
    EnableMenuCommand(kExportListCommand);
    SetMenuCommandText(kPrintJobFormsCommand, "Print Job Forms...");
    EnableMenuCommand(kPrintJobFormsCommand);
  }
}

// Works in two passes under one single-user hold, which also covers the confirmation. The first
// pass counts the jobs that can be deleted, so that the question can give both numbers; the second
// tests each job again just before deleting it. A job that fails is skipped and the others go on.
void CJobList::DeleteRecords(int) {
  if (!frameOwner || frameOwner->list->selection.Count() == 0) return;
  StSingleUser singleUser;
  if (!singleUser.held) return;
  Owned<CSelection> chosen(HighlightedClone());
  OwnedRecord job(NewRecordForTable(kJobTable));
  job->AttachSelection(chosen.get());
  std::int32_t deletable = 0;
  for (std::int32_t i = 0; i < chosen->Count(); ++i)
    if (job->LoadAt(i) && job->CanDelete()) ++deletable;
  if (!ConfirmDeleteItems(kJobNoun, chosen->Count() - deletable, deletable) || !AllowDeleteRecords(kJobTable)) return;
  bool deleted = false;
  {
    StSessionTransaction transaction(kTransDeleteTransactions);
    for (std::int32_t i = 0; i < chosen->Count(); ++i) {
      if (!job->LoadAt(i)) continue;
      // The code is read while the job still exists, because it is the key for finding the job's
      // items after the record has gone.
      const std::string code = ShortText(*job, JobFields::Code);
      if (job->IsOpenInWindow()) {
        DoAlert("Record cannot be deleted", "Code is in use on an open entry screen", 0, nullptr, kDefaultButtons,
                nullptr, nullptr, 0);
        continue;
      }
      if (!job->CanDelete()) continue;
      // This deletes at the current position of the chosen selection, so it relies on LoadAt(i) of
      // the attached job having placed it on this job.
      if (!chosen->TryDeleteRecord()) {
        DoAlert("Delete Failed", "The record is in use.", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
        continue;
      }
      deleted = true;
      --i;  // the next job took its place
      // Its job sheet items go with it.
      OwnedRecord items = NewRecordOnSelection(kJobSheetTable);
      if (SelectText(*items, JobSheetFields::Job, code) > 0 && !items->Selection()->TryDeleteSelection())
        DoAlert("Could not delete job sheet entries", "They are in use by other users.", 0, nullptr, kDefaultButtons,
                nullptr, nullptr, 0);
    }
  }
  // The transaction's scope has closed by now, so windows that reload on this notice do so after
  // the deletions are complete.
  if (deleted) NotifyTablesChanged({kJobTable, kJobSheetTable});
  // Deletions move the later rows up, so the old highlight is dropped before the refresh rather
  // than left on other jobs.
  frameOwner->list->selection.SelectNone();
  DoCommand(kRefreshCommand);
}

std::int16_t CJobEntryListPane::GetPrintOptionsID() const { return WindowTypePrintOptionsID(kJobEntryListPaneType); }

std::int16_t CJobListPane::GetPrintOptionsID() const { return WindowTypePrintOptionsID(kJobListPaneType); }

OSErr CJobEntryListPane::WriteTextExport(CSelection& records, CTextFile& file) { return ExportJobSheet(records, &file); }

OSErr CJobListPane::WriteTextExport(CSelection& records, CTextFile& file) { return ExportJobs(records, &file); }

std::string CJobEntryListPane::GetColumnExpressions() {
  // RowIcon reads these two fields for each row, whether or not the user shows them as columns.
  return CRecordList::GetColumnExpressions() + "\tSourceTransSeq\tStatus";
}

std::string CJobEntryListPane::GetText(std::int32_t row, std::int16_t column) {
  // The column is checked against the layout before it is used as an index. Another field, or a
  // row that does not load, falls through to the base text.
  if (column >= 0 && column < std::int16_t(columns.columns.size()) &&
      columns.columns[std::size_t(column)].field == JobSheetFields::Qty && LoadRow(row)) {
    const double quantity = Record()->GetNumber(JobSheetFields::Qty);
    // A zero quantity shows as blank instead of a 0.
    return quantity == 0 ? std::string() : FieldNumberText(10, quantity);
  }
  return CRecordList::GetText(row, column);
}

// Lines up the decimal points of right-aligned quantities by pulling in the right edge by the
// width of the decimals that are absent. With digits 6 wide and a point 3 wide, ".00" takes 15:
// "12" is moved in by 15, "12.5" by 15 - 9 = 6, and "12.00" by 0. For "12.125" the result is -6,
// which is held at 0 so that the text never leaves its cell.
Rect CJobEntryListPane::QtyTextRect(const std::string& quantity, const Rect& cell) {
  const auto width = [this](const std::string& text) {
    Str255 shown = {0};
    StringToPStr(text, shown);
    return std::int32_t(StringWidth(shown));
  };
  const std::size_t point = quantity.find('.');
  const std::int32_t room = width(".00") - (point == std::string::npos ? 0 : width(quantity.substr(point)));
  return {cell.left, cell.top, cell.right - std::max(room, 0), cell.bottom};
}

// The status decides before the source does: a processed item gets the processed icon even if it
// came from a transaction. Budgets and pending items without a source transaction have no icon,
// shown by 0.
int CJobEntryListPane::RowIcon(std::int32_t row) {
  if (!LoadRow(row)) return 0;
  const std::uint16_t status = RawField16(*Record(), JobSheetFields::Status);
  if (status == kProcessed) return kProcessedItemIcon;
  if (status == kPending && RawField32(*Record(), JobSheetFields::SourceTransSeq) != 0) return kFromTransactionIcon;
  return 0;
}

void CJobEntryListPane::DrawCell(std::int32_t row, std::int16_t column, const Rect& cell) {
  const std::int16_t field =
      column >= 0 && column < std::int16_t(columns.columns.size()) ? columns.columns[std::size_t(column)].field : -1;
  // The base class draws the cell first, so that the icon added below lies on top of the cost
  // centre text.
  CRecordList::DrawCell(row, column, field == JobSheetFields::Qty ? QtyTextRect(GetText(row, column), cell) : cell);
  if (field != JobSheetFields::CostCentre) return;
  const int icon = RowIcon(row);
  if (icon == 0) return;
  // The icon is decoration: with no device context or no image the cell simply stays without it.
  if (CWindowDC* dc = Dc())
    if (std::unique_ptr<ImageSurface> image = LoadIconImage(icon)) dc->DrawImage(*image, {cell.right - 10, cell.top});
}

CRecordList* CJobEntryList::MakeRecordList() { return new CJobEntryListPane; }

bool CJobEntryList::ShowsBudgets() const { return currentTabCommand == kBudgetsTab; }

bool CJobEntryList::ShowsPending() const { return currentTabCommand == kPendingTab; }

void CJobEntryList::Setup(void* parameter) {
  CTabbedFileList::Setup(parameter);
  if (abortOpening || !navigator) return;
  StartOnRememberedTab(*this, kJobSheetTabs, kCharJobSheetTab);
}

void CJobEntryList::Reselect(CSelection* selection) {
  CTabbedFileList::Reselect(selection);
  // Users with the privilege keep the base class's result as it is. For others the search below
  // narrows that result, so the tab and filter still apply and just the items entered under their
  // own initials remain.
  if (CheckPrivilege(kSeeAllJobSheetItemsPrivilege, true)) return;
  const std::string initials = PStrToString(gUserInitials);
  Str255 key = {0};
  StringToPStr(initials, key);
  // The search is given the address of a Pascal string, which is why the initials are put in a
  // local buffer that lives through the call.
  selection->Search(kSearchNarrow, JobSheetFields::EnteredBy, kRelationEqual, std::intptr_t(key));
}

bool CJobEntryList::MatchesFilter(std::int32_t slot) {
  // The quick test looks at nothing but the status, so it may answer only when the tab is the sole
  // condition. A filter, a fixed search or a user limited to their own items needs the full test
  // of the base class.
  if (!quickTabTest || !filterName.empty() || !fixedSearch.empty() || !CheckPrivilege(kSeeAllJobSheetItemsPrivilege, true))
    return CTabbedFileList::MatchesFilter(slot);
  OwnedRecord item = NewRecordOnSelection(kJobSheetTable);
  item->Selection()->Clear();
  // A selection holding just this slot lets the item be loaded by position 0.
  item->Selection()->AddRecordBySlot(slot);
  if (!item->LoadAt(0)) return false;
  const std::uint16_t status = RawField16(*item, JobSheetFields::Status);
  switch (currentTabCommand) {
    case kPendingTab: return status == kPending;
    case kProcessedTab: return status == kProcessed;
    case kBudgetsTab: return status == kBudget;
    // The remaining tab, Actual, takes pending and processed items alike and leaves out budget
    // figures.
    default: return status != kBudget;
  }
}

JobSheetSum CJobEntryList::SumSelection() {
  JobSheetSum sum;
  if (!frameOwner || frameOwner->list->selection.Count() == 0) return sum;
  Owned<CSelection> chosen(HighlightedClone());
  OwnedRecord item(NewRecordForTable(kJobSheetTable));
  item->AttachSelection(chosen.get());
  for (std::int32_t i = 0; i < chosen->Count(); ++i) {
    if (!item->LoadAt(i)) continue;
    // Rows that do not load are left out of the count as well as the totals, so the two always
    // agree. DoCommand shows no window when the count stays 0.
    ++sum.count;
    sum.costs += item->GetNumber(JobSheetFields::CostPrice);
    sum.charges += item->GetNumber(JobSheetFields::SellPrice);
  }
  return sum;
}

OSErr CJobEntryList::ExportHighlighted() {
  if (!frameOwner || frameOwner->list->selection.Count() == 0) return kExportStopped;
  Owned<CSelection> chosen(HighlightedClone());
  return ExportRecordsToFile(*chosen, "Job Sheet Items", &ExportJobSheet);
}

void CJobEntryList::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  RememberTab(*this, kJobSheetTabs, kCharJobSheetTab, command);
  if (command == kExportListCommand) {
    ExportHighlighted();
    return;
  }
  if (command == kSumJobSheetCommand) {
    const JobSheetSum sum = SumSelection();
    if (sum.count == 0) return;
    SelectionSum shown;
    shown.countLabel = "Number of selected records:";
    shown.count = sum.count;
    shown.lines = {{"Total of Costs:", sum.costs}, {"Total Chargeable:", sum.charges}};
    ShowSelectionSum(shown);
    return;
  }
  // The new item's status goes with the window's request: a budget from the Budgets tab.
  if (command == kNewRecordCommand || command == kDuplicateRecordCommand) newRecordType = ShowsBudgets() ? "BU" : "PE";
  if (command == kMoveToProcessedCommand) {
    // Moving without a bill takes the billing privilege.
    if (!ShowsPending() || !CheckPrivilege(kBillJobsPrivilege, false)) return;
    // Answer 1 is the Move button; any other answer leaves the items untouched.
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
  if (frameOwner && frameOwner->list->selection.Count() > 0) {
    EnableMenuCommand(kSumJobSheetCommand);
    EnableMenuCommand(kExportListCommand);
  }
  // The move is offered on the Pending tab alone, and DoCommand makes the same test again before
  // it acts.
  if (ShowsPending() && frameOwner && frameOwner->list->selection.Count() > 0) {
    SetMenuCommandText(kMoveToProcessedCommand, "Move to Processed without billing");
    EnableMenuCommand(kMoveToProcessedCommand);
  }
}

// Returns how many items were changed, which can be fewer than were highlighted. Of five rows with
// one locked elsewhere and one already processed, three are moved and one is reported as locked.
std::int32_t CJobEntryList::MoveToProcessed() {
  Owned<CSelection> chosen(HighlightedClone());
  OwnedRecord item(NewRecordForTable(kJobSheetTable));
  item->AttachSelection(chosen.get());
  std::int32_t moved = 0, locked = 0;
  {
    StSessionTransaction transaction(kTransModifyRecord);
    for (std::int32_t i = 0; i < chosen->Count(); ++i) {
      // LoadWithLock takes no position, so the cursor has to be set on the row first.
      chosen->SetCursor(i);
      if (!item->LoadWithLock()) {
        ++locked;
        continue;
      }
      // The status is read again under the lock, because another user may have processed the item
      // since the list was drawn; such an item keeps its first processing time.
      if (RawField16(*item, JobSheetFields::Status) == kPending) {
        SetField16(*item, JobSheetFields::Status, kProcessed);
        SetField32(*item, JobSheetFields::TimeProcessed, DateTimeNow());
        item->Write();
        ++moved;
      }
    }
  }
  NotifyTablesChanged({kJobSheetTable});
  // Moved items no longer belong on the Pending tab, so the list is found afresh, before the alert
  // about locked items appears.
  CTabbedFileList::DoCommand(kFindAllCommand);
  if (locked > 0)
    DoAlert("Some items were locked by another user", "Those items were not moved", 0, nullptr, kDefaultButtons, nullptr,
            nullptr, 0);
  return moved;
}
