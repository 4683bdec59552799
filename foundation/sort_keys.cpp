#include "foundation/sort_keys.h"

#include <cstring>

#include "foundation/failure.h"
#include "foundation/pstring.h"

namespace {

std::uint64_t ReadLittle(const unsigned char* p, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

template <class T>
int Order(T a, T b) {
  if (a == b) return 0;
  return b > a ? -1 : 1;
}

// Whole numbers of 1, 2 or 4 bytes, signed unless the field is flagged unsigned.
int CompareWhole(const unsigned char* a, const unsigned char* b, int bytes, bool isUnsigned) {
  std::uint64_t x = ReadLittle(a, bytes);
  std::uint64_t y = ReadLittle(b, bytes);
  if (isUnsigned) return Order(x, y);
  const int unusedBits = 64 - 8 * bytes;
  auto extend = [unusedBits](std::uint64_t v) { return static_cast<std::int64_t>(v << unusedBits) >> unusedBits; };
  return Order(extend(x), extend(y));
}

std::int64_t MoneyCents(const unsigned char* p) {
  auto high = static_cast<std::int16_t>(ReadLittle(p, 2));
  return static_cast<std::int64_t>(high) * 4294967296LL + static_cast<std::int64_t>(ReadLittle(p + 2, 4));
}

// A length-prefixed text held in a field of width bytes; a length byte that claims more than
// the field holds is cut to the field.
void TextOfField(const unsigned char* p, std::uint16_t width, Str255 text) {
  std::size_t room = width > 0 ? width - 1u : 0u;
  if (room > 255) room = 255;
  std::size_t length = width > 0 ? p[0] : 0;
  if (length > room) length = room;
  text[0] = static_cast<unsigned char>(length);
  std::memcpy(text + 1, p + 1, length);
}

int CompareLevel(const SortKeyLevel& level, const unsigned char* a, const unsigned char* b) {
  const bool isUnsigned = (level.flags & kSortFieldUnsigned) != 0;
  switch (level.fieldType) {
    case sort_field::kLong:
    case sort_field::kFourCharCode:
      return CompareWhole(a, b, 4, isUnsigned);
    case sort_field::kDate:
    case sort_field::kDateTime:
      return CompareWhole(a, b, 4, true);
    case sort_field::kShort:
    case sort_field::kTwoCharCode:
      return CompareWhole(a, b, 2, isUnsigned);
    case sort_field::kCharacter:
    case sort_field::kByte:
      return CompareWhole(a, b, 1, isUnsigned);
    case sort_field::kMoney:
      return Order(MoneyCents(a), MoneyCents(b));
    case sort_field::kDouble: {
      double x, y;
      std::memcpy(&x, a, sizeof x);
      std::memcpy(&y, b, sizeof y);
      return Order(x, y);
    }
    case sort_field::kFloat: {
      float x, y;
      std::memcpy(&x, a, sizeof x);
      std::memcpy(&y, b, sizeof y);
      return Order(x, y);
    }
    case sort_field::kBoolean:
      return Order(ReadLittle(a, 2) != 0, ReadLittle(b, 2) != 0);
    case sort_field::kText: {
      Str255 x, y;
      TextOfField(a, level.width, x);
      TextOfField(b, level.width, y);
      return PStrCompare(x, y);
    }
    case sort_field::kBinary: {
      int c = std::memcmp(a, b, level.width);
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    default:
      return 0;  // CheckLevel refused every other type
  }
}

// The smallest width that a field of the type needs.
std::uint16_t WidthNeeded(std::int16_t fieldType) {
  switch (fieldType) {
    case sort_field::kDouble:
      return 8;
    case sort_field::kMoney:
      return 6;
    case sort_field::kLong:
    case sort_field::kFourCharCode:
    case sort_field::kDate:
    case sort_field::kDateTime:
    case sort_field::kFloat:
      return 4;
    case sort_field::kShort:
    case sort_field::kTwoCharCode:
    case sort_field::kBoolean:
      return 2;
    default:
      return 1;
  }
}

void CheckLevel(const SortKeyLevel& level) {
  if (level.fieldType < sort_field::kLong || level.fieldType > sort_field::kBinary) {
    FailAt("schm_cmp: unknown type", "schm_cmp", __LINE__);
  }
  if (level.fieldType != sort_field::kText && level.fieldType != sort_field::kBinary &&
      level.width < WidthNeeded(level.fieldType)) {
    FailAt("sort field too narrow", "CompareSortKeys", __LINE__);
  }
  if (!level.values) FailAt("sort level without values", "CompareSortKeys", __LINE__);
}

std::uint32_t RecordNumberAt(const SortKeyContext* context, const void* p) {
  std::uint32_t record;
  std::memcpy(&record, p, sizeof record);
  if (record >= context->recordCount) FailAt("sort record out of range", "CompareSortKeys", __LINE__);
  return record;
}

}  // namespace

int CompareSortKeys(const SortKeyContext* context, const void* a, const void* b) {
  const std::uint32_t ra = RecordNumberAt(context, a);
  const std::uint32_t rb = RecordNumberAt(context, b);
  for (const SortKeyLevel& level : context->levels) {
    CheckLevel(level);
    const unsigned char* va = level.values + static_cast<std::size_t>(ra) * level.width;
    const unsigned char* vb = level.values + static_cast<std::size_t>(rb) * level.width;
    int c = CompareLevel(level, va, vb);
    if (c != 0) return level.direction == kSortAscending ? c : -c;
  }
  return 0;
}
