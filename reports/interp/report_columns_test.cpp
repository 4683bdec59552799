// Column values of ledgers (period, year-to-date, balance, budget and calculated columns),
// the period each column type stands for, totals lines and column headings, and the width
// rule and Zero is Blank of cells.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "records/ledger.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "reports/interp/report_run_test_util.h"

namespace {

using namespace interp_test;

// Each test builds a CReportDocument in memory, calls Start and then drives the interpreter's
// methods directly, so members that a run would set, such as partNumber and columnNumber, are set
// by hand where a test needs them.
class ColumnValuesTest : public ReportRunTest {
 protected:
  // Opens the device and reads the report into the interpreter for period 202.
  void Start(const CReportDocument& doc) {
    report = std::make_unique<CReport>();
    report->Setup("Columns", nullptr, nullptr);
    report->textResult = &output;
    ASSERT_TRUE(report->OpenReport(kReportTextInMemory, 0));
    terp = std::make_unique<CRGTerp>();
    terp->Init(report.get());
    ASSERT_TRUE(terp->ReadReport(doc, nullptr));
    ReportParams params;
    params.fromPeriod = params.toPeriod = 202;
    // ApplySettings comes after ReadReport because both write headerFlags. It also takes period
    // from fromPeriod, so 202 is the run period of every test that uses Start.
    terp->ApplySettings(params, doc.reportFlags, true, nullptr, nullptr);
    terp->period = 202;
  }
};

CRGColumn Periodic(std::int32_t type, const std::string& ident, std::int16_t parameter = 0) {
  CRGColumn column = MakeColumn(type, ident, "=ColPer", 70, 3);
  column.periodParameter = parameter;
  column.signs = 3;
  return column;
}

TEST_F(ColumnValuesTest, LedgerLinesShowPeriodYearToDateAndCalculatedColumns) {
  // Account 1000 sorts before 4000, and the loop below relies on that: index 1 is the income
  // ledger whose sign is turned.
  book_test::AddLedger("1000", "", "BA", {{112, 100}, {201, 150}, {202, 120}}, {{201, 10}, {202, 20}, {203, 30}});
  book_test::AddLedger("4000", "", "IN", {{201, -40}, {202, -100}}, {{202, -70}});
  CReportDocument doc;
  doc.reportFlags = 0;
  // Columns count from 1 in the accumulators but from 0 in this vector. Code is column 1 and Mov
  // column 2, so columns[8] (Diff) is read back with ValueAt(9) and columns[9] (Half) with
  // ValueAt(10).
  doc.columns = {MakeColumn(0, "Code", "Code", 50), Periodic(3, "Mov"), Periodic(4, "Prev"), Periodic(5, "Ytd"),
                 Periodic(19, "Bal"), Periodic(9, "Bud"), Periodic(24, "Next", 1), Periodic(22, "LastYear"),
                 MakeColumn(17, "Diff", "Bal-Mov", 70), MakeColumn(18, "Half", "Half", 70),
                 MakeColumn(17, "Pct", "Mov%Bal", 70)};
  doc.columns[8].SetCalculation("Bal", '-', "Mov");
  // The formula is a length byte followed by its characters: "Bal / 2" has 7 of them, and the copy
  // starts at index 1.
  doc.columns[9].formula[0] = 7;
  std::memcpy(doc.columns[9].formula.data() + 1, "Bal / 2", 7);
  doc.columns[10].SetCalculation("Mov", '%', "Bal");
  Start(doc);

  terp->PrintColumnHeadings(true, false);
  Owned<CSelection> selection(NewSelection(kLedgerTable));
  selection->SelectAll();
  selection->SortByKey(1, kDirectionAscending);
  Owned<CRecord> record(NewRecordForTable(kLedgerTable));
  record->AttachSelection(selection.get());
  for (std::int32_t i = 0; i < selection->Count(); ++i) {
    ASSERT_TRUE(record->LoadAt(i));
    auto& ledger = static_cast<CLedger&>(*record);
    // Both accumulators are emptied for each ledger, so a figure left by the previous ledger
    // cannot satisfy an expectation by accident.
    terp->LineAccumulator().Clear();
    terp->AdjAccumulator().Clear();
    terp->ComputeLineValues(ledger, true, true);
    const CAccumulator& line = terp->LineAccumulator();
    EXPECT_DOUBLE_EQ(line.ValueAt(2), ledger.RActual(202));
    EXPECT_DOUBLE_EQ(line.ValueAt(3), ledger.RActual(201));
    EXPECT_DOUBLE_EQ(line.ValueAt(4), ledger.RYearToDate(202));
    EXPECT_DOUBLE_EQ(line.ValueAt(5), ledger.RBalance(202));
    EXPECT_DOUBLE_EQ(line.ValueAt(6), ledger.RBudget(202, false));
    EXPECT_DOUBLE_EQ(line.ValueAt(7), 0);  // a later period without the budget flags
    // The LastYear column reads the balance of the same period one year earlier, so run period 202
    // gives 102.
    EXPECT_DOUBLE_EQ(line.ValueAt(8), ledger.RBalance(102));
    // Income shows with its sign turned (Adjusted signs); calculations read the adjusted values.
    const double sign = i == 1 ? -1 : 1;
    EXPECT_DOUBLE_EQ(terp->AdjAccumulator().ValueAt(5), sign * ledger.RBalance(202));
    // The sign is applied to the whole difference because both operands were already turned in the
    // adjusted accumulator: for ledger 4000 the result is -(balance - movement).
    EXPECT_DOUBLE_EQ(line.ValueAt(9), sign * (ledger.RBalance(202) - ledger.RActual(202)));
    EXPECT_DOUBLE_EQ(line.ValueAt(10), sign * ledger.RBalance(202) / 2);
    terp->PrintTotalsLine(terp->AdjAccumulator(), i == 0 ? "1000" : "4000", "");
  }
  report->CloseReport(true);
  EXPECT_EQ(output, Golden("column_values.txt", output));
}

TEST_F(ColumnValuesTest, EachColumnTypeStandsForItsPeriod) {
  // Examples from the table: type 24 with parameter 2 moves on from 202 to 204, type 25 with
  // parameter 1 goes back from 102 to 101, and type 23 takes the parameter as the period within
  // the year, so 5 gives 205 and 20 is held at the last one, 212.
  struct Case {
    std::int32_t type;
    std::int16_t parameter;
    std::int16_t period;
  };
  // Run period 202 of 12-period years.
  const Case cases[] = {{3, 0, 202},  {4, 0, 201},  {6, 0, 102},  {7, 0, 101},  {23, 5, 205}, {23, 20, 212},
                        {24, 2, 204}, {25, 1, 101}, {26, 1, 103}, {33, 1, 301}, {34, 1, 303}, {35, 0, 302},
                        {36, 0, 301}, {13, 0, 101}, {21, 0, 102}};
  CReportDocument doc;
  for (const Case& c : cases) doc.columns.push_back(Periodic(c.type, "", c.parameter));
  // The calculated column stands last so that the check after the loop can show it leaves
  // columnPeriod at 102, the period of the type 21 column before it.
  doc.columns.push_back(MakeColumn(17, "Calc"));
  Start(doc);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    terp->SetColumnPeriod(std::int32_t(i + 1));
    EXPECT_EQ(terp->columnPeriod, cases[i].period) << "type " << cases[i].type;
  }
  terp->SetColumnPeriod(std::int32_t(std::size(cases) + 1));  // a calculation keeps the last period
  EXPECT_EQ(terp->columnPeriod, 102);
}

