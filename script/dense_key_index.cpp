/*
 * Maps small number keys straight to their identifiers, beside the sorted table that holds the
 * order. KeyOfName and WriteKeyText convert between a key and its text. Placed uses the former to
 * turn a table change into slot writes, and Rebuild is a cleared index followed by one Placed for
 * each identifier.
 */
#include "script/dense_key_index.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "script/identifier.h"

namespace {

// A number key's text: 14 digits, of which the first four are zeros for every 32-bit key.
constexpr int kLeadingZeros = 4;

}  // namespace

std::int32_t CDenseKeyIndex::KeyOfName(ConstStr255Param name) {
  if (name[0] != kKeyDigits) return -1;
  for (int i = 1; i <= kLeadingZeros; ++i)
    if (name[i] != '0') return -1;
  // Ten digits can reach 9999999999, which needs more than 32 bits.
  std::int64_t key = 0;
  for (int i = kLeadingZeros + 1; i <= kKeyDigits; ++i) {
    // A character below '0' wraps to a large unsigned value, so one comparison rejects both sides
    // of the digit range.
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
  const auto put = [out](int pair, std::uint32_t digits) {
    std::memcpy(out + kLeadingZeros + 1 + 2 * pair, kPairs + 2 * digits, 2);
  };
  // 12345678 gives the pairs 00, 12, 34, 56, 78. The first pair is at most 21, as 2147483647 is
  // the largest key.
  put(0, magnitude / 100000000);
  put(1, magnitude / 1000000 % 100);
  put(2, magnitude / 10000 % 100);
  put(3, magnitude / 100 % 100);
  put(4, magnitude % 100);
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
  const std::int32_t kept = keep ? std::min(size, mSize) : 0;
  if (!keep) {
    std::free(mSlots);
    mSlots = nullptr;
  }
  // Large blocks grow by remapping their pages: the kept entries are not copied.
  void* slots = std::realloc(mSlots, std::size_t(size) * sizeof(CIdentifier*));
  if (!slots && size > 0) throw std::bad_alloc();
  mSlots = static_cast<CIdentifier**>(slots);
  mSize = size;
  // Growing from 4 to 8 with keep nulls slots 4 to 7 only; without keep, kept is 0 and all are
  // nulled.
  std::fill(mSlots + kept, mSlots + size, nullptr);
}

void CDenseKeyIndex::Placed(CIdentifier* added, CIdentifier* removed) {
  if (removed) {
    const std::int32_t key = KeyOfName(removed->mName);
    // A slot that has passed to another identifier of the same name is left alone.
    if (Covers(key) && mSlots[key] == removed) mSlots[key] = nullptr;
  }
  if (added) {
    const std::int32_t key = KeyOfName(added->mName);
    if (Covers(key)) mSlots[key] = added;
  }
}
