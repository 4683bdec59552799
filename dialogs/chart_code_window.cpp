/*
 * Loads, checks and saves the short codes of account categories and department classifications,
 * which share one form class and supply their own letter, length, tables and change selector.
 * Before puts the stored code, less its letter, into loadedCode. ShowReferring, the lock test and
 * After all work from that value, so it must be set before them and brought up to date after a
 * save. After refuses a code in use, then writes the record and passes a rename on within one
 * transaction.
 */
#include "dialogs/chart_code_window.h"

#include "accounting/ledger_posting_records.h"
#include "admin/code_change.h"
#include "controls/edit_rules.h"
#include "dialogs/record_fields.h"
#include "documents/privileges.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/general.h"
#include "records/privileges.h"
#include "records/record_factory.h"
#include "records/record_services.h"
#include "records/schema_tables.h"
#include "storage/session.h"

// The search does not leave out the caller's own stored record, so ask only about a new or changed
// code, as After does.
bool RefuseCodeInUse(std::int16_t table, std::int16_t field, const std::string& code) {
  OwnedRecord others = NewRecordOnSelection(table);
  if (posting_records::SelectText(*others, field, code) == 0) return false;
  Str255 p;
  StringToPStr(code, p);
  ParamText(p, nullptr, nullptr, nullptr);
  ErrorAlert(2, 6);
  return true;
}

bool CodeShownElsewhere(std::int16_t table, const std::string& code, const CRForm* asking) {
  Str255 text;
  StringToPStr(code, text);
  // The cast to void gives the address of the whole object, so the asking window is recognised
  // whichever base class pointer it came through.
  return !code.empty() && AnyRecordWindowOpen(table, text, dynamic_cast<const void*>(asking));
}

bool HandleNavigation(CRForm& form, std::int16_t item, std::int16_t ok, std::int16_t prev, std::int16_t next) {
  if (item == ok) form.SaveAndClose();
  else if (item == prev) form.SaveAndPrevious();
  else if (item == next) form.SaveAndNext();
  else return false;
  return true;
}

std::int32_t CCatForm::CodeChangeSelector() const { return kChangeCategoryCode; }
std::int32_t CClassForm::CodeChangeSelector() const { return kChangeClassificationCode; }
std::int16_t CCatForm::ReferringTable() const { return kAccountTable; }
std::int16_t CCatForm::ReferringField() const { return AccountFields::Category; }
std::int16_t CClassForm::ReferringTable() const { return kDepartmentTable; }
std::int16_t CClassForm::ReferringField() const { return DepartmentFields::Classification; }

CPane* CCodeForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != kList || ReferringTable() < 0) return CRForm::InstallListPane(spec, item);
  mReferring = NewRecordOnSelection(ReferringTable());
  // The list starts empty because loadedCode is not known yet; ShowReferring fills it from Before.
  mReferring->Selection()->Clear();
  mReferringList = new CRecList;
  mReferringList->Install(this, window, ReferringColumns(), mReferring.get(), spec.bounds, item);
  return mReferringList;
}

// Accounts and departments hold the bare code, so a category stored as "COLD" is looked up here as
// "OLD".
void CCodeForm::ShowReferring() {
  if (!mReferring || !mReferringList || !mReferringList->list) return;
  // A new record has none; otherwise the records whose field holds the code.
  if (loadedCode.empty() || posting_records::SelectText(*mReferring, ReferringField(), loadedCode) == 0)
    mReferring->Selection()->Clear();
  mReferringList->list->ReloadRows();
  mReferringList->list->ScrollTo(0);
}

std::vector<std::string> CCodeForm::Referring() {
  std::vector<std::string> codes;
  if (!mReferring) return codes;
  const std::int16_t codeField = ReferringTable() == kAccountTable ? std::int16_t(AccountFields::Code)
                                                                   : std::int16_t(DepartmentFields::Code);
  // Loading moves mReferring from row to row, and a row that fails to load is left out, so the
  // result can be shorter than the list.
  for (std::int32_t i = 0; i < mReferring->Selection()->Count(); ++i)
    if (mReferring->LoadAt(i)) codes.push_back(posting_records::ShortText(*mReferring, codeField));
  return codes;
}

