// Accumulators and their variables, written colours and the loop source table.
#include "reports/interp/report_accumulator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "records/loop_sources.h"
#include "reports/interp/report_interpreter.h"

namespace {

TEST(AccumulatorTest, CountsAdditionsAndCombinesColumnByColumn) {
  CAccumulator a, b;
  a.Init("A", {3, 3, 17});
  b.Init("B", {3, 3});
  EXPECT_TRUE(a.AddToColumn(1, 5));
  EXPECT_TRUE(a.AddToColumn(2, 0));  // nothing added, still counted
  EXPECT_EQ(a.mCount, 2u);
  EXPECT_FALSE(a.AddToColumn(4, 1));  // outside the slots: refused, not a crash
  EXPECT_FALSE(a.StashColumn(0, 1));
  EXPECT_TRUE(b.StashColumn(2, 7));
  EXPECT_EQ(b.mCount, 0u);  // stashing is no addition

  // Subtracting A from B as the Accumulator Op does leaves A unchanged.
  a.Negate();
  b.Add(a);
  a.Negate();
  EXPECT_EQ(a.ValueAt(1), 5);
  EXPECT_EQ(b.ValueAt(1), -5);
  EXPECT_EQ(b.ValueAt(2), 7);
  EXPECT_EQ(b.mCount, 2u);
  EXPECT_EQ(b.ValueAt(3), 0);  // B has no third slot

  // Negating 0 gives -0, which still equals 0.
  b.Clear();
  b.Negate();
  EXPECT_TRUE(std::signbit(b.ValueAt(1)));
  EXPECT_EQ(b.ValueAt(1), 0);

  b.Resize({3, 3, 3, 18});
  EXPECT_EQ(b.ColumnCount(), 4);
  EXPECT_EQ(b.mSlots[3].columnType, 18);
}

TEST(AccumulatorTest, NamesReadTheCurrentAccumulatorColumn) {
  CAccumulator a;
  a.Init("Net", {3, 3});
  a.StashColumn(2, 42);
  ScriptValue value;
  a.GetValue(value);
  EXPECT_EQ(value.payload.number, 0);  // no current column
  {
    AccumulatorColumnScope column{2};
    a.GetValue(value);
    EXPECT_EQ(value.payload.number, 42);
    CAccumColVar count(&a, -1), second(&a, 2), beyond(&a, 9);
    a.AddToColumn(1, 1);
    count.GetValue(value);
    EXPECT_EQ(value.payload.number, 1);
    second.GetValue(value);
    EXPECT_EQ(value.payload.number, 42);
    beyond.GetValue(value);
    EXPECT_EQ(value.payload.number, 0);
  }
  EXPECT_EQ(gCurrentAccumulatorColumn, 0);
}

TEST(ReportColourTest, WrittenColoursGiveTheirValues) {
  struct Case {
    const char* text;
    RepColour colour;
  };
  const Case cases[] = {
      {"#00FF00", {0, 255, 0, 0}},   {"#ff0000", {255, 0, 0, 0}},  // lower-case digits are read too
      {"#12G", {255, 255, 255, 0}},  // not a hexadecimal digit: white
      {"3", {214, 0, 214, 0}},       {"cyan", {0, 126, 210, 0}},  {"BROWN", {102, 51, 0, 0}},
      {"Purple", {0, 0, 0, 0}},      {"", {0, 0, 0, 0}},          {"16711680", {255, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(RepColourFromRef(ParseColour(c.text)), c.colour) << c.text;
  EXPECT_EQ(RepColourFromRef(ColourFromNumber(4)), (RepColour{0, 126, 210, 0}));
  EXPECT_EQ(RepColourFromRef(ColourFromNumber(0x0000FF)), (RepColour{0, 0, 255, 0}));
}

TEST(ReportLoopSourceTest, CodesMapToTables) {
  const std::pair<std::int32_t, std::int16_t> cases[] = {{0, -1}, {99, -1}, {1, 0},   {2, 1},   {5, 2},  {7, 5},
                                                         {8, 6},  {11, 10}, {27, 9},  {34, 27}, {26, -2}, {35, -2}};
  for (const auto& [code, table] : cases) EXPECT_EQ(ForEachToFile(code), table) << code;
}

TEST(ReportVariableTest, TwentyFourNamesInOrder) {
  EXPECT_EQ(ReportVariableCount(), 24);
  EXPECT_STREQ(ReportVariableName(1), "ColPer");
  EXPECT_STREQ(ReportVariableName(13), "PeriodNum");
  EXPECT_STREQ(ReportVariableName(24), "ColID");
  EXPECT_STREQ(ReportVariableName(25), "");
}

}  // namespace
