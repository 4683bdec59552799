// The accounts a receipt or payment against invoices needs besides the money, asked in the
// modal window "Confirm additional information" by Apply Overpayment and by the transaction
// window when it saves one. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/framework/form.h"

// CReceiveConfSimple: the modal window "Confirm additional information" (FORM 10979
// "F_RECWOSIMPLE") that asks only for what an allocation needs besides the money: the
// write-off account, the discount account and, when the bank account's currency does not
// match the invoices, a clearing bank account with the amount actually received or paid.
// Groups not asked for are hidden and the window closes up over them (with a margin above
// and below). OK remembers the
// accounts in the document (the receipts' pair, or the payments' pair), after the "*"-rated
// warnings; the caller reads them from there.
constexpr std::int16_t kSimpleConfirmationForm = 10979;

struct SimpleConfirmation {
  enum : std::uint32_t { kWriteOffs = 1, kDiscounts = 2, kPayment = 4, kClearing = 8 };
  std::uint32_t asks = 0;
  // The clearing account: offered in this currency ("" the home currency), the amount
  // proposed; after OK the account chosen and the amount typed.
  std::string currency;
  double amount = 0;
  std::string amountCurrency;  // the amount's ("" the home currency)
  std::string clearingAccount;
};

class CReceiveConfSimple : public CForm {
 public:
  bool Before(void* parameter) override;
  void After() override;
  bool ValidateField(std::int16_t item) override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;

  // The remembered write-off and discount accounts of receipts or of payments.
  static const char* WriteOffSlot(bool payment);
  static const char* DiscountSlot(bool payment);

 private:
  bool Asks(std::uint32_t bit) const { return mRequest && (mRequest->asks & bit) != 0; }
  // Hides the groups not asked for and closes the window up over them.
  void CloseGroups();

  SimpleConfirmation* mRequest = nullptr;
  std::vector<std::string> mBanks;
};

// Opens the window; true when OK was taken.
bool RunSimpleConfirmation(SimpleConfirmation& request);

// The accounts a receipt or payment against invoices needs besides the money, asked when the
// transaction window saves one: the write-off account when an invoice's rest is written off,
// the discount account when a prompt-payment discount is taken, and a clearing bank account
// with the amount that went through it when the bank and the invoices are of different
// currencies.
struct PaymentAccountsRequest {
  enum : std::uint32_t { kWriteOffs = 1, kDiscounts = 2, kPayment = 4, kClearing = 8 };
  std::uint32_t asks = 0;  // kPayment: a creditor's payment (its own remembered accounts)
  // The clearing account is offered in this currency ("" the home currency), the amount
  // proposed; answered with the account chosen and the amount typed.
  std::string currency;
  double amount = 0;
  std::string amountCurrency;  // the amount's ("" the home currency)
  // The answers.
  std::string writeOffAccount, discountAccount, clearingAccount;
};

// The window over the request, then the remembered write-off and discount accounts it
// leaves; true when the user accepted, the request's answers filled.
bool AskPaymentAccountsInWindow(PaymentAccountsRequest& request);

// A "*"-rated account keeps the tax share of what it takes: the user confirms using one for a
// write-off or discount (what); true when refused, the focus then on the field.
bool StarRatedAccountRefused(CForm& form, std::int16_t item, const std::string& code, const char* what);
