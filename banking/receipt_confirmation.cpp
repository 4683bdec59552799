/*
 * Runs the modal confirmation between an accepted batch of receipts and its posting, with one
 * PaymentPostingInfo block as both input and result. Before reads the block to fill the bank
 * popup, the message and the account fields. While the window is open, ItemHit names the accounts
 * typed and AdjustControls decides whether OK is enabled. After asks its last questions, and only
 * when none is refused copies the answers into the block and the remembered settings.
 */
#include "banking/receipt_confirmation.h"

#include <algorithm>

#include "accounting/account_types.h"
#include "accounting/currency.h"
#include "accounting/write_off_invoices.h"
#include "banking/receipt_batch.h"
#include "controls/popup.h"
#include "dialogs/banking_support.h"
#include "dialogs/entry_period_popup.h"
#include "dialogs/payment_accounts_window.h"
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

// Used both as the typing limit of the two account fields and as the length read back by
// AccountText, so the two must stay equal or a long code would be cut short.
constexpr std::size_t kAccountFieldMax = 14;
constexpr char kBankSlot[] = "preferredBankForReceipts";

// The remembered accounts of receipts, the same the simpler confirmation remembers.
const char* const kWriteOffSlot = CReceiveConfSimple::WriteOffSlot(false);
const char* const kDiscountSlot = CReceiveConfSimple::DiscountSlot(false);

}  // namespace

// The window keeps a bare pointer to the caller's block, which must therefore outlive it. Without
// a block, a bank popup or a matching bank account, it sets abortOpening and returns false.
bool CReceiveConf::Before(void* parameter) {
  mInfo = static_cast<PaymentPostingInfo*>(parameter);
  auto* banks = dynamic_cast<CPopup*>(GetPane(M_BANK));
  if (!mInfo || !banks) {
    abortOpening = true;
    return false;
  }
  // Empty for the home currency or when only one currency is in use; further down, that hides the
  // currency rate button.
  const std::string currency = UsesSeveralCurrencies() && IsForeignCurrency(mInfo->currency) ? mInfo->currency : "";
  banks->DeleteAllItems();
  mBanks.clear();
  // Only accounts of the receipts' currency: a receipt in one currency deposited into an
  // account of another would leave the account's exchange difference wrong.
  for (const BankAccountEntry& bank : BankAccountList(BankFilter::kRealBank, &mInfo->currency)) {
    // mBanks runs parallel to the popup: item n is mBanks[n - 1]. After relies on this, so both
    // must be filled in the same order and with no extra items.
    mBanks.push_back(bank.code);
    banks->AppendLiteralItem(bank.popupText);
  }
  if (mBanks.empty()) {
    TellAlert("No bank accounts available", "");
    abortOpening = true;
    return false;
  }
  // Popup items count from 1: an account found at index 2 selects item 3. One that is no longer
  // listed, or is in another currency, falls back to item 1.
  const auto remembered = std::find(mBanks.begin(), mBanks.end(), gGlobal->Text(kBankSlot));
  SetPopupItem(M_BANK, std::int16_t(remembered == mBanks.end() ? 1 : remembered - mBanks.begin() + 1));
  // With no new receipts, as when only earlier overpayments are allocated, there is nothing to
  // deposit and so no bank to choose.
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
  // The remembered codes must already be in the fields here, since ItemHit looks up the account's
  // name from the field's text. A group not asked for is disabled but still shows its remembered
  // code.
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
    // A zero rate shows the currency alone. Otherwise std::to_string gives six decimals, so USD at
    // 1.5 reads "USD @ 1.500000".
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

// Each test runs only while ready is still true, so a later one can withdraw OK but never give it
// back. Accounts not asked for are not tested.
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

// Both refusals clear valid and return before the first assignment to the block, so a declined
// question leaves block and settings unchanged.
void CReceiveConf::After() {
  const std::int16_t at = GetPopupItem(M_BANK);
  const std::string bank = at >= 1 && std::size_t(at) <= mBanks.size() ? mBanks[std::size_t(at - 1)] : std::string();
  // Asked only where a wrong choice is possible: several accounts listed and at least one new
  // receipt to deposit.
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
  // The write-off account is checked first, and its refusal skips the discount question.
  if ((mInfo->hasWriteOffs && StarRatedRefused(E_WRITEOFF, "write-off")) ||
      (mInfo->hasDiscounts && StarRatedRefused(E_DISCOUNT, "discount"))) {
    valid = false;
    return;
  }
  mInfo->bankAccount = bank;
  mInfo->period = ChosenEntryPeriod(*this, M_PERIOD);
  mInfo->analysis = GetTextString(E_ANALYSIS, TransactionTextMax::Analysis);
  // A group not asked for hands back an empty account, even though its disabled field may still
  // show a remembered code.
  mInfo->writeOffAccount = mInfo->hasWriteOffs ? AccountText(E_WRITEOFF) : std::string();
  mInfo->discountAccount = mInfo->hasDiscounts ? AccountText(E_DISCOUNT) : std::string();
  // A foreign-currency batch does not replace the remembered bank, so the next home-currency batch
  // still finds its usual account.
  if (!IsForeignCurrency(mInfo->currency)) gGlobal->SetText(kBankSlot, bank);
  if (mInfo->hasWriteOffs) gGlobal->SetText(kWriteOffSlot, AccountText(E_WRITEOFF));
  if (mInfo->hasDiscounts) gGlobal->SetText(kDiscountSlot, AccountText(E_DISCOUNT));
  if (!DocumentHooks().IsReadOnly()) gGlobal->WriteArea(kTextsArea);
  CForm::After();
}

bool RunReceiptConfirmation(PaymentPostingInfo& info) {
  // Without a window system this returns false at once and the block stays unfilled, so the caller
  // must not post on false.
  if (HeadlessFlag || !gWindowSystem) return false;
  return RunModalForm(new CReceiveConf, kReceiptConfirmationForm, &info, nullptr);
}
