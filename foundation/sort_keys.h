// The typed, multi-level comparison of two records by which a selection sorts: each level
// holds one field's value for every record of the sort, and two record numbers compare by
// those values level by level. SortRecordNumbers sorts with it.
#pragma once

#include <cstdint>
#include <vector>

// Field types as the schema numbers them.
namespace sort_field {
constexpr std::int16_t kLong = 1;
constexpr std::int16_t kDate = 2;
constexpr std::int16_t kDateTime = 3;
constexpr std::int16_t kFourCharCode = 4;
constexpr std::int16_t kShort = 5;
constexpr std::int16_t kTwoCharCode = 6;
constexpr std::int16_t kMoney = 7;
constexpr std::int16_t kDouble = 8;
constexpr std::int16_t kBoolean = 9;
constexpr std::int16_t kFloat = 10;
constexpr std::int16_t kCharacter = 11;
constexpr std::int16_t kText = 12;
constexpr std::int16_t kByte = 13;
constexpr std::int16_t kBinary = 14;
}  // namespace sort_field

// The field flag that makes whole numbers compare unsigned.
constexpr std::uint16_t kSortFieldUnsigned = 0x4;
// The direction of an ascending level; any other value sorts the level descending.
constexpr std::int32_t kSortAscending = 999;

// One sort level: the field's type, width and flags, and its values as stored in the record
// image (little-endian numbers; money as the signed 16-bit high part then the unsigned
// 32-bit low part; texts length-prefixed), the value of record r at r x width.
struct SortKeyLevel {
  std::int16_t fieldType = 0;
  std::uint16_t width = 0;
  std::uint16_t flags = 0;
  const unsigned char* values = nullptr;
  std::int32_t direction = kSortAscending;
};

// The sort of a selection: its levels in order, and the number of records whose values the
// levels hold (record numbers run from 0 to recordCount - 1).
struct SortKeyContext {
  std::vector<SortKeyLevel> levels;
  std::uint32_t recordCount = 0;
};

// Compares the records whose 4-byte record numbers (native order) are at a and b: the first
// non-zero level result, negated for a descending level, or 0. An unknown field type is the
// failure "schm_cmp: unknown type"; a record number outside the context is a broken
// invariant.
int CompareSortKeys(const SortKeyContext* context, const void* a, const void* b);