// The earliest period a cash-basis run must reach for each column type (run period 206 of
// 12-period years): before the run period for prior periods and year-to-date, after it
// for columns ahead of it.
TEST_F(ColumnValuesTest, EachColumnTypeNeedsItsFirstPeriod) {
  // With run period 206, type 5 reaches back to 201, the start of the year, and type 41 with
  // parameter -3 to 203. Type 24 with parameter 2 gives 208, which is later than the run period
  // itself.
  struct Case {
    std::int32_t type;
    std::int16_t parameter;
    std::int16_t first;
  };
  const Case cases[] = {{3, 0, 206},  {0, 0, 206},  {43, 0, 206}, {4, 0, 205},  {5, 0, 201},  {20, 0, 201},
                        {6, 0, 106},  {22, 0, 106}, {7, 0, 105},  {8, 0, 101},  {21, 0, 101}, {23, 3, 203},
                        {27, 20, 212}, {24, 2, 208}, {41, -3, 203}, {25, 3, 103}, {28, 3, 103}, {26, 2, 108},
                        {42, -1, 105}, {30, 0, 206}};
  CReportDocument doc;
  doc.columns.push_back(MakeColumn(3, "Now"));
  Start(doc);
  for (const Case& c : cases) {
    // The column is handed over directly and is not part of the loaded document; the single column
    // Now only gives Start something to read.
    CRGColumn column = Periodic(c.type, "", c.parameter);
    EXPECT_EQ(terp->FirstPeriodNeeded(column, 206), c.first) << "type " << c.type;
  }
}

