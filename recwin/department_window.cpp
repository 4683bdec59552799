/*
 * Edits a department record and its group memberships, and decides whether a department may be
 * heading-only. Before loads the record into the items and remembers the stored code and
 * classification; After compares against those two to choose which ChangeCode calls follow the
 * write. Group changes do not wait for After: ItemHit sends them to AddToGroup or RemoveFromGroup,
 * which write links at once under LinkCode. AdjustControls recomputes valid and the buttons from
 * the typed code, so that groups do not change while an existing code is being edited.
 */
#include "recwin/department_window.h"

#include <algorithm>
#include <cctype>

#include "accounting/ledger_posting_records.h"
#include "accounting/shared_locks.h"
#include "admin/code_change.h"
#include "books/chart_codes.h"
#include "controls/edit_rules.h"
#include "controls/popup.h"
#include "dialogs/record_fields.h"
#include "documents/document_session.h"
#include "documents/privileges.h"
#include "foundation/int_set.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "platform/ui_port.h"
#include "records/change_notices.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/log_record.h"
#include "records/privileges.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "dialogs/chart_code_window.h"
#include "recwin/group_membership.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

using posting_records::SelectText;

using posting_records::ShortText;

constexpr std::uint16_t kHeadingOnlyBit = 0x8000;

}  // namespace

// True when no detail record names the department and each of its ledgers loads and is zero. A
// ledger that fails to load counts against it, and a department with no ledgers passes because the
// loop never runs.
bool DepartmentMayBeHeadingOnly(const std::string& code) {
  OwnedRecord detail = NewRecordOnSelection(kDetailTable);
  if (SelectText(*detail, DetailFields::Dept, code) > 0) return false;
  OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
  const std::int32_t count = SelectText(*ledger, LedgerFields::Department, code);
  for (std::int32_t i = 0; i < count; ++i)
    if (!ledger->LoadAt(i) || !static_cast<CLedger&>(*ledger).IsZero()) return false;
  return true;
}

CRecord* CDeptForm::MakeRecord() { return NewRecordForTable(kDepartmentTable); }

std::int16_t CDeptForm::Table() const { return kDepartmentTable; }

void CDeptForm::Setup(void*) {
  mBuilt = true;
  prevItem = kPrev;
  nextItem = kNext;
  okItem = kOK;
  // Ledgers are keyed by account and department joined with a hyphen, so a code may not contain
  // one.
  LimitField(*this, kCode, 5, kEditUpperCase | kEditSpaceToUnderscore | kEditNoAt | kEditNoHyphen);
  LimitField(*this, kDesc, 35, 0);
  LimitField(*this, kUser1, 15, 0);
  LimitField(*this, kUser2, 9, 0);
  if (auto* classes = dynamic_cast<CPopup*>(GetPane(kClass))) {
    const std::vector<std::string> codes = GeneralCodes('D');
    if (!codes.empty()) classes->AppendItems(PopupList(codes));
    classes->DisableItem(2);
  }
}

bool CDeptForm::Before(void* parameter) {
  const bool browsing = mode == kBrowse;
  // A user without Modify Accounts sees an existing department read-only.
  if (browsing && !CheckPrivilege(kModifyAccountsPrivilege, true)) forceReadOnly = true;
  ReadRecord();
  CRecord& department = *record;
  loadedCode = browsing ? ShortText(department, DepartmentFields::Code) : std::string();
  loadedClassification = browsing ? ShortText(department, DepartmentFields::Classification) : std::string();
  if (!browsing) department.SetTextFromString(DepartmentFields::Code, "", 6);
  // A new department is locked by a read-only form or document alone; an existing one also when
  // its code may not change or is shown elsewhere.
  const bool locked = readOnly || DocumentReadOnly() ||
                      (browsing && (!CanChangeCode(kCode) || CodeShownElsewhere(kDepartmentTable, loadedCode, this)));
  locked ? DisableItem(kCode) : EnableItem(kCode);
  locked ? DisableItem(kClass) : EnableItem(kClass);
  SetTextString(kCode, ShortText(department, DepartmentFields::Code));
  SetTextString(kDesc, ShortText(department, DepartmentFields::Description));
  SetTextString(kUser1, ShortText(department, DepartmentFields::Custom1));
  SetTextString(kUser2, ShortText(department, DepartmentFields::Custom2));
  const std::string classification = ShortText(department, DepartmentFields::Classification);
  SetPopupText(kClass, classification.empty() ? "None" : classification);
  SetChecked(kHeadingOnly, RawField16(department, DepartmentFields::Flags) & kHeadingOnlyBit);
  EnableItem(kCancel);
  locked ? DisableItem(kAdd) : EnableItem(kAdd);
  ShowGroups();
  return CRForm::Before(parameter);
}

