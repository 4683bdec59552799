// Lists of object pointers with 1-based positions: CCluster (unordered removal), CList
// (ordered) and CXList (deep Clone). Their storage is a handle of 8-byte item pointers that
// grows and shrinks by blockSize slots. Resource lists, sub-record lists, font registries
// and name tables derive from CXList.
#pragma once

#include <cstdint>

#include "foundation/collections.h"
#include "foundation/types.h"

// A list owns its storage but not its items: Dispose frees the storage and leaves the
// items alone; DisposeItems and DisposeAll dispose them. One thread at a time.
class CCluster : public CCollection {
 public:
  CCluster() { Init(); }

  // Empty list, block size 3, capacity 0, a zero-byte items handle.
  void Init();

  // Dispose (CObject's) frees the items handle through the destructor; items stay.
  // A copy with its own items handle; the items themselves are shared.
  CObject* Clone() override;
  ~CCluster() override;
  // Removes the first occurrence (the last item fills the hole; order not kept) and gives
  // one block back when more than a block of slots is free. Absent: nothing.
  virtual void Remove(CObject* obj);

  // Disposes every item in order (each slot cleared first), then the list itself.
  void DisposeAll();
  // Copies the text of the CBCString item at position (1-based) into out; a position
  // outside the list, a null item, an item of another class or one without text gives
  // the empty string.
  void CopyItemData(std::int32_t position, StringPtr out) const;

  // Adds blockSize slots.
  void Grow();

  std::int32_t BlockSize() const { return mBlockSize; }
  std::int32_t Capacity() const { return mCapacity; }
  Handle ItemsHandle() const { return mItems; }
  // The item at a 1-based position; null outside 1 to Count().
  CObject* ItemAt(std::int32_t position) const;

 protected:
  CObject** Slots() const { return reinterpret_cast<CObject**>(*mItems); }
  // Grows by one block when every slot is taken.
  void MakeRoom();
  // Gives one block back when count + blockSize < capacity.
  void ShrinkAfterRemoval();
  // Inserts at a 0-based index (0 to count), the later items moving up.
  void InsertAtIndex(CObject* obj, std::int32_t index);
  // Removes the item at a 0-based index keeping the order, clearing the freed slot.
  void RemoveAtIndex(std::int32_t index);
  // Disposes every item in order, each slot cleared before its item's Dispose (or dispose,
  // for a list whose items have their own release); count 0.
  void DisposeEachItem(void (*dispose)(CObject* item) = nullptr);
  // Called after every change of the items or their order (not from Init): lists that
  // others index override it.
  virtual void ItemsChanged() {}

  std::int32_t mBlockSize = 0;  // slots added or removed at a time
  std::int32_t mCapacity = 0;   // slots allocated
  Handle mItems = nullptr;      // mCapacity item pointers, in list order
};

class CList : public CCluster {
 public:
  using ItemFunction = void (*)(CObject* item);
  using ItemFunctionWith = void (*)(CObject* item, void* data);
  using ItemPredicate = bool (*)(CObject* item, void* data);

  // Removes the first occurrence keeping the order of the others.
  void Remove(CObject* obj) override;

  void Append(CObject* obj);
  void InsertFirst(CObject* obj);
  // Just after the first occurrence of anchor; at position 1 when anchor is absent.
  void InsertAfter(CObject* obj, CObject* anchor);

  // Disposes every item in order; count 0; storage shrunk to blockSize slots.
  void DisposeItems();

  void ForEach(ItemFunction function) const;
  void ForEachWith(ItemFunctionWith function, void* data) const;
  // The first item for which the predicate is true; null when none.
  CObject* FindItem(ItemPredicate predicate, void* data) const;
  // 1-based position of the first occurrence, 0 when absent.
  std::int32_t IndexOf(const CObject* obj) const;
  // 0-based position of the first occurrence, -1 when absent.
  std::int32_t FindIndex(const CObject* obj) const;

  // Moves that do nothing when the item is absent or already where it would go.
  void MoveToFront(CObject* obj);
  void MoveToEnd(CObject* obj);
  void MoveBackward(CObject* obj);  // exchange with the item before
  void MoveForward(CObject* obj);   // exchange with the item after
  // To position (1 to count; positions outside are clamped), the items between moving
  // by one.
  void MoveTo(CObject* obj, std::int32_t position);
};

class CXList : public CList {
 public:
  // A copy with its own items handle in which every item is replaced by its own Clone.
  CObject* Clone() override;
  // Adds at position (1 to count + 1; positions outside are clamped), the later items
  // moving up.
  void InsertAt(CObject* obj, std::int32_t position);
};
