/*
 * Asks which name should take over from a name about to be deleted, and merges the one into the
 * other. The candidate codes limit both what the list shows and what the code field accepts:
 * picking a row copies its code into the field, and Merge is enabled only while the field holds a
 * candidate. The outcome goes back to the caller through a flag, not through how the window
 * closed.
 */
#include "recwin/name_merge_window.h"

#include <algorithm>

#include "books/name_merge.h"
#include "controls/edit_rules.h"
#include "dialogs/record_fields.h"
#include "foundation/dialog_utils.h"
#include "foundation/pstring.h"
#include "dialogs/rec_list.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/modal_forms.h"

namespace {

constexpr std::int16_t kNameColumns = 983;
constexpr std::int16_t kNameCodeLength = 12;

}  // namespace

CMergeNameForm::CMergeNameForm(std::string deleted, const std::vector<std::string>& candidates, bool& merged)
    : mDeleted(std::move(deleted)), mCandidates(candidates), mMerged(merged) {}

// Builds the list for kList and leaves other items to the base. mNames is assigned only after
// Install, since ItemHit uses its being null to ignore notices sent during installation.
CPane* CMergeNameForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != kList) return CForm::InstallListPane(spec, item);
  auto* frame = new CRecList;
  frame->screenScale = std::max(UIScaleFactor(), 1.0);
  mName = NewRecordForTable(kNameTable);
  CSelection* eligible = mEligible = NewSelection(kNameTable);
  mName->AttachSelection(eligible);
  // Each search adds its matches to those already found, so the list shows the union of the
  // candidates; a code with no record adds no row.
  for (const std::string& code : mCandidates) {
    Str255 key;
    StringToPStr(code, key);
    eligible->SearchField(kSearchAdd, NameFields::Code, kRelationEqual, key, nullptr);
  }
  frame->Install(this, window, kNameColumns, mName, spec.bounds, item);
  frame->list->selection.flags |= kListSingle;
  mNames = frame;
  return frame;
}

void CMergeNameForm::Setup(void*) {
  mMerged = false;
  if (!mNames) {
    abortOpening = true;
    return;
  }
  LimitField(*this, kCode, kNameCodeLength, kEditUpperCase | kEditNoLeadingSpace | kEditSpaceToUnderscore | kEditNoAt);
  mNames->list->BecomeTarget();
  savedTarget = mNames->list;
  AdjustControls();
}

std::int32_t CMergeNameForm::Rows() const { return mNames && mNames->list ? mNames->list->Rows() : 0; }

std::string CMergeNameForm::RowCode(std::int32_t row) const {
  return mNames && mNames->list ? mNames->list->GetText(row, 0) : std::string();
}

// Selects a row from code and then runs the same path as a click, so the code field and the Merge
// button follow. A row out of range is ignored.
void CMergeNameForm::HighlightRow(std::int32_t row) {
  if (!mNames || !mNames->list || row < 0 || row >= mNames->list->Rows()) return;
  mNames->list->selection.SelectRow(row, false, true);
  mNames->list->ScrollToRow(row);
  mNames->list->Refresh();
  ItemHit(kList);
}

void CMergeNameForm::ItemHit(std::int16_t item) {
  if (!mNames) return;  // the list's own notices while it is installed
  switch (item) {
    case kList: {
      // A negative row means nothing is selected, and the typed code then stays as it is.
      const std::int32_t row = mNames->list->selection.First();
      if (row >= 0) {
        SetTextString(kCode, RowCode(row));
        SelectItem(kCode);
      }
      break;
    }
    case kMerge:
      // The button state is worked out afresh from the current text, so a Merge that arrives with
      // an unsuitable code does nothing.
      AdjustControls();
      if (!CView::IsEnabledInChain(GetPane(kMerge))) return;
      DoMerge();
      CancelAndClose();  // not accepted: the list deletes the name
      return;
    default:
      break;
  }
  CForm::ItemHit(item);
  AdjustControls();
}

void CMergeNameForm::AdjustControls() {
  if (!GetPane(kMerge)) return;
  const std::string code = GetTextString(kCode, kNameCodeLength);
  // The whole code must match: with candidates SMITH and JONES, typing SMIT leaves Merge disabled.
  const bool eligible = std::find(mCandidates.begin(), mCandidates.end(), code) != mCandidates.end();
  eligible ? EnableItem(kMerge) : DisableItem(kMerge);
  valid = true;  // Stop always closes
}

void CMergeNameForm::DoMerge() {
  mMerged = true;
  MergeNameInto(mDeleted, GetTextString(kCode, kNameCodeLength));
}

// The record goes before the selection attached to it, and both pointers are cleared so that a
// repeated call skips them.
void CMergeNameForm::Dispose() {
  if (mName) mName->Dispose();
  mName = nullptr;
  if (mEligible) mEligible->Dispose();
  mEligible = nullptr;
  CForm::Dispose();
}

// Returns true only if Merge was carried out; Stop, an aborted opening or too many open modal
// windows give false.
bool RunNameMergeWindow(const std::string& code, const std::vector<std::string>& candidates) {
  bool merged = false;
  if (ModalDepth() >= kMaxModalLevels) {
    SysBeep();
    return false;
  }
  // The form writes to the local flag while it runs, so merged may be read only once this call has
  // returned.
  RunModalForm(new CMergeNameForm(code, candidates, merged), kMergeNameForm, nullptr, nullptr);
  return merged;
}
