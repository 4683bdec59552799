#include "banking/receipt_confirmation.h"

#include <algorithm>

#include "accounting/account_types.h"
#include "accounting/currency.h"
#include "accounting/write_off_invoices.h"
#include "banking/receipt_batch.h"
#include "controls/popup.h"
#include "dialogs/banking_support.h"
#include "dialogs/entry_period_popup.h"
#include "dialogs/record_fields.h"
#include "documents/document_hooks.h"
#include "documents/global.h"
#include "foundation/app_flags.h"
#include "foundation/pstring.h"
#include "foundation/string_helpers.h"
#include "records/field_numbers.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace {

enum : std::int16_t {
  M_BANK = 1, M_PERIOD = 2, T_MESSAGE = 3, B_OK = 5, E_ANALYSIS = 7, T_WRITEOFF = 8, E_WRITEOFF = 9, T_DESC = 10,
  T_DISCOUNT = 11, E_DISCOUNT = 12, T_DISCDESC = 13, B_CURRENCYRATE = 14
};

constexpr std::size_t kAccountFieldMax = 14;
constexpr char kBankSlot[] = "preferredBankForReceipts";
constexpr char kWriteOffSlot[] = "preferredDI_WO";
constexpr char kDiscountSlot[] = "preferredDI_DiscountWO";

// A "*"-rated account keeps the tax share of what it takes: the user confirms it (a refusal
// puts the focus on the field).
bool StarRatedAccountRefused(CForm& form, std::int16_t item, const std::string& code, const char* what) {
  if (!WriteOffAccountKeepsTax(code.substr(0, code.find('-')))) return false;
  const bool use = AskAlert(std::string("Are you sure you want to use a '*'-rated account for ") + what + "?",
                            std::string("There will be no GST on the ") + what, "Use Acct", "Cancel") == 1;
  if (!use) form.SelectItem(item);
  return !use;
}

}  // namespace

bool CReceiveConf::Before(void* parameter) {
  mInfo = static_cast<PaymentPostingInfo*>(parameter);
  auto* banks = dynamic_cast<CPopup*>(GetPane(M_BANK));
  if (!mInfo || !banks) {
    abortOpening = true;
    return false;
  }
  const std::string currency = UsesSeveralCurrencies() && IsForeignCurrency(mInfo->currency) ? mInfo->currency : "";
  banks->DeleteAllItems();
  mBanks.clear();
  // Only accounts of the receipts' currency: a receipt in one currency deposited into an
  // account of another would leave the account's exchange difference wrong.
  for (const BankAccountEntry& bank : BankAccountList(BankFilter::kRealBank, &mInfo->currency)) {
    mBanks.push_back(bank.code);
    banks->AppendLiteralItem(bank.popupText);
  }
  if (mBanks.empty()) {
    TellAlert("No bank accounts available", "");
    abortOpening = true;
    return false;
  }
  const auto remembered = std::find(mBanks.begin(), mBanks.end(), gGlobal->Text(kBankSlot));
  SetPopupItem(M_BANK, std::int16_t(remembered == mBanks.end() ? 1 : remembered - mBanks.begin() + 1));
  if (mInfo->newReceipts == 0) DisableItem(M_BANK);
  FillEntryPeriods(*this, M_PERIOD, mInfo->date);

  std::string message = GetTextString(T_MESSAGE, 255);
  message = ReplaceFirstCopy(message, "^0", std::to_string(mInfo->newReceipts));
  message = ReplaceFirstCopy(message, "^1", MoneyText(mInfo->total));
  const char* accounts = mInfo->hasWriteOffs && mInfo->hasDiscounts
                             ? "Please nominate accounts to account for write-offs and discounts."
                         : mInfo->hasWriteOffs ? "Credit notes or invoices will be created for each amount written "
                                                 "off. Please nominate a write-off account."
                         : mInfo->hasDiscounts ? "Credit notes will be created for prompt payment discounts taken. "
                                                 "Please nominate a write-off account."
                                               : "";
  SetTextString(T_MESSAGE, ReplaceFirstCopy(message, "^2", accounts));

  LimitField(*this, E_ANALYSIS, std::int32_t(TransactionTextMax::Analysis), 0);
  LimitField(*this, E_WRITEOFF, std::int32_t(kAccountFieldMax), 0);
  LimitField(*this, E_DISCOUNT, std::int32_t(kAccountFieldMax), 0);
  SetTextString(E_ANALYSIS, mInfo->analysis);
  SetTextString(E_WRITEOFF, gGlobal->Text(kWriteOffSlot));
  SetTextString(E_DISCOUNT, gGlobal->Text(kDiscountSlot));
  for (const auto& [asked, label, field] : {std::tuple{mInfo->hasWriteOffs, T_WRITEOFF, E_WRITEOFF},
                                            std::tuple{mInfo->hasDiscounts, T_DISCOUNT, E_DISCOUNT}}) {
    if (asked) {
      ItemHit(field);
    } else {
      DisableItem(label);
      DisableItem(field);
    }
  }
  if (currency.empty()) {
    HideItem(B_CURRENCYRATE);
  } else {
    const double rate = mInfo->exchangeRate != 0 ? mInfo->exchangeRate : 0;
    SetTextString(B_CURRENCYRATE, currency + (rate != 0 ? " @ " + std::to_string(rate) : std::string()));
    DisableItem(B_CURRENCYRATE);
  }
  return CForm::Before(parameter);
}

