// The accounts a receipt or payment against invoices needs besides the money, asked by the
// banking layer's "Payment/Write Off" window (installed at start-up) when the transaction
// window saves one: the write-off account when an invoice's rest is written off, the
// discount account when a prompt-payment discount is taken, and a clearing bank account with
// the amount that went through it when the bank and the invoices are of different
// currencies. Main thread.
#pragma once

#include <cstdint>
#include <string>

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

// Answers true when the user accepted, the request's answers filled.
using PaymentAccountsQuestion = bool (*)(PaymentAccountsRequest& request);
void SetPaymentAccountsQuestion(PaymentAccountsQuestion question);
// Runs the installed question; without one nothing can be asked and the save is refused.
bool AskPaymentAccounts(PaymentAccountsRequest& request);
