// The ledger structure of accounts: an account keeps its balances in one plain ledger
// ("A-") when it has no department group or its group has no departments, otherwise in one
// ledger per department of its group ("A-SALES", ...), plus the currency delta ledger
// ("A-~~DEL") of a foreign-currency account. These operations build and convert that
// structure when accounts are made or deleted, an account gains or loses its group, or a
// group's membership changes, and rewrite the detail lines and references that name the
// ledgers. The code change entry dispatches to them (selectors 0, 1, 8, 9, 10) after the
// account, department or link records themselves were written. Main thread.
//
// Every operation that rewrites records is one change: it checks what it needs first (the
// account, the departments its group's links name, the ledgers it merges), takes the write
// locks of every record it will touch, and only then writes, in one database transaction
// of kind 46. A refusal is logged ("[ERROR] ...") and changes nothing; a record another
// user holds throws DieException "ReadWithLock failed to get write lock" with nothing
// written. A link naming a department that does not exist refuses the operation. Currency
// delta ledgers are left out of every count and merge: a change of departments never moves
// their balances (deleting the account deletes them).
#pragma once

#include <string>

class CLedger;
class CRecord;

// Selector 0: makes the ledgers of the account newCode (oldCode when newCode is empty):
// one per department of its group, or one plain ledger, and the currency delta ledger of
// a foreign-currency account; ledgers that exist already are kept. Logs "NACC" and
// announces tables 0 and 1.
void CreateAccountLedgers(const std::string& oldCode, const std::string& newCode);

// Selector 1: deletes every ledger of the account oldCode (newCode when oldCode is empty),
// its delta ledger included. Logs "DACC" and announces tables 0 and 1.
void DeleteAccountLedgers(const std::string& oldCode, const std::string& newCode);

// Selector 10: after the account oldCode was given a group or lost it, with newCode the
// department D that takes over. Given a group with departments: the plain ledger (which
// must be the account's only one) becomes D's ledger with all its balances, D must be one
// of the group's departments, an empty ledger is made for each other department, and the
// detail lines and references move to D. Without a group: every ledger is added into one
// plain ledger, the others deleted, and the lines and references lose their department.
// Logs "ASST" or "DSST"; announces table 1.
void ChangeAcct(const std::string& oldCode, const std::string& newCode);

// Selector 8: after the membership of group oldCode changed, with newCode the department D
// that takes over. For each account of the group: a plain ledger is converted into D's
// ledger (lines and references following) when the group now has departments; missing
// departments get empty ledgers; ledgers of departments that left the group are added
// into D's ledger and deleted, their lines and references moving to D; when the group has
// no departments left, the account's ledgers merge into one plain ledger and the account
// loses its group.
void ChangeSet(const std::string& oldCode, const std::string& newCode);

// Selector 9: after department newCode (oldCode when newCode is empty) joined groups. In a
// group where it is the only department, each account's single plain ledger becomes its
// ledger (lines and references following); in a group with more, each account without a
// ledger for it gets an empty one.
void AddDepartmentLedgers(const std::string& oldCode, const std::string& newCode);

// Rewrites the items' sales, cost-of-goods and stock accounts, the jobs' work-in-progress
// accounts and the off-ledger records' linked accounts that name code (an account code,
// with any department, or one ledger's combined code) to the account part and department
// (none: the bare account). Announces tables 15, 25 and 13. As one change (see above).
void RepointAccountReferences(const std::string& code, const std::string& department);

// Clears the ledger record to a new one of the account (its Code, Category, Type and
// System) and the department (its Code and Classification; none: a plain ledger), and
// writes it.
void MakeLedger(CLedger& ledger, CRecord& account, CRecord* department);