TEST_F(ColumnValuesTest, TwoOperandCalculations) {
  struct Case {
    const char* first;
    char op;
    const char* second;
    double expected;
  };
  // Both '/' and '%' give a percentage, so 1 over 4 is 25. Division by zero and an unknown
  // operator give infinity, an accumulator not met before reads as 0, and an empty first operand
  // makes the whole result 0.
  const Case cases[] = {
      {"1", '/', "4", 25},      {"1", '%', "4", 25},      {"7", '+', "Three", 10},
      {"Three", '-', "2", 1},   {"Three", '*', "Three", 9}, {"1", '/', "0", INFINITY},
      {"Acc.Three", '+', "0", 0}, {"Acc.Nope", '+', "1", 1}, {"1", '?', "1", INFINITY},
      {"", '+', "1", 0},
  };
  CReportDocument doc;
  doc.columns = {MakeColumn(40, "Three"), MakeColumn(17, "Calc")};
  Start(doc);
  terp->AdjAccumulator().StashColumn(1, 3);
  for (const Case& c : cases) {
    doc.columns[1].SetCalculation(c.first, c.op, c.second);
    // The interpreter works on its own copy of the document, so a changed calculation is seen only
    // after another read. That read also replaces the line accumulators, which is why the 3 in
    // column 1 is stashed again.
    ASSERT_TRUE(terp->ReadReport(doc, nullptr));
    terp->AdjAccumulator().StashColumn(1, 3);
    std::string text;
    EXPECT_EQ(terp->CalculateColumn(2, text), c.expected) << c.first << c.op << c.second;
  }
  // An operand naming an accumulator that does not exist makes it, active.
  Str255 name = {0};
  CToPStr("Acc", name);
  auto* made = dynamic_cast<CAccumulator*>(CNameTable::Lookup(terp->AccumulatorNames(), name, 1));
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->mActive);
}

TEST_F(ColumnValuesTest, ExtraWidthCarriesIntoTheFollowingColumns) {
  CReportDocument doc;
  for (int i = 0; i < 4; ++i) doc.columns.push_back(MakeColumn(40, "", "", 60));
  doc.parts = {MakePart(kPartHeading)};
  CRGCell wide = MakeCell(1, 2, "wide");
  wide.extraWidth = 40;
  ASSERT_TRUE(doc.AddCell(wide));
  Start(doc);
  terp->partNumber = 1;
  // The columns are evaluated from left to right because the extra width carries forward: column 2
  // grows from 60 to 100, column 3 gives up the 40 and shrinks to 20, and column 4 starts at 60 +
  // 100 + 20 = 180.
  for (std::int16_t c = 1; c <= 4; ++c) {
    terp->columnNumber = c;
    std::string text;
    terp->EvaluateCell(text, nullptr, -1, nullptr);
  }
  const auto& tabs = terp->ColumnRuler().tabs;
  EXPECT_EQ(tabs[0].width, 60);
  EXPECT_EQ(tabs[1].width, 100);
  EXPECT_EQ(tabs[2].width, 20);
  EXPECT_EQ(tabs[3].width, 60);
  EXPECT_EQ(tabs[3].start, 180);
}

// A heading whose first cell stands in column 3 spreads its text over columns 1 and 2.
TEST_F(ColumnValuesTest, AHeadingSpreadsOverTheColumnsBeforeItsFirstCell) {
  CReportDocument doc;
  for (int i = 0; i < 4; ++i) doc.columns.push_back(MakeColumn(40, "", "", 60));
  doc.parts = {MakePart(kPartHeading, "Wide title")};
  ASSERT_TRUE(doc.AddCell(MakeCell(1, 3, "cell")));
  ASSERT_TRUE(RunReport(doc));
  EXPECT_EQ(output, "Wide title\tcell\t\r\n");  // the zero-width column 2 is left out of text
  const auto& tabs = terp->ColumnRuler().tabs;
  // The first tab takes the widths of columns 1 and 2 together, 60 + 60 = 120, and the second
  // falls to 0, so the cell in column 3 still starts at 120.
  EXPECT_EQ(tabs[0].width, 120);
  EXPECT_EQ(tabs[1].width, 0);
  EXPECT_EQ(tabs[2].width, 60);
  EXPECT_EQ(tabs[2].start, 120);
}

TEST_F(ColumnValuesTest, ZeroIsBlankBlanksOnlyZero) {
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {{"0", ""}, {"0.00", ""}, {"=0", ""}, {"0.01", "0.01"}, {"none", "none"}, {"10", "10"}};
  // Each text is tried without and with the cell's own adornment. The shown text must be the same
  // both times; just the tab flag differs.
  for (bool own : {false, true}) {
    for (const Case& c : cases) {
      CReportDocument doc;
      doc.columns = {MakeColumn(40, "A")};
      doc.parts = {MakePart(kPartHeading)};
      CRGCell cell = MakeCell(1, 1, c.text);
      cell.numberFlags = 0x4;
      cell.ownAdornment = own;
      cell.adornment = 0x4;
      ASSERT_TRUE(doc.AddCell(cell));
      Start(doc);
      terp->partNumber = 1;
      terp->columnNumber = 1;
      std::string text;
      terp->EvaluateCell(text, nullptr, -1, nullptr);
      EXPECT_EQ(text, c.shown) << c.text;
      const bool blanked = std::strlen(c.shown) == 0;
      // Own adornment replaces the tab's word, blank bit included.
      EXPECT_EQ((terp->ColumnRuler().tabs[0].flags & kTabPlainWhenEmpty) != 0, blanked && !own) << c.text;
      // The interpreter goes before the device because it holds a plain pointer to it from Init.
      // The output string is shared by the rounds, so it is emptied as well.
      terp.reset();
      report.reset();
      output.clear();
    }
  }
}

}  // namespace
