#include "script/dense_key_index.h"

#include <algorithm>

#include "script/identifier.h"

namespace {

// A number key's text: 14 digits, of which the first four are zeros for every 32-bit key.
constexpr int kKeyDigits = 14;
constexpr int kLeadingZeros = 4;

}  // namespace

std::int32_t CDenseKeyIndex::KeyOfName(ConstStr255Param name) {
  if (name[0] != kKeyDigits) return -1;
  for (int i = 1; i <= kLeadingZeros; ++i)
    if (name[i] != '0') return -1;
  std::int64_t key = 0;
  for (int i = kLeadingZeros + 1; i <= kKeyDigits; ++i) {
    const unsigned digit = unsigned(name[i]) - '0';
    if (digit > 9) return -1;
    key = key * 10 + digit;
  }
  return key <= INT32_MAX ? std::int32_t(key) : -1;
}

void CDenseKeyIndex::Rebuild(CObject* const* identifiers, std::int32_t count, std::int32_t size) {
  Resize(size, false);
  for (std::int32_t i = 0; i < count; ++i) Placed(static_cast<CIdentifier*>(identifiers[i]), nullptr);
}

void CDenseKeyIndex::Resize(std::int32_t size, bool keep) {
  auto* slots = new CIdentifier*[std::size_t(size)];
  const std::int32_t kept = keep ? std::min(size, mSize) : 0;
  std::copy(mSlots, mSlots + kept, slots);
  std::fill(slots + kept, slots + size, nullptr);
  delete[] mSlots;
  mSlots = slots;
  mSize = size;
}

void CDenseKeyIndex::Placed(CIdentifier* added, CIdentifier* removed) {
  if (removed) {
    const std::int32_t key = KeyOfName(removed->mName);
    if (Covers(key) && mSlots[key] == removed) mSlots[key] = nullptr;
  }
  if (added) {
    const std::int32_t key = KeyOfName(added->mName);
    if (Covers(key)) mSlots[key] = added;
  }
}
