#include "foundation/string_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "foundation/failure.h"
#include "foundation/pstring.h"

namespace {

constexpr std::int32_t kKeyWidth = 12;

// A key area of kKeyWidth bytes holding text as a length-prefixed string.
struct Key {
  explicit Key(const char* text) {
    std::memset(bytes, 0, sizeof bytes);
    bytes[0] = static_cast<unsigned char>(std::strlen(text));
    std::memcpy(bytes + 1, text, bytes[0]);
  }
  unsigned char bytes[256];
};

std::string Keys(const CStringTable& table) {
  std::string keys;
  Str255 key;
  for (std::int32_t i = 0; i < table.Count(); ++i) {
    table.CopyKey(i, key);
    keys += (i ? "," : "") + std::string(reinterpret_cast<char*>(key + 1), key[0]);
  }
  return keys;
}

TEST(StringTableTest, InitAllocatesFourEntries) {
  CStringTable table(kKeyWidth, 8);
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(table.Allocated(), 4);
  EXPECT_THROW(table.Init(0, 8), FatalExit);
  EXPECT_THROW(table.Init(0x10000 + 5, -1), FatalExit);  // taken as 16-bit: 5 and -1
}

TEST(StringTableTest, AddKeepsCaselessOrderAfterEqualKeys) {
  CStringTable table(kKeyWidth, 0);
  for (const char* key : {"b", "A", "a", "ab", "B", "", "[", "Z"}) table.Add(Key(key).bytes, nullptr);
  // Only a-z fold: '[' (0x5B) sorts after 'Z'; equal keys keep their order of adding.
  EXPECT_EQ(Keys(table), ",A,a,ab,b,B,Z,[");
  EXPECT_EQ(table.Allocated(), 8);
}

TEST(StringTableTest, SearchMatchesPatterns) {
  CStringTable table(kKeyWidth, 0);
  for (const char* key : {"abcd", "xyz", ""}) table.Append(Key(key).bytes, nullptr);
  struct Case {
    const char* pattern;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"@BC@", 0}, {"AB@", 0}, {"@", 0},    {"ABCD", 0}, {"abc", -1}, {"abcde", -1},
      {"XYZ", 1},  {"@Y@", 1}, {"@q@", -1}, {"", 2},     {"x@", 1},   {"@@", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(table.Search(Key(c.pattern).bytes), c.expected) << c.pattern;
  CStringTable empty(kKeyWidth, 0);
  EXPECT_EQ(empty.Search(Key("@").bytes), -1);
}

TEST(StringTableTest, FindKeyMatchesWholeKeysWithoutPatterns) {
  CStringTable table(kKeyWidth, 8);
  const double one = 1, two = 2;
  table.Add(Key("A@B").bytes, &one);
  table.Add(Key("AXB").bytes, &two);
  EXPECT_EQ(table.FindKey(Key("axb").bytes), 1);  // "A@B" would match it as a pattern
  EXPECT_EQ(table.FindKey(Key("a@b").bytes), 0);
  EXPECT_EQ(table.FindKey(Key("AX").bytes), -1);
  const double three = 3;
  table.SetValueAt(1, &three);
  table.SetValueAt(2, &three);  // outside: nothing
  EXPECT_EQ(table.ValueAsDouble(0), 1);
  EXPECT_EQ(table.ValueAsDouble(1), 3);
  EXPECT_EQ(table.Count(), 2);
}

TEST(StringTableTest, AccumulateAndAllZero) {
  CStringTable table(kKeyWidth, 8);
  EXPECT_TRUE(table.AllZero());
  table.Accumulate(Key("rent").bytes, 10.5);
  table.Accumulate(Key("food").bytes, 2);
  table.Accumulate(Key("RENT").bytes, -10.5);
  EXPECT_EQ(Keys(table), "food,rent");
  EXPECT_EQ(table.ValueAsDouble(1), 0.0);
  EXPECT_FALSE(table.AllZero());
  table.Accumulate(Key("food").bytes, -2);
  EXPECT_TRUE(table.AllZero());

  struct Case {
    double value;
    bool zero;
  };
  const Case cases[] = {{0.0001, false}, {-0.0001, false}, {-0.00009, true}, {0.00009, true},
                        {std::numeric_limits<double>::quiet_NaN(), false}};
  for (const Case& c : cases) {
    CStringTable single(kKeyWidth, 8);
    single.Append(Key("k").bytes, &c.value);
    EXPECT_EQ(single.AllZero(), c.zero) << c.value;
  }
  CStringTable keysOnly(kKeyWidth, 0);
  EXPECT_THROW(keysOnly.Accumulate(Key("k").bytes, 1), FatalExit);
}

TEST(StringTableTest, KeysLongerThanTheirAreaAreCut) {
  CStringTable table(4, 8);  // room for 3 bytes of key
  double one = 1;
  table.Add(Key("abcdef").bytes, &one);  // the length byte says 6
  Str255 key;
  table.CopyKey(0, key);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(key + 1), key[0]), "abc");
  EXPECT_EQ(table.Search(Key("abc").bytes), 0);
  table.Add(Key("abd").bytes, &one);
  EXPECT_EQ(table.Count(), 2);
}

TEST(StringTableTest, CloneOwnsItsStorage) {
  auto* table = new CStringTable(kKeyWidth, 8);
  table->Accumulate(Key("a").bytes, 1);
  auto* copy = static_cast<CStringTable*>(table->Clone());
  copy->Accumulate(Key("a").bytes, 5);
  copy->Accumulate(Key("b").bytes, 5);
  EXPECT_EQ(table->ValueAsDouble(0), 1.0);
  EXPECT_EQ(table->Count(), 1);
  copy->Dispose();
  table->Dispose();  // a shared handle would be freed twice here
}

}  // namespace
