/*
 * Shows the document log in a choice list turned into a viewer, and lets a permanent memo be
 * appended to it. RunLogList builds a selection of the log table sorted by sequence number, hangs
 * it on a record and passes both to the modal CLogList through a ChoiceRequest. While that window
 * idles it shows or hides the New button; a hit on it runs CGetMemo, whose three texts travel back
 * through an array owned by the caller. AddMemo then writes the entry and selects, sorts and
 * redraws the list again, since the selection made at opening would not hold it.
 */
#include "lists/log_list.h"

#include "documents/document_session.h"
#include "documents/global.h"
#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "dialogs/rec_list.h"
#include "dialogs/sort_box.h"
#include "dialogs/record_list.h"
#include "platform/ui_port.h"
#include "ui/framework/framework_layer.h"
#include "records/field_numbers.h"
#include "records/log_record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/file_system.h"
#include "ui/framework/control.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace {

enum : std::int16_t { E_MEMO = 2, B_MEMO_OK = 4, E_MEMO1 = 5, E_MEMO2 = 6 };
constexpr std::size_t kMemoLimit = 15;
constexpr std::uint32_t kDescending = 1000;

void SelectNewestFirst(CSelection& log) {
  log.SelectAll();
  const std::int16_t fields[] = {LogFields::SequenceNumber};
  const std::uint32_t directions[] = {kDescending};
  log.VSortByField(1, fields, directions);
  log.GoToFirst();
}

bool DocumentWritable() { return gFileSys && !gFileSys->readOnly; }

}  // namespace

bool CLogList::MayAddMemo() {
  return !HeadlessFlag && DocumentWritable() && gGlobal->Boolean(kBooleanActivityLog) && LogDocument().WritesLogEntries();
}

void CLogList::Setup(void* parameter) {
  CEscapeList::Setup(parameter);
  HideItem(kChoiceCancel);
  HideItem(kChoiceNew);
  if (auto* close = dynamic_cast<CControl*>(GetPane(kChoiceUse))) close->SetTitle("Close");
  EnableItem(kChoiceUse);
  // Without its Cancel button Escape closes the viewer as Close does.
  cancelItem = kChoiceUse;
  // Newest first: the "#" column, backward.
  if (frameOwner) {
    frameOwner->sortColumn = 0;
    frameOwner->DoCommand(kSortBackwardCommand);
  }
  if (window) CWindow::SetTitle(window, "Log");
}

// The Ctrl key is polled at idle time, and the button's current state is compared first so that it
// is shown or hidden only on a change.
void CLogList::Dawdle(std::uint32_t& wantedTicks) {
  const bool show = MayAddMemo() && !readOnly && CurrentUIPort().KeyIsDown(kKeyControl);
  if (CPane* button = GetPane(kChoiceNew)) {
    if (show && !button->IsVisible()) ShowItem(kChoiceNew);
    if (!show && button->IsVisible()) HideItem(kChoiceNew);
  }
  CEscapeList::Dawdle(wantedTicks);
}

void CLogList::AddMemo(const std::array<std::string, 3>& texts) {
  if (!gLog || !gGlobal->Boolean(kBooleanActivityLog)) return;
  Str255 info[3];
  for (std::size_t i = 0; i < 3; ++i) StringToPStr(CutUTF8(texts[i], kMemoLimit), info[i]);
  gLog->AddEntry(MakeFourCharCode("Memo"), info[0], info[1], info[2]);
  if (frameOwner && frameOwner->list && frameOwner->list->Record()) {
    SelectNewestFirst(*frameOwner->list->Record()->Selection());
    frameOwner->list->ReloadRows();
    frameOwner->list->Refresh();
  }
}

// The memo conditions are tested again here because they may have changed since the button
// appeared. Close goes straight to CForm, passing over the choice list's own handling of that
// item.
void CLogList::ItemHit(std::int16_t item) {
  if (item == kChoiceNew) {
    std::array<std::string, 3> texts;
    if (MayAddMemo() && RunGetMemo(texts)) AddMemo(texts);
    return;
  }
  if (item == kChoiceUse) {
    CForm::ItemHit(item);
    return;
  }
  CEscapeList::ItemHit(item);
  if (GetPane(kChoiceUse)) EnableItem(kChoiceUse);  // (not yet while the list is being built)
}

// Close stays enabled whatever is selected, since nothing is being chosen.
void CLogList::AdjustControls() {
  valid = true;
  if (GetPane(kChoiceUse)) EnableItem(kChoiceUse);
}

void CLogList::After() { CForm::After(); }
void CLogList::Cancel() { CForm::Cancel(); }

// The caller's texts are emptied first, so a cancelled dialog leaves three empty strings.
bool CGetMemo::Before(void* parameter) {
  mTexts = static_cast<std::array<std::string, 3>*>(parameter);
  if (mTexts) mTexts->fill({});
  DisableItem(B_MEMO_OK);
  return CForm::Before(parameter);
}

// The limit counts bytes: eight two-byte letters make 16 and are cut, while fifteen ASCII letters
// stay. A field is rewritten only when it is too long.
void CGetMemo::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  for (std::int16_t field : {E_MEMO, E_MEMO1, E_MEMO2}) {
    const std::string text = GetTextString(field);
    if (text.size() > kMemoLimit) SetTextString(field, CutUTF8(text, kMemoLimit));
  }
  if (GetTextString(E_MEMO).empty()) DisableItem(B_MEMO_OK);
  else EnableItem(B_MEMO_OK);
}

void CGetMemo::After() {
  if (mTexts) {
    (*mTexts)[0] = CutUTF8(GetTextString(E_MEMO), kMemoLimit);
    (*mTexts)[1] = CutUTF8(GetTextString(E_MEMO1), kMemoLimit);
    (*mTexts)[2] = CutUTF8(GetTextString(E_MEMO2), kMemoLimit);
  }
  CForm::After();
}

bool RunGetMemo(std::array<std::string, 3>& texts) {
  if (!gWindowSystem) return false;
  return RunModalForm(new CGetMemo, kGetMemoForm, &texts, nullptr);
}

bool RunLogList() {
  if (!gWindowSystem || !gFileSys) return false;
  if (ModalDepth() >= kMaxModalLevels) {
    LogMessage("[ERROR] maximum modal windows reached. cancelling");
    return false;
  }
  CSelection* log = NewSelection(kLogTable);
  CRecord* record = NewRecordForTable(kLogTable);
  record->AttachSelection(log);
  // The record takes over the selection, so disposing of the record after the window has closed is
  // the only cleanup here.
  record->ownsSelection = 1;
  SelectNewestFirst(*log);
  ChoiceRequest request;
  request.candidates = log;
  request.record = record;
  request.columnSet = kLogColumns;
  request.singleSelection = false;
  RunChoiceForm(new CLogList(request), kChoicesForm, request);
  record->Dispose();
  return true;
}
