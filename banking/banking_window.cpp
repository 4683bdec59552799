/*
 * Runs the two modal forms that bank held receipts, the second opened from the first. The first
 * form copies what is picked, ticked and typed into a CBanking object owned by RunBankingWindow
 * and shows the totals that object answers. Accepting it prepares journal parameters, lends them
 * to the confirmation for editing, and then passes the same parameters to Deposit. The journal
 * number travels back through the pointer given to Before.
 */
#include "banking/banking_window.h"

#include "controls/edit_text.h"
#include "controls/popup.h"
#include "dialogs/banking_support.h"
#include "dialogs/entry_period_popup.h"
#include "dialogs/record_fields.h"
#include "documents/document_hooks.h"
#include "foundation/app_flags.h"
#include "dialogs/code_field_check.h"
#include "dialogs/list_pane.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "records/field_numbers.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace {

enum : std::int16_t {
  B_OK = 4, L_LIST = 6, M_BANKTO = 7, C_XFER = 8, M_XFERTO = 9, E_CASH = 10, T_SUM = 12, T_TOTAL = 14,
  M_BANKFROM = 15, C_XFERFEE = 17, T_FEES = 18, E_FEE = 19, E_FEEACCT = 20, B_PRINT = 21, T_ACCTNAME = 22,
  T_CASH = 23
};
// The confirmation's items.
enum : std::int16_t {
  M_PERIOD = 1, E_DATE = 7, E_DESC = 8, T_X1 = 10, T_X2 = 11, T_XFERCASH = 13, T_XFERFEES = 15, T_GROSS = 16,
  T_NET = 17, E_ANALYSIS = 19
};
constexpr std::int16_t kBankingColumns = 962;
constexpr std::size_t kDescriptionMax = 255;
constexpr double kMostAmount = 99999999999.99;

// The chosen index counts from 0 while popup items count from 1, so index 2 selects item 3. An
// item that is not a popup leaves the form untouched.
void FillBankPopup(CForm& form, std::int16_t item, const std::vector<BankAccountEntry>& banks, std::size_t chosen) {
  auto* popup = dynamic_cast<CPopup*>(form.GetPane(item));
  if (!popup) return;
  popup->DeleteAllItems();
  for (const BankAccountEntry& bank : banks) popup->AppendLiteralItem(bank.popupText);
  form.SetPopupItem(item, std::int16_t(chosen + 1));
}

// Reverses the shift of FillBankPopup: item 3 gives index 2. A popup without a choice also gives
// 0, so callers cannot tell it from the first entry.
std::size_t ChosenEntry(CForm& form, std::int16_t item) {
  const std::int16_t at = form.GetPopupItem(item);
  return at >= 1 ? std::size_t(at - 1) : 0;
}

}  // namespace

// ---- The window ----

CBankingForm::CBankingForm(CBanking& banking) : mBanking(banking) {}
CBankingForm::~CBankingForm() = default;

// The record is attached to the receipts selection before the list is installed on it, since the
// list reads its rows through that record. Other items are left to the base class.
CPane* CBankingForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != L_LIST) return CForm::InstallListPane(spec, item);
  mRecord = NewRecordForTable(kTransactionTable);
  mRecord->AttachSelection(&mBanking.Receipts());
  mList = new CRecList;
  mList->Install(this, window, kBankingColumns, mRecord, spec.bounds, item);
  return mList;
}

// Fills the controls from CBanking before any handler runs, because the handlers copy the controls
// back into CBanking. The popups come before LoadReceipts, which reads M_BANKFROM.
bool CBankingForm::Before(void* parameter) {
  mResult = static_cast<std::int32_t*>(parameter);
  mBuilt = true;
  FillBankPopup(*this, M_BANKFROM, mBanking.HoldingAccounts(), mBanking.HoldingIndex());
  FillBankPopup(*this, M_BANKTO, mBanking.BankAccounts(), mBanking.DepositIndex());
  FillBankPopup(*this, M_XFERTO, mBanking.BankAccounts(), mBanking.CashIndex());
  LimitFieldRange(*this, E_CASH, 0, kMostAmount);
  LimitFieldRange(*this, E_FEE, 0, kMostAmount);
  // Has to precede FeesSwitched: that call hands this field's text to CBanking, and a field still
  // blank would replace the account held there.
  SetTextString(E_FEEACCT, mBanking.FeeAccount());
  SetChecked(C_XFER, mBanking.CashTransferOn());
  SetChecked(C_XFERFEE, mBanking.FeeTransferOn());
  CashSwitched();
  FeesSwitched();
  // Comes after the two switches, because the highlighted receipts may rule a transfer out and
  // untick its box again.
  LoadReceipts();
  const bool opened = CForm::Before(parameter);
  // CashSwitched or FeesSwitched may have selected an amount field, so the list is selected last.
  SelectItem(L_LIST);
  return opened;
}

CListPane* CBankingForm::ListPane() const { return mList ? mList->list : nullptr; }

