// The dense index of an array's number keys: for each small non-negative integer k, the
// identifier whose name is k's key text (14 digits, as ScriptValue::SortKey writes it), or
// null. A number subscript then finds its element by position, without writing the key
// text or searching the sorted table. The array's sorted table stays the one store of its
// elements and their order; the index only points into it, and whoever changes the table
// reports each change (Placed) or rebuilds the index from the table (Rebuild).
#pragma once

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/types.h"

class CIdentifier;
class CObject;

class CDenseKeyIndex {
 public:
  CDenseKeyIndex() = default;
  ~CDenseKeyIndex() { std::free(mSlots); }
  CDenseKeyIndex(const CDenseKeyIndex&) = delete;
  CDenseKeyIndex& operator=(const CDenseKeyIndex&) = delete;

  // The number a name is the key text of: 14 decimal digits naming 0 to 2147483647;
  // -1 for any other name (negative numbers, dates, texts).
  static std::int32_t KeyOfName(ConstStr255Param name);
  // The key text of a non-negative key (length-prefixed, 14 digits) into out[0..14].
  static void WriteKeyText(std::int32_t key, unsigned char* out);
  // True when name sorts before a key text (as name tables compare: a text of digits
  // compares the same with or without case folding, so bytes compare directly).
  static bool SortsBeforeKeyText(ConstStr255Param name, ConstStr255Param keyText) {
    if (name[0] == kKeyDigits && keyText[0] == kKeyDigits) {
      // Bytes 1 to 8 and 7 to 14 as big-endian words: their order is the bytes' order.
      const std::uint64_t a = Word(name + 1), b = Word(keyText + 1);
      if (a != b) return a < b;
      return Word(name + 7) < Word(keyText + 7);
    }
    return SortsBeforeKeyTextBytes(name, keyText);
  }

  // Keys 0 to Size() - 1 are indexed.
  std::int32_t Size() const { return mSize; }
  bool Covers(std::int32_t key) const { return key >= 0 && key < mSize; }
  // The holder of key's text; null when the table holds none. Covers(key) must hold.
  CIdentifier* At(std::int32_t key) const { return mSlots[key]; }
  // Records the holder of key's text. Covers(key) must hold.
  void Set(std::int32_t key, CIdentifier* holder) { mSlots[key] = holder; }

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
  static constexpr int kKeyDigits = 14;  // a key text's length
  static std::uint64_t Word(const unsigned char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    return word;
  }
  static bool SortsBeforeKeyTextBytes(ConstStr255Param name, ConstStr255Param keyText);

  CIdentifier** mSlots = nullptr;  // mSize entries, owned (malloc: grown in place where it can)
  std::int32_t mSize = 0;
};
