// Contra of an invoice against a credit note: a debtor or creditor holding both an
// outstanding invoice and an outstanding credit note (a negative Gross) settles one against
// the other without cash. The smaller outstanding amount C is recorded as paid on both and
// by a pair of allocation records (+C on the first, -C on the second). When the two tax
// shares do not cancel, or the pair is in a foreign currency, a zero-value receipt ("CRD")
// or payment ("CPC") referenced "Contra" carries the settlement's date and, for a foreign
// currency, moves the exchange difference from the unrealised to the realised account;
// the allocation records then name it as their CashTrans, else they share a negative
// CashTrans of their own.
//
// Every refusal (privilege, locks, not exactly two posted incomplete invoices of one kind
// and name with opposite signs, different currencies, no bank account for the contra
// transaction, the confirmation declined) comes before anything changes, and the contra
// transaction is posted before the invoices change: one that does not post is deleted
// again and nothing else is done. Main thread.
#pragma once

#include <cstdint>
#include <string>

class CSelection;

// The outcome of a contra.
struct SContraResult {
  double amount = 0;                   // C, with the sign of the first transaction's outstanding amount
  std::int32_t contraTransaction = 0;  // the zero-value receipt or payment, 0 when none was needed
  std::int32_t cashTrans = 0;          // CashTrans of the two allocation records
  std::string refusal;                 // as the user was shown it; empty on success
  explicit operator bool() const { return refusal.empty(); }
};

// Contras the two transactions of the selection (a selection of Transactions), the first
// against the second in the selection's order, after the Contra Invoices confirmation
// (answer 2 "Contra" goes on; a headless run answers it). The selection's lock is released
// on return.
SContraResult ContraTransactions(CSelection& selection);

// The bank account a contra receipt (type kTransCR) or payment (kTransCP) names as its
// Contra: the document's default bank account for payments (receipts) when that account
// exists and has no currency (for receipts, and Flags bit 0x2 clear), else the first
// account of System "BK" by code, not beginning with "~", with Flags bit 0x2 clear and no
// currency; empty when none qualifies.
std::string DefaultBankAccountFor(std::uint16_t type);