std::string CReceiveConf::AccountText(std::int16_t item) { return GetTextString(item, kAccountFieldMax); }

void CReceiveConf::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == E_WRITEOFF) SetTextString(T_DESC, AccountFieldName(AccountText(E_WRITEOFF)));
  if (item == E_DISCOUNT) SetTextString(T_DISCDESC, AccountFieldName(AccountText(E_DISCOUNT)));
}

void CReceiveConf::AdjustControls() {
  bool ready = mInfo != nullptr && !DocumentHooks().IsReadOnly();
  if (ready && mInfo->hasWriteOffs) ready = IsPostableLedger(AccountText(E_WRITEOFF));
  if (ready && mInfo->hasDiscounts) ready = IsPostableLedger(AccountText(E_DISCOUNT));
  ready ? EnableItem(B_OK) : DisableItem(B_OK);
  CForm::AdjustControls();
}

bool CReceiveConf::ValidateField(std::int16_t item) {
  if (item == E_WRITEOFF || item == E_DISCOUNT) {
    ItemHit(item);
    return true;  // OK stays disabled while the code names no ledger to use
  }
  return CForm::ValidateField(item);
}

bool CReceiveConf::StarRatedRefused(std::int16_t item, const char* what) {
  return StarRatedAccountRefused(*this, item, AccountText(item), what);
}

void CReceiveConf::After() {
  const std::int16_t at = GetPopupItem(M_BANK);
  const std::string bank = at >= 1 && std::size_t(at) <= mBanks.size() ? mBanks[std::size_t(at - 1)] : std::string();
  if (mBanks.size() > 1 && mInfo->newReceipts > 0 && ConfirmBankSelection()) {
    BankAccountEntry entry;
    FindBankAccount(bank, entry);
    if (AskAlert("You have selected bank account:\r\r" + bank + " (" + entry.description +
                     ")\r\rinto which to deposit these cheques. Is this correct?",
                 "", "Use this bank account", "Cancel") != 1) {
      valid = false;
      return;
    }
  }
  if ((mInfo->hasWriteOffs && StarRatedRefused(E_WRITEOFF, "write-off")) ||
      (mInfo->hasDiscounts && StarRatedRefused(E_DISCOUNT, "discount"))) {
    valid = false;
    return;
  }
  mInfo->bankAccount = bank;
  mInfo->period = ChosenEntryPeriod(*this, M_PERIOD);
  mInfo->analysis = GetTextString(E_ANALYSIS, TransactionTextMax::Analysis);
  mInfo->writeOffAccount = mInfo->hasWriteOffs ? AccountText(E_WRITEOFF) : std::string();
  mInfo->discountAccount = mInfo->hasDiscounts ? AccountText(E_DISCOUNT) : std::string();
  if (!IsForeignCurrency(mInfo->currency)) gGlobal->SetText(kBankSlot, bank);
  if (mInfo->hasWriteOffs) gGlobal->SetText(kWriteOffSlot, AccountText(E_WRITEOFF));
  if (mInfo->hasDiscounts) gGlobal->SetText(kDiscountSlot, AccountText(E_DISCOUNT));
  if (!DocumentHooks().IsReadOnly()) gGlobal->WriteArea(kTextsArea);
  CForm::After();
}

bool RunReceiptConfirmation(PaymentPostingInfo& info) {
  if (HeadlessFlag || !gWindowSystem) return false;
  return RunModalForm(new CReceiveConf, kReceiptConfirmationForm, &info, nullptr);
}

