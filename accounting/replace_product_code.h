// Carrying a changed item code into the records that refer to the item: detail lines
// (StockCode), job sheet items (Resource) and the parts lines of builds (PartCode). The
// item window runs it when the user chooses to change the code in existing transactions;
// the script built-in ChangePrimaryKeyCode after it renamed an item. Main thread.
#pragma once

#include <string>

// Rewrites every referring record from oldCode to newCode (cut to 31 bytes, never inside
// a UTF-8 sequence) as one change: all the records' write locks first, a record another
// user holds throwing DieException "ReadWithLock failed to get write lock" with nothing
// written, then the writes in one database transaction of kind 46. Nothing happens for an
// empty or patterned ("@") code. The number of records rewritten.
int ReplaceProductCode(const std::string& oldCode, const std::string& newCode);
