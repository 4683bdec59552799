/*
 * Runs a modal form that picks a target account, and optionally a department, and merges an
 * account in use into it. The two lists and the code field feed one another through ItemHit: an
 * account click refills the departments, either click rewrites the code, and AdjustControls then
 * judges the code by the merge check. The form owns a record and a selection for each list and
 * frees them in Dispose. The outcome reaches the caller through a bool reference that DoMerge
 * sets.
 */
#include "recwin/account_merge_window.h"

#include <algorithm>

#include "books/account_merge_check.h"
#include "controls/edit_rules.h"
#include "dialogs/record_fields.h"
#include "foundation/dialog_utils.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "dialogs/choice_list.h"
#include "dialogs/rec_list.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/modal_forms.h"

namespace {

constexpr std::int16_t kAccountColumns = 990, kDepartmentColumns = 958;

// Gives -1 while there is no list, so callers need only test for row >= 0.
std::int32_t FirstHighlighted(const CRecList* frame) {
  return frame && frame->list ? frame->list->selection.First() : -1;
}

}  // namespace

// Only the reference to merged is kept, so the caller's variable must outlive the form; the
// candidates are copied.
CMergeAccDeptForm::CMergeAccDeptForm(std::string deleted, const std::vector<std::string>& candidates, bool& merged)
    : mDeleted(std::move(deleted)), mCandidates(candidates), mMerged(merged) {}

// Builds the frame, record and selection for either list and leaves other items to the base class.
// The frame member is assigned only after Install, so notices sent meanwhile find a null pointer
// and ItemHit ignores them.
CPane* CMergeAccDeptForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != kList && item != kDepts) return CForm::InstallListPane(spec, item);
  auto* frame = new CRecList;
  frame->screenScale = std::max(UIScaleFactor(), 1.0);
  if (item == kList) {
    mAccount = NewRecordForTable(kAccountTable);
    CSelection* eligible = mEligible = NewSelection(kAccountTable);
    mAccount->AttachSelection(eligible);
    // Builds the selection one candidate at a time, adding the accounts whose code equals the key.
    // The key is a Pascal string whose length byte holds at most 255, hence the cap.
    for (const std::string& code : mCandidates) {
      Str255 key;
      key[0] = static_cast<unsigned char>(std::min<std::size_t>(code.size(), 255));
      std::copy_n(code.data(), key[0], key + 1);
      eligible->SearchField(kSearchAdd, AccountFields::Code, kRelationEqual, key, nullptr);
    }
    frame->Install(this, window, kAccountColumns, mAccount, spec.bounds, item);
    mAccounts = frame;
  } else {
    mDepartment = NewRecordForTable(kDepartmentTable);
    mDepartment->AttachSelection(mDepartmentSelection = NewSelection(kDepartmentTable));
    frame->Install(this, window, kDepartmentColumns, mDepartment, spec.bounds, item);
    mDepartments = frame;
  }
  frame->list->selection.flags |= kListSingle;
  return frame;
}

// Needs both lists installed and gives up the opening otherwise. The closing ItemHit runs the
// account path once, so departments, code, reason and Merge agree before the user acts.
void CMergeAccDeptForm::Setup(void*) {
  mMerged = false;
  if (!mAccounts || !mDepartments) {
    abortOpening = true;
    return;
  }
  LimitField(*this, kCode, 13, kEditUpperCase | kEditNoLeadingSpace | kEditSpaceToUnderscore | kEditNoAt);
  mAccounts->list->BecomeTarget();
  savedTarget = mAccounts->list;
  ItemHit(kList);
}

std::int32_t CMergeAccDeptForm::Rows(std::int16_t item) const {
  const CRecList* frame = List(item);
  return frame && frame->list ? frame->list->Rows() : 0;
}

std::string CMergeAccDeptForm::RowCode(std::int16_t item, std::int32_t row) const {
  const CRecList* frame = List(item);
  return frame && frame->list ? frame->list->GetText(row, 0) : std::string();
}

// Ignores rows outside the list, then calls ItemHit itself so the dependent fields follow as they
// would after a click.
void CMergeAccDeptForm::HighlightRow(std::int16_t item, std::int32_t row) {
  CRecList* frame = List(item);
  if (!frame || !frame->list || row < 0 || row >= frame->list->Rows()) return;
  frame->list->selection.SelectRow(row, false, true);
  frame->list->ScrollToRow(row);
  frame->list->Refresh();
  ItemHit(item);
}

