// The privilege table and the privilege test as the record model and everything above it
// call it. The table (data/tables/privileges.tsv) numbers each permission a user may hold
// (32 to 146, stored in log-in records, so fixed); a privilege set holds privilege n as
// member n - 32 and is stored as its bitmap text (64 hexadecimal digits). The test itself
// belongs to the logged-in user's state (documents/privileges.h), which the document layer
// installs here while a document is open.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/types.h"
#include "records/data/tables/privilege_numbers.h"

class CSelection;

// ---- The table ----

// The number of rows (115) and row i's number and stored name (an item's led by four
// blanks), in display order.
std::size_t PrivilegeCount();
std::int16_t PrivilegeNumberAt(std::size_t row);
std::string PrivilegeNameAt(std::size_t row);
// The stored name of privilege number, or "" when the table has no such number.
std::string PrivilegeName(std::int16_t number);
// The number of the first row (in display order) whose stored name matches name taken as
// a PStrMatch pattern (ASCII case ignored, "@" ends or encloses); any name beginning with
// "Sharing" gives 34; no match gives -1.
std::int16_t PrivilegeNumberForName(ConstStr255Param name);
std::int16_t PrivilegeNumberForName(const std::string& name);

// The privilege set's capacity and the text of a set that holds everything.
constexpr std::int32_t kPrivilegeSetCapacity = 256;
extern const char kAllPrivilegesText[];  // 64 "f" digits
// Whether the set of a stored privilege text (any CSet text form) holds privilege number;
// a damaged text holds nothing.
bool PrivilegeTextHolds(std::string_view text, std::int16_t number);

// The privilege text of the older log-in record format's privilege characters (one byte
// per privilege held, whose code is the privilege number; 32 is the blank): the bitmap
// text of those privileges. Bytes below 32 name no privilege and are skipped.
std::string PrivilegeTextFromCharacters(std::string_view characters);

// ---- The test ----

// The privilege test: true when privileges are not in force, the current user holds the
// privilege or an elevated handler runs; quiet suppresses the alert of a refusal.
using CheckPrivilegeHook = bool (*)(std::int16_t privilege, bool quiet);
// Installed by the document layer while a document is open; null means privileges are
// not in force.
void SetCheckPrivilegeHook(CheckPrivilegeHook hook);
// The installed test, or true without one.
bool RecordPrivilegeCheck(std::int16_t privilege, bool quiet);

// Narrows a selection of Transactions to what the current user may see and answers the
// number left out; installed by the document layer beside the privilege test (null: every
// transaction is visible).
using TransactionAccessFilter = std::int32_t (*)(CSelection& transactions);
void SetTransactionAccessFilter(TransactionAccessFilter filter);
// The installed filter, or 0 without one.
std::int32_t RecordRemoveInaccessibleTransactions(CSelection& transactions);

// True while the script run time runs a handler marked elevated: such a handler may do
// what its user may not (main thread; the run time sets and restores it).
extern bool gElevatedHandlerRunning;