// ---- CReceiveConfSimple ----

namespace {

enum : std::int16_t {
  S_MESSAGE1 = 1, S_OK = 3, S_WRITEOFF_LABEL = 4, S_WRITEOFF = 5, S_DESC = 6, S_DISCOUNT_LABEL = 7, S_DISCOUNT = 8,
  S_DISCDESC = 9, S_TO = 10, S_REC_AMOUNT = 11, S_DESTAMT = 12, S_DST_CURRENCY = 13, S_MESSAGE2 = 14, S_MESSAGE3 = 15
};

constexpr double kLeastClearing = 0.01, kMostClearing = 99999999999.99;
constexpr std::int32_t kGroupMargin = 10;

// The window's groups from the top, each shown only when its question is asked.
struct ItemGroup {
  std::uint32_t ask;
  std::int16_t items[6];
};
constexpr ItemGroup kGroups[] = {
    {SimpleConfirmation::kWriteOffs, {S_MESSAGE1, S_WRITEOFF_LABEL, S_WRITEOFF, S_DESC}},
    {SimpleConfirmation::kDiscounts, {S_MESSAGE2, S_DISCOUNT_LABEL, S_DISCOUNT, S_DISCDESC}},
    {SimpleConfirmation::kClearing, {S_MESSAGE3, S_TO, S_REC_AMOUNT, S_DESTAMT, S_DST_CURRENCY}},
};

}  // namespace

const char* CReceiveConfSimple::WriteOffSlot(bool payment) { return payment ? "preferredCI_WO" : kWriteOffSlot; }

const char* CReceiveConfSimple::DiscountSlot(bool payment) {
  return payment ? "preferredCI_DiscountWO" : kDiscountSlot;
}

void CReceiveConfSimple::CloseGroups() {
  // Top to bottom; neighbours not asked for close as one band, so that the margin between
  // them goes once. Bands close from the bottom up, each measured where it still stands.
  std::vector<std::vector<std::int16_t>> bands;
  bool open = false;
  for (const ItemGroup& group : kGroups) {
    if (Asks(group.ask)) {
      open = false;
      continue;
    }
    if (!open) bands.emplace_back();
    open = true;
    for (std::int16_t item : group.items) {
      if (item == 0) break;
      HideItem(item);
      bands.back().push_back(item);
    }
  }
  for (auto band = bands.rbegin(); band != bands.rend(); ++band) {
    band->push_back(0);
    CollapseItemBand(band->data(), ScaleRound(kGroupMargin, scale));
  }
}

bool CReceiveConfSimple::Before(void* parameter) {
  mRequest = static_cast<SimpleConfirmation*>(parameter);
  if (!mRequest) {
    abortOpening = true;
    return false;
  }
  if (window) CWindow::SetTitle(window, "Confirm additional information");
  const bool payment = Asks(SimpleConfirmation::kPayment);
  mBanks.clear();
  if (Asks(SimpleConfirmation::kClearing)) {
    auto* banks = dynamic_cast<CPopup*>(GetPane(S_TO));
    if (banks) {
      banks->DeleteAllItems();
      for (const BankAccountEntry& bank : BankAccountList(BankFilter::kRealBank, &mRequest->currency)) {
        mBanks.push_back(bank.code);
        banks->AppendLiteralItem(bank.popupText);
      }
      SetPopupItem(S_TO, 1);
      if (mBanks.size() <= 1) DisableItem(S_TO);
    }
    LimitFieldRange(*this, S_REC_AMOUNT, kLeastClearing, kMostClearing);
    SetFloat(S_REC_AMOUNT, mRequest->amount);
    SetTextString(S_DST_CURRENCY, mRequest->amountCurrency.empty() ? Currencies().homeCode : mRequest->amountCurrency);
    if (payment) SetTextString(S_DESTAMT, "Amount Paid:");
  }
  LimitField(*this, S_WRITEOFF, std::int32_t(kAccountFieldMax), 0);
  LimitField(*this, S_DISCOUNT, std::int32_t(kAccountFieldMax), 0);
  SetTextString(S_WRITEOFF, gGlobal->Text(WriteOffSlot(payment)));
  SetTextString(S_DISCOUNT, gGlobal->Text(DiscountSlot(payment)));
  ItemHit(S_WRITEOFF);
  ItemHit(S_DISCOUNT);
  CloseGroups();
  return CForm::Before(parameter);
}

