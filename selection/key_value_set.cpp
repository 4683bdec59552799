#include "selection/key_value_set.h"

#include <algorithm>
#include <cstring>

#include "foundation/int_set.h"
#include "storage/field_codec.h"
#include "storage/key_index.h"
#include "storage/schema.h"

namespace {

// A search descends the key's pages for each value; a walk reads each entry once and finds
// it among the values by halves. The walk wins once the values pass one in this many
// entries.
constexpr std::int64_t kEntriesPerValueForWalk = 8;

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
  const FieldDescriptor* field;
  const std::vector<const unsigned char*>* values;
  const std::vector<std::int64_t>* numbers;  // the values' numbers, when integers
  CSet* target;
  bool ended = false;
};

}  // namespace

const std::vector<const unsigned char*>& KeyValueSet::Distinct() {
  if (mSorted) return mValues;
  mSorted = true;
  const FieldDescriptor& field = mField;
  const std::size_t bytes = mBytes;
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

bool KeyValueSet::WalkBeatsSearches(std::int32_t entryCount) {
  // A text value is a pattern to a search ('@' ends it as a match), which no order of the
  // values can answer.
  if (mField.type == kTextField) return false;
  return std::int64_t(Distinct().size()) * kEntriesPerValueForWalk >= std::int64_t(entryCount);
}

void KeyValueSet::SelectByWalk(CKey* key, CSet* target) {
  std::vector<std::int64_t> numbers;
  std::int64_t number = 0;
  for (const unsigned char* value : Distinct()) {
    if (!IntegerOrder(mField, value, number)) break;
    numbers.push_back(number);  // in the values' order, which is the numbers' order
  }
  WalkContext context{&mField, &Distinct(), numbers.empty() ? nullptr : &numbers, target};
  key->ForEach(
      [](std::uint32_t address, std::uint32_t slot, const unsigned char* value, void* opaque) {
        auto& walk = *static_cast<WalkContext*>(opaque);
        // A cursor walk ends at an entry without a record address; so does this one.
        if (address == 0) walk.ended = true;
        if (walk.ended) return;
        const FieldDescriptor& field = *walk.field;
        bool found = false;
        std::int64_t number = 0;
        if (walk.numbers && IntegerOrder(field, value, number)) {
          found = std::binary_search(walk.numbers->begin(), walk.numbers->end(), number);
        } else {
          // Outside text, the search's comparison is the exact one the values are sorted by.
          found = std::binary_search(walk.values->begin(), walk.values->end(), value,
                                     [&field](const unsigned char* a, const unsigned char* b) {
                                       return schm_cmp(field, a, b, field.length, true) < 0;
                                     });
        }
        if (found) walk.target->Select(std::int32_t(slot));
      },
      &context);
}
