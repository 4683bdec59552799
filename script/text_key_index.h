// The hashed index of an array's element names: each name's holder found by a caseless
// hash of its name (ASCII letters folded, as name tables compare), without the bisection of
// the sorted table. Like the dense index of number keys (dense_key_index.h) it only points
// into the array's sorted table, which stays the one store of the elements; the array
// reports each change it can follow (Add, Replace) and rebuilds the index after any other.
#pragma once

#include <cstdint>

#include "foundation/types.h"

class CIdentifier;
class CObject;

class CTextKeyIndex {
 public:
  CTextKeyIndex() = default;
  ~CTextKeyIndex();
  CTextKeyIndex(const CTextKeyIndex&) = delete;
  CTextKeyIndex& operator=(const CTextKeyIndex&) = delete;

  // The caseless hash of a length-prefixed name.
  static std::uint32_t HashOf(ConstStr255Param name);
  // The holder of name (of at most 63 bytes, compared caselessly), or null.
  CIdentifier* Find(ConstStr255Param name) const;
  // Indexes the names of count identifiers afresh.
  void Rebuild(CObject* const* identifiers, std::int32_t count);
  // A name the index does not hold yet entered the table.
  void Add(CIdentifier* added);
  // added took the place of removed, a holder of the same name; false (nothing changed)
  // when removed is not held.
  bool Replace(CIdentifier* removed, CIdentifier* added);
  // The index of a byte copy of its owner shares the original's storage: let go of it
  // without freeing it (the copy is then empty).
  void ForgetCopiedStorage() {
    mSlots = nullptr;
    mMask = 0;
    mUsed = 0;
  }

 private:
  struct Slot {
    CIdentifier* holder;
    std::uint32_t hash;
  };
  // Room for at least count names at most half full, all slots empty.
  void Reset(std::uint32_t count);
  void Place(CIdentifier* holder, std::uint32_t hash);

  Slot* mSlots = nullptr;  // mMask + 1 slots (a power of two), owned; null before the first build
  std::uint32_t mMask = 0;
  std::uint32_t mUsed = 0;
};
