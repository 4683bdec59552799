// Electronic Payments from the Transactions window: the highlighted payments become a bank
// payment file. They must all be posted payments with a supplier code, paid from one bank
// account (codes compared without ASCII letter case); the first that is not stops the
// command with its numbered alert (200 not a posted payment, 199 no supplier code, 75
// another bank account). The payments that pass go to the Electronic Payments window, which
// writes the file. Exporting needs the privilege "Exporting". Main thread.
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

// The Electronic Payments window the program installs over payments that passed the check;
// it answers the file written ("" when none).
using BankTransferWindowOpener = std::string (*)(CSelection& payments, const BankPaymentCheck& check);
void SetBankTransferWindowOpener(BankTransferWindowOpener opener);

// The command; the file written ("" when refused or cancelled, the user told why).
std::string WriteBankPaymentFile(CSelection& payments);
