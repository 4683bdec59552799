// The record operations of the list window of a table: opening the record window of the
// highlighted records, new and duplicate records, deleting, and revealing a record.
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/helper_script.h"
#include "foundation/int_set.h"
#include "foundation/list.h"
#include "foundation/log.h"
#include "dialogs/file_list.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_window_request.h"
#include "platform/progress.h"
#include "platform/ui_port.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "shell/evaluate_command.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "ui/framework/desktop.h"
#include "ui/framework/item_help.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"
#include "ui/framework/window_factory.h"

namespace {

// Carries out the record commands of the list window on clones of the records it shows, so that
// narrowing the highlighted rows down to what may be opened or deleted leaves the list itself
// untouched. Opening, creating and duplicating all end in one routine that fills a request and
// starts the record window modelessly or modally. Records are read through a probe record attached
// to a selection, and loading a position also moves that selection's cursor. Rows are positions in
// the shown selection, so whatever changes it must reload or refresh the list before rows are
// highlighted again.
constexpr std::int16_t kSummingProgressMessage = 16;  // "Summing…"

// The slots of the selection's records that an open record window shows.
std::vector<std::int32_t> SlotsOpenInWindows(CSelection* selection, std::int16_t table) {
  // Slots are collected rather than positions because callers remove records afterwards, which
  // shifts positions but not slots. A record that fails to load is not reported as open.
  std::vector<std::int32_t> slots;
  OwnedRecord probe(NewRecordForTable(table));
  probe->AttachSelection(selection);
  for (std::int32_t i = 0; i < selection->Count(); ++i)
    if (probe->LoadAt(i) && probe->IsOpenInWindow()) slots.push_back(static_cast<std::int32_t>(selection->CurrentSlot()));
  return slots;
}

}  // namespace

CForm* FindOpenFormWindow(std::int16_t formId) {
  if (!gDesktop || formId == 0) return nullptr;
  // The desktop's list counts from 1. A window whose director is not a form fails the cast and is
  // passed over.
  for (std::int32_t i = 1; i <= gDesktop->normalWindows.Count(); ++i) {
    auto* window = static_cast<CWindow*>(gDesktop->normalWindows.ItemAt(i));
    if (auto* form = dynamic_cast<CForm*>(window ? window->Director() : nullptr); form && form->formID == formId)
      return form;
  }
  return nullptr;
}

// Only a successful reply of exactly "0" or "false" refuses; a failed evaluation or any other
// text, even an empty one, lets the deletion go on.
bool AllowDeleteRecords(std::int16_t table) {
  if (!gHelperScript || !gHelperScript->HasHandler("AllowDeleteRecords")) return true;
  const TableDescriptor* descriptor = table < CurrentSchema().tableCount ? &CurrentSchema().tables[table] : nullptr;
  // The schema name is a length byte followed by its characters: the bytes 3, 'T', 'a', 'x' give
  // "Tax". A table number past the schema gives an empty name.
  std::string name = descriptor && descriptor->name
                         ? std::string(reinterpret_cast<const char*>(descriptor->name + 1), descriptor->name[0])
                         : std::string();
  const EvaluationReply reply = EvaluateForReply("AllowDeleteRecords(\"" + name + "\")");
  return !reply.success || (reply.text != "0" && reply.text != "false");
}

CSelection* CFileList::HighlightedClone() const {
  auto* clone = static_cast<CSelection*>(Selection()->Clone());
  // The highlighted row numbers serve directly as positions in the clone, so this must run before
  // anything reorders or narrows it. The caller owns the result.
  clone->KeepPositions(frameOwner->list->selection.Set());
  clone->Tabularise();
  return clone;
}

