// Sorted entry tables: binary search over entries kept in key order in one handle.
#include "storage/sorted_table.h"

#include <cstring>

#include "foundation/failure.h"
#include "foundation/memory.h"
#include "storage/field_codec.h"
#include "storage/schema.h"

namespace {

// Keys compare as stored field values of the key type, without flags, texts exactly.
constexpr std::int32_t kKeyCompareLength = 256;

// Search narrows the key size to the descriptor's 16-bit length here, which is why Init refuses a
// keySize above INT16_MAX.
FieldDescriptor KeyField(std::int16_t keyType, std::int32_t keySize) {
  FieldDescriptor field;
  field.type = keyType;
  field.length = std::int16_t(keySize);
  return field;
}

}  // namespace

void CBTable::Init(std::int16_t keyType, std::int32_t keySize, std::int32_t dataSize) {
  if (keySize < 0 || dataSize < 0 || keySize + dataSize <= 0 || keySize > INT16_MAX) BV_FAIL("CBTable bad entry size");
  DisposeHandle(mStorage);
  mStorage = NewCollectionStorage(0, keySize + dataSize);
  mCount = 0;
  mKeyType = keyType;
  mKeySize = keySize;
  mDataSize = dataSize;
  mGrowBy = kGrowBy;
}

CObject* CBTable::Clone() {
  auto* copy = static_cast<CBTable*>(CloneBytes());
  // The copy needs entry storage of its own, because each table's destructor disposes its handle.
  CopyCollectionStorage(&copy->mStorage);
  return copy;
}

CBTable::~CBTable() { DisposeHandle(mStorage); }

// Capacity is worked out from the handle's size rather than kept in a field, so it follows every
// resize; a partial entry at the end doesn't count.
std::int32_t CBTable::Allocated() const {
  if (!mStorage || EntrySize() <= 0) return 0;
  return std::int32_t(GetHandleSize(mStorage) / std::uint64_t(EntrySize()));
}

std::int32_t CBTable::Search(const void* key, bool& found) const {
  const FieldDescriptor field = KeyField(mKeyType, mKeySize);
  std::int32_t lo = 0;
  std::int32_t hi = mCount;
  found = false;
  while (lo < hi) {
    // Takes the lower middle, which stays below hi, so both branches shrink the range: lo 0 and hi
    // 4 give 1.
    const std::int32_t mid = lo + (hi - lo - 1) / 2;
    const std::int16_t order = schm_cmp(field, EntryAt(mid), key, kKeyCompareLength, true);
    if (order == 0) {
      found = true;
      return mid;
    }
    if (order < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // No equal key: lo is the first entry with a greater key, or mCount. With keys 10, 20, 30, a
  // search for 25 probes 1, then 2, and returns 2.
  return lo;
}

std::int32_t CBTable::Insert(const void* key, const void* data) {
  bool found;
  const std::int32_t at = Search(key, found);
  if (found) return -1;
  // Must come before EntryAt, since resizing may move the block. A full table of 1000 entries
  // grows to 2000 by default.
  if (mCount >= Allocated()) ResizeCollectionStorage(mStorage, std::int64_t(mCount) + mGrowBy, EntrySize());
  char* entry = EntryAt(at);
  // The ranges overlap, hence memmove; an insertion at the end moves zero bytes.
  std::memmove(entry + EntrySize(), entry, std::size_t(mCount - at) * std::size_t(EntrySize()));
  // Reads all mKeySize bytes, so the caller's key buffer must be that long even for a short text.
  std::memcpy(entry, key, std::size_t(mKeySize));
  if (mDataSize > 0) std::memcpy(entry + mKeySize, data, std::size_t(mDataSize));
  ++mCount;
  return at;
}

std::int32_t CBTable::FindKey(const void* key) const {
  bool found;
  const std::int32_t at = Search(key, found);
  return found ? at : -1;
}

void CBTable::CheckPosition(std::int32_t position, const char* site) const {
  if (position < 0 || position >= mCount) FailAt("CBTable bad index", site, __LINE__);
}

void CBTable::FetchData(std::int32_t position, void* data) const {
  CheckPosition(position, __PRETTY_FUNCTION__);
  std::memcpy(data, EntryAt(position) + mKeySize, std::size_t(mDataSize));
}

void CBTable::ChangeData(std::int32_t position, const void* data) {
  CheckPosition(position, __PRETTY_FUNCTION__);
  std::memcpy(EntryAt(position) + mKeySize, data, std::size_t(mDataSize));
}

// The pointer leads into the table's storage, so don't keep it across Insert, Clear or Init.
const void* CBTable::KeyAt(std::int32_t position) const {
  CheckPosition(position, __PRETTY_FUNCTION__);
  return EntryAt(position);
}

// Key type and sizes stay set, so Insert can refill the table without another Init.
void CBTable::Clear() {
  ResizeCollectionStorage(mStorage, 0, EntrySize());
  mCount = 0;
}

void CPTable::Init() {
  CBTable::Init(kTextField, kTextKeySize, 4);
  DisposeHandle(mPool);
  mPool = NewCollectionStorage(kPoolSize, 1);
  mPoolUsed = 0;
}

CObject* CPTable::Clone() {
  auto* copy = static_cast<CPTable*>(CBTable::Clone());
  CopyCollectionStorage(&copy->mPool);
  return copy;
}

CPTable::~CPTable() { DisposeHandle(mPool); }

void CPTable::Clear() {
  CBTable::Clear();
  ResizeCollectionStorage(mPool, kPoolSize, 1);
  // Resets together with the entries, whose data may refer to places in the pool.
  mPoolUsed = 0;
}
