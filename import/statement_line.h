// The lines of a bank statement being coded (CQIFLine): what the statement readers, the
// scripted statement importers and AddStatementTransaction make, and what accepting the
// statement turns into receipts and payments. One statement transaction is a first line
// (split index 0) followed by its continuation lines (its split lines); the line amounts of
// a transaction's lines add up to its absolute amount when it balances. A line is coded to
// an account (with an optional "-" and department), or pays invoices of a customer or
// supplier through its payment record, or is skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "accounting/allocation_posting.h"
#include "foundation/dates.h"

constexpr std::size_t kStatementTextBytes = 255;
constexpr std::size_t kStatementReferenceBytes = 11;
constexpr std::size_t kStatementAccountBytes = 13;
constexpr std::size_t kStatementNameBytes = 11;
// A statement keeps at most this many lines.
constexpr std::size_t kStatementLineLimit = 10000;

struct CQIFLine {
  std::string type = "??";  // "CR" money received, "CP" money paid
  std::int16_t splitIndex = 0;
  std::string description;
  std::string toFrom;
  std::string reference;
  Date1904 date = 0;
  double amount = 0;  // signed: negative for money paid; continuation lines carry a copy
  bool coded = false;  // by a rule or by the user, not by the defaults
  bool skip = false;
  bool reconcile = false;  // the created or matched bank line is marked for reconciliation
  bool error = false;      // the last accept found a problem here
  bool repeat = false;      // repeats a transaction the books hold (statement_repeats.h)
  std::int32_t matchedDetail = 0;  // SequenceNumber of the open bank line this line repeats
  std::string account;
  double lineAmount = 0;  // positive: the part coded to this line's account
  std::string nameCode;
  // The invoices the amount pays (a line with one is coded to the name, not an account).
  std::optional<SAllocationRequest> payment;

  double AbsoluteAmount() const { return amount < 0 ? -amount : amount; }
  bool IsFirst() const { return splitIndex == 0; }
};
using StatementLines = std::vector<CQIFLine>;

// The statement settings of the document: the accounts uncoded money goes to.
struct StatementDefaults {
  std::string incomeAccount;   // money received
  std::string expenseAccount;  // money paid
  std::string DefaultAccount(const std::string& type) const { return type == "CR" ? incomeAccount : expenseAccount; }
};

// A first line as a statement transaction of type "CR" (amount 0 or more) or "CP", coded
// to the default account for its type with its whole amount; the reference cut to 11 bytes
// and the texts to 255, never inside a UTF-8 sequence.
CQIFLine MakeStatementLine(const std::string& reference, Date1904 date, const std::string& toFrom,
                           const std::string& description, double amount, const StatementDefaults& defaults);

// The index just past the transaction that begins at first (its first line and every
// continuation line after it).
std::size_t TransactionEnd(const StatementLines& lines, std::size_t first);

// The amount that the payment records of the lines, other than leftOut, already apply to
// the invoice: an entry flagged for write-off or discount counts as the invoice's whole
// outstanding amount (Gross less AmtPaid), any other entry as its amount.
double SumOtherAllocations(const StatementLines& lines, std::int32_t invoice, const SAllocationRequest* leftOut);
