// The transaction integrity check: every ledger's movement in every checked period
// recomputed from the detail lines of the posted transactions and compared with the
// ledger, then the structure of every transaction (its details balance, their types and
// periods agree with it, the contra line matches the gross) and detail lines without a
// transaction. It only reads. Main thread, on the open document.
#pragma once

#include "admin/diagnostic_feedback.h"

// Ends with "Transactions OK", "Problems found in transactions" or, when the feedback asked
// to stop, "### Diagnostic cancelled ###". Raises the feedback's balance-error count once
// per ledger movement that disagrees.
void CrossCheckTransactions(MDiagnosticFeedback& feedback);
