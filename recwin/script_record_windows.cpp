/*
 * Gives scripts their hold on record windows: opening one modally, naming its navigation buttons,
 * reading or storing its record and showing sticky notes. Windows arrive as plain forms and are
 * cast to CRForm; the button and record methods answer false or null for any other form. A
 * negative formID marks a custom record window, whose record is read again on request and stored
 * at once, while a built-in window just shows the change and keeps it for later storing. One
 * static object serves all calls once InstallRecordScriptWindows has run.
 */
#include "recwin/script_record_windows.h"

#include <algorithm>
#include <vector>

#include "dialogs/preview_links.h"
#include "dialogs/sticky_note_editor.h"
#include "dialogs/sticky_notes.h"
#include "dialogs/record_window_request.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "recwin/job_entry_window.h"
#include "dialogs/record_window.h"
#include "dialogs/sticky_note_window.h"
#include "storage/field_codec.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "ui/framework/custom_form.h"
#include "ui/framework/form.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window_factory.h"

namespace {

// Kinds passed to new_by_enum; each has to stay paired with its table and form in KindOf.
constexpr std::int16_t kTransactionWindowType = 3, kJobSheetItemWindowType = 24;
constexpr std::int32_t kTransactionSequenceField = 1, kJobSheetSlotField = 0;
constexpr std::int16_t kDefaultButtonKind = 1, kPushButtonKind = 3;

// KindOf fills this by position, so the order of the members matters. numberField is the field
// searched when a script chooses a record by number.
struct RecordWindowKind {
  std::int16_t table, windowType, form;
  std::int32_t numberField;
};

RecordWindowKind KindOf(ScriptRecordWindow which) {
  if (which == ScriptRecordWindow::kTransaction)
    return {kTransactionTable, kTransactionWindowType, kTransactionForm, kTransactionSequenceField};
  // Any value other than kTransaction gets the job sheet window.
  return {kJobSheetTable, kJobSheetItemWindowType, kJobEntryForm, kJobSheetSlotField};
}

// The records the window opens over (owned by the caller).
CSelection* ChosenRecords(const RecordWindowKind& kind, const ScriptRecordChoice& choice) {
  using Kind = ScriptRecordChoice::Kind;
  // Cloned so that the caller can dispose of the result without touching the script's own
  // selection. A missing selection, or one of another table, falls through to a new one with
  // nothing searched into it.
  if (choice.kind == Kind::kSelection && choice.selection && choice.selection->TableNumber() == kind.table)
    return static_cast<CSelection*>(choice.selection->Clone());
  CSelection* records = NewSelection(kind.table);
  // A number that matches nothing leaves the count at 0, and the window then opens on a new
  // record.
  if (choice.kind == Kind::kNumber)
    records->Search(kSearchNew, kind.numberField, kRelationEqual, static_cast<std::intptr_t>(choice.number));
  return records;
}

}  // namespace

bool CRecordScriptWindows::RunModalRecordWindow(ScriptRecordWindow which, const ScriptRecordChoice& choice,
                                                const ScriptValue* properties) {
  ClearCustomWindowResult();
  const RecordWindowKind kind = KindOf(which);
  CBureaucrat* made = new_by_enum(kind.windowType);
  auto* window = dynamic_cast<CForm*>(made);
  if (!window) {
    // The cast fails both for no object and for one of another class; the latter is still owned
    // here and has to be disposed of.
    if (made) made->Dispose();
    return false;
  }
  GiveWindowProperties(*window, properties);
  // A local whose address goes to the window, so it must stay alive until RunModalForm returns;
  // its selection is released after that.
  RecordWindowRequest request;
  request.selection = ChosenRecords(kind, choice);
  request.newRecord = request.selection->Count() == 0;
  request.newType = choice.newType;
  const bool accepted = RunModalForm(window, kind.form, &request, nullptr);
  if (request.selection) request.selection->Dispose();
  return accepted;
}

