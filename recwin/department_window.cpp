#include "recwin/department_window.h"

#include "accounting/ledger_posting_records.h"
#include "admin/code_change.h"
#include "controls/edit_rules.h"
#include "controls/popup.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "recwin/chart_code_window.h"
#include "recwin/chart_codes.h"
#include "recwin/record_fields.h"
#include "storage/session.h"

namespace {

using posting_records::SelectText;
using posting_records::ShortText;

constexpr std::uint16_t kHeadingOnlyBit = 0x8000;

}  // namespace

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
  prevItem = kPrev;
  nextItem = kNext;
  okItem = kOK;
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
  ReadRecord();
  CRecord& department = *record;
  const bool browsing = mode == kBrowse;
  loadedCode = browsing ? ShortText(department, DepartmentFields::Code) : std::string();
  loadedClassification = browsing ? ShortText(department, DepartmentFields::Classification) : std::string();
  if (!browsing) department.SetTextFromString(DepartmentFields::Code, "", 6);
  const bool locked = readOnly || (browsing && !CanChangeCode(kCode));
  locked ? DisableItem(kCode) : EnableItem(kCode);
  locked ? DisableItem(kClass) : EnableItem(kClass);
  SetTextString(kCode, ShortText(department, DepartmentFields::Code));
  SetTextString(kDesc, ShortText(department, DepartmentFields::Description));
  SetTextString(kUser1, ShortText(department, DepartmentFields::Custom1));
  SetTextString(kUser2, ShortText(department, DepartmentFields::Custom2));
  const std::string classification = ShortText(department, DepartmentFields::Classification);
  SetPopupText(kClass, classification.empty() ? "None" : classification);
  SetChecked(kHeadingOnly, RawField16(department, DepartmentFields::Flags) & kHeadingOnlyBit);
  return CRForm::Before(parameter);
}

void CDeptForm::ItemHit(std::int16_t item) {
  CRForm::ItemHit(item);
  if (HandleNavigation(*this, item, kOK, kPrev, kNext)) return;
  if (item == kHeadingOnly && IsSet(kHeadingOnly) && !loadedCode.empty() && !DepartmentMayBeHeadingOnly(loadedCode))
    SetChecked(kHeadingOnly, false);
  modified = true;
}

void CDeptForm::AdjustControls() {
  const std::string code = GetTextString(kCode);
  valid = !code.empty() && code.rfind("~~", 0) != 0;
  UpdateNavButtons(kPrev, kNext, kOK);
}

void CDeptForm::After() {
  if (!readOnly) {
    const std::string code = GetTextString(kCode).substr(0, 5);
    if (code != loadedCode && RefuseCodeInUse(kDepartmentTable, DepartmentFields::Code, code)) {
      valid = false;
      SelectItem(kCode);
      return;
    }
    CRecord& department = *record;
    const bool added = department.isNew;
    StSessionTransaction transaction(added ? kTransAddRecord : kTransModifyRecord);
    department.SetTextFromString(DepartmentFields::Code, code, 6);
    department.SetTextFromString(DepartmentFields::Custom1, GetTextString(kUser1), 16);
    department.SetTextFromString(DepartmentFields::Custom2, GetTextString(kUser2), 10);
    std::uint16_t flags = RawField16(department, DepartmentFields::Flags) & ~kHeadingOnlyBit;
    if (IsSet(kHeadingOnly)) flags |= kHeadingOnlyBit;
    SetField16(department, DepartmentFields::Flags, flags);
    department.SetTextFromString(DepartmentFields::Description, GetTextString(kDesc), 36);
    const std::string chosen = GetPopupText(kClass);
    const std::string classification = chosen == "None" ? std::string() : chosen;
    department.SetTextFromString(DepartmentFields::Classification, classification, 6);
    department.Write();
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