// Row numbers count from 0 and come out in ascending order. Without a list the result is empty.
std::vector<std::int32_t> CBankingForm::HighlightedRows() const {
  std::vector<std::int32_t> rows;
  const CListPane* list = ListPane();
  if (!list) return rows;
  for (std::int32_t row = 0; row < list->selection.Rows(); ++row)
    if (list->selection.IsSelected(row)) rows.push_back(row);
  return rows;
}

// The holding account's receipts listed, every row highlighted.
void CBankingForm::LoadReceipts() {
  // CBanking must take the new account first; the list then reloads from the receipts chosen here.
  mBanking.HoldingChosen(ChosenEntry(*this, M_BANKFROM));
  if (mList && mList->list) {
    mList->list->ReloadRows();
    mList->Resort();
    mList->list->selection.SelectAll();
    mList->list->InvalidateRect(mList->list->frame);
  }
  HighlightChanged();
}

// Passes the highlight on first, as the totals and both permissions are asked for afterwards. A
// transfer that is ruled out is unticked and its handler called, so CBanking hears of it too. When
// it is allowed again the box is only enabled, not ticked again.
void CBankingForm::HighlightChanged() {
  if (ListPane()) mBanking.Highlight(HighlightedRows());
  SetTextString(T_SUM, MoneyText(mBanking.Total()));
  SetTextString(T_CASH, mBanking.CashText());
  if (!mBanking.CashTransferAllowed()) {
    SetFloat(E_CASH, 0);
    SetChecked(C_XFER, false);
    DisableItem(C_XFER);
    CashSwitched();
  } else {
    EnableItem(C_XFER);
  }
  if (!mBanking.FeeTransferAllowed()) {
    SetChecked(C_XFERFEE, false);
    DisableItem(C_XFERFEE);
    FeesSwitched();
  } else {
    EnableItem(C_XFERFEE);
  }
  ShowNet();
}

// Both amounts go to CBanking before the net is asked for. With 9326.50 highlighted, 200 in cash
// and 12.50 in fees, it shows 9,114.00.
void CBankingForm::ShowNet() {
  mBanking.CashTyped(GetFloat(E_CASH));
  mBanking.FeeTyped(GetFloat(E_FEE));
  SetTextString(T_TOTAL, MoneyText(mBanking.Net()));
}

void CBankingForm::CashSwitched() {
  const bool on = IsSet(C_XFER);
  mBanking.CashTransferSwitched(on);
  for (std::int16_t item : {E_CASH, M_XFERTO}) on ? EnableItem(item) : DisableItem(item);
  // Cleared before ShowNet reads the field, so an amount typed earlier does not stay in the net
  // once the transfer is off.
  if (!on) SetFloat(E_CASH, 0);
  if (on && mBuilt && window) SelectItem(E_CASH);
  ShowNet();
}

// Works like CashSwitched, but only the amount is cleared. The account code stays in its disabled
// field and is there again when the box is ticked.
void CBankingForm::FeesSwitched() {
  const bool on = IsSet(C_XFERFEE);
  mBanking.FeeTransferSwitched(on);
  for (std::int16_t item : {T_FEES, E_FEE, E_FEEACCT}) on ? EnableItem(item) : DisableItem(item);
  if (!on) SetFloat(E_FEE, 0);
  if (on && mBuilt && window) SelectItem(E_FEE);
  ShowFeeAccountName();
  ShowNet();
}

void CBankingForm::ShowFeeAccountName() {
  mBanking.FeeAccountTyped(GetTextString(E_FEEACCT, DetailTextMax::Account));
  SetTextString(T_ACCTNAME, mBanking.FeeAccountName());
}

// Hits that arrive before Before has run stop after the base class, as the controls are not filled
// yet. Later ones end in AdjustControls, even for items without a case, so the buttons follow the
// latest input.
void CBankingForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (!mBuilt) return;
  switch (item) {
    case M_BANKFROM:
      LoadReceipts();
      break;
    case L_LIST:
      HighlightChanged();
      break;
    case M_BANKTO:
      mBanking.DepositChosen(ChosenEntry(*this, M_BANKTO));
      break;
    case M_XFERTO:
      mBanking.CashAccountChosen(ChosenEntry(*this, M_XFERTO));
      break;
    case C_XFER:
      CashSwitched();
      break;
    case C_XFERFEE:
      FeesSwitched();
      break;
    case E_CASH:
    case E_FEE:
      ShowNet();
      break;
    case E_FEEACCT:
      ShowFeeAccountName();
      break;
    case B_PRINT:
      mBanking.PrintDepositSlip(slipDestination);
      break;
    default:
      break;
  }
  AdjustControls();
}

bool CBankingForm::ValidateField(std::int16_t item) {
  if (item == E_FEEACCT) {
    auto* field = dynamic_cast<CXEditText*>(GetPane(E_FEEACCT));
    // The code is checked only if it was edited and is not blank. A refusal returns before the
    // name and the buttons are refreshed.
    if (field && field->changedSinceEntry && !field->GetText().empty() && !CheckAccountCode(*field, false, true, 0))
      return false;
    ShowFeeAccountName();
    AdjustControls();
  }
  return CForm::ValidateField(item);
}