void CDeptForm::ItemHit(std::int16_t item) {
  CRForm::ItemHit(item);
  if (HandleNavigation(*this, item, kOK, kPrev, kNext)) return;
  if (item == kAdd || item == kRemove) {
    // Once the operation has begun, both outcomes reach EndSingleUserOperation, since the two
    // methods report a cancelled choice as false.
    if (readOnly || DocumentReadOnly() || !BeginSingleUserOperation(true, false)) return;
    const bool changedGroups = item == kAdd ? AddToGroup() : RemoveFromGroup();
    EndSingleUserOperation();
    if (changedGroups) {
      DisableItem(kCancel);
      DisableItem(kCode);
      SelectItem(kDesc);
      NotifyTablesChanged({kLedgerTable});
    }
    AdjustControls();
    return;
  }
  // The check box is taken back when the stored department has details or a ledger that is not
  // zero. A department with no stored code has nothing to look up and skips the test.
  if (item == kHeadingOnly && IsSet(kHeadingOnly) && !loadedCode.empty() && !DepartmentMayBeHeadingOnly(loadedCode))
    SetChecked(kHeadingOnly, false);
  modified = true;
}

void CDeptForm::AdjustControls() {
  if (!mBuilt) return;  // the list reports its sort while the window is built
  const std::string code = GetTextString(kCode);
  // Searching back from position 0 tests the prefix alone: a code starting with two tildes is
  // invalid, one holding them further on is not.
  valid = !code.empty() && code.rfind("~~", 0) != 0;
  // An existing department would find its own record, so the lookup is for new ones; After catches
  // a rename to a code in use.
  if (valid && mode != kBrowse && record && record->isNew) {
    OwnedRecord others = NewRecordOnSelection(kDepartmentTable);
    valid = SelectText(*others, DepartmentFields::Code, code) == 0;
  }
  const bool changeable = !readOnly && !DocumentReadOnly();
  // Groups do not change while the code of an existing department does.
  const bool codeChanging = !loadedCode.empty() && !SameIgnoringCase(code, loadedCode);
  const bool highlighted = mGroups.AnyHighlighted();
  valid && changeable && !codeChanging ? EnableItem(kAdd) : DisableItem(kAdd);
  highlighted && changeable && !codeChanging ? EnableItem(kRemove) : DisableItem(kRemove);
  UpdateNavButtons(kPrev, kNext, kOK);
}

CPane* CDeptForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != kGroups) return CRForm::InstallListPane(spec, item);
  return mGroups.Install(this, window, spec.bounds, item);
}

void CDeptForm::Dispose() {
  OwnedRecord links = mGroups.Release();  // outlives the list that shows it
  CRForm::Dispose();
}

// Typed text is cut to five characters, so a new NORTHERN links as NORTH; once stored, the loaded
// code is used even while another is typed.
std::string CDeptForm::LinkCode() { return loadedCode.empty() ? GetTextString(kCode).substr(0, 5) : loadedCode; }

void CDeptForm::ShowGroups() { mGroups.Show(LinkFields::Dept, LinkCode()); }

std::vector<std::string> CDeptForm::Groups() { return mGroups.Texts(LinkFields::Group); }

bool CDeptForm::AddToGroup() {
  const std::string code = LinkCode();
  if (code.empty()) return false;
  const std::vector<std::string> offered = NotYetLinked(GeneralCodes('S'), Groups());
  if (offered.empty()) return false;
  const std::vector<std::string> chosen = ChooseGroups(kAddToGroupsForm, offered, code);
  if (chosen.empty()) return false;
  StSessionTransaction transaction(kTransModifyChart);
  for (const std::string& group : chosen) WriteGroupLink(code, group);
  // The record joins the links in the same transaction, stored under the code the links were
  // given.
  if (record->isNew) {
    // A new department is written with its first group.
    StoreItems(code);
    record->Write();
    loadedCode = code;
    loadedClassification = ShortText(*record, DepartmentFields::Classification);
    recordWritten = true;
  }
  ChangeCode(kAddDepartmentLedgers, code, "");
  ShowGroups();
  return true;
}