bool CRecordScriptWindows::SetRecordNavigationButtons(CForm& window, const std::string& previous,
                                                      const std::string& next, const std::string& ok) {
  auto* record = dynamic_cast<CRForm*>(&window);
  if (!record) return false;
  // The item of the name when it is a push button (or, where the default button may serve,
  // that one); else 0.
  const auto button = [&window](const std::string& name, bool defaultToo) -> std::int16_t {
    // The index is checked against the item count before its kind is asked for. An unknown name or
    // another kind of item gives 0, and the method still returns true.
    const std::int16_t item = window.FindItemIndex(name);
    const std::int16_t kind = item >= 1 && item <= window.ItemCount() ? window.ItemKind(item) : 0;
    // The conditional binds loosest, so the whole test before it chooses between the item and 0.
    return kind == kPushButtonKind || (defaultToo && kind == kDefaultButtonKind) ? item : 0;
  };
  // Previous must be a plain push button; Next and OK may also be the default button.
  record->prevItem = button(previous, false);
  record->nextItem = button(next, true);
  record->okItem = button(ok, true);
  return true;
}

CRecord* CRecordScriptWindows::WindowRecord(CForm& window, bool& isNew) {
  auto* form = dynamic_cast<CRForm*>(&window);
  // Set before the early return, so the caller has a definite answer even when there is no record.
  isNew = false;
  if (!form || !form->record) return nullptr;
  // A custom record window's fields show only what it read: it reads the record again.
  if (form->formID < 0) form->ReadRecord();
  // Any one of these signs makes the record new. The null test has to come before Count. The
  // pointer returned is the window's own record, not a copy.
  isNew = form->mode == kNewRecord || form->record->isNew || !form->selection ||
          form->selection->Count() == 0;
  return form->record;
}

bool CRecordScriptWindows::ShowWrittenRecord(CForm& window) {
  auto* form = dynamic_cast<CRForm*>(&window);
  if (!form || form->readOnly) return false;
  if (form->formID >= 0) {
    if (!form->ShowRecordBuffer()) return false;
    // Nothing is stored for a built-in window here; the flag marks the change as still unsaved.
    form->modified = true;
    return true;
  }
  // A custom record window stores the record at once, for the tables scripts may write so.
  static constexpr std::int16_t kWritableTables[] = {kContactsTable, kAssetTable, kAssetCatTable, kUserTable,
                                                      kOffLedgerTable, kListsTable, kUser2Table};
  // Refused before anything is shown or written when the table is not in the list.
  if (std::find(std::begin(kWritableTables), std::end(kWritableTables), form->Table()) == std::end(kWritableTables))
    return false;
  form->ShowRecordBuffer();
  {
    StSessionTransaction transaction(form->record->isNew ? kTransAddRecord : kTransModifyRecord);
    // A failed write leaves recordWritten unset and sends no done command. On success the
    // transaction's scope closes before that command goes out.
    if (form->record->Write() != noErr) return false;
  }
  form->recordWritten = true;
  form->SendDoneCommand();
  return true;
}

void CRecordScriptWindows::FollowNavigatorLink(const std::string& link, const std::string* coach) {
  FollowReportLink(link, coach);
}

std::int32_t CRecordScriptWindows::ShowStickyNotes(CForm& window, std::int16_t table, std::uint32_t sequence) {
  const std::vector<StoredStickyNote> notes = StickyNotesOf(table, sequence);
  // Over a record window the notes show in its note window; over any other window one after
  // another in the note editor, a note the user changes written back.
  if (auto* record = dynamic_cast<CRForm*>(&window)) {
    // The leading colons are needed: the bare name would find this method, which accepts the same
    // arguments, and it would call itself without end.
    if (!notes.empty()) ::ShowStickyNotes(*record, table, sequence);
    return std::int32_t(notes.size());
  }
  // Each note is a copy, so edits that are not accepted are simply dropped. The count returned is
  // of all the notes found, changed or not.
  for (StoredStickyNote stored : notes)
    if (EditStickyNote(stored.note)) UpdateStickyNote(stored.slot, stored.note);
  return std::int32_t(notes.size());
}

void InstallRecordScriptWindows() {
  InstallListScriptWindows();
  // Static because its address is handed on and must outlive this call; calling again passes the
  // same object.
  static CRecordScriptWindows windows;
  SetScriptWindows(&windows);
}