void CReceiveConfSimple::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == S_WRITEOFF) SetTextString(S_DESC, AccountFieldName(GetTextString(S_WRITEOFF, kAccountFieldMax)));
  if (item == S_DISCOUNT) SetTextString(S_DISCDESC, AccountFieldName(GetTextString(S_DISCOUNT, kAccountFieldMax)));
}

bool CReceiveConfSimple::ValidateField(std::int16_t item) {
  if (item == S_WRITEOFF || item == S_DISCOUNT) {
    ItemHit(item);
    return true;  // OK stays disabled while the code names no ledger to use
  }
  return CForm::ValidateField(item);
}

void CReceiveConfSimple::AdjustControls() {
  bool ready = mRequest != nullptr && !DocumentHooks().IsReadOnly();
  if (ready && Asks(SimpleConfirmation::kWriteOffs))
    ready = IsPostableLedger(GetTextString(S_WRITEOFF, kAccountFieldMax));
  if (ready && Asks(SimpleConfirmation::kDiscounts))
    ready = IsPostableLedger(GetTextString(S_DISCOUNT, kAccountFieldMax));
  if (ready && Asks(SimpleConfirmation::kClearing)) ready = !mBanks.empty();
  ready ? EnableItem(S_OK) : DisableItem(S_OK);
  CForm::AdjustControls();
}

void CReceiveConfSimple::After() {
  const bool payment = Asks(SimpleConfirmation::kPayment);
  const std::string writeOff = GetTextString(S_WRITEOFF, kAccountFieldMax);
  const std::string discount = GetTextString(S_DISCOUNT, kAccountFieldMax);
  if ((Asks(SimpleConfirmation::kWriteOffs) && StarRatedAccountRefused(*this, S_WRITEOFF, writeOff, "write-off")) ||
      (Asks(SimpleConfirmation::kDiscounts) && StarRatedAccountRefused(*this, S_DISCOUNT, discount, "discount"))) {
    valid = false;
    return;
  }
  if (Asks(SimpleConfirmation::kWriteOffs)) gGlobal->SetText(WriteOffSlot(payment), writeOff);
  if (Asks(SimpleConfirmation::kDiscounts)) gGlobal->SetText(DiscountSlot(payment), discount);
  if (Asks(SimpleConfirmation::kClearing)) {
    const std::int16_t at = GetPopupItem(S_TO);
    mRequest->clearingAccount = at >= 1 && std::size_t(at) <= mBanks.size() ? mBanks[std::size_t(at - 1)] : "";
    mRequest->amount = GetFloat(S_REC_AMOUNT);
  }
  if (!DocumentHooks().IsReadOnly()) gGlobal->WriteArea(kTextsArea);
  CForm::After();
}

bool RunSimpleConfirmation(SimpleConfirmation& request) {
  if (HeadlessFlag || !gWindowSystem) return false;
  return RunModalForm(new CReceiveConfSimple, kSimpleConfirmationForm, &request, nullptr);
}

// The transaction window's request asks with the window's own bits.
constexpr std::uint32_t kSameBits[][2] = {
    {PaymentAccountsRequest::kWriteOffs, SimpleConfirmation::kWriteOffs},
    {PaymentAccountsRequest::kDiscounts, SimpleConfirmation::kDiscounts},
    {PaymentAccountsRequest::kPayment, SimpleConfirmation::kPayment},
    {PaymentAccountsRequest::kClearing, SimpleConfirmation::kClearing},
};
static_assert(std::all_of(std::begin(kSameBits), std::end(kSameBits), [](const auto& bits) { return bits[0] == bits[1]; }));

bool AskPaymentAccountsInWindow(PaymentAccountsRequest& request) {
  SimpleConfirmation asked;
  asked.asks = request.asks;
  asked.currency = request.currency;
  asked.amount = request.amount;
  asked.amountCurrency = request.amountCurrency;
  if (!RunSimpleConfirmation(asked)) return false;
  const bool payment = (request.asks & PaymentAccountsRequest::kPayment) != 0;
  request.writeOffAccount = gGlobal->Text(CReceiveConfSimple::WriteOffSlot(payment));
  request.discountAccount = gGlobal->Text(CReceiveConfSimple::DiscountSlot(payment));
  request.clearingAccount = asked.clearingAccount;
  request.amount = asked.amount;
  return true;
}
