// The reconciliation summary and ledger check: the printed record of a bank reconciliation
// (statement opening balance, the reconciled items in the order they were marked, the
// calculated and stated closing balances, the posted and unposted items not yet presented, the
// ledger balance at the end of the statement date's period, the items posted after the
// statement date in that period) and the check it makes, the ledger difference: ledger balance
// (+ unposted reconciled) - (reconciled + opening + unpresented posted) - extras, zero when the
// reconciliation agrees with the books. Finalising computes it silently when no summary was
// printed. The reconciliation window holds the marks (ReconciliationMarks); the marks saved
// with Finish Later are restored by SavedReconciliationMarks. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "accounting/bank_reconciliation.h"
#include "banking/report_destination.h"

// A reconciliation's lines and marks as its window holds them.
struct ReconciliationMarks {
  ReconciliationParams params;
  std::vector<ReconciliationLine> candidates;
  std::vector<std::size_t> marked;  // indices of candidates, in the order they were marked

  bool IsMarked(std::size_t candidate) const;
};

// The candidates of the params' account and statement (with unposted transactions when the
// params include them) and the lines saved with Finish Later as marked, in their saved order
// (-1 first, then -2 ...; lines of equal marks in candidate order). For an old reconciliation
// (params.oldReconciliation) its own lines are the marked ones, the lines reconciled later or
// still open unmarked.
ReconciliationMarks SavedReconciliationMarks(const ReconciliationParams& params);

struct ReconciliationFigures {
  double reconciled = 0;          // over the marked lines
  std::int32_t reconciledCount = 0;
  double unpresentedPosted = 0;   // unmarked lines of posted transactions
  std::int32_t unpresentedCount = 0;
  std::int32_t unpostedCount = 0;  // unmarked lines of unposted transactions
  double unpostedTotal = 0;
  double ledgerBalance = 0;       // of the account's ledger at the end of the statement date's period
  double unpostedReconciled = 0;  // marked lines of unposted transactions (added to the ledger)
  double extras = 0;              // posted after the statement date within its period
  std::int32_t extrasCount = 0;
  double calculatedClosing = 0;   // opening + reconciled
  double difference = 0;          // closing - calculated closing
  double ledgerDifference = 0;
};

// The figures without any output (CBankRec5::ComputeLedgerDifference).
ReconciliationFigures ComputeLedgerDifference(const ReconciliationMarks& marks);

// Prints the summary (title "Reconciliation Summary") to the destination; the reconciled items
// in marking order, or in candidate order with candidateOrder (Ctrl held). figures receives the
// figures when the report ran to the end. False when nothing printed.
bool PrintReconciliationSummary(const ReconciliationMarks& marks, bool candidateOrder,
                                const ReportDestination& destination, ReconciliationFigures* figures);
