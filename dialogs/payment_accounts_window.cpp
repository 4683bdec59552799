/*
 * Asks in one modal form for a write-off account, a discount account and a clearing bank account,
 * as far as the request's bits call for them. Before fills the fields, partly from the texts
 * remembered in the document, and CloseGroups removes what is not asked. AdjustControls holds OK
 * back until the asked groups are answered; After then stores the two accounts in the document and
 * the clearing answers in the caller's request. AskPaymentAccountsInWindow wraps this for another
 * request type and reads the two accounts back from the document.
 */
#include "dialogs/payment_accounts_window.h"

#include <algorithm>

#include "accounting/account_types.h"
#include "accounting/currency.h"
#include "accounting/write_off_invoices.h"
#include "controls/popup.h"
#include "dialogs/banking_support.h"
#include "dialogs/entry_period_popup.h"
#include "dialogs/record_fields.h"
#include "documents/document_hooks.h"
#include "documents/global.h"
#include "foundation/app_flags.h"
#include "foundation/pstring.h"
#include "foundation/string_helpers.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace {

enum : std::int16_t {
  S_MESSAGE1 = 1, S_OK = 3, S_WRITEOFF_LABEL = 4, S_WRITEOFF = 5, S_DESC = 6, S_DISCOUNT_LABEL = 7, S_DISCOUNT = 8,
  S_DISCDESC = 9, S_TO = 10, S_REC_AMOUNT = 11, S_DESTAMT = 12, S_DST_CURRENCY = 13, S_MESSAGE2 = 14, S_MESSAGE3 = 15
};

constexpr double kLeastClearing = 0.01, kMostClearing = 99999999999.99;
constexpr std::int32_t kGroupMargin = 10;
constexpr std::size_t kAccountFieldMax = 14;

// The window's groups from the top, each shown only when its question is asked.
struct ItemGroup {
  std::uint32_t ask;
  // Places not filled are zero, and CloseGroups stops at the first of them. The longest group has
  // five items, so a zero still ends it.
  std::int16_t items[6];
};
// CloseGroups takes neighbours in this table for neighbours on the form, so the order has to
// follow the layout.
constexpr ItemGroup kGroups[] = {
    {SimpleConfirmation::kWriteOffs, {S_MESSAGE1, S_WRITEOFF_LABEL, S_WRITEOFF, S_DESC}},
    {SimpleConfirmation::kDiscounts, {S_MESSAGE2, S_DISCOUNT_LABEL, S_DISCOUNT, S_DISCDESC}},
    {SimpleConfirmation::kClearing, {S_MESSAGE3, S_TO, S_REC_AMOUNT, S_DESTAMT, S_DST_CURRENCY}},
};

}  // namespace

bool StarRatedAccountRefused(CForm& form, std::int16_t item, const std::string& code, const char* what) {
  // Only the part before the first "-" is tested, so "4200-WHOL" is judged as "4200". Without a
  // "-", find gives npos and substr keeps the whole code.
  if (!WriteOffAccountKeepsTax(code.substr(0, code.find('-')))) return false;
  const bool use = AskAlert(std::string("Are you sure you want to use a '*'-rated account for ") + what + "?",
                            std::string("There will be no GST on the ") + what, "Use Acct", "Cancel") == 1;
  if (!use) form.SelectItem(item);
  return !use;
}

const char* CReceiveConfSimple::WriteOffSlot(bool payment) { return payment ? "preferredCI_WO" : "preferredDI_WO"; }

const char* CReceiveConfSimple::DiscountSlot(bool payment) {
  return payment ? "preferredCI_DiscountWO" : "preferredDI_DiscountWO";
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
    // A new band starts only after an asked group or at the top. In a form 312 high, asking for
    // clearing alone makes one band of the two groups above it, 172 high, and leaves 140; asking
    // for discounts alone makes two bands, 92 and 108, and leaves 112.
    if (!open) bands.emplace_back();
    open = true;
    for (std::int16_t item : group.items) {
      if (item == 0) break;
      HideItem(item);
      bands.back().push_back(item);
    }
  }
  for (auto band = bands.rbegin(); band != bands.rend(); ++band) {
    // The band is passed as a bare pointer without a count, so a zero has to end the list.
    band->push_back(0);
    CollapseItemBand(band->data(), ScaleRound(kGroupMargin, scale));
  }
}

