// CReceiveConf: the modal window "Create Receipts" (FORM 3584 "F_RECCONF") that the Debtor
// Receipts window opens when a batch is accepted. It asks for the bank account the cheques
// are deposited into, the period, an analysis code and, when the batch has them, the
// accounts for write-offs and prompt-payment discounts. An account must name exactly one
// ledger that is not a control account's; OK stays disabled until every account asked for
// does. OK completes the confirmation block and remembers the bank account and the two
// accounts in the document for next time; a "*"-rated account while the document accounts
// for tax is confirmed first. Cancel leaves the block as it was. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/framework/form.h"

struct PaymentPostingInfo;

constexpr std::int16_t kReceiptConfirmationForm = 3584;

class CReceiveConf : public CForm {
 public:
  bool Before(void* parameter) override;
  void After() override;
  bool ValidateField(std::int16_t item) override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;

 private:
  std::string AccountText(std::int16_t item);
  bool StarRatedRefused(std::int16_t item, const char* what);

  PaymentPostingInfo* mInfo = nullptr;
  std::vector<std::string> mBanks;
};

// Opens the window over the block; true when OK completed it.
bool RunReceiptConfirmation(PaymentPostingInfo& info);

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
