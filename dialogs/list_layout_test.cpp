// The stored layout formats: 'COLS' bytes as the document keeps them, the sort values,
// and column collections in a library; damaged bytes are refused.
#include "dialogs/list_layout.h"

#include <gtest/gtest.h>

#include "foundation/blob_list.h"

namespace {

// A null title leaves the column's title unset, which is distinct from an empty title.
RecordListColumn Column(std::int16_t width, std::int16_t field, char kind, const char* title, const char* expression = "") {
  RecordListColumn column{width, field, kind, 0, std::nullopt, expression};
  if (title) column.title = title;
  return column;
}

}  // namespace

// The expected bytes follow from 104 / 1.5 = 69.33, truncated to 69 (0x45). The title has 7 bytes,
// an odd length, so no pad byte follows and the layout is 4 + 7 + 7 = 18 bytes long.
TEST(ListLayoutTest, ColumnsResourceHasTheStoredBytes) {
  ColumnTable table;
  table.columns.push_back(Column(104, -1, 'D', "Balance"));
  const std::string bytes = WriteColumnsResource(table, 1.5);
  const std::string expected("\x00\xFF\x00\x01\x00\x45\xFF\xFF\x44\x00\x07" "Balance", 18);
  EXPECT_EQ(bytes, expected);
  // An even-length title gets its pad byte; a calculated column stores "title [expression]".
  table.columns = {Column(90, kCalculatedField, 'D', "Margin", "Gross-Cost"), Column(50, 4, 'L', "Code")};
  table.stretch = 1;
  const std::string two = WriteColumnsResource(table, 1.0);
  // The 4-byte header and the 6 fixed bytes of the first record put its length byte at offset 10;
  // 0x13 is the 19 characters of title, blank and bracketed expression.
  EXPECT_EQ(two.substr(10, 20), "\x13Margin [Gross-Cost]");
  EXPECT_EQ(two[30], 0);  // 19 is odd: the next record starts here
  ColumnTable read;
  std::size_t position = 0;
  ASSERT_TRUE(ReadColumnsResource(two, position, 1.0, read));
  EXPECT_EQ(position, two.size());
  EXPECT_EQ(read, table);
}

// Both titles contain brackets, but the field number decides: the calculated column is split and
// the one with field 4 keeps its text whole.
TEST(ListLayoutTest, ReadingSplitsTitlesOnlyOfCalculatedColumnsAndRefusesDamage) {
  ColumnTable table;
  table.columns = {Column(80, kCalculatedField, 'L', "Margin   [Gross-Cost]"), Column(80, 4, 'L', "Odd [title]")};
  const std::string bytes = WriteColumnsResource(table, 1.0);
  ColumnTable read;
  std::size_t position = 0;
  ASSERT_TRUE(ReadColumnsResource(bytes, position, 1.0, read));
  EXPECT_EQ(read.columns[0].title, "Margin");
  EXPECT_EQ(read.columns[0].expression, "Gross-Cost");
  EXPECT_EQ(read.columns[1].title, "Odd [title]");
  EXPECT_EQ(read.stretch, -1);
  // Both titles have odd lengths, so no pad byte ends the layout and even the longest cut loses a
  // byte of the last title.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    ColumnTable untouched;
    std::size_t at = 0;
    EXPECT_FALSE(ReadColumnsResource(std::string_view(bytes).substr(0, cut), at, 1.0, untouched)) << cut;
    EXPECT_TRUE(untouched.columns.empty());
  }
  // The header promises 32767 columns and no record follows.
  const std::string huge("\x00\x00\x7F\xFF", 4);
  std::size_t at = 0;
  EXPECT_FALSE(ReadColumnsResource(huge, at, 1.0, read));
  // A title that is not UTF-8 is read as Mac Roman.
  const std::string roman("\x00\xFF\x00\x01\x00\x50\x00\x04\x4C\x00\x03\x43\x8A\x74", 14);
  at = 0;
  ASSERT_TRUE(ReadColumnsResource(roman, at, 1.0, read));
  // 0x8A cannot start a UTF-8 character; in Mac Roman it is ä, which becomes the two bytes C3 A4.
  EXPECT_EQ(read.columns[0].title, "C\xC3\xA4t");
  // A width scaled past 16 bits, read or written, stops at their end.
  const std::string wide("\x00\xFF\x00\x01\xA1\xDB\x00\x04\x4C\x00\x01\x43", 12);  // -24101
  at = 0;
  ASSERT_TRUE(ReadColumnsResource(wide, at, 1.5, read));
  // -24101 × 1.5 is about -36151, below the 16-bit range.
  EXPECT_EQ(read.columns[0].width, -32768);
  read.columns[0].width = 30000;
  // 30000 / 0.5 = 60000 is written as 32767.
  EXPECT_EQ(WriteColumnsResource(read, 0.5).substr(4, 2), "\x7F\xFF");
}

TEST(ListLayoutTest, SortValuesCarryColumnAndDirection) {
  struct Case {
    std::int16_t value, column;
    std::int32_t direction;
  };
  for (const Case& c : {Case{-3, 2, kSortBackward}, Case{1, 0, kSortForward}, Case{0, 0, kSortForward}}) {
    // The starting values differ from the expected results, so an output left unset fails the
    // test.
    std::int16_t column = 9;
    std::int32_t direction = 0;
    ReadSortValue(c.value, column, direction);
    EXPECT_EQ(column, c.column) << c.value;
    EXPECT_EQ(direction, c.direction) << c.value;
    // Value 0 is left out because it does not survive the round trip: it reads as column 0
    // forward, which is written as 1.
    if (c.value) EXPECT_EQ(SortValue(c.column, c.direction), c.value);
  }
}

TEST(ListLayoutTest, CollectionsAreStoredByNameInALibrary) {
  StBlobList library;
  ColumnTable a, b;
  a.columns = {Column(80, 4, 'L', "Code")};
  b.columns = {Column(80, 5, 'L', "Name"), Column(90, 14, 'D', "Gross")};
  StoreColumnSet(library.list, "First", a, 1.0);
  StoreColumnSet(library.list, "Second", b, 1.0);
  StoreColumnSet(library.list, "First", b, 1.0);  // replaces, keeping its id
  EXPECT_EQ(ColumnSetNames(library.list), (std::vector<std::string>{"First", "Second"}));
  EXPECT_NE(library.list.FindResource(kColumnSetType, 1), nullptr);
  EXPECT_NE(library.list.FindResource(kColumnSetType, 2), nullptr);
  ColumnTable loaded;
  ASSERT_TRUE(LoadColumnSet(library.list, "First", 1.0, loaded));
  EXPECT_EQ(loaded, b);
  // Loading compares names exactly, while the removal below ignores case.
  EXPECT_FALSE(LoadColumnSet(library.list, "first", 1.0, loaded));
  EXPECT_TRUE(RemoveColumnSet(library.list, "SECOND"));
  EXPECT_EQ(ColumnSetNames(library.list), (std::vector<std::string>{"First"}));
  StoreColumnSet(library.list, "Third", a, 1.0);
  // Once id 2 is removed the highest id left is 1, so the new collection takes 2 again.
  EXPECT_NE(library.list.FindResource(kColumnSetType, 2), nullptr);  // highest + 1
}
