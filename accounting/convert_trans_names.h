// Carrying a changed name code into the records that hold it outside the Names table: the
// transactions' NameCode, the jobs' Client and the items' Supplier. Called after a name's
// Code was rewritten (the name window, merging names, the script built-in
// ChangePrimaryKeyCode). Main thread.
#pragma once

#include <string>

// Rewrites every transaction, job and item that names oldCode to newCode (cut to 11
// bytes, never inside a UTF-8 sequence) as one change: the records' write locks are all
// taken first and the writes run in one database transaction of kind 46, inside a
// single-user operation. A record another user holds throws DieException "ReadWithLock
// failed to get write lock" with nothing changed. Refused (false, logged "[ERROR] ...",
// nothing changed) for an empty or patterned ("@") code, or when the single-user operation
// is refused. A code nothing holds changes nothing and succeeds.
bool ConvertTransNames(const std::string& oldCode, const std::string& newCode);
