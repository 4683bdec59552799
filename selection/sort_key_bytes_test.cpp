// Key bytes must order every pair of values exactly as the typed comparison does, for each
// field type, both directions, signed and unsigned whole numbers and texts of every byte.
#include "selection/sort_key_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// The width here is the stored one, the stride between values, not the width of the key made from
// them.
struct TypeCase {
  std::int16_t type;
  std::uint16_t width;
  std::uint16_t flags;
};

// memcmp promises only the sign of its result, so it is reduced to -1, 0 or 1 before being
// compared for equality.
int Sign(int v) { return (v > 0) - (v < 0); }

// Values chosen to hit the edges: small alphabets, so that equal values and shared
// prefixes are common.
void FillValue(const TypeCase& c, std::mt19937& random, unsigned char* out) {
  std::uniform_int_distribution<int> byte(0, 255);
  // 7F and 80 lie on either side of the sign bit; '`' and '{' are the neighbours of 'a' and 'z',
  // where case folding must stop.
  const unsigned char edges[] = {0, 1, 0x7F, 0x80, 0xFF, 'a', 'A', 'z', 'Z', '_', '`', '{', 0xC3};
  std::memset(out, 0, c.width);
  if (c.type == sort_field::kText) {
    const int length = byte(random) % c.width;  // at times longer than the field claims
    out[0] = static_cast<unsigned char>(byte(random) % 7 == 0 ? 255 : length);
    // Bytes past the text's length are filled as well, so a key that took them in would order
    // equal texts differently.
    for (int i = 1; i < c.width; ++i) out[i] = edges[std::size_t(byte(random)) % sizeof edges];
    return;
  }
  if (c.type == sort_field::kDouble) {
    const double values[] = {0.0, -0.0, 1.5, -1.5, 1e300, -1e300, 3.0, -2.25, 1e-300};
    std::memcpy(out, &values[std::size_t(byte(random)) % 9], 8);
    return;
  }
  if (c.type == sort_field::kFloat) {
    const float values[] = {0.0f, -0.0f, 1.5f, -1.5f, 3e38f, -3e38f, 7.0f};
    std::memcpy(out, &values[std::size_t(byte(random)) % 7], 4);
    return;
  }
  for (int i = 0; i < c.width; ++i) out[i] = edges[std::size_t(byte(random)) % sizeof edges];
}

TEST(SortKeyBytes, OrderEveryPairAsTheTypedComparison) {
  // Dates carry no unsigned flag yet are encoded as unsigned; kBinary has no case of its own in
  // EncodeSortKey and takes the plain copy.
  const TypeCase cases[] = {
      {sort_field::kLong, 4, 0},        {sort_field::kLong, 4, kSortFieldUnsigned},
      {sort_field::kFourCharCode, 4, 0}, {sort_field::kDate, 4, 0},
      {sort_field::kDateTime, 4, 0},    {sort_field::kShort, 2, 0},
      {sort_field::kShort, 2, kSortFieldUnsigned}, {sort_field::kTwoCharCode, 2, 0},
      {sort_field::kCharacter, 1, 0},   {sort_field::kByte, 1, kSortFieldUnsigned},
      {sort_field::kBoolean, 2, 0},     {sort_field::kMoney, 6, 0},
      {sort_field::kDouble, 8, 0},      {sort_field::kFloat, 4, 0},
      {sort_field::kText, 6, 0},        {sort_field::kText, 64, 0},
      {sort_field::kBinary, 5, 0},
  };
  std::mt19937 random(20261214);
  constexpr std::uint32_t kRecords = 300;
  for (const TypeCase& c : cases) {
    // 1000 stands in for a descending level: the encoder inverts for any value other than
    // kSortAscending.
    for (std::int32_t direction : {kSortAscending, 1000}) {
      std::vector<unsigned char> values(std::size_t(c.width) * kRecords);
      for (std::uint32_t r = 0; r < kRecords; ++r) FillValue(c, random, values.data() + r * c.width);
      SortKeyContext context;
      context.recordCount = kRecords;
      context.levels.push_back({c.type, c.width, c.flags, values.data(), direction});
      const std::size_t width = SortKeyWidth(context.levels[0]);
      std::vector<unsigned char> keys(width * kRecords);
      // Keys are laid out by key width while the values keep their stored width, so the two
      // buffers have different strides.
      for (std::uint32_t r = 0; r < kRecords; ++r) EncodeSortKey(context.levels[0], r, keys.data() + r * width);
      for (std::uint32_t a = 0; a < kRecords; ++a) {
        // Steps of 7 give 43 partners for each of the 300 records, 12,900 pairs per case and
        // direction, some of them a record with itself.
        for (std::uint32_t b = 0; b < kRecords; b += 7) {
          ASSERT_EQ(Sign(std::memcmp(keys.data() + a * width, keys.data() + b * width, width)),
                    CompareSortKeys(&context, &a, &b))
              << "type " << c.type << " direction " << direction << " records " << a << ", " << b;
        }
      }
    }
  }
}

// The key takes 2 + 6 + 8 = 16 bytes, so the eight-byte prefix covers the short and the text, and
// the money is decided by the memcmp behind it. The shorts take at most 13 * 13 = 169 values over
// 2000 records, so ties that pass on to the text are certain.
TEST(SortKeyBytes, SortsByEveryLevelInTurn) {
  // Three levels: a short ascending, a text descending, a money ascending.
  std::mt19937 random(7);
  constexpr std::uint32_t kRecords = 2000;
  const TypeCase types[] = {{sort_field::kShort, 2, 0}, {sort_field::kText, 6, 0}, {sort_field::kMoney, 6, 0}};
  std::vector<std::vector<unsigned char>> values(3);
  SortKeyContext context;
  context.recordCount = kRecords;
  for (int level = 0; level < 3; ++level) {
    // Sized before data() is taken below, because the level keeps that pointer and a later resize
    // could leave it dangling.
    values[std::size_t(level)].resize(std::size_t(types[level].width) * kRecords);
    for (std::uint32_t r = 0; r < kRecords; ++r) {
      FillValue(types[level], random, values[std::size_t(level)].data() + r * types[level].width);
    }
    context.levels.push_back({types[level].type, types[level].width, 0, values[std::size_t(level)].data(),
                              level == 1 ? 1000 : kSortAscending});
  }
  const std::vector<std::uint32_t> order = SortByKeyBytes(context);
  ASSERT_EQ(order.size(), kRecords);
  std::vector<bool> seen(kRecords);
  for (std::size_t i = 0; i < order.size(); ++i) {
    // With the size already checked, no repeated number means that each record appears exactly
    // once.
    ASSERT_FALSE(seen[order[i]]);
    seen[order[i]] = true;
    if (i > 0) {
      // Equal neighbours are allowed, since records that tie at every level may come out in either
      // order.
      ASSERT_LE(CompareSortKeys(&context, &order[i - 1], &order[i]), 0) << i;
    }
  }
}

}  // namespace
