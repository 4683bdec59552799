// The one entry for changing codes: ChangeCode takes a selector and an old and a new code
// and carries the change through every record that refers to the code - on a server new
// enough, as one request (op 106) that a worker thread sends while the main thread keeps
// the progress window alive; otherwise here, through the local operation of the selector
// (code_renames.h, account_merge.h and the ledger-structure operations). Record windows,
// the account list, imports and the scripts reach it through the accounting layer's code
// change hook (SetCodeChangeHook), which InstallCodeChange fills at start-up.
#pragma once

#include <cstdint>
#include <string>

// Selectors of ChangeCode.
enum CodeChangeSelector : std::int32_t {
  kCreateAccountLedgers = 0,
  kDeleteAccountLedgers = 1,
  kChangeAccountCode = 2,
  kMergeAccounts = 3,
  kChangeDepartmentCode = 4,
  kChangeGroupCode = 5,
  kChangeCategoryCode = 6,
  kChangeClassificationCode = 7,
  kChangeSet = 8,
  kAddDepartmentLedgers = 9,
  kChangeAcct = 10,
  kSetLedgerCategory = 11,
  kSetDepartmentClassification = 12,
  kAccountSecurityLevel = 14,  // only as a server request (SetAccountSecurityLevel)
};

// A local operation of a selector: the old and the new code (a missing one is empty).
using CodeChangeOperation = void (*)(const std::string& oldCode, const std::string& newCode);
// The local operation of the selector; null for a selector without one (nothing happens).
CodeChangeOperation CodeChangeOperationFor(std::int32_t selector);

// Performs the change: the server request when the document is held by a server of version
// "7.4d43" or later (then the tables 0, 1, 6, 15, 25, 13, 21 are announced and the tax table
// reloaded), else the selector's local operation. A refused lock ends the operation with
// DieException "ReadWithLock failed to get write lock" and nothing changed.
void ChangeCode(std::int32_t selector, const std::string& oldCode, const std::string& newCode);

// Spreads an account's security level: every detail line of the account gets level, and
// every transaction owning such a line the highest level of its ordinary (non-system)
// lines. On a server of version "8.0d23" or later one request (op 106, selector 14).
void SetAccountSecurityLevel(const std::string& accountCode, std::int16_t level);

// Fills the accounting layer's code change hook with ChangeCode (start-up).
void InstallCodeChange();
