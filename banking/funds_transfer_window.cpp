/*
 * Collects a transfer between two bank accounts and posts it when the user accepts. Before loads
 * the accounts into two parallel lists, mBanks and mCurrencies, which popup entries index. A
 * change of account, period or date runs BanksChanged, which renews the reference, the rate and
 * the currency section; ReceivedFromAmount then works out the amount received. After checks the
 * whole transfer, posts it, and only then commits the reference number and reports the result to
 * the opener.
 */
#include "banking/funds_transfer_window.h"

#include <cmath>

#include "accounting/currency.h"
#include "accounting/funds_transfer.h"
#include "controls/popup.h"
#include "dialogs/banking_support.h"
#include "dialogs/entry_period_popup.h"
#include "dialogs/record_fields.h"
#include "documents/document_hooks.h"
#include "foundation/app_flags.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/pane.h"
#include "ui/framework/window.h"

namespace {

enum : std::int16_t {
  M_FROM = 1, M_TO = 2, E_AMOUNT = 3, E_USERREF = 4, E_DATE = 5, M_PERIOD = 6, B_OK = 9, E_ANALYSIS = 12,
  E_DESC = 13, T_CURRENCY = 16, X_LINE = 17, T_SRC_CURRENCY = 18, E_REC_AMOUNT = 19, E_DESTAMT = 20,
  T_DST_CURRENCY = 21, E_RATE = 22, T_RATE = 23, X_LINE2 = 25, X_FULLSIZE = 26
};

// The items shown only while the two accounts' currencies differ. X_LINE also marks where the
// smaller window ends.
constexpr std::int16_t kCurrencySection[] = {T_CURRENCY, X_LINE, E_REC_AMOUNT, E_DESTAMT,
                                             T_DST_CURRENCY, E_RATE, T_RATE, X_LINE2};
constexpr std::size_t kDescriptionMax = 255;
constexpr double kLeastAmount = 0.01, kMostAmount = 99999999999.99, kLeastRate = 0.0000001;

// A currency as the window names it: the home code for an empty code.
std::string ShownCurrency(const std::string& code) { return code.empty() ? Currencies().homeCode : code; }

// Units of the currency for one unit of the home currency, which is why the home currency itself
// answers 1.
double RateInPeriod(const std::string& code, std::int16_t period) {
  if (!IsForeignCurrency(code)) return 1;
  Str255 text;
  StringToPStr(code, text);
  return GetCurrencyRateForPeriod(text, period);
}

std::string Formatted(std::int32_t format, double value) {
  Str255 text = {0};
  StartNumFormatter().FormatNumber(format, value, text);
  return PStrToString(text);
}

}  // namespace

// Both rates are per home unit, so dividing them cancels the home currency. From home to a
// currency at 0.60 gives 0.60 / 1 = 0.60; the other way gives 1 / 0.60, about 1.6667.
double TransferRate(const std::string& p, const std::string& q, std::int16_t period) {
  return RateInPeriod(q, period) / RateInPeriod(p, period);
}

std::string TransferDescription(const std::string& p, const std::string& q, double amount, double received) {
  if (UsesSeveralCurrencies()) {
    const std::string home = Currencies().homeCode;
    // "<code> <amount>", the home code for an empty code (nothing when the home has none).
    const auto shown = [&home](const std::string& code, double value) {
      const std::string name = SameCurrency(code, home) ? home : code;
      return (name.empty() ? std::string() : name + " ") + Formatted(1, value);
    };
    // For 1000 from a home account in NZD and 600 received in USD this reads "Transfer NZD
    // 1,000.00 to USD 600.00".
    return "Transfer " + shown(p, amount) + " to " + shown(q, received);
  }
  // With one currency in use the destination and the amount received play no part in the text.
  const std::string prefix = IsForeignCurrency(p) ? p + " " : std::string();
  return "Transfer " + prefix + Formatted(3, amount);
}

