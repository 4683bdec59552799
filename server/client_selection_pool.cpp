/*
 * Hands out, takes back and closes the proxies that stand for selections held by a server. A
 * request for a table takes a pooled proxy or opens a new one and lists it as in use; giving it
 * back moves it to its table's pool or destroys it. The pools, the in-use list and the two flags
 * are shared globals without locks, so this work belongs on the thread that ran
 * InstallClientSelections. At closing, StartClosingClientSelections must come before the proxies
 * are given back and ReleaseAllClientSelections after.
 */
#include "server/client_selection_pool.h"

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <thread>
#include <utility>

#include "documents/document_hooks.h"
#include "foundation/exceptions.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "records/change_notices.h"
#include "server/client_selection.h"
#include "server/server_client_state.h"
#include "server/server_operation.h"

namespace {

constexpr int kPooledTables = 31;

struct Pools {
  std::map<std::int16_t, std::deque<CClientSelection*>> free;
  std::vector<CClientSelection*> inUse;
  // Set by the first NewClientSelection that gets past the proxy test; while it is false and no
  // pool exists, ReleaseAllClientSelections returns at once.
  bool made = false;
};

Pools& ThePools() {
  static Pools pools;
  return pools;
}

bool sReallyDestroy = false;
// The document is closing: proxies given back go to their pools as they are, to be
// released with the others in one request.
bool sClosing = false;
// A default id matches no running thread, so until InstallClientSelections stores one,
// ProxiesWanted is false and selections come from the local factory.
std::thread::id sProxyThread;
SelectionFactory sLocalFactory = nullptr;
std::vector<void (*)(std::int16_t)>& Invalidators() {
  static std::vector<void (*)(std::int16_t)> hooks;
  return hooks;
}

// Proxies are for a server document on the thread that makes them.
bool ProxiesWanted() { return OnClientSelectionThread() && DocumentHooks().IsServerClient(); }

CSelection* LocalSelection(std::int16_t table) {
  if (!sLocalFactory) BV_FAIL("NewSelection: no selection engine installed");
  return sLocalFactory(table);
}

CSelection* MakeSelection(std::int16_t table) {
  return ProxiesWanted() ? NewClientSelection(table) : LocalSelection(table);
}

// Destroys a proxy for good (op 2 when it still has a server id).
void DestroyForGood(CClientSelection* proxy) {
  // The old value is put back rather than false, so a destruction nested in another one does not
  // end the outer one's state.
  const bool saved = std::exchange(sReallyDestroy, true);
  proxy->Dispose();
  sReallyDestroy = saved;
}

void ForgetInUse(CClientSelection* proxy) {
  auto& inUse = ThePools().inUse;
  inUse.erase(std::remove(inUse.begin(), inUse.end(), proxy), inUse.end());
}

const ProcessStateReset kResetClientSelections([] {
  Pools& pools = ThePools();
  sReallyDestroy = true;
  for (auto& [table, pool] : pools.free) {
    for (CClientSelection* proxy : pool) {
      // Without its id the proxy has nothing to close on the server, so the reset sends no request
      // for it.
      proxy->ForgetServerId();
      proxy->Dispose();
    }
  }
  sReallyDestroy = false;
  // Proxies in use are only dropped from the list, not disposed, because their holders still have
  // them.
  pools = Pools{};
});

}  // namespace

bool ClientSelectionReallyDestroying() { return sReallyDestroy; }

bool OnClientSelectionThread() { return std::this_thread::get_id() == sProxyThread; }

void NoteClientSelectionInUse(CClientSelection* selection) { ThePools().inUse.push_back(selection); }

void ForgetClientSelection(CClientSelection* selection) { ForgetInUse(selection); }

void AddTableCacheInvalidator(void (*invalidate)(std::int16_t table)) {
  auto& hooks = Invalidators();
  if (std::find(hooks.begin(), hooks.end(), invalidate) == hooks.end()) hooks.push_back(invalidate);
}

