// The server selections of a document: proxies given back are kept in small per-table
// pools (at most 4 each) and handed out again, the first ones are opened for all tables in
// one request when the document opens, and every pooled one is closed in one request when
// it closes. An in-use list lets a change to a table drop the cached records of that
// table's proxies and names the proxies never given back at close. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/types.h"

class CClientSelection;
class CSelection;

// The pool holds at most this many proxies of a table.
constexpr int kClientSelectionPoolSize = 4;

// A proxy of the table from its pool or newly opened (op 1); a local engine off the main
// thread or without a server document.
CSelection* NewClientSelection(std::int16_t table);
// Opens one server selection per table number in one request (op 91) and pools them.
void PreallocateClientSelections(const std::vector<std::int16_t>& tables);
// The tables whose selections a server document's opening preallocates.
const std::vector<std::int16_t>& PreallocatedTables();
// Pools the proxy (cleared by op 4 when it was used) or destroys it (op 2).
void ReleaseClientSelection(CClientSelection* selection);
// The document is closing: proxies given back from now on go to their pools unchanged
// (no clear, unlock or release of their own), for the release of them all.
void StartClosingClientSelections();
bool ClientSelectionsClosing();
// Closes every pooled proxy in one request (op 92; none when the connection is already
// gone) and forgets the pools; reports proxies still in use and retires them, so that each
// is destroyed when given back.
void ReleaseAllClientSelections();
// Drops the read-ahead and key caches of the table's proxies, and the caches of other
// parts that depend on the table.
void InvalidateClientSelections(std::int16_t table);
// The selection registered on the server under the name (op 58), or none.
CSelection* GetServerNamedSelection(ConstStr255Param name);

// True while proxies are destroyed for good (not given back).
bool ClientSelectionReallyDestroying();
// The thread that makes proxies: the one that installed them.
bool OnClientSelectionThread();
// Adds a proxy made outside the pool (a clone) to the in-use list.
void NoteClientSelectionInUse(CClientSelection* selection);
// Removes a proxy the server already dropped from the in-use list.
void ForgetClientSelection(CClientSelection* selection);
// Registers a hook run by InvalidateClientSelections for one table (caches of other
// layers: the filter menu, the currency rate cache, the bank account menus).
void AddTableCacheInvalidator(void (*invalidate)(std::int16_t table));

// Makes NewSelection answer proxies for a server document on this thread (installed by
// the server client at start-up).
void InstallClientSelections();
// Pool counts for tests: proxies pooled for the table, proxies in use.
int PooledClientSelections(std::int16_t table);
int ClientSelectionsInUse();
