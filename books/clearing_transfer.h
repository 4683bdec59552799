// A receipt or payment of invoices in another currency than its bank's is stored on a
// clearing account of the name's currency; the money then moves between the true bank and
// that clearing account by a funds transfer (funds_transfer.h), whose SequenceNumber the
// payment keeps in CurrencyTransferSeq. The transaction window's save makes it here, after
// the payment's allocation posting. Main thread.
#pragma once

#include <cstdint>
#include <string>

class CTransaction;

// What the payment's window chose for the clearing: the bank and the amount it pays or takes
// in its own currency; the rest is read from the stored payment.
struct ClearingTransfer {
  bool receipt = false;         // a receipt: the clearing account pays into the bank
  std::string bank;             // the true bank account
  std::string clearingAccount;  // the clearing account the payment was stored on
  double bankAmount = 0;        // the amount in the bank's currency
};

// Makes the transfer for the payment (its record object, at the stored payment of that
// SequenceNumber) and writes the transfer's number into the payment, in one database
// transaction (nested in the caller's when there is one). The transfer's SequenceNumber;
// throws when the transfer is refused (nothing of it stays) or the payment cannot be
// written.
std::uint32_t TransferPaymentThroughClearing(CTransaction& payment, std::uint32_t sequence,
                                             const ClearingTransfer& clearing);
