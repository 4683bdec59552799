#include "foundation/sort_keys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "foundation/failure.h"

namespace {

std::vector<unsigned char> Bytes(std::initializer_list<int> bytes) {
  std::vector<unsigned char> out;
  for (int b : bytes) out.push_back(static_cast<unsigned char>(b));
  return out;
}

template <class T>
std::vector<unsigned char> Raw(T value) {
  std::vector<unsigned char> out(sizeof value);
  std::memcpy(out.data(), &value, sizeof value);
  return out;
}

// Compares record 0 (value a) with record 1 (value b) on one level of the given field.
int CompareTwo(std::int16_t type, std::uint16_t flags, const std::vector<unsigned char>& a,
               const std::vector<unsigned char>& b, std::int32_t direction = kSortAscending) {
  std::vector<unsigned char> block(a);
  block.insert(block.end(), b.begin(), b.end());
  SortKeyContext context;
  context.recordCount = 2;
  context.levels.push_back({type, static_cast<std::uint16_t>(a.size()), flags, block.data(), direction});
  std::uint32_t r0 = 0, r1 = 1;
  return CompareSortKeys(&context, &r0, &r1);
}

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(CompareSortKeys, OrdersEachFieldTypeByItsValue) {
  using namespace sort_field;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::int16_t type;
    std::uint16_t flags;
    std::vector<unsigned char> a, b;
    int expected;
  } cases[] = {
      {"long signed", kLong, 0, Raw<std::int32_t>(-1), Raw<std::int32_t>(1), -1},
      {"long unsigned", kLong, kSortFieldUnsigned, Raw<std::int32_t>(-1), Raw<std::int32_t>(1), 1},
      {"code signed", kFourCharCode, 0, Bytes({0, 0, 0, 0x80}), Bytes({0, 0, 0, 0x7F}), -1},
      {"date unsigned", kDate, 0, Raw<std::uint32_t>(0x80000000u), Raw<std::uint32_t>(1), 1},
      {"date-time unsigned", kDateTime, 0, Raw<std::uint32_t>(0xFFFFFFFFu), Raw<std::uint32_t>(0), 1},
      {"short signed", kShort, 0, Raw<std::int16_t>(-5), Raw<std::int16_t>(3), -1},
      {"short unsigned", kShort, kSortFieldUnsigned, Raw<std::int16_t>(-5), Raw<std::int16_t>(3), 1},
      {"two-char", kTwoCharCode, 0, Raw<std::int16_t>(7), Raw<std::int16_t>(7), 0},
      {"character signed", kCharacter, 0, Bytes({0x80}), Bytes({0x01}), -1},
      {"byte unsigned", kByte, kSortFieldUnsigned, Bytes({0x80}), Bytes({0x01}), 1},
      // Money: signed 16-bit high part, unsigned 32-bit low part.
      {"money negative", kMoney, 0, Bytes({0xFF, 0xFF, 0, 0, 0, 0}), Bytes({0, 0, 5, 0, 0, 0}), -1},
      {"money low unsigned", kMoney, 0, Bytes({0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), Bytes({1, 0, 0, 0, 0, 0}), -1},
      {"money equal", kMoney, 0, Bytes({1, 0, 2, 0, 0, 0}), Bytes({1, 0, 2, 0, 0, 0}), 0},
      {"double", kDouble, 0, Raw(1.5), Raw(-2.0), 1},
      {"double NaN", kDouble, 0, Raw(nan), Raw(1.0), 1},
      {"double equal", kDouble, 0, Raw(0.25), Raw(0.25), 0},
      {"float", kFloat, 0, Raw(1.0f), Raw(2.0f), -1},
      {"boolean false first", kBoolean, 0, Raw<std::int16_t>(0), Raw<std::int16_t>(5), -1},
      {"boolean any true", kBoolean, 0, Raw<std::int16_t>(3), Raw<std::int16_t>(256), 0},
      {"text caseless", kText, 0, Bytes({3, 'a', 'b', 'c', 0}), Bytes({3, 'A', 'B', 'C', 0}), 0},
      {"text order", kText, 0, Bytes({3, 'a', 'b', 'c', 0}), Bytes({3, 'A', 'B', 'D', 0}), -1},
      {"text prefix first", kText, 0, Bytes({2, 'a', 'b', 'x', 0}), Bytes({3, 'a', 'b', 'c', 0}), -1},
      // A length byte beyond the field reads only the field's bytes.
      {"text cut to field", kText, 0, Bytes({200, 'a', 'b', 'c', 'd'}), Bytes({4, 'a', 'b', 'c', 'd'}), 0},
      {"binary unsigned", kBinary, 0, Bytes({1, 0x80}), Bytes({1, 0x7F}), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Sign(CompareTwo(c.type, c.flags, c.a, c.b)), c.expected) << c.what;
}

TEST(CompareSortKeys, LevelsInOrderAndDescendingNegates) {
  // Records: 0 = (1, "b"), 1 = (1, "a"), 2 = (0, "z")
  std::int32_t numbers[] = {1, 1, 0};
  unsigned char texts[] = {1, 'b', 1, 'a', 1, 'z'};
  SortKeyContext context;
  context.recordCount = 3;
  context.levels.push_back({sort_field::kLong, 4, 0, reinterpret_cast<unsigned char*>(numbers), kSortAscending});
  context.levels.push_back({sort_field::kText, 2, 0, texts, kSortAscending});
  std::uint32_t r0 = 0, r1 = 1, r2 = 2;
  EXPECT_GT(CompareSortKeys(&context, &r0, &r1), 0);  // first level equal, the text decides
  EXPECT_GT(CompareSortKeys(&context, &r0, &r2), 0);  // the first level decides
  EXPECT_EQ(CompareSortKeys(&context, &r1, &r1), 0);
  context.levels[1].direction = 0;  // descending
  EXPECT_LT(CompareSortKeys(&context, &r0, &r1), 0);
  EXPECT_GT(CompareSortKeys(&context, &r0, &r2), 0);
}

TEST(CompareSortKeys, RefusesUnknownTypesAndForeignRecords) {
  EXPECT_THROW(CompareTwo(15, 0, Bytes({1}), Bytes({2})), FatalExit);
  EXPECT_THROW(CompareTwo(0, 0, Bytes({1}), Bytes({2})), FatalExit);
  EXPECT_THROW(CompareTwo(sort_field::kDouble, 0, Bytes({1, 2}), Bytes({3, 4})), FatalExit);  // too narrow

  std::int32_t numbers[] = {1, 2};
  SortKeyContext context;
  context.recordCount = 2;
  context.levels.push_back({sort_field::kLong, 4, 0, reinterpret_cast<unsigned char*>(numbers), kSortAscending});
  std::uint32_t r0 = 0, outside = 2;
  EXPECT_THROW(CompareSortKeys(&context, &r0, &outside), FatalExit);
}

}  // namespace
