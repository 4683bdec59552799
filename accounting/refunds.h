// Refunds: a debtor in credit (an overpayment held for them, or an outstanding credit note)
// is paid back by a payment of type "CPD"; a creditor who reimburses what they owe on a
// credit note is matched by a receipt of type "CRC". RefundToDebtor and RefundFromCreditor
// gather the name's credits as rows, refuse when there is nothing to refund, lock what will
// change and then make the refund the Return Cheque (Reimbursement) window would make: one
// transaction through the bank for the chosen rows, posted at once, whose allocation
// records settle the credit notes it clears (each made complete, AmtPaid = Gross, the record
// in the tax cycle that reported the note) while the overpayments it returns stay with their
// receipts as used (InvoiceID 0) and one record of the refund (InvoiceID 0) holds their sum.
// A name kept in a foreign currency is refunded in it from a bank account of that currency:
// the bank and control lines beside their currency delta lines, and the exchange difference
// realised on the credits against the currency's unrealised account.
//
// Every refusal (privilege, not a debtor/creditor, nothing in credit, locks, a bad choice,
// an unknown bank account) comes before the database transaction begins and leaves the
// document as it was; a refund that does not post is deleted again. Main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dates.h"

class CSelection;

// One row of the refund windows' lists.
struct CCreditRec {
  static constexpr std::int16_t kOverpayment = 1;
  static constexpr std::int16_t kCreditNote = 2;
  std::int16_t kind = 0;
  std::int32_t seq = 0;   // the Payments record (kOverpayment) or the credit note
  Date1904 date = 0;      // Date of the overpayment, TransDate of the credit note
  double tax = 0;         // tax share of what a credit note has outstanding
  double amount = 0;      // in credit, positive
  std::string reference;  // OurRef of the settling receipt (overpayment) or of the credit note
                          // (debtors); the credit note's TheirRef (creditors)
};

// What the Return Cheque and Reimbursement windows choose on OK. Empty fields take the
// window's defaults.
struct SRefundChoice {
  std::vector<std::size_t> rows;  // indices into the gathered rows; empty: every row
  std::string bankAccount;        // default: DefaultBankAccountIn the name's currency (a real
                                  // bank for debtors); none: "No bank accounts available"
  std::int16_t period = 0;        // default: the current period
  Date1904 date = 0;              // default: today
  std::string reference;          // default: the bank's next cheque (receipt) number
  std::string description;        // default: "Return Overpayment" ("Reimbursement")
  std::string analysis;           // default: none (at most 9 bytes)
};

// The outcome: the refund's SequenceNumber (0 when refused), its rows as gathered, and the
// refusal as the user was shown it (empty on success).
struct SRefundResult {
  std::int32_t refund = 0;
  std::vector<CCreditRec> rows;
  std::string refusal;
  explicit operator bool() const { return refusal.empty(); }
};

// The credits of the debtor (overpayments, then posted credit notes "DII" with something
// outstanding) or creditor (posted credit notes "CII") with that code and SequenceNumber;
// their total in credit.
double GatherDebtorCredits(const std::string& code, std::int32_t nameSequence, std::vector<CCreditRec>& rows);
double GatherCreditorCredits(const std::string& code, std::vector<CCreditRec>& rows);

// Refunds the name at the current record of names (a selection of Names). choice null
// takes the defaults of the window: every row. Names and Transactions are announced as
// changed after a refund.
SRefundResult RefundToDebtor(CSelection& names, const SRefundChoice* choice);
SRefundResult RefundFromCreditor(CSelection& names, const SRefundChoice* choice);