void InstallClientSelections() {
  sProxyThread = std::this_thread::get_id();
  // Tables announced as changed, here or by the server, drop their cached records.
  SetTableChangedHook(&InvalidateClientSelections);
  const SelectionFactory previous = InstallSelectionFactory(&MakeSelection);
  // On a second install the previous factory is MakeSelection itself; kept as the local one, it
  // would make LocalSelection and MakeSelection call each other without end.
  if (previous != &MakeSelection) sLocalFactory = previous;
}

CSelection* NewClientSelection(std::int16_t table) {
  if (!ProxiesWanted()) return LocalSelection(table);
  Pools& pools = ThePools();
  pools.made = true;
  auto& pool = pools.free[table];
  CClientSelection* proxy = nullptr;
  if (!pool.empty()) {
    // Releases add at the back, so the proxy pooled longest goes out first.
    proxy = pool.front();
    pool.pop_front();
  } else {
    proxy = new CClientSelection();
    proxy->OpenOnTable(table);
  }
  pools.inUse.push_back(proxy);
  return proxy;
}

const std::vector<std::int16_t>& PreallocatedTables() {
  // A repeated number opens several proxies: 5 stands three times, 6 and 9 twice, which stays
  // under the limit of 4 per table.
  static const std::vector<std::int16_t> tables{0,  3,  2,  1,  8,  5,  5,  15, 18, 6,  13, 11, 4, 9, 10, 22,
                                                23, 24, 30, 29, 19, 28, 6,  5,  12, 20, 21, 7,  25, 26, 27, 9};
  return tables;
}

void PreallocateClientSelections(const std::vector<std::int16_t>& tables) {
  if (!ProxiesWanted() || tables.empty()) return;
  ServerOperation op(91);
  for (std::size_t k = 0; k < tables.size(); ++k)
    op.AddParamInt(("fileNum_" + std::to_string(k)).c_str(), tables[k]);
  op.AddParamInt("count", std::int32_t(tables.size()));
  op.DoRequest();
  for (std::size_t k = 0; k < tables.size(); ++k) {
    const std::string n = std::to_string(k);
    std::string table;
    // Replies are matched to the request by position k. Without a number the one asked for is
    // used; without an id the proxy gets 0, which ReleaseAllClientSelections treats as never
    // opened.
    const std::int16_t number =
        op.FindResponse("fileNum_" + n, table) ? std::int16_t(std::atoi(table.c_str())) : tables[k];
    std::string id;
    const std::uint32_t serverId =
        op.FindResponse("server_id_" + n, id) ? std::uint32_t(std::strtoul(id.c_str(), nullptr, 10)) : 0;
    auto* proxy = new CClientSelection();
    proxy->AttachServerSelection(number, serverId);
    // Listed as in use and then released, so that it enters the pool by the ordinary path and
    // under its limit: a fifth proxy of a table would be destroyed.
    ThePools().inUse.push_back(proxy);
    ReleaseClientSelection(proxy);
  }
}

void ReleaseClientSelection(CClientSelection* selection) {
  if (sClosing && !selection->IsRetired()) {
    ForgetInUse(selection);
    ThePools().free[selection->TableNumber()].push_back(selection);
    return;
  }
  if (ProxiesWanted() && !selection->IsRetired()) {
    Pools& pools = ThePools();
    ForgetInUse(selection);
    // Must come before pooling, or the next holder would receive a selection that is still locked.
    if (selection->IsLocked()) selection->UnlockSelection();
    auto& pool = pools.free[selection->TableNumber()];
    if (std::find(pool.begin(), pool.end(), selection) != pool.end()) {
      LogMessage("[ERROR] double release");
      return;
    }
    if (int(pool.size()) < kClientSelectionPoolSize) {
      // Only a proxy that has queued searches or sent requests pays for a full Clear; an untouched
      // one just loses its read-ahead.
      if (selection->QueuedSearches() != 0 || selection->RequestCount() != 0)
        selection->Clear();
      else
        selection->ClearReadAhead();
      pool.push_back(selection);
      return;
    }
  }
  ForgetInUse(selection);
  DestroyForGood(selection);
}

