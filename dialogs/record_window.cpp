#include "dialogs/record_window.h"

#include <cstring>

#include "accounting/shared_locks.h"
#include "controls/edit_rules.h"
#include "controls/edit_text.h"
#include "dialogs/sticky_note_editor.h"
#include "documents/document_hooks.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/app_flags.h"
#include "foundation/helper_script.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "dialogs/auto_fill.h"
#include "dialogs/record_window_request.h"
#include "platform/ui_port.h"
#include "records/change_notices.h"
#include "records/privileges.h"
#include "records/record.h"
#include "records/selection.h"
#include "dialogs/field_validation_window.h"
#include "dialogs/sticky_note_window.h"
#include "storage/schema.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "ui/framework/field_validation.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

std::int32_t lastRecordWindowSlot = -1;

namespace {

const ProcessStateReset kReset([] { lastRecordWindowSlot = -1; });

// The engine's cursor of a selection (sort-direction positions turned back).
std::int32_t RawCursor(CSelection& selection) {
  const std::int32_t position = selection.CursorIndex();
  return selection.SortDirection() == kDirectionDescending ? selection.Count() - 1 - position : position;
}

bool Forward(const CSelection& selection) { return selection.SortDirection() != kDirectionDescending; }

}  // namespace

bool CRForm::DocumentReadOnly() { return DocumentHooks().IsReadOnly(); }

std::uint32_t CRForm::ModeFor(CSelection& selection) {
  const std::int32_t n = selection.Count();
  if (n == 0) return kNewRecord;
  if (n >= 2) return kBrowse;
  const std::int32_t cursor = RawCursor(selection);
  const bool onRecord = Forward(selection) ? cursor >= 0 : cursor < n;
  return onRecord ? kBrowse : kDuplicate;
}

bool CRForm::InitForm(std::int16_t id, void* requestParameter, CBureaucrat* formOwner) {
  auto* request = static_cast<RecordWindowRequest*>(requestParameter);
  bool duplicate = false;
  if (request) {
    selection = request->selection;
    request->selection = nullptr;
    duplicate = request->duplicate && selection && selection->Count() == 1;
    readOnly = readOnly || request->readOnly;
    newRecordSlot = request->newRecordSlot;
  }
  if (!selection) selection = NewSelection(Table());
  record = MakeRecord();
  record->AttachSelection(selection);
  if (duplicate) {
    // Just before its one record: the window reads it as the copy to store anew.
    selection->GoToFirst();
    selection->PreviousRecord();
  }
  mode = ModeFor(*selection);
  openedForNew = mode != kBrowse;
  readOnly = readOnly || DocumentReadOnly();
  return CForm::InitForm(id > 0 ? id : DefaultFormID(), selection, formOwner);
}

void CRForm::Dispose() {
  const bool onRecord = selection && !selection->EndSelection();
  const std::int32_t slot = onRecord ? static_cast<std::int32_t>(selection->CurrentSlot()) : 0;
  lastRecordWindowSlot = selection ? slot : -1;
  // The list that opened the window for a new record highlights the record stored; the
  // first record of a table lies in slot 0.
  if (openedForNew && recordWritten && onRecord && newRecordSlot) *newRecordSlot = slot;
  newRecordSlot = nullptr;
  // Notes added since the last save go with a record that was saved (a cancelled window's go).
  StoreNewStickyNotes();
  if (noteWindow) {
    CStickyNote* notes = noteWindow;
    noteWindow = nullptr;
    notes->ownerWindow = nullptr;
    notes->Close(false);
  }
  if (record) record->Dispose();
  record = nullptr;
  if (selection) selection->Dispose();
  selection = nullptr;
  CForm::Dispose();
}

void CRForm::ReadRecord() {
  if (mode == kNewRecord) {
    modified = true;
    if (!HeadlessFlag && CurrentUIPort().KeyIsDown(kKeyShift) && selection->Count() == 1) {
      selection->GoToFirst();
      record->ReadCurrent();
      record->PrepareDuplicate();
    } else {
      record->Clear();
    }
    return;
  }
  if (mode == kDuplicate) {
    selection->NextRecord();
    record->ReadCurrent();
    record->PrepareDuplicate();
    modified = true;
    return;
  }
  if (forceReadOnly) readOnly = true;
  else if (!DocumentReadOnly()) readOnly = false;
  if (readOnly) {
    record->ReadCurrent();
    return;
  }
  if (!record->LoadWithLock()) {
    record->ReadCurrent();
    readOnly = true;
    AlertLockedRecord("Record is locked",
                      "Another user has the record locked for modification - you can only view it at this time", 2);
  }
}