void CFileList::OpenSelection() {
  if (recordWindowKind < 0 || frameOwner->list->selection.Count() == 0) return;
  CSelection* clone = HighlightedClone();
  bool readOnlyCopy = false;
  // One record already open is enough: an open window of the record form comes to the front and
  // nothing new opens. If there is none, or a modal form is active, all the highlighted records
  // open read-only.
  if (!SlotsOpenInWindows(clone, mKind.table).empty()) {
    if (CForm* open = FindOpenFormWindow(recordFormId); open && NoModalFormActive() && open->window) {
      gDesktop->SelectWindow(open->window);
      clone->Dispose();
      return;
    }
    readOnlyCopy = true;
  }
  OpenRecordWindow(clone, false, false, readOnlyCopy);
}

void CFileList::NewRecord() {
  auto* empty = static_cast<CSelection*>(Selection()->Clone());
  // The emptied clone gives the record window a selection of the right table with no records in
  // it.
  empty->Clear();
  OpenRecordWindow(empty, true, false, false);
}

void CFileList::DuplicateRecord() {
  if (frameOwner->list->selection.Count() != 1) return;
  OpenRecordWindow(HighlightedClone(), false, true, false);
}

// Takes over the selection on every path, including the one where the factory yields no form.
void CFileList::OpenRecordWindow(CSelection* selection, bool newRecord, bool duplicate, bool readOnlyCopy) {
  auto* made = new_by_enum(recordWindowKind);
  auto* recordWindow = dynamic_cast<CForm*>(made);
  if (!recordWindow) {
    if (made) made->Dispose();
    selection->Dispose();
    return;
  }
  RecordWindowRequest request;
  request.selection = selection;
  request.record = NewRecordForTable(mKind.table);
  request.record->AttachSelection(selection);
  request.parentList = this;
  request.customForm = customFormName;
  request.customDefinition = customFormDefinition;
  request.readOnly = readOnlyCopy || readOnly;
  request.newRecord = newRecord;
  request.duplicate = duplicate;
  if (newRecord || duplicate) request.newType = newRecordType;
  // A new record or a copy that a modal window stores is shown highlighted once it closes.
  std::int32_t stored = -1;
  // An empty selection (a new record) or a single record can open modelessly; two or more always
  // run modally.
  if (selection->Count() <= 1 && UseModelessRecordWindow(recordFormId)) {
    recordWindow->InitForm(recordFormId, &request, this);
  } else {
    // The slot is written to a local variable, so only a modal window, which ends before this call
    // returns, may be given its address.
    if (newRecord || duplicate) request.newRecordSlot = &stored;
    RunModalForm(recordWindow, recordFormId, &request, this);
  }
  // Whatever is still set in the request is disposed of here, so a window that keeps the record or
  // selection has to clear that field first.
  if (request.record) request.record->Dispose();
  if (request.selection) request.selection->Dispose();
  if (stored >= 0) RevealRecord(stored);
}

void CFileList::DeleteRecords(int flag) {
  CSelection* selection = Selection();
  if (frameOwner->list->selection.Count() == 0) return;
  CSelection* doomed = HighlightedClone();
  // Records open in windows leave the clone first, so they count as busy in the confirmation.
  for (std::int32_t slot : SlotsOpenInWindows(doomed, mKind.table)) doomed->RemoveRecordBySlot(slot);
  const std::int32_t n = doomed->Count();
  if (!IsDebugMode()) {
    // Only records their own test lets go.
    OwnedRecord probe(NewRecordForTable(mKind.table));
    probe->AttachSelection(doomed);
    std::vector<std::int32_t> kept;
    for (std::int32_t i = 0; i < doomed->Count(); ++i)
      if (probe->LoadAt(i) && !probe->CanDelete()) kept.push_back(static_cast<std::int32_t>(doomed->CurrentSlot()));
    // Removed only after the loop, since removing during it would shift the positions still to be
    // visited.
    for (std::int32_t slot : kept) doomed->RemoveRecordBySlot(slot);
  }
  const std::int32_t d = doomed->Count();
  // With 10 rows highlighted, 2 open in windows and 1 refusing deletion, d is 7 and busy is 3.
  const std::int32_t busy = frameOwner->list->selection.Count() - d;
  // The script is asked only once the user has confirmed.
  if (ConfirmDeleteItems(flag, busy, d) && AllowDeleteRecords(mKind.table)) {
    if (!doomed->TryDeleteSelection())
      DoAlert("Delete Failed", "Some of the records are being used by other users", 0, nullptr, kDefaultButtons,
              nullptr, nullptr, 0);
  }
  doomed->Dispose();
  (void)n;
  // Done after a cancelled deletion too: the highlight is dropped and the list refreshed either
  // way.
  frameOwner->list->selection.SelectNone();
  DoCommand(kRefreshCommand);
  (void)selection;
}

