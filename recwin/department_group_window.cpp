/*
 * Runs the window that edits a group's code, description and member departments, with membership
 * written straight to the link table. Before decides whether the window is locked and fills the
 * member list; ItemHit then runs Add or Remove inside a single-user operation and refreshes the
 * buttons. Both write links in a transaction, call ChangeCode and show the list again. LinkGroup
 * ties these steps together: it gives the typed text until a code is stored, and the stored code
 * from then on.
 */
#include "recwin/department_group_window.h"

#include <algorithm>

#include "accounting/ledger_posting_records.h"
#include "accounting/shared_locks.h"
#include "admin/code_change.h"
#include "books/chart_codes.h"
#include "dialogs/record_fields.h"
#include "documents/privileges.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "dialogs/rec_list.h"
#include "platform/ui_port.h"
#include "records/change_notices.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "recwin/group_membership.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

using posting_records::SelectText;
using posting_records::ShortText;

}  // namespace

std::int32_t CSetForm::CodeChangeSelector() const { return kChangeGroupCode; }

CPane* CSetForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != kMembers) return CCodeForm::InstallListPane(spec, item);
  return mMembers.Install(this, window, spec.bounds, item);
}

void CSetForm::Setup(void* parameter) {
  CCodeForm::Setup(parameter);
  mBuilt = true;
}

// Lacking the privilege also sets readOnly on the form, so the call has an effect beyond its
// result. Browsing an existing group is locked as well when CanChangeCode refuses the code field.
bool CSetForm::Locked() {
  // A user without Modify Accounts sees an existing group read-only.
  if (record && !record->isNew && !CheckPrivilege(kModifyAccountsPrivilege, true)) readOnly = true;
  return readOnly || DocumentReadOnly() || (mode == kBrowse && !CanChangeCode(kCode));
}

bool CSetForm::Before(void* parameter) {
  const bool verdict = CCodeForm::Before(parameter);
  mLocked = Locked();
  if (mLocked) DisableItem(kCode);
  mLocked ? DisableItem(kAdd) : EnableItem(kAdd);
  EnableItem(kCancel);
  ShowMembers();
  AdjustControls();
  return verdict;
}

void CSetForm::ItemHit(std::int16_t item) {
  if (item != kAdd && item != kRemove) return CCodeForm::ItemHit(item);
  // CRForm is called directly here, so Add and Remove bypass CCodeForm's own handling.
  CRForm::ItemHit(item);
  if (mLocked || !BeginSingleUserOperation(true, false)) return;
  const bool changed = item == kAdd ? AddMember() : RemoveMembers();
  EndSingleUserOperation();
  if (changed) {
    // Membership is written at once: the window can no longer be cancelled or re-coded.
    DisableItem(kCancel);
    DisableItem(kCode);
    SelectItem(kDesc);
    NotifyTablesChanged({kLedgerTable});
  }
  AdjustControls();
}

void CSetForm::AdjustControls() {
  if (!mBuilt) return;  // the list reports its sort while the window is built
  CCodeForm::AdjustControls();
  const std::string code = GetTextString(kCode);
  // A new group's typed code is looked up with its prefix, so EAST is refused when SEAST exists.
  // The buttons are updated again because valid has changed since the base call.
  if (valid && record && record->isNew) {
    OwnedRecord others = NewRecordOnSelection(kGeneralTable);
    valid = SelectText(*others, GeneralFields::Code, "S" + code) == 0;
    if (!valid) UpdateNavButtons(kPrev, kNext, kOK);
  }
  // Members change under the stored code, not while it is being changed.
  const bool codeChanging = !loadedCode.empty() && !SameIgnoringCase(code, loadedCode);
  const bool highlighted = mMembers.AnyHighlighted();
  // With EAST stored and WEST typed both buttons go off; typing east changes nothing, as case is
  // ignored.
  valid && !mLocked && !codeChanging ? EnableItem(kAdd) : DisableItem(kAdd);
  highlighted && !mLocked && !codeChanging ? EnableItem(kRemove) : DisableItem(kRemove);
}

