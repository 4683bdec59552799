// Saving and rolling back a server document. The server keeps the document, so a save is
// a request that it commit (op 64 "try_save", reply "ok"), made on the worker thread while
// an indeterminate progress window runs, and a roll back is two requests: the list of
// the database transactions since the last commit (op 64 "rollback_trans_list", reply
// "trans_list" in the hexadecimal form of ParseTransactionListHex), from which the user
// chooses how many to keep, and the roll back itself (op 997 "to_trans_num": that count,
// or -1 to keep none). The document's general data, the user's settings, periods, tax
// table and cached selections are then read again. Main thread, server document open.
#pragma once

// Asks "Are you sure you want to commit changes?" (after privilege 112, Remote Save) and
// asks the server to commit. True when the server confirmed; false when refused,
// declined, or the server did not confirm ("Could not Save" alerted; nothing changed).
bool RemoteSaveServerDocument();

// Lets the user choose in the Rollback Changes window (or the rollback chooser's
// question) and asks the server to roll back to the choice, then reloads what the
// program holds of the document. False when cancelled, or when the server's list cannot
// be read (alerted, nothing sent). The caller holds the single-user operation and has
// closed the document's windows. Raises the requests' Exception when the link fails.
bool RollbackServerDocument();
