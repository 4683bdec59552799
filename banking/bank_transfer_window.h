// CBankTransfer: the modal window "Electronic Payments" (FORM 15447 "F_BANKXFER") that turns
// a selection of payments into a bank payment file. The transaction list opens it for the
// highlighted payments (today's date, no batch) and the creditor payment run for the
// payments it created (the run's bank, batch and date; the date fixed). The user chooses
// the format (the custom report formats, then the built-in ones of the document's
// country), our name, our bank account number, the date, the batch and, outside New
// Zealand, the user ID the bank gave; Continue checks every payee's bank account number,
// asks for the file ("Please name the transfer file"), writes it through the electronic
// payments driver (export/electronic_payments.h), marks the payments and keeps the choices
// for the next time. A refusal or a cancelled file dialog keeps the window open. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/bank_payment_file.h"
#include "foundation/dates.h"
#include "ui/framework/form.h"

class CSelection;
struct PaymentRunSettings;


class CBankTransfer : public CForm {
 public:
  bool Before(void* parameter) override;
  bool ValidateField(std::int16_t item) override;
  void After() override;
  void CancelAndClose() override;

  const std::vector<std::string>& Formats() const { return mFormats; }

 private:
  void LayOutForCountry();
  bool Export();

  BankTransferRequest* mRequest = nullptr;
  std::vector<std::string> mFormats;
  std::int16_t mIdSlotMax = 31;
};

// The line of item 1 for the payments: "^0 payment transaction^1 been selected for export
// with a total value of ^2." with the count, " has" or "s have", and the total.
std::string BankTransferComment(std::int32_t count, double total);

// Opens the window modally; true when a file was written. A run without windows answers
// false.
bool RunBankTransferWindow(BankTransferRequest& request);

// The payment run's export step: the window over the payments the run created, paid from
// the run's bank, with its analysis as the batch and its date. True when a file was written.
bool RunPaymentRunExport(PaymentRunSettings& settings);
// What the export step hands the window (payments null when the run created none).
BankTransferRequest PaymentRunExportRequest(PaymentRunSettings& settings);

// Makes the window the transaction list's Electronic Payments (start-up).
void InstallBankTransferWindow();
