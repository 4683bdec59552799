// The ledgers a user may see: those of accounts whose SecurityLevel is at most the user's
// security level. The Budgets and Balances grids and the account enquiries show only these.
#pragma once

class CSelection;

// Narrows a ledger selection to the ledgers the current user may see; a user of the master
// level sees every ledger, and nothing is narrowed while the Account table is empty.
void KeepVisibleLedgers(CSelection& ledgers);
