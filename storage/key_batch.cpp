#include "storage/key_batch.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "foundation/log.h"
#include "foundation/process_state.h"
#include "storage/key_index.h"
#include "storage/storage_fast_paths.h"

bool gBatchedKeys = SwitchFromEnvironment("BV_BATCHED_KEYS", true);
bool gKeyBatchOpen = false;
std::size_t gKeyBatchCap = kKeyBatchBytes;

namespace {

int sBatchDepth = 0;
std::vector<CKey*> sKeysWithPending;

const ProcessStateReset kResetBatchedKeys([] {
  gBatchedKeys = SwitchFromEnvironment("BV_BATCHED_KEYS", true);
  sBatchDepth = 0;
  gKeyBatchOpen = false;
  gKeyBatchCap = kKeyBatchBytes;
  sKeysWithPending.clear();
});

}  // namespace


void NoteKeyWithPending(CKey* key) { sKeysWithPending.push_back(key); }

void ForgetKeyWithPending(CKey* key) {
  const auto at = std::find(sKeysWithPending.begin(), sKeysWithPending.end(), key);
  if (at != sKeysWithPending.end()) sKeysWithPending.erase(at);
}

void FlushPendingKeys() {
  // Each key forgets itself as it merges; a failed merge leaves the later keys listed.
  while (!sKeysWithPending.empty()) sKeysWithPending.front()->FlushPending();
}

StKeyBatch::StKeyBatch(std::size_t pendingBytes) : mUncaught(std::uncaught_exceptions()) {
  // An inner batch keeps the outer one's setting; the switches are read where the outermost opens.
  if (sBatchDepth++ > 0) return;
  gKeyBatchOpen = gBatchedKeys && gStorageFastPaths;
  gKeyBatchCap = pendingBytes;
}

StKeyBatch::~StKeyBatch() noexcept(false) {
  if (--sBatchDepth > 0) return;
  gKeyBatchOpen = false;
  gKeyBatchCap = kKeyBatchBytes;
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