bool CDeptForm::RemoveFromGroup() {
  // One group is handled per call, the first highlighted; with rows 1 and 3 highlighted, row 3
  // stays linked.
  const std::vector<std::string> groups = Groups();
  std::size_t row = 0;
  while (row < groups.size() && !mGroups.IsHighlighted(static_cast<std::int32_t>(row))) ++row;
  if (row == groups.size()) return false;
  const std::string group = groups[row], code = LinkCode();
  // Departments of the group apart from this one can take over. With members A, B and C and A
  // leaving, the chooser offers B and C; with A alone the list is empty and the user is asked
  // instead.
  std::vector<std::string> others;
  for (const std::string& department : GroupDepartments(group))
    if (department != code) others.push_back(department);
  std::string receiving;
  if (!others.empty()) {
    const std::vector<std::string> chosen = ChooseDepartments(kRemoveDepartmentForm, others, code);
    if (chosen.empty()) return false;
    receiving = chosen.front();
  } else {
    Str255 p0, p1;
    StringToPStr(code, p0);
    StringToPStr(group, p1);
    ParamText(p0, p1, nullptr, nullptr);
    if (DoAlert("Do you really want to remove the department ^0 from the group ^1?.",
                "This will leave no departments in the group. The group will be removed from the accounts that use it.",
                0, nullptr, "Remove", "Cancel", nullptr, 0) != 1)
      return false;
  }
  StSessionTransaction transaction(kTransModifyChart);
  LogGroupChange("DFST", code, group, receiving);
  OwnedRecord link = NewRecordOnSelection(kLinkTable);
  if (SelectText(*link, LinkFields::Group, group) > 0) {
    CSelection* links = link->Selection();
    for (std::int32_t i = links->Count() - 1; i >= 0; --i)
      if (link->LoadAt(i) && ShortText(*link, LinkFields::Dept) == code) links->DeleteRecord();
  }
  // The group's code goes here, not the department's, with receiving empty when the group has no
  // department left.
  ChangeCode(kChangeSet, group, receiving);
  ShowGroups();
  return true;
}

void CDeptForm::StoreItems(const std::string& code) {
  CRecord& department = *record;
  // Each text size passed is one above the limit Setup puts on the typed item: 6 against 5 for the
  // code, 36 against 35 for the description.
  department.SetTextFromString(DepartmentFields::Code, code, 6);
  department.SetTextFromString(DepartmentFields::Custom1, GetTextString(kUser1), 16);
  department.SetTextFromString(DepartmentFields::Custom2, GetTextString(kUser2), 10);
  // Clears one bit and keeps the other fifteen, so 0x8003 becomes 0x0003 before the check box puts
  // the bit back.
  std::uint16_t flags = RawField16(department, DepartmentFields::Flags) & ~kHeadingOnlyBit;
  if (IsSet(kHeadingOnly)) flags |= kHeadingOnlyBit;
  SetField16(department, DepartmentFields::Flags, flags);
  department.SetTextFromString(DepartmentFields::Description, GetTextString(kDesc), 36);
  const std::string chosen = GetPopupText(kClass);
  department.SetTextFromString(DepartmentFields::Classification, chosen == "None" ? std::string() : chosen, 6);
}

void CDeptForm::After() {
  if (!readOnly) {
    const std::string code = GetTextString(kCode).substr(0, 5);
    // An unchanged code skips the check, since it would find the department itself. A refusal
    // returns early, so nothing is written and no done command is sent.
    if (code != loadedCode && RefuseCodeInUse(kDepartmentTable, DepartmentFields::Code, code)) {
      valid = false;
      SelectItem(kCode);
      return;
    }
    CRecord& department = *record;
    // Noted before Write, because the tests after it still need to know whether the record was
    // new.
    const bool added = department.isNew;
    StSessionTransaction transaction(added ? kTransAddRecord : kTransModifyRecord);
    StoreItems(code);
    // Read back from the record, where StoreItems has turned None into an empty text, so that it
    // compares equal to an empty loaded value.
    const std::string classification = ShortText(department, DepartmentFields::Classification);
    department.Write();
    // The code goes first: the classification call that follows names the department by its new
    // code.
    if (!added && code != loadedCode) ChangeCode(kChangeDepartmentCode, loadedCode, code);
    if (!added && classification != loadedClassification)
      ChangeCode(kSetDepartmentClassification, code, classification);
    recordWritten = true;
    loadedCode = code;
    loadedClassification = classification;
  }
  modified = false;
  CForm::After();
  SendDoneCommand();
}
