// Merging accounts: the source account's ledgers are added into the destination's (period
// balances and budgets), its detail lines move to the destination, and every other
// reference to it (items, jobs, auto-split rules, currencies, asset categories, and by the
// destination's System the tax rates, profit-and-loss links, names' control accounts,
// bank reconciliations and the contra of transactions) points at the destination. The
// source account and its ledgers are left as they were for the caller to delete. Reached
// through ChangeCode (selector 3). Main thread, on the open document.
#pragma once

#include <string>

// Merges the account source into destination ("code", or "code-department" to take every
// ledger into that department's). Every record is gathered and checked before the first
// write, and all are written in one database transaction (record_rewrite.h): a refused
// lock or a failed write leaves the document as it was. No destination account, or more
// than one, and a destination ledger missing or duplicated, are broken invariants of the
// caller ("[FAIL]" with the name MergeAccounts), found before anything is written. Log
// "MACC"; tables 0, 1, 6.
void MergeAccounts(const std::string& source, const std::string& destination);
