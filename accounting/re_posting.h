// Re-posting: rebuilds ledger balances from transactions that are already posted. The
// ledger repair and the upgrade of older documents clear the ledgers and then call it; it
// posts only the detail lines into the ledgers, with the posting rules and the P&L carry,
// and touches no names, items, jobs, statuses or exchange differences.
#pragma once

#include <cstdint>

class CSelection;

// Re-posts the detail lines of the selection's transactions (orders and quotes are
// skipped) in one database transaction of kind 25. Returns 1 when done; 0 when the
// selection could not be locked for writing (an alert says so and nothing changed). Data
// that would leave the ledgers half rebuilt is fatal after its numbered alert: a line
// before the first closed period or after the current one ("bad period"), an account
// without exactly one ledger ("bad account", "duplicate account"), a transaction whose
// lines do not balance ("trans does not balance"). Each transaction is checked whole
// before any of its lines is posted.
int RePostTransactions(CSelection& selection);

// The ledger repair's form: re-posts every posted transaction (Status "P") whose Period
// lies from fromPeriod to the current period.
void RePostPostedTransactionsFrom(std::int16_t fromPeriod);
