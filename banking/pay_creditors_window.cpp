/*
 * Runs the window in which purchase invoices are marked for payment, with CMarkForPayment doing
 * the searching and the writing of amounts. Building the list pane creates that marking and binds
 * one record to its invoices, which the list then reads through. Before fills the popups and loads
 * the invoices. Later hits on the payment method, the currency or Find All load them again, while
 * the marking buttons change amounts and refresh the total. The choices go into the caller's
 * PaymentRunSettings, which must outlive the form.
 */
#include "banking/pay_creditors_window.h"

#include <algorithm>
#include <cstdio>

#include "accounting/currency.h"
#include "accounting/tax_table.h"
#include "banking/pay_creditor_window.h"
#include "controls/popup.h"
#include "controls/toolbar.h"
#include "dialogs/banking_support.h"
#include "dialogs/list_pane.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "reports/run/report_run.h"
#include "ui/framework/bartender.h"
#include "ui/framework/item_help.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace {

enum : std::int16_t {
  L_LIST = 1, B_CLOSE = 4, B_NEXT = 5, B_FULL = 7, B_DONTPAY = 8, B_PARTIAL = 9, T_TOTAL = 11, M_PAYMETH = 13,
  C_BANKXFER = 15, M_CURRENCY = 16, T_TOOLBAR = 17
};
constexpr std::int16_t kMarkForPaymentColumns = 1008;
constexpr std::int16_t kMarkForPaymentTools = 1008;  // Find All, Sum, Details
constexpr std::int32_t kFindAllCommand = 3099, kSumSelectionCommand = 3023, kDetailsReportCommand = 5899;
constexpr std::int16_t kCoachTipKind = 0;

}  // namespace

CMarkForPaymentForm::CMarkForPaymentForm() = default;
CMarkForPaymentForm::~CMarkForPaymentForm() = default;

CPane* CMarkForPaymentForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  // Without settings there is no marking to build, so the pane falls to the base class. That is
  // why SetRunSettings has to come before the window is built.
  if (item != L_LIST || !mSettings) return CForm::InstallListPane(spec, item);
  mMarking = std::make_unique<CMarkForPayment>(*mSettings);
  mRecord = NewRecordForTable(kTransactionTable);
  // The list has no invoices of its own: it reads rows through this record, which follows the
  // marking's selection. Any new search in the marking therefore changes what the list shows.
  mRecord->AttachSelection(&mMarking->Invoices());
  mList = new CRecList;
  mList->Install(this, window, kMarkForPaymentColumns, mRecord, spec.bounds, item);
  return mList;
}

bool CMarkForPaymentForm::Before(void* parameter) {
  // From here on ItemHit and AdjustControls act on the items; before this they only pass the call
  // to the base class.
  mBuilt = true;
  SetPopupItem(M_PAYMETH, mMarking ? mMarking->MethodItem() : 1);
  SetChecked(C_BANKXFER, mSettings && mSettings->electronic);
  ShowCurrencies();
  InstallToolbar();
  // Comes after the popups are set, because the search takes its method and currency from them.
  LoadInvoices();
  return CForm::Before(parameter);
}

void CMarkForPaymentForm::ShowCurrencies() {
  // The home currency (named as the tax settings name it), a separator, then every currency.
  const std::string codes = UsesSeveralCurrencies() ? CurrencyCodeList() : std::string();
  auto* popup = dynamic_cast<CPopup*>(GetPane(M_CURRENCY));
  mCurrencies.clear();
  mCurrencyCodes.clear();
  // Leaving mCurrencies empty here is what tells LoadInvoices that the popup is hidden and must
  // not be asked for a currency.
  if (codes.empty() || !popup) return HideItem(M_CURRENCY);
  for (std::size_t at = 0; at <= codes.size();) {
    // The last code has no semicolon after it, so min turns "not found" into the end of the text.
    // For "USD;EUR" the first pass takes 0 to 3, the second 4 to 7, and at = 8 ends the loop.
    const std::size_t end = std::min(codes.find(';', at), codes.size());
    mCurrencyCodes.push_back(codes.substr(at, end - at));
    at = end + 1;
  }
  const std::string home = TaxDocumentSettings().BaseCurrency();
  // The home currency is item 1 and the separator item 2, so the first code is item 3. The two
  // conversions below rely on this offset of 3.
  mCurrencies = (home.empty() ? std::string("Home currency") : home) + ";(-;" + codes;
  popup->DeleteAllItems();
  popup->AppendItems(mCurrencies);
  SetPopupItem(M_CURRENCY, std::int16_t(CurrencyItemOfCode(mSettings->currency)));
  ShowItem(M_CURRENCY);
}

int CMarkForPaymentForm::CurrencyItemOfCode(const std::string& code) const {
  // A home currency code never enters the loop and gives item 1, as does a foreign code that is
  // not in the list.
  for (std::size_t i = 0; i < mCurrencyCodes.size() && IsForeignCurrency(code); ++i)
    if (SameCurrency(mCurrencyCodes[i], code)) return int(i) + 3;
  return 1;
}

std::string CMarkForPaymentForm::CurrencyOfItem(std::int16_t item) const {
  // Item 4 gives mCurrencyCodes[1]. Items 1 and 2, and those past the end, give the empty text
  // that means the home currency.
  return item >= 3 && std::size_t(item - 3) < mCurrencyCodes.size() ? mCurrencyCodes[std::size_t(item - 3)]
                                                                    : std::string();
}

