/*
 * Keeps a payment run and its window in step: the handlers read the item that changed, pass its
 * value to mPay and redraw from mPay's answers, so the run and not the window decides what is
 * shown. Before builds mPay from the caller's settings and must succeed before an item is filled.
 * ValidateField takes fields being left and ItemHit takes popups, the checkbox and Back; both
 * normally end in AdjustControls, which enables or disables Next. After passes on the last edits
 * and finishes the run, and Dispose lets it go.
 */
#include "banking/cheque_run_window.h"

#include "controls/popup.h"
#include "dialogs/entry_period_popup.h"
#include "dialogs/record_fields.h"
#include "documents/document_hooks.h"
#include "records/field_numbers.h"
#include "ui/framework/modal_forms.h"

namespace {

enum : std::int16_t {
  B_OK = 1, M_BANK = 3, M_PERIOD = 4, E_DATE = 5, E_ANALYSIS = 6, E_DISCOUNT = 7, E_CHQ1 = 8, E_CHQ2 = 10,
  T_MESSAGE = 11, C_SPECIFYCUTOFF = 16, B_BACK = 18, B_WARNING = 20, T_WARNING = 21, T_DISCOUNT = 22,
  T_DISCDESC = 23, B_CURRENCYRATE = 24
};
// Serves both as the field's limit and as the length read back, so the two must stay equal for
// typed text to arrive whole.
constexpr std::size_t kDiscountMax = 14;

}  // namespace

CProcessPayForm::CProcessPayForm() = default;
CProcessPayForm::~CProcessPayForm() = default;

bool CProcessPayForm::Before(void* parameter) {
  auto* settings = static_cast<PaymentRunSettings*>(parameter);
  if (!settings) {
    abortOpening = true;
    return false;
  }
  mPay = std::make_unique<CProcessPay>(*settings);
  if (mPay->Before() != CProcessPay::Opening::kOpen) {
    abortOpening = true;  // each reason but an empty run has told the user
    return false;
  }
  // Entries are added in the order of Banks(), which lets ItemHit turn an entry number straight
  // back into an index.
  if (auto* banks = dynamic_cast<CPopup*>(GetPane(M_BANK))) {
    banks->DeleteAllItems();
    for (const BankAccountEntry& bank : mPay->Banks()) banks->AppendLiteralItem(bank.popupText);
  }
  // The run counts banks from 0 and the popup counts entries from 1: index 0 selects entry 1, and
  // ItemHit takes the 1 off again.
  SetPopupItem(M_BANK, std::int16_t(mPay->BankIndex() + 1));
  SetUpEntryPeriod(*this, E_DATE, M_PERIOD);
  SetDate(E_DATE, mPay->Date());
  // Treats the date just set as one the user has left, so the period popup is settled for it
  // before the window shows.
  LeaveEntryDate(*this, E_DATE, M_PERIOD);
  LimitField(*this, E_ANALYSIS, std::int32_t(TransactionTextMax::Analysis), 0);
  LimitField(*this, E_DISCOUNT, std::int32_t(kDiscountMax), 0);
  LimitField(*this, E_CHQ1, std::int32_t(TransactionTextMax::OurRef), 0);
  LimitField(*this, E_CHQ2, std::int32_t(TransactionTextMax::OurRef), 0);
  SetTextString(E_ANALYSIS, mPay->Analysis());
  SetChecked(C_SPECIFYCUTOFF, mPay->CutOff());
  mPay->CutOff() ? EnableItem(E_CHQ2) : DisableItem(E_CHQ2);
  // An empty text means there is no rate to show. Otherwise the button serves as a label only: it
  // is shown, but disabled.
  const std::string rate = mPay->RateButtonText();
  if (rate.empty()) {
    HideItem(B_CURRENCYRATE);
  } else {
    ForceButtonName(B_CURRENCYRATE, rate);
    ShowItem(B_CURRENCYRATE);
    DisableItem(B_CURRENCYRATE);
  }
  ShowDiscount();
  ShowNumbers();
  if (readOnly || DocumentHooks().IsReadOnly()) DisableItem(B_OK);
  return CForm::Before(parameter);
}

// Shows mPay's own numbers and summary, so a number just typed is replaced by whatever the run
// made of it.
void CProcessPayForm::ShowNumbers() {
  SetTextString(E_CHQ1, mPay->FirstNumber());
  SetTextString(E_CHQ2, mPay->LastNumber());
  // The summary's lines end with returns; the text item wraps one paragraph.
  std::string summary = mPay->Summary();
  while (!summary.empty() && summary.back() == '\r') summary.pop_back();
  // With the trailing returns gone first, "A\rB\r" shows as "A. B" and not "A. B. ". The search
  // can go on from the same place because the replacement holds no return.
  for (std::size_t at = summary.find('\r'); at != std::string::npos; at = summary.find('\r', at))
    summary.replace(at, 1, ". ");
  SetTextString(T_MESSAGE, summary);
}

