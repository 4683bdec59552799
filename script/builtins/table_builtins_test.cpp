// The table and tabular-text built-ins through the real parser: tables built, accumulated,
// searched and read; tabular text sorted, transposed and cut; and the table of their errors.
#include "script/builtins/table_builtins.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/log.h"
#include "script/builtins/builtin_test_util.h"
#include "script/record_evaluation.h"

namespace {

using builtin_test::BuiltinTest;

class TableBuiltinsTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    // Two keys, two value columns: a 1 2, b 3 4.
    Keep("t", "TableAccumulate(TableAccumulate(CreateTable(2), \"a\", 1, 2), \"b\", 3, 4)");
    SetText("rows", "b\t2\na\t1");
    SetText("numbers", "x\n3\n10");
    SetText("grid", "a\tb\nc\td");
    SetText("nl", "\n");
    SetText("infText", "\tv\nk\tinf\n");
    SetText("crKey", "a\rb");
    SetText("lfKey", "k\n");
  }
};

TEST_F(TableBuiltinsTest, BuildsAccumulatesAndFindsRows) {
  ExpectCases({
      {"TableAccumulate(CreateTable(), \"x\", 5, 6)", "\tvalue\tvalue\nx\t5.0000\t6.0000\n"},
      {"CreateTable(2)", "\tvalue\tvalue\n"},
      {"CreateTable(0)", "\n"},  // out of 1..100: no columns
      {"CreateTable(101)", "\n"},
      {"CreateTable(\"2\")", "\n"},
      {"CreateTable(2.9)", "\tvalue\tvalue\n"},  // truncated
      {"TableAccumulateColumn(CreateTable(3), \"n\", 2, 7)", "\tvalue\tvalue\tvalue\nn\t0.0000\t7.0000\t0.0000\n"},
      {"TableAccumulate(t, \"A\", 10, 10, 10)", "\tvalue\tvalue\na\t11.0000\t12.0000\nb\t3.0000\t4.0000\n"},
      {"TableAccumulate(infText, \"j\", 2)", "\tv\nk\tinf\nj\t2.0000\n"},  // text becomes a table
      {"TableFind(TableAccumulate(TableAccumulate(CreateTable(3), \"b\", 1), \"a\", 1), \"A\")", "2"},
      {"TableFind(t, \"B\")", "2"},
      {"TableFind(t, \"c\")", "0"},
      {"TableFind(\"k\\nx\\n\", \"x\")", "1"},
  });
}

TEST_F(TableBuiltinsTest, AccumulatingChangesTheSharedTable) {
  Keep("u", "t");
  EXPECT_EQ(Shown("TableAccumulateColumn(u, \"c\", 1, 5)"), "\tvalue\tvalue\na\t1.0000\t2.0000\nb\t3.0000\t4.0000\nc\t5.0000\t0.0000\n");
  EXPECT_EQ(Shown("TableGet(t)"), "3");  // t and u are one table
  EXPECT_EQ(Shown("TableAccumulate(t)"), Shown("u"));
}

TEST_F(TableBuiltinsTest, GetsCountsKeysAndValues) {
  ExpectCases({
      {"TableGet(t)", "2"},
      {"TableGet(CreateTable())", "0"},
      {"TableGet(t, 1, 0)", "a"},
      {"TableGet(t, 2.9, 1)", "3"},
      {"TableGet(t, \"B\", 2)", "4"},
      {"TableGet(t, \"zz\", 1)", "0"},
      {"TableGet(t, \"zz\", 0)", ""},
  });
  EXPECT_EQ(Shown("TableGet(infText, \"k\", 1) > 1000000"), "1");
  EXPECT_EQ(GetLastMessage(), kTableGetTextWarning);
  mParser.mCheckOnly = true;  // the checking pass gives 0 for what would be out of range
  EXPECT_EQ(Shown("TableGet(t, 99, 1)"), "0");
  mParser.mCheckOnly = false;
}

