// Electronic Payments from the Transactions window: the highlighted payments become a bank
// payment file. They must all be posted payments with a supplier code, paid from one bank
// account (codes compared without ASCII letter case); the first that is not stops the
// command with its numbered alert (200 not a posted payment, 199 no supplier code, 75
// another bank account). The payments that pass go to the Electronic Payments window, which
// writes the file. Exporting needs the privilege "Exporting". Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/dates.h"

class CSelection;

struct BankPaymentCheck {
  int alert = 0;         // the numbered alert that refused them; 0: they pass
  std::string bank;      // the bank account they were paid from
  double total = 0;      // of their Gross
  std::int32_t count = 0;
};
BankPaymentCheck CheckPaymentsForBankFile(CSelection& payments);

// The Electronic Payments window (FORM 15447), which the banking windows register at start-up
// as the window factory's type 51, and what its opener passes.
constexpr std::int16_t kBankTransferWindowType = 51;
constexpr std::int16_t kBankTransferForm = 15447;
struct BankTransferRequest {
  CSelection* payments = nullptr;  // Transaction records, written in this order
  std::string bankCode;            // the account they are paid from
  std::string batch;               // the Batch field's first text
  Date1904 date = 0;               // the Date field's first date
  bool fromPaymentRun = false;
  std::string writtenPath;         // out: the file written
};

// The command; the file written ("" when refused or cancelled, the user told why).
std::string WriteBankPaymentFile(CSelection& payments);
