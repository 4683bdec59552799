/*
 * Checks the string lookups against the real generated tables, so changing a listed text, a list's
 * length or the number of lists means updating the expected values here. The copy, append and
 * icon-name helpers are tested with small strings and a table of their own.
 */
#include "foundation/builtin_strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

std::string Text(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

std::string IndString(std::int16_t id, std::int16_t index) {
  Str255 out;
  // If GetIndString left the buffer alone, its length byte would be 0xEE and Text would return 238
  // bytes instead of an empty string.
  std::memset(out, 0xEE, sizeof out);
  GetIndString(out, id, index);
  return Text(out);
}

TEST(GetIndString, LooksUpByListAndIndex) {
  struct Case {
    std::int16_t id, index;
    const char* expected;
  };
  // List 128 has 9 strings, so 9 is the last valid index and 10 the first one outside.
  const Case cases[] = {
      {128, 2, "closing"},
      {128, 3, "Undo "},
      {128, 9, "Hide Help Window"},
      {128, 0, ""},
      {128, 10, ""},
      {128, -1, ""},
      {134, 1, ""},  // no such list
      {131, 3, ""},  // an empty string inside a list
      {131, 7, "Stock Revaluation"},
      {133, 16, "Purchase Order"},
      {155, 6, "Creditor\u2019s Credit Note"},
      {1030, 2, " \u2260 "},
      {1030, 16, ""},
      {200, 5, "Profit and Loss"},
      {205, 9, "AR"},
      {1127, 1, "New Zealand"},
      {1127, 17, "Canada (HST)"},
      {1029, 1, "OurRef"},
      {1029, 28, "Colour"},
      {1024, 1, "Transaction.OurRef"},
      {1027, 1, "Transaction.AccRecMove"},
      {145, 63, "_end"},
      {154, 24, "ColID"},
      {456, 1, "AUD - Australian Dollars"},
      {456, 9, "ZAR - Rand"},
      {456, 10, "(-"},
      {456, 11, "AED - UAE Dirham"},
      {456, 175, "ZWD - Zimbabwe Dollar"},
      {2999, 1, "Sort Box!Click to reverse the current sort order."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IndString(c.id, c.index), c.expected) << "list " << c.id << " string " << c.index;
  }
}

TEST(GetIndString, EveryListHasItsNumberOfStrings) {
  struct Case {
    std::int16_t id, count;
  };
  const Case cases[] = {{128, 9}, {132, 57}, {136, 88}, {138, 108}, {139, 50}, {144, 67}, {145, 63},
                        {146, 94}, {152, 20}, {153, 37}, {456, 175}, {1026, 40}, {2029, 27}, {2999, 10}};
  for (const Case& c : cases) EXPECT_EQ(CountIndStrings(c.id), c.count) << "list " << c.id;
  EXPECT_EQ(CountIndStrings(134), 0);
  std::set<std::int16_t> ids;
  for (const StringListRow* row = gStringListTable; row->id; ++row) {
    // A lookup stops at the first row with the id, so the strings of a second row with the same id
    // could never be reached.
    EXPECT_TRUE(ids.insert(row->id).second) << "list " << row->id << " twice";
    EXPECT_TRUE(row->id >= 128 && row->id <= 2999);
  }
  EXPECT_EQ(ids.size(), 62u);
}

TEST(GetIndString, SampleValuesStartWithTheirTypeLetter) {
  for (std::int16_t id : {1146, 1147, 1154, 2021, 2022, 2023, 2024, 2025, 2026, 2027, 2028, 2029}) {
    for (std::int16_t i = 1; i <= CountIndStrings(id); ++i) {
      std::string value = IndString(id, i);
      ASSERT_FALSE(value.empty()) << id << "/" << i;
      // The first letter must be t, n or d.
      EXPECT_NE(std::string("tnd").find(value[0]), std::string::npos) << id << "/" << i << " " << value;
    }
  }
}

TEST(PStrHelpers, CopyAndAppend) {
  Str255 text = {3, 'a', 'b', 'c'};
  Str255 copy;
  PStrCopy(text, copy);
  EXPECT_EQ(Text(copy), "abc");
  Str255 empty = {0};
  PStrCopy(empty, copy);
  EXPECT_EQ(copy[0], 0);

  AppendCString(text, "de");
  EXPECT_EQ(Text(text), "abcde");
  Str255 nearlyFull;
  // One byte is free: 'y' fills it and 'z' is dropped.
  nearlyFull[0] = 254;
  std::memset(nearlyFull + 1, 'x', 254);
  AppendCString(nearlyFull, "yz");
  EXPECT_EQ(nearlyFull[0], 255);
  EXPECT_EQ(nearlyFull[255], 'y');
}

TEST(IconNameFor, TableThenNumberThenNothing) {
  static const unsigned char kSales[] = "\x05sales";
  static const unsigned char kLogo[] = "\x04logo";
  static const IconNameRow kTable[] = {{kSales, "ICON200"}, {kLogo, "LOGO"}, {nullptr, nullptr}};
  // The table pointer is global, so the old value is kept and put back at the end for the tests
  // that follow.
  const IconNameRow* saved = IconNameTable;
  IconNameTable = kTable;
  struct Case {
    const char* name;
    const char* expected;
  };
  // "sale" is only the beginning of a table name and must not match; "1234" is in no row and falls
  // through to the number form.
  const Case cases[] = {{"SALES", "ICON200"}, {"Logo", "LOGO"}, {"1234", "ICON1234"}, {"x1", ""}, {"", ""},
                        {"sale", ""}};
  for (const Case& c : cases) {
    Str255 name;
    name[0] = std::uint8_t(std::strlen(c.name));
    // No terminator is copied; the length byte alone marks the end of the name.
    std::memcpy(name + 1, c.name, name[0]);
    EXPECT_STREQ(IconNameFor(name), c.expected) << c.name;
  }
  IconNameTable = saved;
}

}  // namespace