void CFileList::RevealRecord(std::int32_t slot) {
  CSelection* selection = Selection();
  std::int32_t row = selection->IndexOfSlot(slot);
  // A record the tab and filter leave out is not worth a reselection.
  if (row < 0 && MatchesFilter(slot)) {
    DoCommand(kReselectCommand);
    // Looked up again because the reselection may have placed the record at any row, or still not
    // show it.
    row = selection->IndexOfSlot(slot);
  }
  CListSelection& rows = frameOwner->list->selection;
  if (row < 0) {
    rows.SelectNone();
    if (!HeadlessFlag) ShowCoachTip("The record can't be displayed in the current tab view and/or filter", 0);
    return;
  }
  rows.SelectRow(row, false, true);
  rows.focusRow = row;
  frameOwner->list->RevealRow(row);
  frameOwner->list->Refresh();
  frameOwner->list->NotifySupervisor();
  ShowCounts();
}

// Replaces the highlight. Records that cannot be loaded or are not shown are skipped and not
// counted: records at rows 9, 4 and 6 plus a hidden one give a count of 3, with row 4 focused and
// scrolled to.
std::int32_t CFileList::HighlightRecords(CSelection& records) {
  CSelection* shown = Selection();
  if (!shown || !frameOwner) return 0;
  CRecordList& list = *frameOwner->list;
  list.selection.SelectNone();
  std::int32_t first = -1, count = 0;
  OwnedRecord probe(NewRecordForTable(records.TableNumber()));
  probe->AttachSelection(&records);
  for (std::int32_t i = 0; i < records.Count(); ++i) {
    if (!probe->LoadAt(i)) continue;
    const std::int32_t row = shown->IndexOfSlot(static_cast<std::int32_t>(records.CurrentSlot()));
    if (row < 0) continue;
    list.selection.Set().Select(row);
    ++count;
    if (first < 0 || row < first) first = row;
  }
  if (first >= 0) {
    list.selection.focusRow = list.selection.anchor = first;
    list.ScrollToRow(first);
  }
  list.Refresh();
  ShowCounts();
  return count;
}

std::int32_t CFileList::ShowRecordsAddedSince(std::uint32_t firstSequence) {
  CSelection* shown = Selection();
  if (!shown || !frameOwner) return 0;
  // A running search is stopped before the records it works on are replaced.
  CancelSearch();
  Reselect(shown);
  Owned<CSelection> older(static_cast<CSelection*>(shown->Clone()));
  OwnedRecord probe(NewRecordForTable(shown->TableNumber()));
  probe->AttachSelection(older.get());
  // Runs backwards so that a removal leaves the positions still to visit unchanged. What stays in
  // the clone is then subtracted: with sequence numbers 5, 12, 9, 20 and a first of 12, the clone
  // keeps 5 and 9 and the list shows 12 and 20. A record that cannot be loaded stays in the clone
  // and so leaves the list.
  for (std::int32_t i = older->Count() - 1; i >= 0; --i)
    if (probe->LoadAt(i) && older->CurrentSequenceNumber() >= firstSequence) older->RemoveCurrentRecordFromSelection();
  shown->Subtract(older.get());
  frameOwner->list->ReloadRows();
  frameOwner->DoCommand(kResortCommand);
  CListSelection& rows = frameOwner->list->selection;
  rows.SelectNone();
  // Selected after the sort; every remaining row is highlighted, so the order does not matter.
  for (std::int32_t row = 0; row < shown->Count(); ++row) rows.Set().Select(row);
  rows.focusRow = rows.anchor = 0;
  frameOwner->list->ScrollTo(0);
  frameOwner->list->Refresh();
  ShowCounts();
  return shown->Count();
}

