// Batched key entries: while a batch is open (StKeyBatch, opened by a bulk writer such as the
// transaction importer around its write pass), CKey::Insert keeps each new entry pending in
// its key instead of placing it; the key merges its pending entries into its leaves as one
// sorted run (CKey::FlushPending) before anything reads or changes it, when its pending bytes
// pass the batch's cap, when the outermost session transaction that wrote ends (before its
// end reaches the journal), and when the batch closes. Pages hold the same entries, in the
// same order, as the one-by-one inserts give them; only how full each leaf is may differ.
#pragma once

#include <cstddef>

#include "foundation/path_switches.h"

class CKey;

// On (the default; BV_BATCHED_KEYS=0 turns it off, and so does BV_STORAGE_FAST_PATHS=0 when a
// batch opens): inserts inside a batch are kept pending and merged. Off, every insert is
// placed at once, as outside a batch.
using StBatchedKeys = StPathSwitch<&SFastPaths::batchedKeys>;

// On (the default; BV_KEY_PENDING_ROOM=0 turns it off, read where the outermost batch opens):
// a key takes room for the batch's cap at its first pending entry and keeps it across its
// merges, the merges sort in one set of vectors, and the room and the vectors are given back
// when the outermost batch closes; pages come in as the entries reach them and none is
// copied or faulted in twice. Off, a key's room doubles from 64 KiB as its entries come (each
// time copied), a merge makes its vectors afresh, and a key keeps its room after the batch.
// The same entries, merges and pages either way.
using StKeyPendingRoom = StPathSwitch<&SFastPaths::keyPendingRoom>;

// The pending bytes a key holds at most before it merges them: about 4,000 transactions of a
// year's import in the busiest key, a few megabytes in all.
constexpr std::size_t kKeyBatchBytes = 2 * 1024 * 1024;

// Whether inserts are kept pending now (set by the outermost StKeyBatch), and the cap of a
// key's pending bytes.
extern bool gKeyBatchOpen;
extern std::size_t gKeyBatchCap;
inline bool KeyBatchOpen() { return gKeyBatchOpen; }
inline std::size_t KeyBatchCap() { return gKeyBatchCap; }
// Whether keys take their room for the cap and merges share their vectors (the outermost
// batch's gFastPaths.keyPendingRoom, till its end has given them back).
extern bool gKeyBatchRoom;
inline bool KeyBatchRoom() { return gKeyBatchRoom; }

// Every key with pending entries merges them (in the order they came to be pending).
void FlushPendingKeys();

// The keys with pending entries, kept by CKey: a key notes itself at its first pending entry
// and forgets itself when it has merged them or goes away.
void NoteKeyWithPending(CKey* key);
void ForgetKeyWithPending(CKey* key);
// The keys holding room for a batch's cap, kept the same way, for the batch's end to take it
// back from.
void NoteKeyWithRoom(CKey* key);
void ForgetKeyWithRoom(CKey* key);

// Holds a batch open for its scope; batches nest, and the outermost one's end merges every
// key's pending entries, then takes back the keys' room and the merges' vectors (not from a
// key whose entries a failed merge left pending). A failure of that merge (a duplicate primary key) passes on, but
// while another exception is already leaving the scope: that one goes on and the merge's
// failure is logged. pendingBytes caps each key's pending bytes (tests make it small).
class StKeyBatch {
 public:
  explicit StKeyBatch(std::size_t pendingBytes = kKeyBatchBytes);
  ~StKeyBatch() noexcept(false);
  StKeyBatch(const StKeyBatch&) = delete;
  StKeyBatch& operator=(const StKeyBatch&) = delete;

 private:
  int mUncaught;  // exceptions in flight when the scope was made
};