bool CRForm::Before(void* parameter) {
  recordWritten = false;
  if (mode != kBrowse) {
    hasNext = true;
  } else {
    const std::int32_t n = selection->Count(), cursor = RawCursor(*selection);
    if (cursor >= n) hasNext = true;
    else hasNext = Forward(*selection) ? !(cursor >= 0 && cursor == n - 1) : cursor != 0;
  }
  modified = false;
  // Tab passes over the fields set to Don't Tab Into.
  for (const FieldOptionFlags& option : fieldOptions)
    if (auto* field = dynamic_cast<CXEditText*>(GetPane(option.item, -1))) {
      field->editFlags &= ~kEditSkipped;
      if (gGlobal && gGlobal->Boolean(option.dontTabFlag)) field->editFlags |= kEditSkipped;
    }
  const bool verdict = CForm::Before(parameter);
  if (record && record->isNew) modified = true;
  ShowNotesOfRecord();
  return verdict;
}

void CRForm::ShowNotesOfRecord() {
  if (noteWindow) noteWindow->ClearNotes();
  if (mode == kBrowse && selection && !selection->EndSelection())
    ShowStickyNotes(*this, Table(), selection->CurrentSequenceNumber());
  if (noteWindow && noteWindow->entries.empty()) noteWindow->Close(false);
  else if (noteWindow) noteWindow->FitToNotes();
}

namespace {

constexpr char kValidationChoices[] = "Custom Validation...;No Validation";

const FieldOptionFlags* OptionsOf(std::span<const FieldOptionFlags> options, std::int16_t item) {
  for (const FieldOptionFlags& option : options)
    if (option.item == item) return &option;
  return nullptr;
}

}  // namespace

FieldEntryOptions CRForm::GetFieldEntryOptions(std::int16_t item) {
  const FieldOptionFlags* option = gGlobal ? OptionsOf(fieldOptions, item) : nullptr;
  FieldEntryOptions options;
  if (option) {
    options = {"Tab Into;Don't Tab Into", {!gGlobal->Boolean(option->dontTabFlag)}};
    if (option->rememberFlag) {
      options.menu += option->today ? ";Remember Value;Always Today" : ";Remember Value;Clear Each Time";
      options.states.push_back(gGlobal->Boolean(option->rememberFlag));
    }
  }
  const std::int16_t number = FieldValidationNumber(item);
  if (number != 0 && number != kStockLocationValidation) {
    options.menu += options.menu.empty() ? kValidationChoices : std::string(";") + kValidationChoices;
    options.states.push_back(HasFieldValidation(number));
  }
  return options;
}

std::int16_t CRForm::FieldValidationNumber(std::int16_t item) {
  auto* field = dynamic_cast<CXEditText*>(GetPane(item, -1));
  return field ? field->validationList : 0;
}

void CRForm::EditFieldValidation(std::int16_t item, bool choose) {
  const std::int16_t number = FieldValidationNumber(item);
  if (number == 0 || !CheckPrivilege(kCustomiseValidationListsPrivilege, false)) return;
  if (!choose) {
    StoreFieldValidation(number, "", false);
    return;
  }
  // The field is not checked while its rule is being chosen; it is checked when left.
  auto* field = dynamic_cast<CXEditText*>(GetPane(item, -1));
  if (field) field->changedSinceEntry = false;
  FieldValidationChoice choice{FieldValidationString(number), true, FieldRequiresValue(number)};
  if (!ChooseFieldValidation(choice)) return;
  // A formula runs whenever the field is left: storing one needs the right to evaluate.
  if (choice.rule.rfind("Expr:", 0) == 0 && !CheckPrivilege(kExpressionEvaluationPrivilege, false)) return;
  StoreFieldValidation(number, choice.rule, choice.reapply);
  if (field) field->changedSinceEntry = true;
}

bool CRForm::ValidateField(std::int16_t item) {
  const std::int16_t number = FieldValidationNumber(item);
  auto* field = number ? dynamic_cast<CXEditText*>(GetPane(item, -1)) : nullptr;
  if (field && field->changedSinceEntry && !ValidateFieldValue(field, number, false, HeadlessFlag)) return false;
  return CDForm::ValidateField(item);
}

