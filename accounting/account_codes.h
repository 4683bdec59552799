// Account codes: the display name of an account-department code as the chart and the
// ledger lists show it, the next free code of a system account type, and the making of a
// new system account (payables, receivables, bank) with its code announced.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/types.h"

// The name of an account-department code into out: the account's Description, with
// " (department)" for a department part (" (all depts)" for "@...", " (currency delta)"
// for "~~"). Mode 0 names any code; mode 1 only a code some ledger has as Concat
// ("unknown" otherwise); mode 2 only a code without a department part (else ""). False,
// out unchanged, for a code ending "-" or another mode; false with "" for an empty code,
// "unknown a/c" for a code beginning "@" or an unknown account, and " (unknown dept)"
// appended for an unknown department.
bool AccountDeptDisplayName(ConstStr255Param code, std::int16_t mode, StringPtr out);

// The next code for a new account of the system type ("BK" ...): the highest existing code
// of that type (codes beginning "~" aside) with its number incremented, its width kept,
// skipping codes in use (10 tries). "" when the type has no account, or no free code of at
// most 7 characters was found; a code of at most 2 characters is answered unchanged.
std::string NextAccountCodeOfSystemType(const char systemType[3]);

// Adds an account of the system type AP (a current liability), AR or BK (current assets)
// with tax code "*", in one database transaction of kind 3, and announces the new code.
// False when the code exists. Any other type is a broken invariant.
bool MakeNewAccount(const char systemType[3], const std::string& code, const std::string& description,
                    const std::string& currency);

// Carries a record code change through the document (selector 0 accounts; an empty old
// code for a new record). The record-code services install theirs; until then nothing.
using CodeChangeHook = void (*)(std::int16_t selector, const std::string& oldCode, const std::string& newCode);
void SetCodeChangeHook(CodeChangeHook hook);  // null restores the default
// Calls the installed hook: how code below the code change entry reaches it (the script
// built-in ChangePrimaryKeyCode renames an account with selector 2).
void CarryCodeChange(std::int16_t selector, const std::string& oldCode, const std::string& newCode);
