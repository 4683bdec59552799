// Bank reconciliation records: the BankRecs record of each statement a bank account was
// reconciled against (finalised: ReconciledTime set) and the one pending record that holds
// the defaults of its next reconciliation; and each bank line's reconciled state in
// Detail.Statement (0 open, the finalised BankRecs SequenceNumber, or -1 and below: marked
// and saved for later). The reconciliation window and the statement import mark lines;
// finalising stamps them so they never come up for reconciliation again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dates.h"

// Detail.Statement of a line marked for the next reconciliation and saved for later.
constexpr std::int32_t kStatementMarkedForLater = -1;

// One reconciliation as the set-up states it.
struct ReconciliationParams {
  std::string account;  // the bank account's code
  Date1904 date = 0;    // the statement's date
  double opening = 0;
  double closing = 0;
  std::int16_t statement = 0;  // the statement's number
  double discrepancy = 0;
};

// Fills date, opening, closing, statement number and discrepancy from the account's
// pending record (the highest statement number when there are several); without one:
// today, 0, 0, statement 1 (discrepancy unchanged).
void LoadPendingReconciliation(ReconciliationParams& params);

// Writes the params into the account's pending record (made when missing; surplus pending
// records are deleted). When finalising, the record is stamped now and becomes finalised,
// a new pending record opens the next statement (number + 1, opening = closing = this
// closing, dated as this one), and the finalised record's SequenceNumber is returned;
// otherwise 0.
std::int32_t SaveReconciliationRecord(const ReconciliationParams& params, bool finalise);

// A bank line that can be reconciled: a line of a posted transaction on the bank account's
// ledger ("code-"; none for an account that is not a bank account), not reconciled yet (Statement 0 or a saved mark), dated on or before
// the statement date.
struct ReconciliationLine {
  std::int32_t sequence = 0;  // the detail line's SequenceNumber
  Date1904 date = 0;          // its transaction's date
  double amount = 0;          // debit less credit: money in is positive
  std::int32_t statement = 0;
};
std::vector<ReconciliationLine> ReconciliationCandidates(const std::string& account, Date1904 statementDate);

// Finalises a reconciliation in one database transaction (kind 10): the finalised record
// and the next pending one (SaveReconciliationRecord), then every candidate line gets
// Statement = the finalised record's SequenceNumber when marked, 0 otherwise; a 'reco'
// entry goes to the document's log. marked runs parallel to candidates. The finalised
// record's SequenceNumber.
std::int32_t FinaliseReconciliation(const ReconciliationParams& params, const std::vector<ReconciliationLine>& candidates,
                                    const std::vector<bool>& marked);