bool CFundsXfer::Before(void* parameter) {
  mResult = static_cast<std::uint32_t*>(parameter);
  mBanks.clear();
  mCurrencies.clear();
  auto* from = dynamic_cast<CPopup*>(GetPane(M_FROM));
  auto* to = dynamic_cast<CPopup*>(GetPane(M_TO));
  if (from && to) {
    from->DeleteAllItems();
    to->DeleteAllItems();
    // Both popups and both lists are filled in one pass, so entry n in either popup is element n -
    // 1 of mBanks and of mCurrencies.
    for (const BankAccountEntry& bank : BankAccountList(BankFilter::kRealBank)) {
      mBanks.push_back(bank.code);
      mCurrencies.push_back(bank.currency);
      const std::string entry = bank.popupText;
      from->AppendLiteralItem(entry);
      to->AppendLiteralItem(entry);
    }
  }
  // Both popups start on the same account, which keeps Transfer disabled until the user picks two
  // different ones.
  SetPopupItem(M_FROM, 1);
  SetPopupItem(M_TO, 1);

  mNumbers.Bind("CP");
  std::string shown;
  // Must follow the filling of the popups, since SourceCode reads the chosen entry to know whose
  // number to propose.
  if (mNumbers.BankChanged(SourceCode(), shown)) SetTextString(E_USERREF, shown);

  SetUpEntryPeriod(*this, E_DATE, M_PERIOD);
  LimitFieldRange(*this, E_AMOUNT, kLeastAmount, kMostAmount);
  LimitFieldRange(*this, E_REC_AMOUNT, kLeastAmount, kMostAmount);
  LimitFieldRange(*this, E_RATE, kLeastRate, kMostAmount);
  LimitField(*this, E_USERREF, std::int32_t(TransactionTextMax::OurRef), 0);
  LimitField(*this, E_ANALYSIS, std::int32_t(TransactionTextMax::Analysis), 0);
  SetFloat(E_AMOUNT, 1.0);
  SetFloat(E_REC_AMOUNT, 1.0);
  if (readOnly || DocumentHooks().IsReadOnly()) DisableItem(B_OK);
  // Comes after the amounts and the period are set up, because it reads both to fill the rate and
  // the amount received. It also gives the window its first size.
  BanksChanged();
  const bool opened = CForm::Before(parameter);
  SelectItem(M_FROM);
  return opened;
}

std::string CFundsXfer::SourceCode() {
  const std::int16_t at = GetPopupItem(M_FROM);
  // No choice, or an entry past the list, gives an empty code, which After refuses as a source.
  return at >= 1 && std::size_t(at) <= mBanks.size() ? mBanks[std::size_t(at - 1)] : std::string();
}

std::string CFundsXfer::DestinationCode() {
  const std::int16_t at = GetPopupItem(M_TO);
  return at >= 1 && std::size_t(at) <= mBanks.size() ? mBanks[std::size_t(at - 1)] : std::string();
}

// A code not in the list gives an empty currency, which the rest of the window treats as the home
// currency.
std::string CFundsXfer::CurrencyOf(const std::string& code) const {
  for (std::size_t i = 0; i < mBanks.size(); ++i)
    if (mBanks[i] == code) return mCurrencies[i];
  return {};
}

std::int16_t CFundsXfer::ChosenPeriod() { return ChosenEntryPeriod(*this, M_PERIOD); }

// Besides showing or hiding the items, this resizes the window: out to the far corner of
// X_FULLSIZE when shown, or up to the top of X_LINE at the present width when hidden. Without a
// window only the items change.
void CFundsXfer::ShowCurrencySection(bool shown) {
  for (std::int16_t item : kCurrencySection) shown ? ShowItem(item) : HideItem(item);
  if (!window) return;
  Rect inside;
  window->GetInterior(inside);
  const CPane* corner = GetPane(X_FULLSIZE);
  const CPane* line = GetPane(X_LINE);
  if (shown && corner) window->SetBounds(corner->hEncl + corner->width, corner->vEncl + corner->height);
  if (!shown && line) window->SetBounds(inside.Width(), line->vEncl);
}

// A bank popup changed: the proposed reference follows the source bank, and the currency
// section shows when the two accounts hold different currencies.
void CFundsXfer::BanksChanged() {
  const std::string source = SourceCode();
  // This method also runs for changes of destination, period and date; comparing the source with
  // the allocator's bank leaves the reference alone in those cases.
  if (mNumbers.IsBound() && source != mNumbers.Bank()) {
    std::string shown;
    if (mNumbers.BankSwitched(GetTextString(E_USERREF, TransactionTextMax::OurRef), source, shown))
      SetTextString(E_USERREF, shown);
  }
  const std::string p = CurrencyOf(source), q = CurrencyOf(DestinationCode());
  const std::int16_t period = ChosenPeriod();
  // Replaces a rate the user typed, so a new account, period or date brings back the period's
  // rate. With no period chosen the old rate stays.
  if (period != 0) SetFloat(E_RATE, TransferRate(p, q, period));
  const bool differ = !SameCurrency(p, q);
  ShowCurrencySection(differ);
  SetTextString(T_SRC_CURRENCY, differ ? ShownCurrency(p) : std::string());
  SetTextString(T_DST_CURRENCY, differ ? ShownCurrency(q) : std::string());
  // Must come last, as it multiplies by the rate set above.
  ReceivedFromAmount();
}