void CProcessPayForm::ShowDiscount() {
  SetTextString(E_DISCOUNT, mPay->DiscountAccount());
  SetTextString(T_DISCDESC, mPay->DiscountAccountName());
  for (std::int16_t item : {E_DISCOUNT, T_DISCOUNT, T_DISCDESC})
    mPay->DiscountAccountEnabled() ? EnableItem(item) : DisableItem(item);
  // The warning has its own condition, separate from whether the discount account can be typed
  // into.
  for (std::int16_t item : {B_WARNING, T_WARNING}) mPay->DiscountWarningShown() ? ShowItem(item) : HideItem(item);
}

bool CProcessPayForm::ValidateField(std::int16_t item) {
  if (!mPay) return CForm::ValidateField(item);
  switch (item) {
    case E_DATE:
      // The run hears of the date only once LeaveEntryDate accepts it. A refusal by either returns
      // at once, before the period and discount are touched.
      if (!LeaveEntryDate(*this, E_DATE, M_PERIOD) || !mPay->DateLeft(GetDate(E_DATE))) return false;
      // Leaving the date can change the period popup without a click on it, so the period is
      // passed on here as well as from ItemHit.
      mPay->PeriodChosen(ChosenEntryPeriod(*this, M_PERIOD));
      ShowDiscount();
      break;
    case E_ANALYSIS:
      mPay->AnalysisTyped(GetTextString(E_ANALYSIS, TransactionTextMax::Analysis));
      break;
    case E_DISCOUNT:
      mPay->DiscountAccountTyped(GetTextString(E_DISCOUNT, kDiscountMax));
      ShowDiscount();
      break;
    case E_CHQ1:
      mPay->FirstNumberLeft(GetTextString(E_CHQ1, TransactionTextMax::OurRef));
      ShowNumbers();
      break;
    case E_CHQ2:
      mPay->LastNumberTyped(GetTextString(E_CHQ2, TransactionTextMax::OurRef));
      ShowNumbers();
      break;
    default:
      break;
  }
  const bool valid = CForm::ValidateField(item);
  AdjustControls();  // Next follows the numbers and the date
  return valid;
}

void CProcessPayForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (!mPay) return;
  switch (item) {
    case M_BANK:
      mPay->BankChosen(std::size_t(GetPopupItem(M_BANK) - 1));
      ShowNumbers();
      break;
    case M_PERIOD:
      mPay->PeriodChosen(ChosenEntryPeriod(*this, M_PERIOD));
      break;
    case C_SPECIFYCUTOFF:
      mPay->CutOffSwitched(IsSet(C_SPECIFYCUTOFF));
      mPay->CutOff() ? EnableItem(E_CHQ2) : DisableItem(E_CHQ2);
      ShowNumbers();
      break;
    case B_BACK:
      mPay->Back();
      CancelAndClose();
      // The window is closing, so AdjustControls is skipped.
      return;
    default:
      break;
  }
  AdjustControls();
}

// Next needs the run's consent and a form and document that can be written to. Before tests only
// the last two, for the first display.
void CProcessPayForm::AdjustControls() {
  const bool next = mPay && mPay->NextEnabled() && !readOnly && !DocumentHooks().IsReadOnly();
  next ? EnableItem(B_OK) : DisableItem(B_OK);
  CForm::AdjustControls();
}

void CProcessPayForm::After() {
  // What was typed into the field still being edited counts as left.
  mPay->AnalysisTyped(GetTextString(E_ANALYSIS, TransactionTextMax::Analysis));
  const std::string typed = GetTextString(E_CHQ1, TransactionTextMax::OurRef);
  // Only a changed text counts as a new first number; leaving the offered one alone does not
  // report it again.
  if (typed != mPay->FirstNumber()) mPay->FirstNumberLeft(typed);
  if (!mPay->After()) {
    ShowNumbers();  // a fresh first number is offered
    // Clearing valid and returning before CForm::After keeps the window open for another try.
    valid = false;
    return;
  }
  CForm::After();
}

void CProcessPayForm::Cancel() {
  // mPay is null when opening stopped for lack of settings.
  if (mPay) mPay->Cancel();
  CForm::Cancel();
}

void CProcessPayForm::Dispose() {
  // Moving the run out first leaves mPay null while CForm::Dispose works, so handlers that test it
  // leave the run alone. The local then destroys the run on return, after the base has finished.
  std::unique_ptr<CProcessPay> pay = std::move(mPay);
  CForm::Dispose();
}

bool RunChequeRunWindow(PaymentRunSettings& settings) {
  // The window's cheque run holds the settings: it goes with this call, before they do.
  return RunModalFormInCall(new CProcessPayForm, kChequeRunForm, &settings, nullptr);
}