void CBankingForm::AdjustControls() {
  // Until Before has filled the fields, reading them here would overwrite CBanking's values with
  // blanks.
  if (!mBuilt) return CForm::AdjustControls();
  mBanking.CashTyped(GetFloat(E_CASH));
  mBanking.FeeTyped(GetFloat(E_FEE));
  mBanking.FeeAccountTyped(GetTextString(E_FEEACCT, DetailTextMax::Account));
  const bool deposit = mBanking.DepositEnabled() && !readOnly && !DocumentHooks().IsReadOnly();
  deposit ? EnableItem(B_OK) : DisableItem(B_OK);
  mBanking.HighlightedCount() != 0 ? EnableItem(B_PRINT) : DisableItem(B_PRINT);
  CForm::AdjustControls();
  // Set after the base call so that this answer is the one After tests.
  valid = deposit;
}

void CBankingForm::After() {
  AdjustControls();
  if (!valid) return;
  mBanking.DepositChosen(ChosenEntry(*this, M_BANKTO));
  mBanking.CashAccountChosen(ChosenEntry(*this, M_XFERTO));
  // These parameters live in this call: the confirmation gets a pointer to them, and Deposit takes
  // the same object once the confirmation is accepted.
  BankingJournalParams params = mBanking.PrepareJournal();
  if (!RunModalForm(new CBankingConfForm, kBankingConfForm, &params, this)) {
    // A cancelled confirmation leaves before Deposit and before the base After, so nothing is
    // banked and the window stays open.
    valid = false;
    SelectFirstItem();
    return;
  }
  // The base After follows whatever Deposit answers, so a refused deposit closes the window with 0
  // as its result.
  mBanked = mBanking.Deposit(params);
  if (mResult) *mResult = mBanked;
  CForm::After();
}

void CBankingForm::Dispose() {
  // The list goes with the form; its record after it.
  CRecord* record = mRecord;
  // Cleared before the base class tears the panes down, so ListPane answers null from here on. The
  // record waits in a local, and the last line needs no member.
  mRecord = nullptr;
  mList = nullptr;
  CForm::Dispose();
  if (record) record->Dispose();
}

// ---- The confirmation ----

bool CBankingConfForm::Before(void* parameter) {
  mParams = static_cast<BankingJournalParams*>(parameter);
  // Without parameters there is nothing to confirm, so the opening is called off before a field is
  // filled.
  if (!mParams) {
    abortOpening = true;
    return false;
  }
  const CBankingConf defaults(*mParams);
  SetDate(E_DATE, defaults.Date());
  // The periods are filled from the same default date that was just put in the date field.
  FillEntryPeriods(*this, M_PERIOD, defaults.Date());
  LimitField(*this, E_ANALYSIS, std::int32_t(TransactionTextMax::Analysis), 0);
  SetTextString(E_DESC, mParams->description);
  SetTextString(T_GROSS, MoneyText(mParams->gross));
  SetTextString(T_XFERCASH, MoneyText(mParams->cashTransfer));
  SetTextString(T_XFERFEES, MoneyText(mParams->fees));
  SetTextString(T_NET, MoneyText(defaults.Net()));
  if (!defaults.CashLineShown()) {
    HideItem(T_X1);
    HideItem(T_XFERCASH);
  }
  if (!defaults.FeeLineShown()) {
    HideItem(T_X2);
    HideItem(T_XFERFEES);
  }
  return CForm::Before(parameter);
}

bool CBankingConfForm::ValidateField(std::int16_t item) {
  // Leaving the date also involves the period popup; if that step refuses, the base check is not
  // reached.
  if (item == E_DATE && !LeaveEntryDate(*this, E_DATE, M_PERIOD)) return false;
  return CForm::ValidateField(item);
}

void CBankingConfForm::After() {
  CBankingConf confirmation(*mParams);
  confirmation.DateChosen(GetDate(E_DATE));
  confirmation.PeriodChosen(ChosenEntryPeriod(*this, M_PERIOD));
  // A date or period of 0 counts as missing. The form then stays unaccepted, and the analysis and
  // description are not handed over.
  if (GetDate(E_DATE) == 0 || ChosenEntryPeriod(*this, M_PERIOD) == 0) {
    valid = false;
    return;
  }
  confirmation.After(GetTextString(E_ANALYSIS, TransactionTextMax::Analysis), GetTextString(E_DESC, kDescriptionMax));
  CForm::After();
}

// CBanking is a local here and the form keeps a reference to it, which holds because the form runs
// modally. The result starts at 0 and is written only after Deposit, so a failed setup, a
// cancelled window and a refused deposit all answer 0.
std::int32_t RunBankingWindow() {
  if (HeadlessFlag || !gWindowSystem) return 0;
  CBanking banking;
  if (!banking.Setup()) return 0;
  std::int32_t banked = 0;
  RunModalForm(new CBankingForm(banking), kBankingForm, &banked, nullptr);
  return banked;
}
