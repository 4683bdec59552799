#include "storage/key_batch.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "foundation/log.h"
#include "foundation/process_state.h"
#include "storage/key_index.h"
#include "storage/storage_fast_paths.h"

bool gKeyBatchOpen = false;
bool gKeyBatchRoom = false;
std::size_t gKeyBatchCap = kKeyBatchBytes;

namespace {

int sBatchDepth = 0;
std::vector<CKey*> sKeysWithPending;
std::vector<CKey*> sKeysWithRoom;

const ProcessStateReset kResetBatchedKeys([] {
  sBatchDepth = 0;
  gKeyBatchOpen = false;
  gKeyBatchRoom = false;
  gKeyBatchCap = kKeyBatchBytes;
  sKeysWithPending.clear();
  sKeysWithRoom.clear();
});

void Forget(std::vector<CKey*>& keys, CKey* key) {
  const auto at = std::find(keys.begin(), keys.end(), key);
  if (at != keys.end()) keys.erase(at);
}

// The end of the outermost batch, however it ends: the room of every key that merged its
// entries, and the merges' vectors, are given back.
void GiveBackRoom() {
  if (!gKeyBatchRoom) return;
  gKeyBatchRoom = false;
  for (CKey* key : sKeysWithRoom) key->GiveBackPendingRoom();
  sKeysWithRoom.clear();
  CKey::GiveBackMergeVectors();
}

}  // namespace


void NoteKeyWithPending(CKey* key) { sKeysWithPending.push_back(key); }

void ForgetKeyWithPending(CKey* key) { Forget(sKeysWithPending, key); }

void NoteKeyWithRoom(CKey* key) { sKeysWithRoom.push_back(key); }

void ForgetKeyWithRoom(CKey* key) { Forget(sKeysWithRoom, key); }

void FlushPendingKeys() {
  // Each key forgets itself as it merges; a failed merge leaves the later keys listed.
  while (!sKeysWithPending.empty()) sKeysWithPending.front()->FlushPending();
}

StKeyBatch::StKeyBatch(std::size_t pendingBytes) : mUncaught(std::uncaught_exceptions()) {
  // An inner batch keeps the outer one's setting; the switches are read where the outermost opens.
  if (sBatchDepth++ > 0) return;
  gKeyBatchOpen = gFastPaths.batchedKeys && gFastPaths.storage;
  gKeyBatchCap = pendingBytes;
  gKeyBatchRoom = gKeyBatchOpen && gFastPaths.keyPendingRoom;
}

StKeyBatch::~StKeyBatch() noexcept(false) {
  if (--sBatchDepth > 0) return;
  gKeyBatchOpen = false;
  gKeyBatchCap = kKeyBatchBytes;
  struct SGiveBack {
    ~SGiveBack() { GiveBackRoom(); }
  } giveBack;
  if (std::uncaught_exceptions() == mUncaught) {
    FlushPendingKeys();
    return;
  }
  try {
    FlushPendingKeys();
  } catch (const std::exception& failure) {
    LogMessage("[ERROR] key entries of a batch ended by a failure could not be merged: %s", failure.what());
  }
}
