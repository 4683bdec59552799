// CArray: elements of a fixed size kept by value, back to back in one handle, at 1-based
// positions. One slot more than the capacity is allocated: the slot just past the last
// element is the scratch slot through which moves and swaps go.
#pragma once

#include <cstdint>

#include "foundation/collections.h"
#include "foundation/types.h"

// Owns its storage. While locked, InsertAt and DeleteAt do nothing. One thread at a time.
class CArray : public CCollection {
 public:
  // The comparison of Search: 0 when the element matches key.
  using Compare = int (*)(const void* key, const void* element);

  CArray() = default;
  explicit CArray(std::int32_t elementSize) { Init(elementSize); }

  // Count 0, capacity 0, block size 3, unlocked, scratch free, storage of one element.
  // An element size below 1 is a broken invariant.
  void Init(std::int32_t elementSize);

  // Dispose (CObject's) frees the storage through the destructor.
  // A copy with its own storage bytes; no storage stays no storage.
  CObject* Clone() override;
  ~CArray() override;
  // Block sizes below 1 are taken as 1.
  virtual void SetBlockSize(std::int16_t n);
  // Copies elementSize bytes of item to position; a position beyond count appends, a
  // position below 1 inserts first. Nothing when locked.
  virtual void InsertAt(const void* item, std::int32_t position);
  // Removes the element at position (1 to count; others change nothing) and gives one
  // block back when count + blockSize < capacity. Nothing when locked.
  virtual void DeleteAt(std::int32_t position);
  // Moves element from to position to, the elements between moving by one toward the gap.
  virtual void MoveItem(std::int32_t from, std::int32_t to);
  // Copy into or out of the element at position (1 to count); false, nothing copied,
  // outside.
  virtual bool SetItem(const void* item, std::int32_t position);
  virtual bool GetItem(void* item, std::int32_t position) const;
  // Exchanges two elements through the scratch slot.
  virtual void Swap(std::int32_t a, std::int32_t b);
  // The first position whose element compare matches; -1 when none.
  virtual std::int32_t Search(const void* key, Compare compare) const;
  // Returns the previous flag.
  virtual bool SetLocked(bool flag);
  // Storage of (n + 1) elements and capacity n; a count above n is cut to n. A negative n
  // or a size above the collection limit is a broken invariant.
  virtual void Resize(std::int32_t n);
  // Resize with capacity + blockSize.
  virtual void Grow();

  std::int16_t BlockSize() const { return mBlockSize; }
  std::int32_t Capacity() const { return mCapacity; }
  std::int32_t ElementSize() const { return mElementSize; }
  bool Locked() const { return mLocked; }
  bool ScratchInUse() const { return mScratchInUse; }
  Handle Storage() const { return mStorage; }

 protected:
  // Raw copies into and out of the element at position, which must lie within storage.
  virtual void StoreItem(const void* item, std::int32_t position);
  virtual void FetchItem(void* item, std::int32_t position) const;
  virtual void SaveToScratch(std::int32_t position);
  virtual void RestoreFromScratch(std::int32_t position);
  // (position - 1) × elementSize.
  virtual std::int64_t ItemOffset(std::int32_t position) const;

  char* ElementAt(std::int32_t position) const { return *mStorage + ItemOffset(position); }
  bool InRange(std::int32_t position) const { return position >= 1 && position <= mCount; }

  std::int16_t mBlockSize = 0;
  std::int32_t mCapacity = 0;
  Handle mStorage = nullptr;  // (mCapacity + 1) × mElementSize bytes
  std::int32_t mElementSize = 0;
  bool mLocked = false;
  bool mScratchInUse = false;
};
