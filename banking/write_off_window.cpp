#include "banking/write_off_window.h"

#include "accounting/account_types.h"
#include "accounting/write_off_invoices.h"
#include "dialogs/banking_support.h"
#include "dialogs/entry_period_popup.h"
#include "dialogs/record_fields.h"
#include "documents/document_hooks.h"
#include "documents/global.h"
#include "foundation/app_flags.h"
#include "foundation/pstring.h"
#include "platform/startup_code.h"
#include "records/field_numbers.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"

namespace {

enum : std::int16_t {
  M_PERIOD = 2, B_OK = 5, E_DATE = 8, E_ANALYSIS = 9, T_WOFFDI = 10, E_DESC = 11, E_DIWOFF = 12, T_DIDESC = 13,
  T_WOFFCI = 14, E_CIWOFF = 15, T_CIDESC = 16
};

constexpr std::size_t kDescriptionMax = 255, kAccountFieldMax = 14;
constexpr char kDebtorAccountSlot[] = "preferredDI_WO";
constexpr char kCreditorAccountSlot[] = "preferredCI_WO";

}  // namespace

bool CWriteOffConf::Before(void* parameter) {
  mDetails = static_cast<WriteOffDetails*>(parameter);
  if (!mDetails) {
    abortOpening = true;
    return false;
  }
  SetUpEntryPeriod(*this, E_DATE, M_PERIOD);
  if (!mDetails->hasDebtorInvoices) {
    DisableItem(T_WOFFDI);
    DisableItem(E_DIWOFF);
  }
  if (!mDetails->hasCreditorInvoices) {
    DisableItem(T_WOFFCI);
    DisableItem(E_CIWOFF);
  }
  LimitField(*this, E_ANALYSIS, std::int32_t(TransactionTextMax::Analysis), 0);
  LimitField(*this, E_DESC, std::int32_t(kDescriptionMax), 0);
  LimitField(*this, E_DIWOFF, std::int32_t(kAccountFieldMax), 0);
  LimitField(*this, E_CIWOFF, std::int32_t(kAccountFieldMax), 0);
  SetTextString(E_ANALYSIS, mDetails->analysis);
  SetTextString(E_DESC, mDetails->description);
  SetTextString(E_DIWOFF, gGlobal->Text(kDebtorAccountSlot));
  SetTextString(E_CIWOFF, gGlobal->Text(kCreditorAccountSlot));
  ItemHit(E_DIWOFF);
  ItemHit(E_CIWOFF);
  return CForm::Before(parameter);
}

std::string CWriteOffConf::AccountText(std::int16_t item) { return GetTextString(item, kAccountFieldMax); }

void CWriteOffConf::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == E_DIWOFF) SetTextString(T_DIDESC, AccountFieldName(AccountText(E_DIWOFF)));
  if (item == E_CIWOFF) SetTextString(T_CIDESC, AccountFieldName(AccountText(E_CIWOFF)));
}

void CWriteOffConf::AdjustControls() {
  bool ready = mDetails != nullptr && !DocumentHooks().IsReadOnly();
  if (ready && mDetails->hasDebtorInvoices) ready = IsPostableLedger(AccountText(E_DIWOFF));
  if (ready && mDetails->hasCreditorInvoices) ready = IsPostableLedger(AccountText(E_CIWOFF));
  ready ? EnableItem(B_OK) : DisableItem(B_OK);
  CForm::AdjustControls();
}

bool CWriteOffConf::ValidateField(std::int16_t item) {
  if (item == E_DATE) return LeaveEntryDate(*this, E_DATE, M_PERIOD);
  if (item == E_DIWOFF || item == E_CIWOFF) {
    ItemHit(item);
    return true;  // WriteOff stays disabled while the code names no ledger to use
  }
  return CForm::ValidateField(item);
}

// A "*"-rated account would keep the tax share of what is written off: the user is told and
// the focus goes to the field.
bool CWriteOffConf::Refused(std::int16_t item) {
  const std::string code = AccountText(item);
  const std::string account = code.substr(0, code.find('-'));
  if (!WriteOffAccountKeepsTax(account)) return false;
  TellAlert("The account “" + account + "” has a “*” tax code. You cannot use this account for writeoffs because "
            "this will prevent the GST component from being written off.", "");
  SelectItem(item);
  return true;
}

void CWriteOffConf::After() {
  if ((mDetails->hasDebtorInvoices && Refused(E_DIWOFF)) || (mDetails->hasCreditorInvoices && Refused(E_CIWOFF))) {
    valid = false;
    return;
  }
  mDetails->period = ChosenEntryPeriod(*this, M_PERIOD);
  mDetails->date = GetDate(E_DATE);
  mDetails->analysis = GetTextString(E_ANALYSIS, TransactionTextMax::Analysis);
  mDetails->description = GetTextString(E_DESC, kDescriptionMax);
  mDetails->debtorAccount = GetTextString(E_DIWOFF, LedgerTextMax::Concat);
  mDetails->creditorAccount = GetTextString(E_CIWOFF, LedgerTextMax::Concat);
  gGlobal->SetText(kDebtorAccountSlot, AccountText(E_DIWOFF));
  gGlobal->SetText(kCreditorAccountSlot, AccountText(E_CIWOFF));
  if (!DocumentHooks().IsReadOnly()) gGlobal->WriteArea(kTextsArea);
  CForm::After();
}

bool RunWriteOffWindow(WriteOffDetails& details) {
  if (HeadlessFlag || !gWindowSystem) return true;
  return RunModalForm(new CWriteOffConf, kWriteOffForm, &details, nullptr);
}

BV_STARTUP_CODE void InstallWriteOffWindow() { SetWriteOffConfirmation(RunWriteOffWindow); }