void CCodeForm::Dispose() {
  // The move also leaves mReferring null, so ShowReferring and Referring do nothing from here on.
  OwnedRecord referring = std::move(mReferring);  // outlives the list that shows it
  mReferringList = nullptr;
  CRForm::Dispose();
}

CRecord* CCodeForm::MakeRecord() {
  auto* general = static_cast<CGeneral*>(NewRecordForTable(kGeneralTable));
  general->SetPrefix(Prefix());
  return general;
}

std::int16_t CCodeForm::Table() const { return kGeneralTable; }

void CCodeForm::Setup(void*) {
  prevItem = kPrev;
  nextItem = kNext;
  okItem = kOK;
  LimitField(*this, kCode, CodeLength(), kEditUpperCase | kEditSpaceToUnderscore | kEditNoAt);
  LimitField(*this, kDesc, 31, 0);
}

bool CCodeForm::Before(void* parameter) {
  // A user without Modify Accounts sees an existing record read-only.
  if (mode == kBrowse && !CheckPrivilege(kModifyAccountsPrivilege, true)) forceReadOnly = true;
  ReadRecord();
  const std::string stored = posting_records::ShortText(*record, GeneralFields::Code);
  // The test for an empty text is needed because substr(1) on an empty string throws.
  loadedCode = mode == kBrowse && !stored.empty() ? stored.substr(1) : std::string();
  // The code stays while another open window shows it (an account's category popup).
  const bool locked =
      readOnly || (mode == kBrowse && (!CanChangeCode(kCode) || CodeShownElsewhere(kGeneralTable, loadedCode, this)));
  locked ? DisableItem(kCode) : EnableItem(kCode);
  SetTextString(kCode, loadedCode);
  SetTextString(kDesc, mode == kNewRecord ? std::string() : posting_records::ShortText(*record, GeneralFields::Description));
  ShowReferring();
  return CRForm::Before(parameter);
}

void CCodeForm::ItemHit(std::int16_t item) {
  CRForm::ItemHit(item);
  // A navigation item returns before modified is set, so a save is not followed by the form being
  // marked as changed again.
  if (HandleNavigation(*this, item, kOK, kPrev, kNext)) return;
  modified = true;
}

void CCodeForm::AdjustControls() {
  // A code is required; the description may stay empty.
  valid = !GetTextString(kCode).empty();
  UpdateNavButtons(kPrev, kNext, kOK);
}

void CCodeForm::After() {
  if (!readOnly) {
    // A category typed as "NORTHERN" is cut to seven characters, "NORTHER", and checked as
    // "CNORTHER"; a classification keeps five.
    const std::string code = GetTextString(kCode).substr(0, std::size_t(CodeLength()));
    const std::string full = std::string(1, char(Prefix())) + code;
    if (code != loadedCode && RefuseCodeInUse(kGeneralTable, GeneralFields::Code, full)) {
      // Returning here skips the write, CForm::After and the done command, and loadedCode keeps
      // the old code for the next attempt.
      valid = false;
      SelectItem(kCode);
      return;
    }
    Str255 text;
    StringToPStr(code, text);
    record->Stash(GeneralFields::Code, text);
    record->SetTextFromString(GeneralFields::Description, GetTextString(kDesc), 32);
    // Read before Write, so that one answer picks the transaction kind and also decides whether
    // there can be holders of an old code to rename.
    const bool added = record->isNew;
    StSessionTransaction transaction(added ? kTransAddRecord : kTransModifyRecord);
    record->Write();
    if (!added && code != loadedCode) ChangeCode(CodeChangeSelector(), loadedCode, code);
    recordWritten = true;
    // A later save must compare with the code now stored, not with the one first loaded.
    loadedCode = code;
  }
  modified = false;
  CForm::After();
  SendDoneCommand();
}