void CMarkForPaymentForm::InstallToolbar() {
  CPane* place = GetPane(T_TOOLBAR);
  if (!place || !window) return;
  mToolbar = new CToolbar;
  // The toolbar takes the position and size of the form's placeholder item, and its scale never
  // drops below 1.
  mToolbar->Init(window, this, std::int16_t(place->width), std::int16_t(place->height), place->hEncl, place->vEncl,
                 std::max(UIScaleFactor(), 1.0));
  mToolbar->Rebuild(kMarkForPaymentTools, false, false);
}

void CMarkForPaymentForm::LoadInvoices() {
  if (!mMarking) return;
  // With the popup hidden, the currency already in the settings is passed on unchanged.
  const std::string currency =
      mCurrencies.empty() ? mSettings->currency : CurrencyOfItem(GetPopupItem(M_CURRENCY));
  const std::string tip = mMarking->LoadInvoices(GetPopupItem(M_PAYMETH), currency);
  if (!tip.empty()) ShowCoachTip(tip, kCoachTipKind);
  if (mList && mList->list) {
    // The selection behind the list has been replaced, so the rows must be rebuilt before the
    // repaint.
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
  // Hits can arrive while the items are still being made, and must not start a search or write
  // amounts then.
  if (!mBuilt) return;
  switch (item) {
    case B_FULL:
    case B_DONTPAY:
      if (mMarking) {
        // Both buttons share one call: B_FULL writes the outstanding amount, B_DONTPAY writes
        // zero.
        mMarking->SetPayAmounts(HighlightedRows(), item == B_FULL);
        AnnounceTableChanged(kTransactionTable);
        UpdateTotal();
      }
      break;
    case B_PARTIAL:
      if (mMarking) {
        // The result is not needed: amounts may have been stored even when the window was
        // cancelled, so the total is worked out again either way.
        RunPayCreditorWindow(mMarking->Invoices(), HighlightedRows());
        UpdateTotal();
      }
      break;
    case M_PAYMETH:
    case M_CURRENCY:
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

void CMarkForPaymentForm::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  switch (command) {
    case kFindAllCommand:
      LoadInvoices();
      break;
    case kSumSelectionCommand:
      SumSelection();
      break;
    case kDetailsReportCommand:
      RunReportFile("Details", nullptr, nullptr);
      break;
    default:
      // Commands not handled here return at once and skip the toolbar update below.
      return CForm::DoCommand(command, a, b);
  }
  if (mToolbar) mToolbar->UpdateCommandStates();
}

void CMarkForPaymentForm::UpdateMenus() {
  CForm::UpdateMenus();
  EnableMenuCommand(kFindAllCommand);
  EnableMenuCommand(kDetailsReportCommand);
  // Sum needs at least one highlighted row, the same condition on which SumSelection returns
  // without an alert.
  if (!HighlightedRows().empty()) EnableMenuCommand(kSumSelectionCommand);
}

void CMarkForPaymentForm::SumSelection() {
  const std::vector<std::int32_t> rows = HighlightedRows();
  if (!mMarking || rows.empty()) return;
  const PaymentRunSums sums = mMarking->Sums(rows);
  char text[256];
  std::snprintf(text, sizeof text, "Number of selected invoices: %d\rTotal of Invoices: %.2f\rOutstanding: %.2f\r"
                "To Pay: %.2f", int(rows.size()), sums.gross, sums.outstanding, sums.pay);
  TellAlert(text, "");
}

void CMarkForPaymentForm::AdjustControls() {
  if (!mBuilt) return CForm::AdjustControls();
  // The three marking buttons work on highlighted rows, so they go dim together when there are
  // none. Next depends on the marking instead, not on the highlight.
  const bool highlighted = !HighlightedRows().empty();
  highlighted ? EnableItem(B_FULL) : DisableItem(B_FULL);
  highlighted ? EnableItem(B_DONTPAY) : DisableItem(B_DONTPAY);
  highlighted ? EnableItem(B_PARTIAL) : DisableItem(B_PARTIAL);
  const bool next = mMarking && mMarking->NextEnabled();
  next ? EnableItem(B_NEXT) : DisableItem(B_NEXT);
  CForm::AdjustControls();
}

void CMarkForPaymentForm::Dispose() {
  // The check box has to be read while its pane still exists. The pane is looked up first, as the
  // form may be disposed of before it was built.
  if (mSettings && GetPane(C_BANKXFER, -1)) mSettings->electronic = IsSet(C_BANKXFER);
  // The list goes with the form; its record and the marking's invoices after it.
  CRecord* record = mRecord;
  // Record and marking are moved to locals so that nothing after CForm::Dispose touches a member.
  // The record is disposed of first and the marking goes at the end of the function, so the
  // selection outlives the record attached to it.
  std::unique_ptr<CMarkForPayment> marking = std::move(mMarking);
  mRecord = nullptr;
  mList = nullptr;
  mToolbar = nullptr;  // a pane of the window
  CForm::Dispose();
  if (record) record->Dispose();
}

bool RunPayCreditorsWindow(PaymentRunSettings& settings) {
  auto* form = new CMarkForPaymentForm;
  form->SetRunSettings(settings);
  // The window writes the settings as it goes: it goes with this call, before they do.
  return RunModalFormInCall(form, kPayCreditorsForm, &settings, nullptr);
}
