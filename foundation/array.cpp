/*
 * Keeps elements of one size back to back in a handle and edits them by moving bytes. Insertions
 * grow the storage by a block and deletions give a block back. Moves and swaps park one element in
 * the slot after the last, which exists even when the array is full because Resize allocates one
 * slot more than the capacity.
 */
#include "foundation/array.h"

#include <cstring>

#include "foundation/failure.h"
#include "foundation/memory.h"

namespace {

constexpr std::int16_t kArrayBlockSize = 3;

}  // namespace

void CArray::Init(std::int32_t elementSize) {
  if (elementSize < 1) BV_FAIL("bad element size");
  mCount = 0;
  mCapacity = 0;
  mBlockSize = kArrayBlockSize;
  mElementSize = elementSize;
  mLocked = false;
  mScratchInUse = false;
  ResizeCollectionStorage(mStorage, 1, elementSize);
}

CObject* CArray::Clone() {
  auto* copy = static_cast<CArray*>(CloneBytes());
  // Gives the copy its own handle, so that the two destructors do not free the same storage.
  CopyCollectionStorage(&copy->mStorage);
  return copy;
}

CArray::~CArray() { DisposeHandle(mStorage); }

void CArray::SetBlockSize(std::int16_t n) { mBlockSize = n < 1 ? 1 : n; }

void CArray::InsertAt(const void* item, std::int32_t position) {
  if (mLocked) return;
  // Growing comes before ElementAt, because resizing may move the storage and leave an address
  // taken earlier stale.
  if (mCount >= mCapacity) Grow();
  if (position > mCount) position = mCount + 1;
  if (position < 1) position = 1;
  char* at = ElementAt(position);
  // Inserting at 2 with 5 elements moves 4 of them up by one; appending moves none.
  std::memmove(at + mElementSize, at, std::size_t(mCount - position + 1) * std::size_t(mElementSize));
  ++mCount;
  StoreItem(item, position);
}

void CArray::DeleteAt(std::int32_t position) {
  if (mLocked || !InRange(position)) return;
  char* at = ElementAt(position);
  std::memmove(at, at + mElementSize, std::size_t(mCount - position) * std::size_t(mElementSize));
  --mCount;
  // With block size 3 and capacity 9, falling to 5 elements shrinks to 6, since 5 + 3 < 9. At 6
  // elements nothing happens. The 64-bit sum cannot overflow.
  if (std::int64_t(mCount) + mBlockSize < mCapacity) Resize(mCapacity - mBlockSize);
}

void CArray::MoveItem(std::int32_t from, std::int32_t to) {
  if (from == to || !InRange(from) || !InRange(to)) return;
  // Moving 2 to 4 saves element 2, shifts 3 and 4 down to 2 and 3, and puts the saved one at 4.
  SaveToScratch(from);
  if (from < to) {
    std::memmove(ElementAt(from), ElementAt(from + 1), std::size_t(to - from) * std::size_t(mElementSize));
  } else {
    std::memmove(ElementAt(to + 1), ElementAt(to), std::size_t(from - to) * std::size_t(mElementSize));
  }
  RestoreFromScratch(to);
}

bool CArray::SetItem(const void* item, std::int32_t position) {
  if (!InRange(position)) return false;
  StoreItem(item, position);
  return true;
}

bool CArray::GetItem(void* item, std::int32_t position) const {
  if (!InRange(position)) return false;
  FetchItem(item, position);
  return true;
}

void CArray::Swap(std::int32_t a, std::int32_t b) {
  if (!InRange(a) || !InRange(b)) return;
  SaveToScratch(a);
  std::memmove(ElementAt(a), ElementAt(b), std::size_t(mElementSize));
  RestoreFromScratch(b);
}

std::int32_t CArray::Search(const void* key, Compare compare) const {
  for (std::int32_t position = 1; position <= mCount; ++position) {
    if (compare(key, ElementAt(position)) == 0) return position;
  }
  return -1;
}

bool CArray::SetLocked(bool flag) {
  bool previous = mLocked;
  mLocked = flag;
  return previous;
}

void CArray::Resize(std::int32_t n) {
  // INT32_MAX is refused because the scratch slot needs one position more.
  if (n < 0 || n == INT32_MAX) BV_FAIL("bad array size");
  ResizeCollectionStorage(mStorage, std::int64_t(n) + 1, mElementSize);
  mCapacity = n;
  if (mCount > n) mCount = n;
}

void CArray::Grow() {
  // Written as a subtraction so that the test itself cannot overflow; the new capacity is at most
  // INT32_MAX - 1, the largest Resize takes.
  if (mCapacity > INT32_MAX - 1 - mBlockSize) BV_FAIL("array too large");
  Resize(mCapacity + mBlockSize);
}

void CArray::StoreItem(const void* item, std::int32_t position) {
  std::memmove(ElementAt(position), item, std::size_t(mElementSize));
}

void CArray::FetchItem(void* item, std::int32_t position) const {
  std::memmove(item, ElementAt(position), std::size_t(mElementSize));
}

void CArray::SaveToScratch(std::int32_t position) {
  mScratchInUse = true;
  // The slot is found from mCount, so the count must not change before RestoreFromScratch.
  std::memmove(ElementAt(mCount + 1), ElementAt(position), std::size_t(mElementSize));
}

void CArray::RestoreFromScratch(std::int32_t position) {
  mScratchInUse = false;
  std::memmove(ElementAt(position), ElementAt(mCount + 1), std::size_t(mElementSize));
}

// Widened before multiplying: 100000 elements of 50000 bytes pass the 32-bit range.
std::int64_t CArray::ItemOffset(std::int32_t position) const { return std::int64_t(position - 1) * mElementSize; }