void ReleaseAllClientSelections() {
  if (!OnClientSelectionThread()) return;
  Pools& pools = ThePools();
  if (!pools.made && pools.free.empty()) return;
  // A connection already gone took its selections with it: the proxies are only forgotten,
  // never handed out again under another connection.
  if (IsConnectedToServer()) {
    ServerOperation op(92);
    std::int32_t listed = 0;
    // Selections the server never opened (no id) need no request.
    bool anyOpen = false;
    for (std::int16_t table = 0; table < kPooledTables; ++table) {
      auto found = pools.free.find(table);
      if (found == pools.free.end()) continue;
      for (CClientSelection* proxy : found->second) {
        op.AddParamInt(("id_" + std::to_string(listed++)).c_str(), std::int32_t(proxy->ServerId()));
        anyOpen = anyOpen || proxy->ServerId() != 0;
        // The id is forgotten once listed, so Dispose below does not close the same selection a
        // second time. With two proxies in table 1 and one in table 3, the request carries id_0 to
        // id_2 and count 3.
        proxy->ForgetServerId();
      }
    }
    op.AddParamInt("count", listed);
    try {
      if (anyOpen) op.DoRequest();
    } catch (const Exception&) {
      // A failed request does not stop the close: the local objects still have to be disposed.
      LogMessage("[ERROR] Failed bulk release of server selections");
    }
  }
  const bool saved = std::exchange(sReallyDestroy, true);
  for (auto& [table, pool] : pools.free) {
    for (CClientSelection* proxy : pool) {
      proxy->ForgetServerId();
      proxy->Dispose();
    }
  }
  sReallyDestroy = saved;
  pools.free.clear();
  if (!pools.inUse.empty()) {
    LogMessage("[ERROR] inUseSels non empty");
    for (CClientSelection* proxy : pools.inUse) {
      LogMessage("[ERROR] file = %d, numselected = %d, from %s:%d %s", int(proxy->TableNumber()),
                 int(proxy->MirroredCount()), "", 0, "");
      // Its holder still has it; given back later, it is destroyed (not pooled under
      // another connection with this one's server id).
      proxy->Retire();
    }
  }
  pools = Pools{};
  sClosing = false;
}

void StartClosingClientSelections() { sClosing = OnClientSelectionThread(); }

bool ClientSelectionsClosing() { return sClosing; }

void InvalidateClientSelections(std::int16_t table) {
  if (!OnClientSelectionThread()) return;
  Pools& pools = ThePools();
  for (CClientSelection* proxy : pools.inUse) {
    if (proxy->IsServerSelection() && proxy->TableNumber() == table) {
      proxy->ClearReadAhead();
      proxy->DropKeyCaches();
    }
  }
  auto found = pools.free.find(table);
  if (found != pools.free.end())
    for (CClientSelection* proxy : found->second) proxy->DropKeyCaches();
  for (auto invalidate : Invalidators()) invalidate(table);
}

CSelection* GetServerNamedSelection(ConstStr255Param name) {
  if (!name || name[0] == 0 || !ProxiesWanted() || !IsConnectedToServer()) return nullptr;
  ServerOperation op(58);
  // The name is a Pascal string, a length byte followed by the text, so the bytes 3, a, b, c send
  // abc.
  op.AddParamHexText("globalname", std::string(reinterpret_cast<const char*>(name + 1), name[0]));
  op.DoRequest();
  if (op.GetResponseLong("ok") == 0) return nullptr;
  CSelection* selection = NewSelection(std::int16_t(op.GetResponseLong("filenum")));
  selection->CopyNamedSelection(name);
  return selection;
}

int PooledClientSelections(std::int16_t table) {
  auto found = ThePools().free.find(table);
  return found == ThePools().free.end() ? 0 : int(found->second.size());
}

int ClientSelectionsInUse() { return int(ThePools().inUse.size()); }
