#include "script/dense_key_index.h"

#include <algorithm>
#include <cstring>

#include "script/identifier.h"

namespace {

// A number key's text: 14 digits, of which the first four are zeros for every 32-bit key.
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

void CDenseKeyIndex::WriteKeyText(std::int32_t key, unsigned char* out) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  out[0] = kKeyDigits;
  std::memset(out + 1, '0', kLeadingZeros);
  // Ten digits as five pairs, each divisor a constant (no loop-carried division).
  const auto magnitude = std::uint32_t(key);
  const std::uint32_t pairs[5] = {magnitude / 100000000, magnitude / 1000000 % 100, magnitude / 10000 % 100,
                                  magnitude / 100 % 100, magnitude % 100};
  for (int i = 0; i < 5; ++i) std::memcpy(out + kLeadingZeros + 1 + 2 * i, kPairs + 2 * pairs[i], 2);
}

bool CDenseKeyIndex::SortsBeforeKeyTextBytes(ConstStr255Param name, ConstStr255Param keyText) {
  const int common = std::min(name[0], keyText[0]);
  const int order = std::memcmp(name + 1, keyText + 1, std::size_t(common));
  return order != 0 ? order < 0 : name[0] < keyText[0];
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
