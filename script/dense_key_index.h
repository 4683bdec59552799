// The dense index of an array's number keys: for each small non-negative integer k, the
// identifier whose name is k's key text (14 digits, as ScriptValue::SortKey writes it), or
// null. A number subscript then finds its element by position, without writing the key
// text or searching the sorted table. The array's sorted table stays the one store of its
// elements and their order; the index only points into it, and whoever changes the table
// reports each change (Placed) or rebuilds the index from the table (Rebuild).
#pragma once

#include <cstdint>

#include "foundation/types.h"

class CIdentifier;
class CObject;

class CDenseKeyIndex {
 public:
  CDenseKeyIndex() = default;
  ~CDenseKeyIndex() { delete[] mSlots; }
  CDenseKeyIndex(const CDenseKeyIndex&) = delete;
  CDenseKeyIndex& operator=(const CDenseKeyIndex&) = delete;

  // The number a name is the key text of: 14 decimal digits naming 0 to 2147483647;
  // -1 for any other name (negative numbers, dates, texts).
  static std::int32_t KeyOfName(ConstStr255Param name);

  // Keys 0 to Size() - 1 are indexed.
  std::int32_t Size() const { return mSize; }
  bool Covers(std::int32_t key) const { return key >= 0 && key < mSize; }
  // The holder of key's text; null when the table holds none. Covers(key) must hold.
  CIdentifier* At(std::int32_t key) const { return mSlots[key]; }

  // Indexes keys 0 to size - 1 afresh from a table's slots (identifiers).
  void Rebuild(CObject* const* identifiers, std::int32_t count, std::int32_t size);
  // Covers keys 0 to size - 1: with keep, the entries of keys still covered stay and the
  // new ones are null (the caller places the identifiers of the new keys); else all null.
  void Resize(std::int32_t size, bool keep);
  // One change of the table: removed left it, added entered it (either may be null).
  void Placed(CIdentifier* added, CIdentifier* removed);
  // The index of a byte copy of its owner shares the original's storage: let go of it
  // without freeing it (the copy is then empty).
  void ForgetCopiedStorage() {
    mSlots = nullptr;
    mSize = 0;
  }

 private:
  CIdentifier** mSlots = nullptr;  // mSize entries, owned
  std::int32_t mSize = 0;
};
