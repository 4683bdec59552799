/*
 * Checks generated TsvTable data against the texts expected of it, read through Cell, ColumnName
 * and Column. The fixture table covers escapes, empty cells and repeated texts, the empty table a
 * header without rows, and a second folder's table a clash of names.
 */
#include "platform/testdata/tsv_empty_table.h"
#include "platform/testdata/other/tsv_fixture_table.h"
#include "platform/testdata/tsv_fixture_table.h"
#include "platform/tsv_table.h"

#include <gtest/gtest.h>

#include <cstddef>

using platform_testdata::kTsvFixtureTable;
using platform_testdata::kTsvEmptyTable;

TEST(TsvTable, CellsHoldTheirUnescapedTexts) {
  const TsvTable& table = kTsvFixtureTable;
  const char* const expected[][3] = {
      {"one", "plain", ""},
      {"two", "tab\there, line\nfeed", "back\\slash"},
      {"", "", "only the last"},
      {"three", "\u00e9t\u00e9 \u20ac?", "\"quoted\"??"},
      {"one", "plain", ""},
  };
  // Both size checks are fatal because the loops index expected by the table's own counts; a
  // larger table would read past the array.
  ASSERT_EQ(table.rows, std::size(expected));
  ASSERT_EQ(table.columns, 3u);
  for (std::size_t row = 0; row < table.rows; ++row)
    for (std::size_t column = 0; column < table.columns; ++column)
      EXPECT_STREQ(table.Cell(row, column), expected[row][column]) << "row " << row << " column " << column;
  // A text that comes again is kept once.
  EXPECT_EQ(table.Cell(4, 1), table.Cell(0, 1));
  // On two const char pointers EXPECT_EQ compares addresses, so the empty text too is stored once.
  EXPECT_EQ(table.Cell(2, 0), table.Cell(0, 2));
}

TEST(TsvTable, ColumnFindsAWholeNameOrGivesTheColumnCount) {
  const TsvTable& table = kTsvFixtureTable;
  EXPECT_EQ(table.Column("key"), 0u);
  EXPECT_EQ(table.Column("note"), 2u);
  EXPECT_STREQ(table.ColumnName(1), "text");
  for (const char* absent : {"Note", "not", "notes", "", "plain"}) EXPECT_EQ(table.Column(absent), 3u) << absent;
}

TEST(TsvTable, ATableOfNoRowsKeepsItsColumns) {
  EXPECT_EQ(kTsvEmptyTable.rows, 0u);
  ASSERT_EQ(kTsvEmptyTable.columns, 1u);
  EXPECT_EQ(kTsvEmptyTable.Column("lonely column"), 0u);
  // A prefix does not match, and the answer for no match is the column count, here 1.
  EXPECT_EQ(kTsvEmptyTable.Column("lonely"), 1u);
}

TEST(TsvTable, TablesOfOneNameInTwoFoldersStayApart) {
  const TsvTable& other = platform_testdata_other::kTsvFixtureTable;
  ASSERT_EQ(other.rows, 1u);
  EXPECT_STREQ(other.Cell(0, 0), "other");
  EXPECT_EQ(kTsvFixtureTable.rows, 5u);
}
