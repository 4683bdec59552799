#include "foundation/list.h"

#include <cstring>

#include "foundation/failure.h"
#include "foundation/memory.h"

namespace {

constexpr std::int32_t kListBlockSize = 3;
constexpr std::int64_t kSlotBytes = sizeof(CObject*);

}  // namespace

// ---- CCluster

void CCluster::Init() {
  mCount = 0;
  mBlockSize = kListBlockSize;
  mCapacity = 0;
  ResizeCollectionStorage(mItems, 0, kSlotBytes);
}

CObject* CCluster::Clone() {
  auto* copy = static_cast<CCluster*>(CloneBytes());
  CopyCollectionStorage(&copy->mItems);
  return copy;
}

CCluster::~CCluster() { DisposeHandle(mItems); }

void CCluster::Remove(CObject* obj) {
  CObject** slots = Slots();
  for (std::int32_t i = 0; i < mCount; ++i) {
    if (slots[i] != obj) continue;
    slots[i] = slots[mCount - 1];
    slots[mCount - 1] = nullptr;
    --mCount;
    ShrinkAfterRemoval();
    ItemsChanged();
    return;
  }
}

void CCluster::DisposeAll() {
  DisposeEachItem();
  Dispose();
}

CObject* CCluster::ItemAt(std::int32_t position) const {
  if (position < 1 || position > mCount) return nullptr;
  return Slots()[position - 1];
}

void CCluster::Grow() {
  if (mCapacity > INT32_MAX - mBlockSize) BV_FAIL("list too large");
  ResizeCollectionStorage(mItems, std::int64_t(mCapacity) + mBlockSize, kSlotBytes);
  mCapacity += mBlockSize;
}

void CCluster::MakeRoom() {
  if (mCount >= mCapacity) Grow();
}

void CCluster::ShrinkAfterRemoval() {
  if (std::int64_t(mCount) + mBlockSize >= mCapacity) return;
  mCapacity -= mBlockSize;
  ResizeCollectionStorage(mItems, mCapacity, kSlotBytes);
}

void CCluster::InsertAtIndex(CObject* obj, std::int32_t index) {
  MakeRoom();
  CObject** slots = Slots();
  std::memmove(slots + index + 1, slots + index, std::size_t(mCount - index) * sizeof(CObject*));
  slots[index] = obj;
  ++mCount;
  ItemsChanged();
}

void CCluster::RemoveAtIndex(std::int32_t index) {
  CObject** slots = Slots();
  std::memmove(slots + index, slots + index + 1, std::size_t(mCount - index - 1) * sizeof(CObject*));
  slots[mCount - 1] = nullptr;
  --mCount;
  ShrinkAfterRemoval();
  ItemsChanged();
}

void CCluster::DisposeEachItem(void (*dispose)(CObject* item)) {
  for (std::int32_t i = 0; i < mCount; ++i) {
    // Read the slots afresh: an item's Dispose may not move them, but the storage may.
    CObject* item = Slots()[i];
    Slots()[i] = nullptr;
    if (!item) continue;
    if (dispose) dispose(item);
    else item->Dispose();
  }
  mCount = 0;
  ItemsChanged();
}

// ---- CList

void CList::Remove(CObject* obj) {
  std::int32_t index = FindIndex(obj);
  if (index >= 0) RemoveAtIndex(index);
}

void CList::Append(CObject* obj) { InsertAtIndex(obj, mCount); }

void CList::InsertFirst(CObject* obj) { InsertAtIndex(obj, 0); }

void CList::InsertAfter(CObject* obj, CObject* anchor) { InsertAtIndex(obj, FindIndex(anchor) + 1); }

void CList::DisposeItems() {
  DisposeEachItem();
  if (mCapacity > mBlockSize) {
    mCapacity = mBlockSize;
    ResizeCollectionStorage(mItems, mCapacity, kSlotBytes);
  }
}

void CList::ForEach(ItemFunction function) const {
  for (std::int32_t i = 0; i < mCount; ++i) function(Slots()[i]);
}

void CList::ForEachWith(ItemFunctionWith function, void* data) const {
  for (std::int32_t i = 0; i < mCount; ++i) function(Slots()[i], data);
}

CObject* CList::FindItem(ItemPredicate predicate, void* data) const {
  for (std::int32_t i = 0; i < mCount; ++i) {
    if (predicate(Slots()[i], data)) return Slots()[i];
  }
  return nullptr;
}

std::int32_t CList::IndexOf(const CObject* obj) const { return FindIndex(obj) + 1; }

std::int32_t CList::FindIndex(const CObject* obj) const {
  CObject** slots = Slots();
  for (std::int32_t i = 0; i < mCount; ++i) {
    if (slots[i] == obj) return i;
  }
  return -1;
}

void CList::MoveToFront(CObject* obj) { MoveTo(obj, 1); }

void CList::MoveToEnd(CObject* obj) { MoveTo(obj, mCount); }

void CList::MoveBackward(CObject* obj) {
  std::int32_t index = FindIndex(obj);
  if (index > 0) MoveTo(obj, index);
}

void CList::MoveForward(CObject* obj) {
  std::int32_t index = FindIndex(obj);
  if (index >= 0 && index + 1 < mCount) MoveTo(obj, index + 2);
}

void CList::MoveTo(CObject* obj, std::int32_t position) {
  std::int32_t from = FindIndex(obj);
  if (from < 0) return;
  std::int32_t to = position < 1 ? 0 : position > mCount ? mCount - 1 : position - 1;
  if (from == to) return;
  CObject** slots = Slots();
  if (from < to) {
    std::memmove(slots + from, slots + from + 1, std::size_t(to - from) * sizeof(CObject*));
  } else {
    std::memmove(slots + to + 1, slots + to, std::size_t(from - to) * sizeof(CObject*));
  }
  slots[to] = obj;
  ItemsChanged();
}

// ---- CXList

CObject* CXList::Clone() {
  auto* copy = static_cast<CXList*>(CList::Clone());
  CObject** slots = copy->Slots();
  for (std::int32_t i = 0; i < copy->mCount; ++i) {
    if (slots[i]) slots[i] = slots[i]->Clone();
  }
  return copy;
}

void CXList::InsertAt(CObject* obj, std::int32_t position) {
  std::int32_t index = position < 1 ? 0 : position > mCount ? mCount : position - 1;
  InsertAtIndex(obj, index);
}
