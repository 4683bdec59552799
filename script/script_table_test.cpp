#include "script/script_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "script/script_value.h"
#include "script/value_conversions.h"

namespace {

std::string TextOf(const ScriptTable& table) {
  std::string text;
  ScriptTableToText(table, text);
  return text;
}

ScriptTable Parsed(const std::string& text) {
  ScriptTable table;
  ScriptTableFromText(text, table);
  return table;
}

TEST(ScriptTable, WritesHeaderAndRowsAndReadsThemBack) {
  ScriptTable table;
  ScriptTableAccumulateRow(table, "x", {5, 6});
  ScriptTableAccumulateRow(table, "y", {1.23456, -std::numeric_limits<double>::infinity()});
  ScriptTableAccumulateRow(table, "X", {1, std::nan("")});  // the key of row x, letter case ignored
  const std::string text = TextOf(table);
  EXPECT_EQ(text, "\tvalue\tvalue\nx\t6.0000\tinf\ny\t1.2346\t-inf\n");  // not-a-number shows as inf

  ScriptTable back = Parsed(text);
  EXPECT_EQ(back.keyColumn->header, "");  // the key header is not written
  ASSERT_EQ(back.Rows(), 2u);
  EXPECT_EQ(back.Value(1, 0), std::numeric_limits<double>::infinity());
  EXPECT_EQ(back.Value(1, 1), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(TextOf(back), text);

  ScriptTable bare;  // without key column: the header row only
  bare.valueColumns.resize(2);
  bare.valueColumns[1].values = {3};
  EXPECT_EQ(TextOf(bare), "\tvalue\tvalue\n");
  EXPECT_EQ(TextOf(ScriptTable()), "\n");
  EXPECT_FALSE(Parsed("\n").keyColumn);  // and back to a table without columns
  EXPECT_FALSE(Parsed("").keyColumn);
  EXPECT_EQ(TextOf(Parsed("\nalice\nbob\n")), "\nalice\nbob\n");  // keys without value columns
}

TEST(ScriptTable, ParsesCellsAsNumbersAndRowsToTheHeaderWidth) {
  ScriptTable table = Parsed("k\ta\tb\nr1\t1,234.5\n\t7abc\tinf\textra\nr3\tx\t-2e3\n");
  ASSERT_EQ(table.valueColumns.size(), 2u);
  EXPECT_EQ(table.keyColumn->header, "k");
  EXPECT_EQ(table.valueColumns[1].header, "b");
  EXPECT_EQ(table.keyColumn->keys, (std::vector<std::string>{"r1", "", "r3"}));
  struct Cell {
    std::size_t column, row;
    double value;
  } cells[] = {{0, 0, 1234.5}, {1, 0, 0},  // commas dropped; a missing cell is 0
               {0, 1, 7},      {1, 1, std::numeric_limits<double>::infinity()},  // trailing text ignored
               {0, 2, 0},      {1, 2, -2000}};
  for (const Cell& c : cells) EXPECT_EQ(table.Value(c.column, c.row), c.value) << c.column << "," << c.row;
  EXPECT_EQ(TableCellNumber(std::string(70, '1') + ",5"), std::strtod(std::string(61, '1').c_str(), nullptr));  // 61 kept

  std::string wide = "k";
  for (int i = 0; i < 150; ++i) wide += "\tc";
  EXPECT_EQ(ScriptTableFromText(wide + "\nr\n", table = ScriptTable()), kMaxScriptTableColumns);
}

TEST(ScriptTable, FindsKeysIgnoringCaseAndKeepsBisectionInItsOwnOrder) {
  ScriptTable table;
  for (const char* key : {"b", "d", "c"}) ScriptTableAccumulateRow(table, key, {1});
  EXPECT_FALSE(table.keyColumn->ascending);
  EXPECT_EQ(ScriptTableFindKey(table, "C"), 2);
  EXPECT_EQ(ScriptTableFindKey(table, "e"), -1);
  EXPECT_EQ(ScriptTableFindKey(ScriptTable(), "e"), -1);

  // "_" sorts before "a" in bytes but after it ignoring case: the key column stops
  // bisecting at "a", so a second "a" finds its row instead of adding a duplicate.
  ScriptTable mixed;
  for (const char* key : {"_", "a", "A", "_"}) ScriptTableAccumulateRow(mixed, key, {1});
  EXPECT_EQ(mixed.keyColumn->keys, (std::vector<std::string>{"_", "a"}));
  EXPECT_EQ(mixed.Value(0, 0), 2);
  EXPECT_EQ(mixed.Value(0, 1), 2);

  ScriptTable ascending;  // many keys in order: found by bisection
  for (int i = 0; i < 200; ++i) ScriptTableAccumulateRow(ascending, "k" + std::to_string(1000 + i), {double(i)});
  for (int i = 0; i < 200; i += 7) ScriptTableAccumulateRow(ascending, "K" + std::to_string(1000 + i), {1});
  EXPECT_TRUE(ascending.keyColumn->ascending);
  EXPECT_EQ(ascending.Rows(), 200u);
  EXPECT_EQ(ascending.Value(0, 14), 15);
}

TEST(ScriptTable, AccumulatesIntoExistingColumnsOnly) {
  ScriptTable table;
  table.keyColumn.emplace();
  table.valueColumns.resize(3);
  ScriptTableAccumulateRow(table, "n", {0, 7});  // short: zeros elsewhere
  ScriptTableAccumulateRow(table, "n", {1, 1, 1, 1});  // long: the fourth is ignored
  EXPECT_EQ(TextOf(table), "\tvalue\tvalue\tvalue\nn\t1.0000\t8.0000\t1.0000\n");

  ScriptTable none;  // no key column and no values: the key alone
  ScriptTableAccumulateRow(none, "k", {});
  EXPECT_EQ(TextOf(none), "\nk\n");
}

TEST(ScriptTable, CoercesTextAndSharesTables) {
  ValueTextModes modes;
  ScriptValue text;
  text.SetText("\tv\na\t2\n");
  ASSERT_TRUE(CoerceToScriptTable(modes, text));
  ASSERT_EQ(text.kind, kValueTable);
  ScriptTable* table = text.payload.table;
  EXPECT_EQ(table->Value(0, 0), 2);
  ASSERT_TRUE(CoerceToScriptTable(modes, text));
  EXPECT_EQ(text.payload.table, table);  // a table stays itself

  ScriptValue number;
  number.SetNumber(5);
  ASSERT_TRUE(CoerceToScriptTable(modes, number));  // "5": a key header, no rows
  EXPECT_EQ(number.payload.table->Rows(), 0u);
  ScriptValue error;
  error.SetError(23);
  EXPECT_FALSE(CoerceToScriptTable(modes, error));
  EXPECT_EQ(error.payload.code, 23);
  text.Clear();
  number.Clear();
}

}  // namespace