std::int32_t CFileList::ShowFoundRecords(CSelection& found, std::int32_t view, bool foundSet) {
  CSelection* shown = Selection();
  if (!shown || !frameOwner || found.TableNumber() != mKind.table) return 0;
  // The view and the search field are settled before the found records go in, since either may
  // change the records shown. A view that is not one of the window's tabs is ignored.
  if (view != 0 && FindTab(view)) DoCommand(view);
  ClearSearchField();
  // The list gets a clone, because found is still needed below to highlight its rows.
  if (foundSet) shown->UseSelection(static_cast<CSelection*>(found.Clone()), true);
  else shown->UnionWith(&found);
  frameOwner->list->ReloadRows();
  frameOwner->DoCommand(kResortCommand);
  return HighlightRecords(found);
}

// Also returns false when any record could not be locked or written, though the others keep their
// new colour: one locked record out of five leaves four coloured. With nothing highlighted it
// returns true.
bool CFileList::SetColour(std::int16_t colour) {
  if (colourField < 0 || !frameOwner || !Selection()) {
    if (!HeadlessFlag) SysBeep();
    return false;
  }
  // The inner block ends the transaction and releases the record and clone before the list reloads
  // and the alert waits for the user.
  std::int32_t failed = 0;
  {
    StSessionTransaction transaction(kTransSetColour);
    Owned<CSelection> highlighted(HighlightedClone());
    OwnedRecord record(NewRecordForTable(mKind.table));
    record->AttachSelection(highlighted.get());
    for (std::int32_t i = 0; i < highlighted->Count(); ++i) {
      highlighted->SetCursor(i);
      if (!record->LoadWithLock()) {
        ++failed;
        continue;
      }
      SetField16(*record, colourField, static_cast<std::uint16_t>(colour));
      if (record->Write() != noErr) ++failed;
    }
  }
  frameOwner->list->ReloadRows();
  frameOwner->list->Refresh();
  if (failed > 0)
    DoAlert("Set Colour failed for some of the records", "Another user had the record(s) locked for writing", 0, nullptr,
            kDefaultButtons, nullptr, nullptr, 0);
  frameOwner->list->BecomeTarget();
  return failed == 0;
}

bool CFileList::SumHighlighted(const std::vector<std::int16_t>& fields, std::vector<double>& sums, std::int32_t& unread) {
  // Each sum stands at the index of its field. The vector is sized even when the call fails, and a
  // stopped walk leaves partial sums, so callers must check the result.
  sums.assign(fields.size(), 0);
  unread = 0;
  if (!frameOwner || !Selection()) return false;
  Owned<CSelection> chosen(HighlightedClone());
  OwnedRecord record(NewRecordForTable(mKind.table));
  record->AttachSelection(chosen.get());
  StartProgress(kSummingProgressMessage, chosen->Count(), 0);
  if (gProgress) gProgress->mStoppable = true;
  bool stopped = false;
  for (std::int32_t i = 0; i < chosen->Count() && !stopped; ++i) {
    if (record->LoadAt(i)) {
      for (std::size_t f = 0; f < fields.size(); ++f) sums[f] += record->GetNumber(fields[f]);
    } else {
      ++unread;
    }
    if (gProgress) gProgress->SetValue(i + 1);
    // Tested after each record, so a stop during the last one still returns false.
    stopped = gProgress && gProgress->mStop;
  }
  EndProgress();
  return !stopped;
}
