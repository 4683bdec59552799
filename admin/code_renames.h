// Renaming codes: after an account, department, department group, category or
// classification record was written under its new code, every other record that holds the
// old code is rewritten - ledgers, detail lines, transactions, names, items, jobs, job
// sheets, asset categories, currencies, auto-split rules, bank reconciliations and the
// tax rates. Each operation gathers its records first and rewrites them all in one database
// transaction (record_rewrite.h): a refused lock or a failed write leaves the old codes
// everywhere. Each writes its log entry and announces the tables it changed. Reached
// through ChangeCode (code_change.h). Main thread, on the open document.
//
// Codes are compared ignoring ASCII letter case. An old code that is empty or holds "@"
// (which a search would take as a pattern) changes nothing.
#pragma once

#include <string>

#include "foundation/types.h"

class CRecordRewrite;

// Selector 2: the account code old becomes new in ledgers (AccountCode and Concat),
// detail lines (their department kept), transactions' Contra, job sheets, asset
// categories, items, jobs, currencies, names' split accounts, auto-split rules, and by the
// account's System (that of the account now coded new): the tax rates (GP, GR), bank
// reconciliations (BK), names' payable (AP) or receivable (AR) account, accounts' PandL
// (PL). A new code longer than an account code (7 bytes) is cut to one everywhere. Log
// "CACC"; tables 0, 1, 6.
void ChangeAccountCode(const std::string& oldCode, const std::string& newCode);
// Selector 4: the department old becomes new in ledgers, links, detail lines, the
// department part of items' and currencies' accounts, of jobs' work-in-progress account
// (the document's default one written in when the job has none), of asset categories'
// accounts, and in job sheets' CostCentre. The new code is cut to 5 bytes. Log "CDEP".
void ChangeDepartmentCode(const std::string& oldCode, const std::string& newCode);
// Selector 5: accounts' Group and links' Group. Log "CSET".
void ChangeGroupCode(const std::string& oldCode, const std::string& newCode);
// Selector 6: accounts' and ledgers' Category. Log "CCAT"; table 0.
void ChangeCategoryCode(const std::string& oldCode, const std::string& newCode);
// Selector 7: departments' and ledgers' Classification. Log "CCLS".
void ChangeClassificationCode(const std::string& oldCode, const std::string& newCode);
// Selector 11: every ledger of the account gets the category. Log "CACT".
void SetLedgerCategory(const std::string& accountCode, const std::string& category);
// Selector 12: every ledger of the department gets the classification. Log "CDCL".
void SetDepartmentClassification(const std::string& departmentCode, const std::string& classification);

// Queues the auto-split rules whose SplitAcct1 to SplitAcct4 hold the account code old:
// each such field becomes new, followed by a hyphen when departmental. Shared with merging.
void RewriteSplitAccounts(CRecordRewrite& rewrite, const std::string& oldCode, const std::string& newCode,
                          bool departmental);

// ---- Shared with merging ----
// Whether a code may be used as the old code of a change (not empty, no "@").
bool UsableOldCode(const std::string& code);
// Queues the log entry of kind with the codes (each only when shorter than 16 bytes).
void QueueLogEntry(CRecordRewrite& rewrite, FourCharCode kind, const std::string& info1, const std::string& info2);
// Renames the account old to new in the tax rates' paid and received accounts and saves
// the tax table (when one is loaded).
void RenameTaxAccount(const std::string& oldCode, const std::string& newCode);
