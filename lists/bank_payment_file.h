// Electronic Payments from the Transactions window: the highlighted payments become a bank
// payment file. They must all be posted payments with a supplier code, paid from one bank
// account (codes compared without ASCII letter case); the first that is not stops the
// command with its numbered alert (200 not a posted payment, 199 no supplier code, 75
// another bank account). The user then chooses one of the document country's formats, the
// file is written into the user's documents under the name the format gives and the
// payments are marked sent in a batch named by the day (YYYYMMDD). Exporting needs the privilege "Exporting". Main thread.
#pragma once

#include <cstdint>
#include <string>

class CSelection;

struct BankPaymentCheck {
  int alert = 0;         // the numbered alert that refused them; 0: they pass
  std::string bank;      // the bank account they were paid from
  double total = 0;      // of their Gross
  std::int32_t count = 0;
};
BankPaymentCheck CheckPaymentsForBankFile(CSelection& payments);

// The command; the file written ("" when refused or cancelled, the user told why).
std::string WriteBankPaymentFile(CSelection& payments);
