/*
 * Runs the window that lists transaction detail lines: it opens a line's transaction, totals the
 * highlighted lines and takes in lines written elsewhere. Commands arrive in DoCommand, which
 * handles a few itself and passes the rest to the tabbed list base. The state shared between calls
 * is mNextSequence, the sequence number the next new line would get. User commands move it forward
 * before they run, while a refresh reads it first to tell new lines from old and only then updates
 * it.
 */
#include "lists/detail_list.h"

#include <string>
#include <vector>

#include "documents/privileges.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "dialogs/rec_list.h"
#include "foundation/object.h"
#include "dialogs/record_window_request.h"
#include "dialogs/selection_sum_window.h"
#include "records/change_notices.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/bartender.h"
#include "ui/framework/desktop.h"
#include "ui/framework/framework_tables.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"
#include "ui/framework/window_factory.h"

namespace {

constexpr std::int16_t kParentSeqField = 4, kDebitField = 12, kCreditField = 13;
constexpr std::int16_t kTransactionSequenceField = 1, kTransactionSecurityField = 36;
constexpr std::int32_t kSumCommand = 3023;  // Sum Selection
constexpr std::int32_t kReplaceCommand = 3034, kAdvancedReplaceCommand = 3035;
// Owner notices carry these bits; they are not the user's commands.
constexpr std::uint32_t kNoticeBits = 0x4000000u | 0x40000000u;

}  // namespace

// The base class is set up first, because the baseline is read from the selection the window
// shows.
void CDetailList::Setup(void* parameter) {
  CTabbedFileList::Setup(parameter);
  if (Selection()) mNextSequence = Selection()->NextSequenceNumber();
}

void CDetailList::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  // Refresh leaves before the baseline is moved below. Were it moved first, Reload would find no
  // number past it and would miss the lines just made.
  if (command == kRefreshCommand) return Reload();
  const bool notice = (static_cast<std::uint32_t>(command) & kNoticeBits) != 0;
  if (!notice && Selection()) mNextSequence = Selection()->NextSequenceNumber();
  switch (command) {
    case kModifyRecordsCommand:
      OpenTransactionOfLine();
      return;
    case kSumCommand:
      SumSelection();
      return;
    case kReplaceCommand:
    case kAdvancedReplaceCommand:
      return;  // never offered here
    default:
      CTabbedFileList::DoCommand(command, a, b);
  }
}

void CDetailList::UpdateMenus() {
  CTabbedFileList::UpdateMenus();
  SetListButtonTitles("Detail Line Item", false);
  const std::int32_t highlighted = frameOwner ? frameOwner->list->selection.Count() : 0;
  if (highlighted > 0) EnableMenuCommand(kSumCommand);
  if (highlighted == 1) EnableMenuCommand(kModifyRecordsCommand);
}

// Returns false without a beep when nothing is highlighted or the row cannot be loaded, and with
// one when the search fails. Once the window has been run the result is true, even if the user
// cancelled.
bool CDetailList::OpenTransactionOfLine() {
  CRecordList* rows = frameOwner ? frameOwner->list : nullptr;
  if (!rows || rows->selection.Count() == 0 || !rows->LoadRow(rows->selection.First())) return false;
  const std::uint32_t parent = RawField32(*rows->Record(), kParentSeqField);
  OwnedRecord transaction(NewRecordForTable(kTransactionTable));
  CSelection* found = NewSelection(kTransactionTable);
  transaction->AttachSelection(found);
  transaction->ownsSelection = 1;
  found->Search(kSearchNew, kTransactionSequenceField, kRelationEqual, static_cast<std::intptr_t>(parent));
  // Narrows the one match by security level: at user level 3 a transaction of level 4 drops out,
  // the count becomes 0 and the beep follows. Users at the master level skip this test.
  if (CurrentSecurityLevel < kMasterSecurityLevel)
    found->Search(kSearchNarrow, kTransactionSecurityField, kRelationAtMost, static_cast<std::intptr_t>(CurrentSecurityLevel));
  if (found->Count() != 1 || !transaction->LoadAt(0)) {
    if (!HeadlessFlag) SysBeep();
    return false;
  }
  // An open window is only brought forward when its form is found and no modal form is active;
  // otherwise control falls through and a new window is opened.
  if (transaction->IsOpenInWindow()) {
    if (CForm* open = FindOpenFormWindow(kTransactionForm); open && open->window && NoModalFormActive()) {
      gDesktop->SelectWindow(open->window);
      return true;
    }
  }
  auto* made = new_by_enum(kTransactionWindowKind);
  auto* window = dynamic_cast<CForm*>(made);
  if (!window) {
    // The factory's object may be something other than a form, and then it has to be disposed of
    // here.
    if (made) made->Dispose();
    return false;
  }
  RecordWindowRequest request;
  // The request gets its own clone and record, since found belongs to the local transaction record
  // and goes with it.
  request.selection = static_cast<CSelection*>(found->Clone());
  request.record = NewRecordForTable(kTransactionTable);
  request.record->AttachSelection(request.selection);
  request.parentList = this;
  request.readOnly = readOnly;
  const bool accepted = RunModalForm(window, kTransactionForm, &request, this);
  // Only pointers still set in the request after the modal run are disposed of here, the record
  // before the selection it is attached to.
  if (request.record) request.record->Dispose();
  if (request.selection) request.selection->Dispose();
  if (accepted) NotifyTablesChanged({kTransactionTable});
  return true;
}

void CDetailList::SumSelection() {
  std::vector<double> sums;
  std::int32_t unread = 0;
  const bool finished = SumHighlighted({kDebitField, kCreditField}, sums, unread);
  if (!finished) {
    if (unread > 0) DoCommand(kRefreshCommand);  // lines went while the sum ran
    return;
  }
  SelectionSum sum;
  sum.countLabel = "Number of selected lines:";
  sum.count = frameOwner->list->selection.Count();
  // The sums come back in the order the fields were passed, debits first. Debits of 100 and
  // credits of 130 give a net of -30.
  sum.lines = {{"Sum of Debits:", sums[0]}, {"Sum of Credits:", sums[1]}, {"Net:", sums[0] - sums[1]}};
  ShowSelectionSum(sum);
}

void CDetailList::Reload() {
  CSelection* shown = Selection();
  if (!shown || !frameOwner) return;
  const std::uint32_t next = shown->NextSequenceNumber();
  // No number was handed out since the baseline, so there are no lines to add and the base refresh
  // is enough.
  if (next <= mNextSequence) {
    CTabbedFileList::DoCommand(kRefreshCommand);
    mNextSequence = next;
    return;
  }
  // The rows shown now, and the lines made since, of which the tab and filter keep theirs.
  Owned<CSelection> keep(static_cast<CSelection*>(shown->Clone()));
  Owned<CSelection> added(static_cast<CSelection*>(shown->Clone()));
  added->Search(kSearchNew, 1, kRelationAtLeast, static_cast<std::intptr_t>(mNextSequence));
  keep->UnionWith(added.get());
  // Reselect refills the shown selection by tab and filter, so the copy in keep must be taken
  // before it. The intersection then drops matching lines that were neither shown nor new, which
  // preserves a search result.
  Reselect(shown);
  shown->IntersectWith(keep.get());
  mNextSequence = next;
  // The selection changed underneath the list, so its rows are reloaded before they are sorted and
  // drawn.
  frameOwner->list->ReloadRows();
  frameOwner->DoCommand(kResortCommand);
  frameOwner->list->Refresh();
  ShowCounts();
}