bool CRForm::ValidateFieldsForSave() {
  for (std::int16_t item = 1; item <= std::int16_t(items.size()); ++item) {
    const std::int16_t number = FieldValidationNumber(item);
    if (number == 0) continue;
    if (!ValidateFieldValue(GetPane(item, -1), number, true, HeadlessFlag)) return false;
  }
  return true;
}

void CRForm::SetFieldEntryOption(std::int16_t item, std::int16_t pair, bool choice) {
  const FieldOptionFlags* option = gGlobal ? OptionsOf(fieldOptions, item) : nullptr;
  const std::int16_t pairs = option ? (option->rememberFlag ? 2 : 1) : 0;
  if (pair == pairs) {
    EditFieldValidation(item, choice);
    return;
  }
  if (!option) return;
  if (pair == 0) {
    gGlobal->SetBoolean(option->dontTabFlag, !choice);
    if (auto* field = dynamic_cast<CXEditText*>(GetPane(item, -1)))
      field->editFlags = choice ? field->editFlags & ~kEditSkipped : field->editFlags | kEditSkipped;
  } else if (pair == 1 && option->rememberFlag) {
    gGlobal->SetBoolean(option->rememberFlag, choice);
  }
}

bool CRForm::RemembersValue(std::int16_t item) const {
  const FieldOptionFlags* option = OptionsOf(fieldOptions, item);
  return option && option->rememberFlag && gGlobal && gGlobal->Boolean(option->rememberFlag);
}

bool CRForm::AtFirstRecord() const {
  const std::int32_t n = selection->Count(), cursor = RawCursor(*selection);
  return Forward(*selection) ? (cursor == 0 && n > 0) : (cursor == n - 1 && cursor >= 0);
}

void CRForm::UpdateNavButtons(std::int16_t prev, std::int16_t next, std::int16_t ok) {
  SetDefaultButton(hasNext ? next : ok);
  valid ? EnableItem(ok) : DisableItem(ok);
  valid && hasNext ? EnableItem(next) : DisableItem(next);
  const bool previous = valid && mode == kBrowse && !AtFirstRecord();
  previous ? EnableItem(prev) : DisableItem(prev);
}

void CRForm::AdjustControls() {
  valid = true;
  if (prevItem && nextItem && okItem) UpdateNavButtons(prevItem, nextItem, okItem);
}

void CRForm::ItemHit(std::int16_t item) { CForm::ItemHit(item); }

void CRForm::HitDefaultButton() {
  if (formID > 0 || (nextItem && okItem)) {
    ItemHit(defaultItem);
    return;
  }
  CForm::HitDefaultButton();
}

void CRForm::Accept() {
  if (readOnly && modified) {
    ErrorAlert(2, 214);
    modified = false;
  }
  if (modified && valid && !readOnly && !ValidateFieldsForSave()) {
    valid = false;
    return;
  }
  if (modified && valid) {
    doneCommand |= kAcceptedBit;
    if (host && !refusedByScript && !host->Validate(*this)) {
      valid = false;
      return;
    }
    After();
    AnnounceSaved();
    if (mode == kDuplicate) mode = kNewRecord;
  }
  modified = !valid;
}

void CRForm::AnnounceSaved() {
  // The lists of the table show what was stored (a window that wrote other tables too
  // announces them itself).
  if (valid && !readOnly) NotifyTablesChanged({Table()});
}

void CRForm::SaveAndClose() {
  AnswerModalLevel(this, false);
  closeAfterAccept = true;
  Accept();
  if (!valid) {
    modified = true;
    return;
  }
  AnswerModalLevel(this, true);
  closeDecided = true;
  Close(false);
}

void CRForm::CancelAndClose() { CForm::CancelAndClose(); }

bool CRForm::SaveBeforeMoving(bool warnReadOnly) {
  doneCommand |= kAcceptedBit;
  if (host && !refusedByScript && !host->Validate(*this)) {
    valid = false;
    return false;
  }
  AnswerModalLevel(this, true);
  closeAfterAccept = false;
  if (warnReadOnly && readOnly) {
    ErrorAlert(2, 214);
    modified = false;
  }
  if (!readOnly && !ValidateFieldsForSave()) {
    valid = false;
    return false;
  }
  After();
  AnnounceSaved();
  return true;
}

bool CRForm::SavedForMove(bool wasValid) {
  if (valid) return true;
  // A refused save keeps the record changed so that it is not lost.
  modified = true;
  valid = wasValid;
  return false;
}