void CSetForm::CancelAndClose() {
  // Members added to a group that was never given a code have no group to belong to.
  OwnedRecord links = NewRecordOnSelection(kLinkTable);
  CSelection* all = links->Selection();
  all->SelectAll();
  StSessionTransaction transaction(kTransModifyChart);
  // Counting down keeps the rows still to be visited in place when one is deleted.
  for (std::int32_t i = all->Count() - 1; i >= 0; --i)
    if (links->LoadAt(i) && ShortText(*links, LinkFields::Group).empty()) all->DeleteRecord();
  CCodeForm::CancelAndClose();
}

void CSetForm::Dispose() {
  OwnedRecord links = mMembers.Release();  // outlives the list that shows it
  CCodeForm::Dispose();
}

std::string CSetForm::LinkGroup() {
  // A new group typed as EASTERN gives EASTE, so its links carry five characters at most.
  return loadedCode.empty() ? GetTextString(kCode).substr(0, std::size_t(CodeLength())) : loadedCode;
}

void CSetForm::ShowMembers() { mMembers.Show(LinkFields::Group, LinkGroup()); }

std::vector<std::string> CSetForm::Members() { return mMembers.Texts(LinkFields::Dept); }

bool CSetForm::AddMember() {
  const std::string group = LinkGroup();
  if (group.empty()) return false;
  const std::vector<std::string> offered = NotYetLinked(TableCodes(kDepartmentTable, DepartmentFields::Code), Members());
  if (offered.empty()) return false;
  const std::vector<std::string> chosen = ChooseDepartments(kAddToGroupForm, offered, group);
  if (chosen.empty()) return false;
  // Paths that end without a change have returned by now, so no transaction is opened for them.
  StSessionTransaction transaction(kTransModifyChart);
  for (const std::string& department : chosen) WriteGroupLink(department, group);
  if (record->isNew) {
    // A new group is written with its first member, so that the link has its group.
    Str255 text;
    StringToPStr(group, text);
    record->Stash(GeneralFields::Code, text);
    record->SetTextFromString(GeneralFields::Description, GetTextString(kDesc), 32);
    record->Write();
    // From here LinkGroup returns this code, whatever the code field holds.
    loadedCode = group;
    recordWritten = true;
  }
  ChangeCode(kChangeSet, group, chosen.back());
  ShowMembers();
  return true;
}

bool CSetForm::RemoveMembers() {
  if (!mMembers.AnyHighlighted()) return false;
  const std::string group = LinkGroup();
  std::vector<std::string> removed, remaining;
  const std::vector<std::string> members = Members();
  // Members come in list order, so the index serves as the row number. With A, B and C shown and B
  // highlighted, removed is B and remaining is A and C.
  for (std::size_t row = 0; row < members.size(); ++row)
    (mMembers.IsHighlighted(static_cast<std::int32_t>(row)) ? removed : remaining).push_back(members[row]);
  std::string receiving;
  if (!remaining.empty()) {
    const std::vector<std::string> chosen = ChooseDepartments(kRemoveFromGroupForm, remaining, group);
    if (chosen.empty()) return false;
    // One department receives; of several chosen the first counts.
    receiving = chosen.front();
  } else {
    Str255 p0;
    StringToPStr(group, p0);
    ParamText(p0, nullptr, nullptr, nullptr);
    if (DoAlert("Do you really want to remove all departments from the group ^0?",
                "Accounts that are associated with ^0 will have their group removed and will have no departments.", 0,
                nullptr, "Remove", "Cancel", nullptr, 0) != 1)
      return false;
  }
  StSessionTransaction transaction(kTransModifyChart);
  OwnedRecord link = NewRecordOnSelection(kLinkTable);
  if (SelectText(*link, LinkFields::Group, group) > 0) {
    CSelection* links = link->Selection();
    for (std::int32_t i = links->Count() - 1; i >= 0; --i) {
      if (!link->LoadAt(i)) continue;
      const std::string department = ShortText(*link, LinkFields::Dept);
      // Rows are matched by department code rather than position, as this selection is separate
      // from the one the list shows.
      if (std::find(removed.begin(), removed.end(), department) == removed.end()) continue;
      LogGroupChange("DFST", department, group, receiving);
      links->DeleteRecord();
    }
  }
  // Runs after the links are gone; receiving is empty when no member remains.
  ChangeCode(kChangeSet, group, receiving);
  ShowMembers();
  return true;
}
