#include "selection/key_value_set.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "foundation/int_set.h"
#include "storage/field_codec.h"
#include "storage/key_index.h"
#include "storage/schema.h"

namespace {

// A search descends the key's pages for each value; a walk reads each entry once and finds
// it among the values by halves. The walk wins once the values pass one in this many
// entries.
constexpr std::int64_t kEntriesPerValueForWalk = 8;
// Integer values are tested in a bitmap of their range when it takes at most this many bits
// a value.
constexpr std::uint64_t kBitsPerNumberForMap = 64;

template <class T>
std::int64_t Load(const unsigned char* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return std::int64_t(value);
}

// The number that orders a value of an integer type as schm_cmp orders it; false for the
// other types.
bool IntegerOrder(const FieldDescriptor& field, const unsigned char* bytes, std::int64_t& out) {
  const bool isUnsigned = field.IsUnsigned();
  switch (field.type) {
    case kLongField:
    case kFourCharField: out = isUnsigned ? Load<std::uint32_t>(bytes) : Load<std::int32_t>(bytes); return true;
    case kDateField:
    case kDateTimeField: out = Load<std::uint32_t>(bytes); return true;
    case kShortField:
    case kTwoCharField: out = isUnsigned ? Load<std::uint16_t>(bytes) : Load<std::int16_t>(bytes); return true;
    case kCharField:
    case kByteField: out = isUnsigned ? Load<std::uint8_t>(bytes) : Load<std::int8_t>(bytes); return true;
    case kBooleanField: out = Load<std::uint16_t>(bytes) != 0; return true;
    default: return false;
  }
}

struct WalkContext {
  KeyValueSet* values;
  CSet* target;
  bool ended = false;
};

}  // namespace

const std::vector<const unsigned char*>& KeyValueSet::Distinct() {
  if (mSorted) return mValues;
  mSorted = true;
  const FieldDescriptor& field = mField;
  const std::size_t bytes = mBytes;
  std::int64_t number = 0;
  if (mValues.empty() || !IntegerOrder(field, mValues.front(), number)) {
    std::sort(mValues.begin(), mValues.end(), [&](const unsigned char* a, const unsigned char* b) {
      const int order = schm_cmp(field, a, b, field.length, true);
      return order != 0 ? order < 0 : std::memcmp(a, b, bytes) < 0;
    });
    mValues.erase(std::unique(mValues.begin(), mValues.end(),
                              [&](const unsigned char* a, const unsigned char* b) {
                                return std::memcmp(a, b, bytes) == 0;
                              }),
                  mValues.end());
    return mValues;
  }
  // An integer field: the same order by the values' numbers, each worked out once.
  std::vector<std::pair<std::int64_t, const unsigned char*>> numbered;
  numbered.reserve(mValues.size());
  for (const unsigned char* value : mValues) {
    IntegerOrder(field, value, number);
    numbered.emplace_back(number, value);
  }
  std::sort(numbered.begin(), numbered.end(), [bytes](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : std::memcmp(a.second, b.second, bytes) < 0;
  });
  mValues.clear();
  for (const auto& [n, value] : numbered) {
    if (!mValues.empty() && std::memcmp(mValues.back(), value, bytes) == 0) continue;
    mValues.push_back(value);
    mNumbers.push_back(n);
  }
  // Numbers close together are found in a bitmap of their range.
  const std::uint64_t range = std::uint64_t(mNumbers.back() - mNumbers.front()) + 1;
  if (range / kBitsPerNumberForMap <= mNumbers.size()) {
    mLowest = mNumbers.front();
    mBits.assign(std::size_t((range + 63) / 64), 0);
    for (const std::int64_t n : mNumbers) {
      const auto bit = std::uint64_t(n - mLowest);
      mBits[bit / 64] |= std::uint64_t(1) << (bit % 64);
    }
  }
  return mValues;
}

bool KeyValueSet::WalkBeatsSearches(std::int32_t entryCount) {
  // A text value is a pattern to a search ('@' ends it as a match), which no order of the
  // values can answer.
  if (mField.type == kTextField) return false;
  return std::int64_t(Distinct().size()) * kEntriesPerValueForWalk >= std::int64_t(entryCount);
}

bool KeyValueSet::Holds(const unsigned char* value) {
  const std::vector<const unsigned char*>& values = Distinct();
  const FieldDescriptor& field = mField;
  std::int64_t number = 0;
  if (!mNumbers.empty() && IntegerOrder(field, value, number)) {
    if (mBits.empty()) return std::binary_search(mNumbers.begin(), mNumbers.end(), number);
    const auto bit = std::uint64_t(number - mLowest);
    return number >= mLowest && bit / 64 < mBits.size() && (mBits[bit / 64] >> (bit % 64) & 1) != 0;
  }
  // Outside text, the search's comparison is the exact one the values are sorted by.
  return std::binary_search(values.begin(), values.end(), value, [&field](const unsigned char* a, const unsigned char* b) {
    return schm_cmp(field, a, b, field.length, true) < 0;
  });
}

void KeyValueSet::SelectByWalk(CKey* key, CSet* target) {
  WalkContext context{this, target};
  key->ForEach(
      [](std::uint32_t address, std::uint32_t slot, const unsigned char* value, void* opaque) {
        auto& walk = *static_cast<WalkContext*>(opaque);
        // A cursor walk ends at an entry without a record address; so does this one.
        if (address == 0) walk.ended = true;
        if (!walk.ended && walk.values->Holds(value)) walk.target->Select(std::int32_t(slot));
      },
      &context);
}
