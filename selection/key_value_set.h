// The values of many equality searches along one key, gathered for a join that would
// otherwise search once per source record: repeated values are searched once and in the
// key's order, and when the values are many against the key's entries, one walk of the
// key's leaves finds what the searches one by one would find.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CKey;
class CSet;
struct FieldDescriptor;

// Borrows the values (each `bytes` long, in the field's stored form); they must outlive it.
class KeyValueSet {
 public:
  KeyValueSet(const FieldDescriptor& field, std::size_t bytes) : mField(field), mBytes(bytes) {}

  void Add(const unsigned char* value) { mValues.push_back(value); }
  // The values in the field's order, byte-identical ones once (byte-identical values find
  // the same records; values that only compare equal are all kept).
  const std::vector<const unsigned char*>& Distinct();
  // Whether one walk of a key of entryCount entries beats searching the distinct values
  // one by one, and finds the same records: the field's equality is an order (not a text
  // pattern) and the values are not few against the entries.
  bool WalkBeatsSearches(std::int32_t entryCount);
  // Selects in target the slot of every entry of key (in one walk of its leaves, up to the
  // first entry without a record address) whose value equals one of the values.
  void SelectByWalk(CKey* key, CSet* target);
  // Whether a value in the field's stored form equals one of the values (as a key entry
  // holding it is found by SelectByWalk).
  bool Holds(const unsigned char* value);

 private:
  const FieldDescriptor& mField;
  std::size_t mBytes;
  std::vector<const unsigned char*> mValues;
  bool mSorted = false;
  // For an integer field, the distinct values' numbers (in their order), and when they lie
  // close together a bitmap of them from the lowest.
  std::vector<std::int64_t> mNumbers;
  std::vector<std::uint64_t> mBits;
  std::int64_t mLowest = 0;
};
