#include "script/dense_key_index.h"

#include <algorithm>

#include "script/identifier.h"

namespace {

// The length of a number key's text.
constexpr int kKeyDigits = 14;

}  // namespace

std::int32_t DenseKeyIndex::KeyOfName(ConstStr255Param name) {
  if (name[0] != kKeyDigits) return -1;
  std::int64_t key = 0;
  for (int i = 1; i <= kKeyDigits; ++i) {
    const unsigned digit = unsigned(name[i]) - '0';
    if (digit > 9) return -1;
    key = key * 10 + digit;
  }
  return key <= INT32_MAX ? std::int32_t(key) : -1;
}

void DenseKeyIndex::Rebuild(CObject* const* identifiers, std::int32_t count, std::int32_t size) {
  if (size != mSize) {
    delete[] mSlots;
    mSlots = nullptr;
    mSize = 0;  // stays empty should the allocation fail
    mSlots = new CIdentifier*[std::size_t(size)];
    mSize = size;
  }
  std::fill(mSlots, mSlots + mSize, nullptr);
  for (std::int32_t i = 0; i < count; ++i) {
    auto* identifier = static_cast<CIdentifier*>(identifiers[i]);
    if (!identifier) continue;
    const std::int32_t key = KeyOfName(identifier->mName);
    if (Covers(key)) mSlots[key] = identifier;
  }
}

void DenseKeyIndex::Placed(CIdentifier* added, CIdentifier* removed) {
  if (removed) {
    const std::int32_t key = KeyOfName(removed->mName);
    if (Covers(key) && mSlots[key] == removed) mSlots[key] = nullptr;
  }
  if (added) {
    const std::int32_t key = KeyOfName(added->mName);
    if (Covers(key)) mSlots[key] = added;
  }
}
