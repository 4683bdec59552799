// The transaction window as the scripts' SplitOrderLine and MergeOrderLines reach it: a
// window reference that names an open transaction window splits or merges its lines through
// the window's own line operations, with their result codes. Installed with the transaction
// window type at start-up. Main thread.
#pragma once

// Makes the transaction windows those the two built-ins act on.
void InstallTransactionWindowOrderLines();
