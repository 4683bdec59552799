// Accepting a coded bank statement (CreateTransactions): its lines become the document's
// receipts and payments. Every line is checked first and nothing is created unless all
// pass; then, in one database transaction of kind 6:
//   - a skipped line that repeats a transaction of the books and is flagged for
//     reconciliation marks that transaction's open bank line (Statement -1);
//   - each transaction coded to accounts becomes an unposted receipt ("CR") or payment
//     ("CP") on the bank account, flagged as made by a statement import, one detail line per
//     statement line with the account's tax; "?" in Flag while it is coded to the default
//     account at its full amount; flagged for reconciliation, its bank line is marked;
//   - each transaction that pays invoices becomes a customer receipt ("CRD") or supplier
//     payment ("CPC") allocated to the invoices and posted (its bank line marked likewise),
//     unless the allocation would overpay an invoice or exceed the money (payments, and
//     receipts in a foreign currency): it is then kept as a held "CP" or "CR" with Flag
//     "!!!!!" and a reminder message for the user.
// Main thread; the caller holds the invoices it pays.
#pragma once

#include <cstdint>
#include <string>

#include "import/statement_line.h"

// Transaction Flags bit of a transaction a statement import made.
constexpr std::uint32_t kTransactionFromStatement = 0x1000000;

struct StatementAcceptOptions {
  std::string bankAccount;  // the account the statement is for
  StatementDefaults defaults;
};

struct StatementAcceptResult {
  // 0 when accepted; -1 when the bank account does not exist; n >= 1 when line n (1-based)
  // failed its check - message says why, the line has its error flag, nothing was created.
  std::int32_t failedLine = 0;
  std::string message;
  std::int32_t created = 0;  // transactions written
  std::int32_t marked = 0;   // bank lines of the books marked for the next reconciliation
  std::int32_t held = 0;     // paying transactions held instead of allocated
  std::uint32_t lastSequence = 0;  // SequenceNumber of the last transaction written
};

StatementAcceptResult CreateTransactions(StatementLines& lines, const StatementAcceptOptions& options);

// "Credit note `<OurRef>` has been used already." when an entry of the payment record uses
// more of a credit note than it has left on the payment date; else empty.
std::string CheckCreditNotesUnused(const SAllocationRequest& payment, Date1904 date);