bool CReceiveConfSimple::Before(void* parameter) {
  // The cast is unchecked: the parameter must be a SimpleConfirmation. Only the pointer is kept,
  // so the request has to outlive the window, and it must be set before the first Asks, which
  // answers false without it.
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
        // Filled in step with the popup, so that popup item n is mBanks[n - 1]; After depends on
        // that when it reads the choice.
        mBanks.push_back(bank.code);
        banks->AppendLiteralItem(bank.popupText);
      }
      SetPopupItem(S_TO, 1);
      // One account leaves nothing to choose. With none, AdjustControls also keeps OK disabled.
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
  // Shows the names belonging to the two codes just set, by the same path that a hit on the fields
  // takes.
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
  // Each check assigns ready afresh instead of combining it, so the leading test of ready is what
  // preserves an earlier failure. Groups not asked for cannot hold OK back.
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
  // Both warnings come before anything is stored, so a refusal of either account leaves the
  // remembered accounts and the request as they were. A refused write-off account ends the test,
  // and the discount question is then not put.
  if ((Asks(SimpleConfirmation::kWriteOffs) && StarRatedAccountRefused(*this, S_WRITEOFF, writeOff, "write-off")) ||
      (Asks(SimpleConfirmation::kDiscounts) && StarRatedAccountRefused(*this, S_DISCOUNT, discount, "discount"))) {
    valid = false;
    return;
  }
  if (Asks(SimpleConfirmation::kWriteOffs)) gGlobal->SetText(WriteOffSlot(payment), writeOff);
  if (Asks(SimpleConfirmation::kDiscounts)) gGlobal->SetText(DiscountSlot(payment), discount);
  if (Asks(SimpleConfirmation::kClearing)) {
    const std::int16_t at = GetPopupItem(S_TO);
    // The popup counts from 1: item 2 of three takes mBanks[1]. An item of 0 or past the list
    // gives an empty account instead of an index out of range.
    mRequest->clearingAccount = at >= 1 && std::size_t(at) <= mBanks.size() ? mBanks[std::size_t(at - 1)] : "";
    mRequest->amount = GetFloat(S_REC_AMOUNT);
  }
  if (!DocumentHooks().IsReadOnly()) gGlobal->WriteArea(kTextsArea);
  CForm::After();
}

bool RunSimpleConfirmation(SimpleConfirmation& request) {
  // With no window to ask in, the result is the same as for a cancelled form: false, and the
  // request is untouched.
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
// AskPaymentAccountsInWindow copies asks as one number, so the two enums must agree bit for bit.
// Renumbering one side stops the build here; a new bit is checked only once it has a row in the
// table.
static_assert(std::all_of(std::begin(kSameBits), std::end(kSameBits), [](const auto& bits) { return bits[0] == bits[1]; }));

bool AskPaymentAccountsInWindow(PaymentAccountsRequest& request) {
  // The form works on this separate request, so the caller's stays unchanged when the user
  // cancels.
  SimpleConfirmation asked;
  asked.asks = request.asks;
  asked.currency = request.currency;
  asked.amount = request.amount;
  asked.amountCurrency = request.amountCurrency;
  if (!RunSimpleConfirmation(asked)) return false;
  const bool payment = (request.asks & PaymentAccountsRequest::kPayment) != 0;
  // Both slots are read whether or not their group was asked. For an unasked one After stored
  // nothing, so the answer is the account remembered earlier. The payment bit must pick the same
  // pair here as it did in After.
  request.writeOffAccount = gGlobal->Text(CReceiveConfSimple::WriteOffSlot(payment));
  request.discountAccount = gGlobal->Text(CReceiveConfSimple::DiscountSlot(payment));
  request.clearingAccount = asked.clearingAccount;
  request.amount = asked.amount;
  return true;
}