void CRForm::SaveAndNext() {
  const bool wasValid = valid;
  if (modified || mustSave) {
    if (!SaveBeforeMoving(true)) return;
    if (mode == kDuplicate) mode = kNewRecord;
  }
  if (!SavedForMove(wasValid)) return;
  selection->NextRecord();
  AddLiveForm(this);
  Before(selection);
  if (!ReleaseLiveForm(this) && closeRequested) CancelAndClose();
}

void CRForm::SaveAndPrevious() {
  const bool wasValid = valid;
  if (modified && !SaveBeforeMoving(false)) return;
  if (!SavedForMove(wasValid)) return;
  selection->PreviousRecord();
  Before(selection);
}

bool CRForm::CanChangeCode(std::int16_t) {
  if (!DocumentHooks().IsServerClient() || HasExclusiveAccess()) return true;
  if (!CurrentUIPort().KeyIsDown(kKeyControl)) return false;
  if (BeginSingleUserOperation(false, false)) return true;
  DoAlert("Could not enter single-user mode",
          "There are other users already connected. If you need to change the code for this record, the other users "
          "must disconnect.",
          0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  return false;
}

std::string CustomFieldLabel(const std::string& custom) {
  std::string text = custom;
  if (text.size() >= 30) {
    std::size_t keep = 29;
    // Back off to the start of a UTF-8 sequence that the cut would split.
    std::size_t start = keep;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    if (start < keep) keep = start;
    text.resize(keep);
  }
  if (text.empty() || text.back() != ':') text += ':';
  return text;
}

void CRForm::SetFieldLabel(std::int16_t item, std::int16_t field, const std::string& custom) {
  if (!custom.empty()) {
    SetTextString(item, CustomFieldLabel(custom));
    return;
  }
  if (!GetTextString(item).empty()) return;
  if (record) SetTextString(item, PStrToString(record->Field(field).name) + ":");
}

std::int16_t CRForm::FindItemIndex(const std::string& name) const {
  if (name == "SEQUENCE_NUMBER") return -2;
  return CForm::FindItemIndex(name);
}

void CRForm::Dawdle(std::uint32_t& wantedTicks) {
  CForm::Dawdle(wantedTicks);
  if (noteWindow && noteWindow->pane) noteWindow->pane->FollowPointer(wantedTicks);
}

void CRForm::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  // Typing into a field with a validation list offers the list's items.
  if (command > 0 && (static_cast<std::uint32_t>(command) & 0x70000000u) == kItemHitBit) {
    const auto item = static_cast<std::int16_t>(command & 0xFFFF);
    if (const std::int16_t number = FieldValidationNumber(item))
      if (auto* field = dynamic_cast<CXEditText*>(GetPane(item, -1)); field && CXEditText::ActiveText() == field)
        ShowValidationListAutoFill(*field, FieldValidationString(number));
  }
  if (command == kCloseStickyNotesCommand) {
    if (noteWindow) noteWindow->Close(false);
    return;
  }
  if (command != kNewStickyNoteCommand) return CForm::DoCommand(command, a, b);
  if (!selection || readOnly) return;
  StoredStickyNote stored;
  stored.note.table = Table();
  // A new record has no sequence number until it is saved, when the note is stored with it.
  stored.owner = mode == kBrowse || recordWritten ? selection->CurrentSequenceNumber() : 0;
  if (!EditStickyNote(stored.note)) return;
  modified = true;  // the note waits for the record to be saved
  ShowNewStickyNote(*this, stored);
}

void CRForm::StoreNewStickyNotes() {
  if (noteWindow && selection && recordWritten && !selection->EndSelection())
    noteWindow->SaveNewNotes(Table(), selection->CurrentSequenceNumber());
}

std::string CRForm::GetItemValue(std::int16_t item) {
  switch (item) {
    case -2:
      if (selection && (mode == kBrowse || recordWritten)) return std::to_string(selection->CurrentSequenceNumber());
      return "0";
    case -3:
      return readOnly ? "1" : "0";
    case -4:
      return std::to_string(mode);
    case -1:
      return window ? CWindow::GetTitle(window) : formName;
    default:
      return GetItemValueString(item);
  }
}

void CRForm::WriteRecordAndFinish() {
  if (!readOnly) {
    StSessionTransaction transaction(record->isNew ? kTransAddRecord : kTransModifyRecord);
    record->Write();
    recordWritten = true;
    StoreNewStickyNotes();
  }
  modified = false;
  CForm::After();
  SendDoneCommand();
}
