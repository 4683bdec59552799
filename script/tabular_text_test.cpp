/*
 * Runs the list and table functions on small inputs and compares the whole output, so a lost
 * trailing delimiter or a changed order of equal rows fails. Most tests walk a local array of
 * cases and print the input on a mismatch. No state passes between cases, so a new one can go
 * anywhere in its array.
 */
#include "script/tabular_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

TEST(TabularText, SplitsItemsWithoutAnItemAfterAFinalDelimiter) {
  struct Case {
    // Owns the bytes that the returned views point into, so they stay valid during the comparison.
    std::string text;
    ListDelimiter delimiter;
    std::vector<std::string_view> items;
  } cases[] = {
      {"", ',', {}},
      {",", ',', {""}},
      {"a,,b", ',', {"a", "", "b"}},
      {"a,b,", ',', {"a", "b"}},
      {"a,b,,", ',', {"a", "b", ""}},
      {"a,b", std::nullopt, {"a,b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitListItems(c.text, c.delimiter), c.items) << c.text;
}

// A negative count is taken off the number of items: of three items, -1 leaves two, and -5 would
// leave fewer than none, so the result is empty. The last two cases use the 32-bit limits, where a
// plain start + count would overflow.
TEST(TabularText, ExtractsItemsByStartAndCount) {
  struct Case {
    std::string text;
    int start, count;
    ListDelimiter delimiter;
    std::string expected;
  } cases[] = {
      {"a,b,c", 0, 2, ',', "a,b"},
      {"a,b,c", 0, -1, ',', "a,b"},  // all but one
      {"a,b,c", 0, -5, ',', ""},
      {"a,b,c", 0, 99, ',', "a,b,c"},
      {"a,b,c", 1, 5, ',', "b,c"},
      {"a,b,c", 3, 1, ',', ""},      // past the last item
      {"a,b,c", -1, 2, ',', "b,c"},  // the last two
      {"a,b,c", -1, 9, ',', "a,b,c"},
      {"a\nb\nc", 0, 2, '\n', "a\nb\n"},  // every line ends with its newline
      {"a\nb\n", -1, 1, '\n', "b\n"},
      {"a,b", 0, 1, std::nullopt, "a,b"},
      {"", 0, 3, ',', ""},
      {"a,b", 2147483647, 2147483647, ',', ""},
      {"a,b", -2147483647 - 1, -2147483647 - 1, ',', ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExtractListItems(c.text, c.start, c.count, c.delimiter), c.expected)
        << c.text << " " << c.start << " " << c.count;
}

// With column 2, the rows k, b and a sort by "9", "b" and "1", since b has no second cell and
// falls back to its first; the order is a, k, b. As bytes "10" comes before "3", as numbers after
// it. 0xC3 sorts after 'z' only when bytes are compared unsigned.
TEST(TabularText, SortsRowsByOneCell) {
  struct Case {
    const char* text;
    int column;
    bool descending;
    TableSortMode mode;
    bool skipFirst;
    const char* expected;
  } cases[] = {
      {"b\t2\na\t1", 1, false, TableSortMode::kBytes, false, "a\t1\nb\t2\n"},
      {"b\t2\na\t1", 1, true, TableSortMode::kBytes, false, "b\t2\na\t1\n"},
      {"x\n3\n10", 1, false, TableSortMode::kNumeric, true, "x\n3\n10\n"},
      {"x\n3\n10", 1, false, TableSortMode::kBytes, true, "x\n10\n3\n"},
      {"k\t1\tz\nj\t2\ty\n", 2, true, TableSortMode::kBytes, false, "j\t2\ty\nk\t1\tz\n"},
      {"k\t1\tz\nj\t2\ty\n", -1, false, TableSortMode::kBytes, false, "j\t2\ty\nk\t1\tz\n"},  // from the right
      {"k\t1\tz\nj\t2\ty\n", 0, false, TableSortMode::kBytes, false, "j\t2\ty\nk\t1\tz\n"},
      {"k\t9\nb\na\t1\n", 2, false, TableSortMode::kBytes, false, "a\t1\nk\t9\nb\t\n"},  // no cell 2: by cell 1
      {"b\nB\na\n", 1, false, TableSortMode::kCaseless, false, "a\nb\nB\n"},  // equal keys keep their order
      {"b\nB\na\n", 1, false, TableSortMode::kBytes, false, "B\na\nb\n"},
      {"\xC3\xA9\nz\n", 1, false, TableSortMode::kBytes, false, "z\n\xC3\xA9\n"},  // unsigned bytes
      {"nan\n2\n-1\nx\n", 1, false, TableSortMode::kNumeric, false, "-1\nx\n2\nnan\n"},  // no number: 0; NaN last
      {"a\tb\nc\td\te\nf\n", 1, false, TableSortMode::kBytes, false, "a\tb\nc\td\nf\t\n"},  // first row's width
      {"\nb\na\n", 1, false, TableSortMode::kBytes, false, "\na\nb\n"},  // an empty first row keeps one cell
      {"", 1, false, TableSortMode::kBytes, false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScriptTableSort(c.text, c.column, c.descending, c.mode, c.skipFirst, '\n'), c.expected) << c.text;
  // The output ends with the row delimiter even though the input did not.
  EXPECT_EQ(ScriptTableSort("b;a", 1, false, TableSortMode::kBytes, false, ';'), "a;b;");
  EXPECT_EQ(SortTabularString("b\na", '\n'), "a\nb\n");
  EXPECT_EQ(SortTabularString("b", '\n'), "b");  // one byte: as it is
}

TEST(TabularText, CaselessOrderFoldsOnlyAsciiLetters) {
  using namespace std::string_view_literals;
  EXPECT_EQ(CaselessOrder("abc", "ABC"), 0);
  EXPECT_LT(CaselessOrder("ab", "ABc"), 0);  // a proper prefix first
  EXPECT_LT(CaselessOrder("a", "_"), 0);     // compared upper-cased: 'A' before '_'
  // Bytes above 0x7F are not folded, so these compare as 0xE9 against 0xC9.
  EXPECT_GT(CaselessOrder("\xE9", "\xC9"), 0);
  // The sv suffix keeps the length; as plain C strings both would end at the zero byte and compare
  // equal.
  EXPECT_LT(CaselessOrder("a\0b"sv, "A\0C"sv), 0);  // past a zero byte
}

TEST(TabularText, TransposesRowsIntoColumns) {
  EXPECT_EQ(TransposeTabularText("a\tb\nc\td"), "a\tc\nb\td\n");
  EXPECT_EQ(TransposeTabularText("a\tb\tc\nd\n"), "a\td\nb\t\nc\t\n");  // a short row gives empty cells
  EXPECT_EQ(TransposeTabularText("a\nb\tc\n"), "a\tb\n");               // cells past the first row's dropped
  EXPECT_EQ(TransposeTabularText(""), "");
  // Transposing twice restores the text because both rows have three cells; uneven rows would be
  // padded or cut.
  EXPECT_EQ(TransposeTabularText(TransposeTabularText("1\t2\t3\n4\t5\t6\n")), "1\t2\t3\n4\t5\t6\n");
}

}  // namespace