// Replaces whatever is in the code field, typed text included. Account SALES with department 10
// gives SALES-10; without exactly one highlighted account the code is empty and the department is
// left out.
void CMergeAccDeptForm::ComposeCode() {
  const std::int32_t row = mAccounts->list->selection.Count() == 1 ? FirstHighlighted(mAccounts) : -1;
  std::string code = row >= 0 ? RowCode(kList, row) : std::string();
  if (!code.empty() && !mMergeDepartment.empty()) code += "-" + mMergeDepartment;
  SetTextString(kCode, code);
  SelectItem(kCode);
}

void CMergeAccDeptForm::ItemHit(std::int16_t item) {
  if (!mAccounts || !mDepartments) return;  // the lists' own notices while they are installed
  switch (item) {
    case kList: {
      const std::int32_t row = mAccounts->list->selection.Count() == 1 ? FirstHighlighted(mAccounts) : -1;
      // Without a single highlighted account, or if its record fails to load, the group is empty.
      const std::string group = row >= 0 && mAccount->LoadAt(row) ? mAccount->GetFieldString(AccountFields::Group) : "";
      SelectGroupDepartments(*mDepartment->Selection(), group);
      // The old department may not belong to the new account's group, so it is dropped before the
      // code is composed; otherwise it would be appended to the new account.
      mMergeDepartment.clear();
      mDepartments->list->selection.SelectNone();
      mDepartments->list->ReloadRows();
      mDepartments->list->Refresh();
      ComposeCode();
      break;
    }
    case kDepts: {
      const std::int32_t row = FirstHighlighted(mDepartments);
      mMergeDepartment = row >= 0 ? RowCode(kDepts, row) : std::string();
      ComposeCode();
      break;
    }
    case kMerge:
      // Checks the code again as it now stands, since the button state may predate the last edit;
      // a refused code ends here with the window still open.
      AdjustControls();
      if (!CView::IsEnabledInChain(GetPane(kMerge))) return;
      DoMerge();
      CancelAndClose();  // not accepted: the list deletes the account
      return;
    default:
      break;
  }
  CForm::ItemHit(item);
  AdjustControls();
}

void CMergeAccDeptForm::AdjustControls() {
  // Does nothing until the Merge button exists, as this can be called while the form is being
  // built.
  if (!GetPane(kMerge)) return;
  // Reads the code with the same limit of 13 as DoMerge, so the target checked is the target
  // merged into.
  const std::optional<std::string> refusal = AccountMergeRefusal(mDeleted, GetTextString(kCode, 13));
  SetTextString(kReason, refusal.value_or(""));
  refusal ? DisableItem(kMerge) : EnableItem(kMerge);
  valid = true;  // Stop always closes
}

void CMergeAccDeptForm::DoMerge() {
  mMerged = true;
  MergeAccountInto(mDeleted, GetTextString(kCode, 13));
}

// Records go before the selections attached to them, and the base class comes last. Each pointer
// is cleared, so a repeated call does not free anything twice.
void CMergeAccDeptForm::Dispose() {
  if (mAccount) mAccount->Dispose();
  mAccount = nullptr;
  if (mDepartment) mDepartment->Dispose();
  mDepartment = nullptr;
  for (CSelection** selection : {&mEligible, &mDepartmentSelection}) {
    if (*selection) (*selection)->Dispose();
    *selection = nullptr;
  }
  CForm::Dispose();
}

bool RunAccountMergeWindow(const std::string& code, const std::vector<std::string>& candidates) {
  bool merged = false;
  // At the nesting limit it beeps and returns false, the same answer as when the user stops.
  if (ModalDepth() >= kMaxModalLevels) {
    SysBeep();
    return false;
  }
  Str255 params[3];
  StringToPStr(code, params[0]);
  StringToPStr("account", params[1]);
  StringToPStr("Account", params[2]);
  ParamText(params[0], params[1], params[2], nullptr);  // the texts' ^0 to ^2
  // The form writes to the local merged, which is sound because the modal run ends before this
  // function returns.
  RunModalForm(new CMergeAccDeptForm(code, candidates, merged), kMergeAccountForm, nullptr, nullptr);
  return merged;
}
