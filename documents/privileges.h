// The logged-in user's privileges: the process-wide privilege set and account-viewing
// level that a log-in loads (documents/document_login.h, the server's sideband), the one
// test every guarded operation makes (CheckPrivilege) and the filters that leave out of
// transaction selections what the user may not see. The document layer installs the test
// for the record model (records/privileges.h) while a document is open.
#pragma once

#include <cstdint>
#include <string>

#include "records/privileges.h"

class CSelection;
class CSet;

// The current user's privilege set (member n - 32 for privilege n); null until the first
// SetCurrentPrivileges. Main thread; owned here.
extern CSet* CurrentPrivileges;
// The user's account-viewing level: 0 to 5 from the log-in record, 5 for the master user
// and after GrantAllPrivileges; kNoLoginSecurityLevel while no log-in applies. A user of
// level L sees records of level L or below; at 5 and above nothing is filtered.
extern std::int16_t CurrentSecurityLevel;
constexpr std::int16_t kNoLoginSecurityLevel = 0x7FFF;
constexpr std::int16_t kMasterSecurityLevel = 5;

// Loads the current privilege set from its text (64 hexadecimal digits, or another CSet
// text form); a damaged text gives the members it yields.
void SetCurrentPrivileges(const std::string& text);
// Every privilege (64 "f" digits) and security level 5.
void GrantAllPrivileges();
// The level a server gives the user of its document.
void SetCurrentSecurityLevel(std::int16_t level);
// Forgets the set and sets the level back to kNoLoginSecurityLevel.
void ResetPrivilegeState();

// Whether the current user may do what privilege number guards:
// 1. true when no document is open, no set was loaded or the document is not protected
//    by named users (privileges are then not in force);
// 2. false for Write Access (32) on a read-only document, without an alert;
// 3. true when the set holds the privilege;
// 4. true while an elevated script handler runs;
// 5. otherwise false, after the alert "Privileged operation" naming the privilege (in the
//    spelling of the document's country; "unnamed privilege" for a number the table lacks)
//    unless quiet.
bool CheckPrivilege(std::int16_t privilege, bool quiet);

// Narrows a selection of the Transaction table to what the current user may see: the
// types of privileges the user lacks (data/privilege_transaction_types.tsv) and, below
// level 5, the levels above the user's. Returns the number of records left out.
std::int32_t RemoveInaccessibleTransactions(CSelection& transactions);
// Only the security-level part of the above.
std::int32_t RemoveTransactionsAboveSecurityLevel(CSelection& transactions);
// The same for a selection of the Detail table: when the user lacks a privilege that
// hides transaction types, only the detail lines of the transactions the user may see
// stay; below level 5, lines of a higher level go. Returns the number left out.
std::int32_t RemoveInaccessibleDetailLines(CSelection& details);

// Installs CheckPrivilege as the record model's privilege test (the open), and removes it
// (the close).
void InstallPrivilegeCheck();
void RemovePrivilegeCheck();