TEST_F(TableBuiltinsTest, SortsAndTransposesTabularText) {
  ExpectCases({
      {"Sort(rows, 1)", "a\t1\nb\t2\n"},
      {"Sort(rows, 1, 0, 1)", "b\t2\na\t1\n"},
      {"Sort(rows, 2, 1)", "a\t1\nb\t2\n"},
      {"Sort(numbers, 1, 1, 0, 1)", "x\n3\n10\n"},
      {"Sort(numbers, 1, 0, 0, 1)", "x\n10\n3\n"},
      {"Transpose(grid)", "a\tc\nb\td\n"},
      // A table comes back a table: sorted descending below its header row.
      {"TableGet(Sort(t, 2, 1, 1, 1), 1, 0)", "b"},
  });
}

TEST_F(TableBuiltinsTest, CutsListsAndCells) {
  ExpectCases({
      {"Head(\"a,b,c\", 2, \",\")", "a,b"},
      {"Head(\"a,b,c\", -1, \",\")", "a,b"},
      {"Head(\"a,b,c\", 2.9, \",;\", \"ignored\")", "a,b"},
      {"Head(\"a,b,c\", 2, \"\")", "a,b,c"},  // no delimiter: one item
      {"Head(numbers, 2, nl)", "x\n3\n"},
      {"Tail(\"a,b,c\", 2, \",\")", "b,c"},
      {"Tail(\"a\xC3\xA9" "b\", 1, \"\xC3\xA9\")", "a\xC3\xA9" "b"},  // a high byte is no delimiter
      {"Slice(\"a,b,c\", 0, \",\")", "c"},
      {"Slice(\"a,b,c\", 2, \",\")", "b"},
      {"Slice(\"a,b,c\", 4, \",\")", ""},
      {"Dice(grid, 1, 2)", "b\n"},  // the last column keeps the row's newline
      {"Dice(grid, 2, 1)", "c"},
      {"Dice(grid, 3, 1)", ""},
  });
}

TEST_F(TableBuiltinsTest, RaisesTheErrorsOfItsArguments) {
  ExpectErrors({
      {"CreateTable(1, 2)", 0},
      {"TableAccumulate()", 6},
      {"TableAccumulate(t, \"k\")", 6},
      {"TableAccumulate(t, crKey, 1)", 35},
      {"TableAccumulate(t, lfKey, 1)", 35},
      {"TableAccumulateColumn(t, \"k\", 1)", 6},
      {"TableAccumulateColumn(t, \"k\", 0, 1)", 23},
      {"TableAccumulateColumn(t, \"k\", 3, 1)", 23},
      {"TableAccumulateColumn(CreateTable(), \"k\", 1, 1)", 23},
      {"TableAccumulateColumn(t, crKey, 1, 1)", 35},
      {"TableFind(t)", 6},
      {"TableGet()", 6},
      {"TableGet(t, 1)", 6},
      {"TableGet(t, 1, 0, 0)", 6},
      {"TableGet(t, 99, 1)", 23},
      {"TableGet(t, 0, 0)", 23},
      {"TableGet(t, 1, 3)", 23},
      {"TableGet(t, 1, -1)", 23},
      {"TableGet(t, \"zz\", 3)", 23},
      {"Sort(rows)", 6},
      {"Transpose()", 6},
      {"Transpose(rows, rows)", 6},
      {"Head(\"a\", 1)", 6},
      {"Tail(\"a\", 1, \",\", 1)", 6},
      {"Slice(\"a\", 1)", 6},
      {"Dice(grid, 1)", 6},
  });
  // Refused while a stored expression is evaluated per record; CreateTable still runs while
  // a script property's initial value is computed.
  SavedFlagRestorer recordEvaluation;
  ExpectErrors({{"Sort(rows, 1)", 48}, {"Transpose(grid)", 48}, {"CreateTable()", 48}, {"Head(grid, 1, nl)", 0}});
  gArraysAllowed = true;
  ExpectErrors({{"CreateTable(2)", 0}, {"Sort(rows, 1)", 48}});
  gArraysAllowed = false;
}

}  // namespace
