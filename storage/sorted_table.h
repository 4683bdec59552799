// Sorted entry tables: in-memory tables of fixed-size entries (a typed key and a few bytes
// of the caller's data) kept in ascending key order with binary search. Keys are stored
// field values of one FieldType and compare as the field codec compares them, so a table
// can be keyed directly by a record field. CPTable adds a text pool for its user.
#pragma once

#include <cstdint>

#include "foundation/collections.h"
#include "foundation/types.h"

// Owns its storage. Belongs to the operation that made it; nothing is locked.
class CBTable : public CCollection {
 public:
  static constexpr std::int32_t kGrowBy = 1000;

  CBTable() = default;
  CBTable(std::int16_t keyType, std::int32_t keySize, std::int32_t dataSize) { Init(keyType, keySize, dataSize); }

  // Empty table of entries of keySize + dataSize bytes keyed by a FieldType (1 to 14).
  // A key or data size that is negative, or a zero-width entry, is a broken invariant.
  void Init(std::int16_t keyType, std::int32_t keySize, std::int32_t dataSize);

  // Dispose (CObject's) frees the storage through the destructor.
  CObject* Clone() override;
  ~CBTable() override;

  // The 0-based position at which the entry was inserted (keySize bytes of key, dataSize
  // bytes of data), or -1 when an entry with an equal key is already there.
  virtual std::int32_t Insert(const void* key, const void* data);
  // Removes every entry and releases the storage.
  virtual void Clear();
  // Copies the data part of the entry at position out. A position outside the table is a
  // broken invariant ("CBTable bad index").
  virtual void FetchData(std::int32_t position, void* data) const;

  // The position of the entry with an equal key, or -1.
  std::int32_t FindKey(const void* key) const;
  // Overwrites the data part of the entry at position (checked as FetchData).
  void ChangeData(std::int32_t position, const void* data);

  // The key part of the entry at position (0 .. count - 1), for walks in key order.
  const void* KeyAt(std::int32_t position) const;

  std::int16_t KeyType() const { return mKeyType; }
  std::int32_t KeySize() const { return mKeySize; }
  std::int32_t DataSize() const { return mDataSize; }
  std::int32_t GrowBy() const { return mGrowBy; }
  // Entries the storage has room for.
  std::int32_t Allocated() const;

 protected:
  std::int32_t EntrySize() const { return mKeySize + mDataSize; }
  char* EntryAt(std::int32_t position) const { return *mStorage + std::int64_t(position) * EntrySize(); }
  // Binary search: the position of an equal key (found true), else where it belongs.
  std::int32_t Search(const void* key, bool& found) const;
  // A position of an existing entry, else the failure "CBTable bad index".
  void CheckPosition(std::int32_t position, const char* site) const;

  std::int16_t mKeyType = 0;
  std::int32_t mKeySize = 0;
  std::int32_t mDataSize = 0;
  std::int32_t mGrowBy = kGrowBy;
  Handle mStorage = nullptr;  // entries back to back in ascending key order
};

// A CBTable of 40-byte text keys (a Str255 of at most 39 characters) and 4-byte data, with
// a pool of bytes into which its user stores texts (the data usually says where).
class CPTable : public CBTable {
 public:
  static constexpr std::int32_t kPoolSize = 1000;
  static constexpr std::int32_t kTextKeySize = 40;

  CPTable() { Init(); }

  // A CBTable of text keys (type 12, 40 bytes) and 4-byte data, a pool of 1000 bytes with
  // nothing used.
  void Init();

  CObject* Clone() override;
  ~CPTable() override;

  // Removes every entry and sets the pool back to 1000 bytes, none used.
  void Clear() override;

  Handle Pool() const { return mPool; }
  std::int32_t PoolUsed() const { return mPoolUsed; }
  void SetPoolUsed(std::int32_t used) { mPoolUsed = used; }

 protected:
  Handle mPool = nullptr;
  std::int32_t mPoolUsed = 0;
};
