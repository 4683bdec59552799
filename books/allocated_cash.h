// A receipt or payment written from a payment under construction: the transaction (a "CRD"
// debtor receipt, a "CPC" creditor payment) with the fields its window chose, saved through
// the one save (transaction_save.h), then in the same database transaction its allocations,
// credit notes and overpayment through the accounting engine's allocation posting, which
// posts it. Checked first: a refusal writes nothing. The payment run, deposits and the
// receipt windows make their cash transactions here. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "books/payment_methods.h"
#include "foundation/dates.h"

class CTempChqInfo;

// The fields of the cash transaction that the payment under construction does not hold.
struct AllocatedCashOptions {
  bool debtor = true;       // a receipt ("CRD") from a customer; else a payment ("CPC") to a supplier
  std::string bank;         // Contra: the bank account (at most 7 characters)
  std::int16_t period = 0;
  Date1904 date = 0;        // TransDate (and each allocation's date)
  std::string analysis;     // at most 9 characters
  std::string toFrom;       // empty: the name's Name
  std::string description;  // empty: the invoices' references joined (TheirRef, or OurRef for receipts)
  std::uint32_t flags = 0;
  bool withDetails = false;  // TheirRef, PaymentMethod and the payer's details are written
  PaymentDetails details;    // written to SpecialBank ... when they differ from the name's
  std::string writeOffAccount;  // empty: the document's remembered account of the side
  std::string discountAccount;
};

// Checks the payment against the books without writing: "" when it can be made.
std::string CheckAllocatedCash(const CTempChqInfo& payment, const AllocatedCashOptions& options);
// Writes and posts the receipt or payment, in a database transaction of kind (nested in the
// caller's when there is one). Its SequenceNumber; 0 with refusal set when the checks refuse
// it (nothing written).
std::int32_t WriteAllocatedCash(const CTempChqInfo& payment, const AllocatedCashOptions& options,
                                std::int16_t transactionKind, std::string& refusal);
