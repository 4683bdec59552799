// CStringTable: a table of fixed-width entries, each a key area beginning with a
// length-prefixed string and a value area after it (a double where the value width is 8).
// Add keeps caseless ascending key order; Search matches with the '@' patterns of PStrMatch.
#pragma once

#include <cstdint>

#include "foundation/collections.h"
#include "foundation/types.h"

// Owns its storage (a Clone gets its own copy). One thread at a time.
class CStringTable : public CCollection {
 public:
  CStringTable() = default;
  CStringTable(std::int32_t keyWidth, std::int32_t valueWidth) { Init(keyWidth, valueWidth); }

  // Widths taken as signed 16-bit numbers; count 0, growBy 4, storage for 4 entries. A key
  // width below 1 or a negative value width is a broken invariant.
  void Init(std::int32_t keyWidth, std::int32_t valueWidth);

  // Dispose (CObject's) frees the storage through the destructor.
  CObject* Clone() override;
  ~CStringTable() override;

  // key points at keyWidth bytes, value at valueWidth bytes (null: zeros).
  void Append(const void* key, const void* value);
  // As Append, inserted before the first entry whose key sorts after key.
  void Add(const void* key, const void* value);
  // 0-based index of the first entry whose key matches pattern; -1 when none.
  std::int32_t Search(ConstStr255Param pattern) const;
  // 0-based index of the entry whose key equals key exactly (ASCII letters without case, no
  // patterns: keys that are data may hold '@'); -1 when none.
  std::int32_t FindKey(ConstStr255Param key) const;
  // Adds amount to the double value of the entry Search finds for key, or adds an entry
  // of key and amount. Tables whose value width is below 8 are a broken invariant.
  void Accumulate(ConstStr255Param key, double amount);
  // True when every value, read as a double, lies strictly within ±0.0001 (NaN does not).
  bool AllZero() const;
  // Enlarges the storage by growBy entries.
  void Grow();

  std::int32_t KeyWidth() const { return mKeyWidth; }
  std::int32_t ValueWidth() const { return mValueWidth; }
  std::int32_t Allocated() const;
  // The key area or value area of a 0-based entry; null outside 0 to count - 1.
  const unsigned char* KeyAt(std::int32_t index) const;
  const unsigned char* ValueAt(std::int32_t index) const;
  // Overwrites the value area of a 0-based entry with valueWidth bytes; nothing outside.
  void SetValueAt(std::int32_t index, const void* value);
  // The entry's key string, its length cut to the key area.
  void CopyKey(std::int32_t index, StringPtr out) const;
  // The value of a 0-based entry as a double (value width 8 and more); 0 outside.
  double ValueAsDouble(std::int32_t index) const;

 private:
  std::int32_t EntryWidth() const { return mKeyWidth + mValueWidth; }
  unsigned char* EntryAt(std::int32_t index) const;
  void InsertEntry(std::int32_t index, const void* key, const void* value);
  void RequireDoubleValues() const;

  std::int32_t mKeyWidth = 0;
  std::int32_t mValueWidth = 0;
  std::int32_t mGrowBy = 0;
  Handle mStorage = nullptr;
};