void CFundsXfer::ReceivedFromAmount() { SetFloat(E_REC_AMOUNT, GetFloat(E_AMOUNT) * GetFloat(E_RATE)); }

void CFundsXfer::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  switch (item) {
    case M_FROM:
    case M_TO:
    case M_PERIOD:
      BanksChanged();
      break;
    // A new amount or rate changes the amount received: 1000 at 0.6 gives 600.
    case E_AMOUNT:
    case E_RATE:
      ReceivedFromAmount();
      break;
    case E_REC_AMOUNT:
      // Works backwards from what was received: 620 for an amount of 1000 makes the rate 0.62. A
      // zero amount would divide by zero, so the rate is then left as it is.
      if (const double amount = GetFloat(E_AMOUNT); amount != 0) SetFloat(E_RATE, GetFloat(E_REC_AMOUNT) / amount);
      break;
    default:
      break;
  }
}

// Transfer needs two different accounts, an amount other than zero, and a form and document that
// can be written to. After makes further checks on the period and the amount received.
void CFundsXfer::AdjustControls() {
  const bool ready = !mBanks.empty() && GetPopupItem(M_FROM) != GetPopupItem(M_TO) && GetFloat(E_AMOUNT) != 0 &&
                     !readOnly && !DocumentHooks().IsReadOnly();
  ready ? EnableItem(B_OK) : DisableItem(B_OK);
  CForm::AdjustControls();
}

bool CFundsXfer::ValidateField(std::int16_t item) {
  if (item == E_DATE) {
    if (!LeaveEntryDate(*this, E_DATE, M_PERIOD)) return false;
    BanksChanged();  // the rate of the date's period
    return true;
  }
  if (item == E_USERREF) mNumbers.FieldLeft(GetTextString(E_USERREF, TransactionTextMax::OurRef));
  return CForm::ValidateField(item);
}

// Each failure clears valid and returns before CForm::After, so the window stays open with its
// fields as typed.
void CFundsXfer::After() {
  FundsTransfer transfer;
  transfer.from = SourceCode();
  transfer.to = DestinationCode();
  transfer.date = GetDate(E_DATE);
  transfer.period = ChosenPeriod();
  transfer.reference = GetTextString(E_USERREF, TransactionTextMax::OurRef);
  transfer.analysis = GetTextString(E_ANALYSIS, TransactionTextMax::Analysis);
  transfer.description = GetTextString(E_DESC, kDescriptionMax);
  transfer.amount = GetFloat(E_AMOUNT);
  const std::string p = CurrencyOf(transfer.from), q = CurrencyOf(transfer.to);
  // In one currency the received field is hidden, so its content is ignored and the same amount
  // arrives as leaves.
  transfer.received = SameCurrency(p, q) ? transfer.amount : GetFloat(E_REC_AMOUNT);
  if (transfer.description.empty()) transfer.description = TransferDescription(p, q, transfer.amount, transfer.received);
  if (transfer.from.empty() || transfer.from == transfer.to || transfer.period == 0 || transfer.received <= 0) {
    valid = false;
    return;
  }
  mMade = FundsTransferPayment(transfer);
  if (mMade == 0) {
    // Nothing of the transfer was kept; the window stays open with what was typed.
    TellAlert("The funds transfer could not be made.",
              "Nothing was posted. Check that the period is open and not locked, then try again.");
    valid = false;
    return;
  }
  // The number is committed only once the transfer exists. After a refusal it is still pending, to
  // be used by another try or handed back by Cancel.
  mNumbers.Commit(transfer.reference);
  if (mResult) *mResult = mMade;
  CForm::After();
}

void CFundsXfer::Cancel() {
  // With no number reserved there is nothing to hand back. The text on screen goes along so the
  // allocator can compare it with its proposal.
  if (mNumbers.Sequence() != kNoSequence)
    mNumbers.HandBackIfUnchanged(GetTextString(E_USERREF, TransactionTextMax::OurRef));
  CForm::Cancel();
}

std::uint32_t RunFundsTransferWindow() {
  if (HeadlessFlag || !gWindowSystem) return 0;
  std::uint32_t made = 0;
  // The form writes through the address of made, so this local must outlive the modal run. It
  // stays 0 if the user cancels.
  RunModalForm(new CFundsXfer, kFundsTransferForm, &made, nullptr);
  return made;
}
