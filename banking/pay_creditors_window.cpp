#include "banking/pay_creditors_window.h"

#include "banking/banking_support.h"
#include "banking/pay_creditor_window.h"
#include "lists/list_pane.h"
#include "lists/rec_list.h"
#include "lists/record_list.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/item_help.h"
#include "ui/framework/modal_forms.h"

namespace {

enum : std::int16_t {
  L_LIST = 1, B_CLOSE = 4, B_NEXT = 5, B_FULL = 7, B_DONTPAY = 8, B_PARTIAL = 9, T_TOTAL = 11, M_PAYMETH = 13,
  C_BANKXFER = 15, M_CURRENCY = 16
};
constexpr std::int16_t kMarkForPaymentColumns = 1008;
constexpr std::int16_t kCoachTipKind = 0;

}  // namespace

CMarkForPaymentForm::CMarkForPaymentForm() = default;
CMarkForPaymentForm::~CMarkForPaymentForm() = default;

CPane* CMarkForPaymentForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != L_LIST || !mSettings) return CForm::InstallListPane(spec, item);
  mMarking = std::make_unique<CMarkForPayment>(*mSettings);
  mRecord = NewRecordForTable(kTransactionTable);
  mRecord->AttachSelection(&mMarking->Invoices());
  mList = new CRecList;
  mList->Install(this, window, kMarkForPaymentColumns, mRecord, spec.bounds, item);
  return mList;
}

bool CMarkForPaymentForm::Before(void* parameter) {
  mBuilt = true;
  SetPopupItem(M_PAYMETH, mMarking ? mMarking->MethodItem() : 1);
  SetChecked(C_BANKXFER, mSettings && mSettings->electronic);
  // Only the home currency's invoices are paid from this window for now.
  HideItem(M_CURRENCY);
  LoadInvoices();
  return CForm::Before(parameter);
}

void CMarkForPaymentForm::LoadInvoices() {
  if (!mMarking) return;
  const std::string tip = mMarking->LoadInvoices(GetPopupItem(M_PAYMETH), mSettings->currency);
  if (!tip.empty()) ShowCoachTip(tip, kCoachTipKind);
  if (mList && mList->list) {
    mList->list->ReloadRows();
    mList->list->InvalidateRect(mList->list->frame);
  }
  UpdateTotal();
}

void CMarkForPaymentForm::UpdateTotal() {
  if (!mMarking) return;
  SetTextString(T_TOTAL, MoneyText(mMarking->Total()));
  if (mList && mList->list) mList->list->InvalidateRect(mList->list->frame);
}

CListPane* CMarkForPaymentForm::ListPane() const { return mList ? mList->list : nullptr; }

std::vector<std::int32_t> CMarkForPaymentForm::HighlightedRows() const {
  std::vector<std::int32_t> rows;
  if (!mList || !mList->list) return rows;
  const CListSelection& selection = mList->list->selection;
  for (std::int32_t row = 0; row < selection.Rows(); ++row)
    if (selection.IsSelected(row)) rows.push_back(row);
  return rows;
}

void CMarkForPaymentForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (!mBuilt) return;
  switch (item) {
    case B_FULL:
    case B_DONTPAY:
      if (mMarking) {
        mMarking->SetPayAmounts(HighlightedRows(), item == B_FULL);
        AnnounceTableChanged(kTransactionTable);
        UpdateTotal();
      }
      break;
    case B_PARTIAL:
      if (mMarking) {
        RunPayCreditorWindow(mMarking->Invoices(), HighlightedRows());
        UpdateTotal();
      }
      break;
    case M_PAYMETH:
      if (mSettings) mSettings->electronic = IsSet(C_BANKXFER);
      LoadInvoices();
      break;
    case C_BANKXFER:
      if (mSettings) mSettings->electronic = IsSet(C_BANKXFER);
      break;
    default:
      break;
  }
  AdjustControls();
}

void CMarkForPaymentForm::AdjustControls() {
  if (!mBuilt) return CForm::AdjustControls();
  const bool highlighted = !HighlightedRows().empty();
  highlighted ? EnableItem(B_FULL) : DisableItem(B_FULL);
  highlighted ? EnableItem(B_DONTPAY) : DisableItem(B_DONTPAY);
  highlighted ? EnableItem(B_PARTIAL) : DisableItem(B_PARTIAL);
  const bool next = mMarking && mMarking->NextEnabled();
  next ? EnableItem(B_NEXT) : DisableItem(B_NEXT);
  CForm::AdjustControls();
}

void CMarkForPaymentForm::Dispose() {
  if (mSettings && GetPane(C_BANKXFER, -1)) mSettings->electronic = IsSet(C_BANKXFER);
  // The list goes with the form; its record and the marking's invoices after it.
  CRecord* record = mRecord;
  std::unique_ptr<CMarkForPayment> marking = std::move(mMarking);
  mRecord = nullptr;
  mList = nullptr;
  CForm::Dispose();
  if (record) record->Dispose();
}

bool RunPayCreditorsWindow(PaymentRunSettings& settings) {
  auto* form = new CMarkForPaymentForm;
  form->SetRunSettings(settings);
  return RunModalForm(form, kPayCreditorsForm, &settings, nullptr);
}
