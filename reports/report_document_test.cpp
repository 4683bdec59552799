/*
 * Checks the in-memory report model: nesting levels, which parts take cells, the choice of new
 * column idents, and the packing of operand strings. Each test builds its own parts or document
 * through two small helpers, so no state passes between tests.
 */
#include "reports/report_document.h"

#include <gtest/gtest.h>

namespace {

std::vector<CRGPart> PartsOfKinds(std::initializer_list<std::int32_t> kinds) {
  std::vector<CRGPart> parts;
  for (std::int32_t kind : kinds) {
    CRGPart part;
    part.partKind = kind;
    parts.push_back(part);
  }
  return parts;
}

std::vector<std::int16_t> Levels(const std::vector<CRGPart>& parts) {
  std::vector<std::int16_t> levels;
  for (const CRGPart& part : parts) levels.push_back(part.nestLevel);
  return levels;
}

TEST(ReportDocument, NestLevelsFollowTheOpenersAndNeverFail) {
  auto parts = PartsOfKinds({kPartIf, kPartForEach, kPartEndFor, kPartElseIf, kPartEndIf});
  ComputeNestLevels(parts);
  EXPECT_EQ(Levels(parts), (std::vector<std::int16_t>{0, 1, 1, 0, 0}));

  // The stray End If lowers the depth to -1 and nothing restores it, so the later If starts at -1
  // and its body is at 0.
  auto stray = PartsOfKinds({kPartEndIf, kPartHeading, kPartIf, kPartBreak, kPartEndIf});
  ComputeNestLevels(stray);
  EXPECT_EQ(Levels(stray), (std::vector<std::int16_t>{-1, -1, -1, 0, -1}));
}

TEST(ReportDocument, CellsOnlyOnPartsThatTakeThemAndOnePerCrossing) {
  CReportDocument report;
  report.parts = PartsOfKinds({kPartLine, kPartPageBreak, kPartIf, kPartAccumulatorOp, kPartAccumulatorOp, kPartRemark});
  // Two parts of the same kind differ only in the operation character: 'P' takes cells, '+' does
  // not.
  report.parts[3].SetAccumulatorOp('P', "Tot", "");
  report.parts[4].SetAccumulatorOp('+', "Tot", "Other");
  struct Case {
    std::int32_t part;
    bool accepted;
  };
  // Part 7 is one past the six parts and covers the range check.
  for (Case c : {Case{1, false}, Case{2, false}, Case{3, false}, Case{4, true}, Case{5, false}, Case{6, true},
                 Case{7, false}}) {
    CRGCell cell;
    cell.partNumber = c.part;
    cell.columnNumber = 2;
    EXPECT_EQ(report.AddCell(cell), c.accepted) << "part " << c.part;
  }
  CRGCell again;
  again.partNumber = 6;
  again.columnNumber = 2;
  EXPECT_FALSE(report.AddCell(again));
  again.columnNumber = 1;
  ASSERT_TRUE(report.AddCell(again));
  // Only parts 4 and 6 took a cell in the loop; column 1 of part 6 is the third, and sorts between
  // them.
  ASSERT_EQ(report.cells.size(), 3u);
  EXPECT_EQ(report.cells[0].partNumber, 4);  // key order, whatever the order of adding
  EXPECT_EQ(report.FindCell(6, 1), &report.cells[1]);
  EXPECT_EQ(report.FindCell(6, 3), nullptr);
}

TEST(ReportDocument, NewColumnTakesTheFirstFreeIdentAboveTheCount) {
  CReportDocument report;
  for (const char* ident : {"COL1", "col2", "COL4"}) {
    CRGColumn column;
    column.ident = ident;
    report.columns.push_back(column);
  }
  // With three columns the search starts at COL4, which is taken, so COL5 is the answer.
  EXPECT_EQ(report.NewColumn().ident, "COL5");
  report.columns[2].ident = "C@";  // no wildcard: nothing else counts as taken
  EXPECT_EQ(report.NewColumn().ident, "COL4");
}

TEST(ReportDocument, SpecLayoutsByKind) {
  CRGPart range;
  range.SetRange("1000", "1999");
  EXPECT_EQ(range.RangeFirst(), "1000");
  EXPECT_EQ(range.RangeLast(), "1999");
  CRGPart op;
  op.SetAccumulatorOp('=', "Net", "Sales - Costs");
  EXPECT_EQ(op.AccumulatorName(), "Net");
  EXPECT_EQ(op.AccumulatorOperand(), "Sales - Costs");
  // '=' has code 61, and 2 + 3 + 13 = 18 bytes fit in it. In the next case 2 + 20 + 22 = 44 is one
  // more than '+' allows.
  EXPECT_TRUE(CRGPart::AccumulatorOpFits('=', 3, 13));
  EXPECT_FALSE(CRGPart::AccumulatorOpFits('+', 20, 22));  // '+' keeps 43 bytes
  CRGColumn column;
  column.SetCalculation("COL1", '%', "COL2");
  EXPECT_EQ(column.FormulaFirst(), "COL1");
  EXPECT_EQ(column.FormulaOperator(), '%');
  EXPECT_EQ(column.FormulaSecond(), "COL2");
}

}  // namespace
