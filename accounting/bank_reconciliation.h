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
#include "foundation/object.h"

class CSelection;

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
  // The SequenceNumber of the finalised reconciliation being viewed; 0 for a new one.
  std::int32_t oldReconciliation = 0;
  // Lines of unposted transactions are offered too.
  bool includeUnposted = false;
};

// Fills date, opening, closing, statement number and discrepancy from the account's
// pending record (the highest statement number when there are several); without one:
// today, 0, 0, statement 1 (discrepancy unchanged). The old-reconciliation reference becomes 0.
void LoadPendingReconciliation(ReconciliationParams& params);

// Writes the params into the account's pending record (made when missing; surplus pending
// records are deleted). When finalising, the record is stamped now and becomes finalised,
// a new pending record opens the next statement (number + 1, opening = closing = this
// closing, dated as this one), and the finalised record's SequenceNumber is returned;
// otherwise 0.
std::int32_t SaveReconciliationRecord(const ReconciliationParams& params, bool finalise);

// Locks the account's pending record for one reconciliation, so that a second user cannot
// reconcile the account meanwhile: the locked selection (the caller unlocks and disposes it
// when the reconciliation ends), or null when another user holds it. A local document always
// grants it.
Owned<CSelection> LockPendingReconciliation(const std::string& account);

// One finalised reconciliation of an account.
struct FinalisedReconciliation {
  std::int32_t sequence = 0;  // of its BankRecs record
  ReconciliationParams params;
  Date1904 reconciledTime = 0;
};
// The account's finalised reconciliations in statement order; those without a statement date
// (their balances unreliable) only when withUndated.
std::vector<FinalisedReconciliation> FinalisedReconciliations(const std::string& account, bool withUndated);

// Redoes the account's reconciliations from the finalised one whose SequenceNumber is
// params.oldReconciliation: in one database transaction (kind 10) that record becomes the
// pending one again, every line reconciled in it or a later one is open again (Statement 0),
// the later records are deleted and a 'clBR' entry goes to the document's log. False, with
// nothing changed, when that record is not the account's.
bool ClearReconciliationsFrom(const ReconciliationParams& params);

// A bank line that can be reconciled: a line on the bank account's ledger ("code-"; none for
// an account that is not a bank account) of a transaction dated on or before the statement
// date that is not an order or quote and is posted (or, with includeUnposted, unposted), not
// reconciled yet (Statement 0 or a saved mark). Viewing the finalised reconciliation whose
// BankRecs SequenceNumber is oldReconciliation: the lines reconciled in it or later too,
// posted or not.
struct ReconciliationLine {
  std::int32_t sequence = 0;  // the detail line's SequenceNumber
  Date1904 date = 0;          // its transaction's date
  double amount = 0;          // debit less credit: money in is positive
  std::int32_t statement = 0;
};
std::vector<ReconciliationLine> ReconciliationCandidates(const std::string& account, Date1904 statementDate,
                                                         bool includeUnposted = false,
                                                         std::int32_t oldReconciliation = 0);

// Finalises a reconciliation in one database transaction (kind 10): the finalised record
// and the next pending one (SaveReconciliationRecord), then every candidate line gets
// Statement = the finalised record's SequenceNumber when marked, 0 otherwise; a 'reco'
// entry goes to the document's log. marked runs parallel to candidates. The finalised
// record's SequenceNumber.
std::int32_t FinaliseReconciliation(const ReconciliationParams& params, const std::vector<ReconciliationLine>& candidates,
                                    const std::vector<bool>& marked);
