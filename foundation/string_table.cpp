#include "foundation/string_table.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/failure.h"
#include "foundation/memory.h"
#include "foundation/pstring.h"

namespace {

constexpr std::int32_t kTableGrowBy = 4;
constexpr double kZeroBand = 0.0001;

}  // namespace

void CStringTable::Init(std::int32_t keyWidth, std::int32_t valueWidth) {
  std::int16_t key = static_cast<std::int16_t>(keyWidth);
  std::int16_t value = static_cast<std::int16_t>(valueWidth);
  if (key < 1 || value < 0) BV_FAIL("bad table widths");
  mKeyWidth = key;
  mValueWidth = value;
  mCount = 0;
  mGrowBy = kTableGrowBy;
  ResizeCollectionStorage(mStorage, mGrowBy, EntryWidth());
}

// Each copy owns its storage: a copy sharing the handle would free it twice.
CObject* CStringTable::Clone() {
  auto* copy = static_cast<CStringTable*>(CloneBytes());
  CopyCollectionStorage(&copy->mStorage);
  return copy;
}

CStringTable::~CStringTable() { DisposeHandle(mStorage); }

std::int32_t CStringTable::Allocated() const {
  if (!mStorage || EntryWidth() == 0) return 0;
  return static_cast<std::int32_t>(GetHandleSize(mStorage) / std::uint64_t(EntryWidth()));
}

unsigned char* CStringTable::EntryAt(std::int32_t index) const {
  return reinterpret_cast<unsigned char*>(*mStorage) + std::int64_t(index) * EntryWidth();
}

const unsigned char* CStringTable::KeyAt(std::int32_t index) const {
  if (index < 0 || index >= mCount) return nullptr;
  return EntryAt(index);
}

const unsigned char* CStringTable::ValueAt(std::int32_t index) const {
  if (index < 0 || index >= mCount) return nullptr;
  return EntryAt(index) + mKeyWidth;
}

void CStringTable::CopyKey(std::int32_t index, StringPtr out) const {
  out[0] = 0;
  const unsigned char* key = KeyAt(index);
  if (!key) return;
  std::size_t length = std::min<std::size_t>(key[0], std::size_t(mKeyWidth - 1));
  std::memcpy(out + 1, key + 1, length);
  out[0] = static_cast<unsigned char>(length);
}

void CStringTable::Grow() {
  std::int64_t entries = std::int64_t(Allocated()) + mGrowBy;
  ResizeCollectionStorage(mStorage, entries, EntryWidth());
}

void CStringTable::InsertEntry(std::int32_t index, const void* key, const void* value) {
  if (mCount >= Allocated()) Grow();
  unsigned char* at = EntryAt(index);
  std::memmove(at + EntryWidth(), at, std::size_t(mCount - index) * std::size_t(EntryWidth()));
  std::memcpy(at, key, std::size_t(mKeyWidth));
  if (value) {
    std::memcpy(at + mKeyWidth, value, std::size_t(mValueWidth));
  } else {
    std::memset(at + mKeyWidth, 0, std::size_t(mValueWidth));
  }
  ++mCount;
}

void CStringTable::Append(const void* key, const void* value) { InsertEntry(mCount, key, value); }

void CStringTable::Add(const void* key, const void* value) {
  // The new key, cut to the key area like every stored key, so that comparing never reads
  // past an entry.
  Str255 newKey;
  const auto* bytes = static_cast<const unsigned char*>(key);
  std::size_t length = std::min<std::size_t>(bytes[0], std::size_t(mKeyWidth - 1));
  newKey[0] = static_cast<unsigned char>(length);
  std::memcpy(newKey + 1, bytes + 1, length);
  std::int32_t index = 0;
  Str255 entryKey;
  for (; index < mCount; ++index) {
    CopyKey(index, entryKey);
    if (PStrCompare(entryKey, newKey) > 0) break;
  }
  InsertEntry(index, key, value);
}

std::int32_t CStringTable::Search(ConstStr255Param pattern) const {
  Str255 entryKey;
  for (std::int32_t index = 0; index < mCount; ++index) {
    CopyKey(index, entryKey);
    if (PStrMatch(entryKey, pattern) == 0) return index;
  }
  return -1;
}

std::int32_t CStringTable::FindKey(ConstStr255Param key) const {
  Str255 entryKey;
  for (std::int32_t index = 0; index < mCount; ++index) {
    CopyKey(index, entryKey);
    if (CompareBytesCaseless(entryKey + 1, entryKey[0], key + 1, key[0]) == 0) return index;
  }
  return -1;
}

void CStringTable::SetValueAt(std::int32_t index, const void* value) {
  if (index < 0 || index >= mCount) return;
  std::memcpy(EntryAt(index) + mKeyWidth, value, std::size_t(mValueWidth));
}

void CStringTable::RequireDoubleValues() const {
  if (mValueWidth < std::int32_t(sizeof(double))) BV_FAIL("table values are not doubles");
}

double CStringTable::ValueAsDouble(std::int32_t index) const {
  if (mValueWidth < std::int32_t(sizeof(double))) return 0;
  const unsigned char* value = ValueAt(index);
  double result = 0;
  if (value) std::memcpy(&result, value, sizeof result);
  return result;
}

void CStringTable::Accumulate(ConstStr255Param key, double amount) {
  RequireDoubleValues();
  std::int32_t index = Search(key);
  if (index < 0) {
    // Areas of the table's widths, so that Add copies nothing past the key or the amount.
    std::string keyArea(std::size_t(std::max<std::int32_t>(mKeyWidth, key[0] + 1)), '\0');
    std::memcpy(keyArea.data(), key, std::size_t(key[0]) + 1);
    std::string valueArea(std::size_t(mValueWidth), '\0');
    std::memcpy(valueArea.data(), &amount, sizeof amount);
    Add(keyArea.data(), valueArea.data());
    return;
  }
  double total = ValueAsDouble(index) + amount;
  std::memcpy(EntryAt(index) + mKeyWidth, &total, sizeof total);
}

bool CStringTable::AllZero() const {
  if (mCount == 0) return true;
  RequireDoubleValues();
  for (std::int32_t index = 0; index < mCount; ++index) {
    double value = ValueAsDouble(index);
    // A NaN fails both comparisons and so counts as not zero.
    if (!(value > -kZeroBand && value < kZeroBand)) return false;
  }
  return true;
}
