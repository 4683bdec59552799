/*
 * Implements an open-addressing hash table from folded names to identifiers it does not own.
 * Lookups and insertions start at the hash masked to the table size and step forward, wrapping
 * around, to the first empty slot. Slots are never emptied singly, and the table stays at most
 * half full, so each probe ends.
 */
#include "script/text_key_index.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "foundation/failure.h"
#include "foundation/pstring.h"
#include "script/identifier.h"

namespace {

// Must fold exactly the letters PStrCompare ignores, or equal names would hash apart and not be
// found.
unsigned char Folded(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

}  // namespace

CTextKeyIndex::~CTextKeyIndex() { std::free(mSlots); }

std::uint32_t CTextKeyIndex::HashOf(ConstStr255Param name) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (int i = 1; i <= name[0]; ++i) hash = (hash ^ Folded(name[i])) * 16777619u;
  return hash;
}

CIdentifier* CTextKeyIndex::Find(ConstStr255Param name) const {
  if (!mSlots) return nullptr;
  const std::uint32_t hash = HashOf(name);
  for (std::uint32_t i = hash & mMask;; i = (i + 1) & mMask) {
    const Slot& slot = mSlots[i];
    if (!slot.holder) return nullptr;
    if (slot.hash == hash && PStrCompare(name, slot.holder->mName) == 0) return slot.holder;
  }
}

void CTextKeyIndex::Reset(std::uint32_t count) {
  // Seven names need 16 slots, eight need 32.
  const std::uint32_t size = std::bit_ceil(std::max<std::uint32_t>(16, 2 * count + 2));
  if (size != mMask + 1 || !mSlots) {
    std::free(mSlots);
    mSlots = static_cast<Slot*>(std::calloc(size, sizeof(Slot)));
    if (!mSlots) BV_FAIL("memory error");
    mMask = size - 1;
  } else {
    for (std::uint32_t i = 0; i < size; ++i) mSlots[i] = {};
  }
  mUsed = 0;
}

// Needs a free slot and does not look for duplicates; callers make room first.
void CTextKeyIndex::Place(CIdentifier* holder, std::uint32_t hash) {
  std::uint32_t i = hash & mMask;
  while (mSlots[i].holder) i = (i + 1) & mMask;
  mSlots[i] = {holder, hash};
  ++mUsed;
}

void CTextKeyIndex::Rebuild(CObject* const* identifiers, std::int32_t count) {
  Reset(static_cast<std::uint32_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    auto* holder = static_cast<CIdentifier*>(identifiers[i]);
    Place(holder, HashOf(holder->mName));
  }
}

void CTextKeyIndex::Add(CIdentifier* added) {
  // With 16 slots the eighth name still fits; the ninth moves everything to 32.
  if (!mSlots || 2 * (mUsed + 1) > mMask + 1) {
    // Grown to twice its size: every holder placed again.
    const std::uint32_t size = mSlots ? mMask + 1 : 0;
    Slot* old = mSlots;
    // Detached so that Reset allocates a new array instead of freeing the one still being read.
    mSlots = nullptr;
    Reset(mUsed + 1);
    for (std::uint32_t i = 0; i < size; ++i)
      if (old[i].holder) Place(old[i].holder, old[i].hash);
    std::free(old);
  }
  Place(added, HashOf(added->mName));
}

bool CTextKeyIndex::Replace(CIdentifier* removed, CIdentifier* added) {
  if (!mSlots) return false;
  const std::uint32_t hash = HashOf(added->mName);  // the same name: removed may be gone
  // Compares pointers only and never reads through removed; the slot's hash stays valid because
  // the name is the same.
  for (std::uint32_t i = hash & mMask; mSlots[i].holder; i = (i + 1) & mMask) {
    if (mSlots[i].holder != removed) continue;
    mSlots[i].holder = added;
    return true;
  }
  return false;
}
