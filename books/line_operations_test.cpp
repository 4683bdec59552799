// Splitting, merging and re-kinding detail lines against figures worked out by hand: an
// order line split keeps its shipped part, a journal split takes its amounts from quantity
// and cost, every refusal answers its code, and a journal's lines follow a change of kind.
#include "books/line_operations.h"

#include <gtest/gtest.h>

#include "accounting/detail_lines.h"
#include "books/scratch_lines_test_util.h"

namespace {

using LineOperations = trnentry_test::ScratchLines;

TEST_F(LineOperations, AnOrderLineSplitKeepsItsShippedPartOnTheFirstLine) {
  Lines({{.item = "W100", .quantity = 6, .serial = "S1", .order = 10, .shipped = 4}});
  ASSERT_EQ(SplitLine(lines, 0, 2, kTransSO, 0, false), kLineDone);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(N(0, DetailFields::OrderQty), 6);
  EXPECT_EQ(N(0, DetailFields::StockQty), 2);
  EXPECT_EQ(N(0, DetailFields::BackorderQty), 0);
  EXPECT_EQ(N(1, DetailFields::OrderQty), 4);
  EXPECT_EQ(N(1, DetailFields::StockQty), 4);
  EXPECT_EQ(N(1, DetailFields::BackorderQty), 0);
  EXPECT_EQ(N(1, DetailFields::PrevShipQty), 0);
  EXPECT_EQ(TextOf(*lines[1], DetailFields::SerialNumber), "");
  EXPECT_EQ(TextOf(*lines[0], DetailFields::SerialNumber), "S1");
}

TEST_F(LineOperations, AJournalSplitTakesItsAmountsFromQuantityAndCost) {
  Lines({{.item = "W100", .quantity = 3, .cost = 2.50, .debit = 7.50}});
  ASSERT_EQ(SplitLine(lines, 0, 1, kTransJN, 0, false), kLineDone);
  EXPECT_NEAR(N(0, DetailFields::Debit), 2.50, 0.001);
  EXPECT_NEAR(N(0, DetailFields::Gross), 2.50, 0.001);
  EXPECT_EQ(N(1, DetailFields::StockQty), 2);
  EXPECT_NEAR(N(1, DetailFields::Debit), 5.00, 0.001);
  // Merged again: one line of three.
  ASSERT_EQ(MergeLines(lines, 0, kTransJN, 0, false), kLineDone);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(N(0, DetailFields::StockQty), 3);
  EXPECT_NEAR(N(0, DetailFields::Debit), 7.50, 0.001);
}

TEST_F(LineOperations, RefusalsAnswerTheirCodes) {
  struct Case {
    const char* what;
    std::initializer_list<trnentry_test::LineSpec> lines;
    bool split;
    std::size_t index;
    double quantity;
    bool posted;
    int code;
  };
  const Case cases[] = {
      {"split past the lines", {{.item = "W100", .quantity = 3}}, true, 1, 1, false, kLineBadIndex},
      {"split a posted line", {{.item = "W100", .quantity = 3}}, true, 0, 1, true, kLinePosted},
      {"split a line without a product", {{.quantity = 3}}, true, 0, 1, false, kLineNoProduct},
      {"split at the full quantity", {{.item = "W100", .quantity = 3}}, true, 0, 3, false, kLineQuantityTooLarge},
      {"split a return at part of it", {{.item = "W100", .quantity = -3}}, true, 0, -1, false, kLineQuantityTooLarge},
      {"merge the last line", {{.item = "W100", .quantity = 1}, {.item = "W100", .quantity = 1}}, false, 1, 0, false, kLineBadIndex},
      {"merge two products", {{.item = "W100", .quantity = 1}, {.item = "W150", .quantity = 1}}, false, 0, 0, false, kLineBusyOrMismatch},
      {"merge one product in other cases", {{.item = "W100", .quantity = 1}, {.item = "w100", .quantity = 1}}, false, 0, 0, false, kLineDone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lines(c.lines);
    const std::size_t before = lines.size();
    const int code = c.split ? SplitLine(lines, c.index, c.quantity, kTransDI, 0, c.posted)
                             : MergeLines(lines, c.index, kTransDI, 0, c.posted);
    EXPECT_EQ(code, c.code);
    if (code != kLineDone) EXPECT_EQ(lines.size(), before);
  }
}

TEST_F(LineOperations, AJournalsLinesFollowAChangeOfKind) {
  // General to WriteOff: sides swapped, quantities negated, a zero quantity becomes -1.
  Lines({{.item = "W100", .quantity = 2, .debit = 10}, {.item = "W150", .credit = 4}});
  AdjustLinesForJournalKind(lines, 0, 4);
  EXPECT_EQ(N(0, DetailFields::StockQty), -2);
  EXPECT_NEAR(N(0, DetailFields::Credit), 10, 0.001);
  EXPECT_EQ(N(1, DetailFields::StockQty), -1);
  EXPECT_NEAR(N(1, DetailFields::Debit), 4, 0.001);
  // To Revalue: amounts and quantities cleared; back to Make from Revalue: cost credited.
  Lines({{.item = "W100", .quantity = 2, .cost = 6, .debit = 12}});
  AdjustLinesForJournalKind(lines, 1, 7);
  EXPECT_EQ(N(0, DetailFields::Debit), 0);
  EXPECT_EQ(N(0, DetailFields::StockQty), 0);
  AdjustLinesForJournalKind(lines, 7, 1);
  EXPECT_NEAR(N(0, DetailFields::Credit), 6, 0.001);
  EXPECT_EQ(N(0, DetailFields::StockQty), -1);
  // Make to Transfer leaves the lines as they are; the same kind does nothing.
  AdjustLinesForJournalKind(lines, 1, 6);
  EXPECT_EQ(N(0, DetailFields::StockQty), -1);
}

TEST_F(LineOperations, TheDiscountableAmountCountsTheFlaggedLines) {
  Lines({{.item = "W100", .quantity = 1}, {.item = "W150", .quantity = 1}});
  SetMoneyField(*lines[0], DetailFields::Gross, 115);
  SetMoneyField(*lines[0], DetailFields::Tax, 15);
  SetField16(*lines[0], DetailFields::Flags, 0x40);
  SetMoneyField(*lines[1], DetailFields::Gross, 50);
  EXPECT_NEAR(DiscountableAmount(165, lines, 0), 115, 0.001);
  EXPECT_NEAR(DiscountableAmount(165, lines, 2), 100, 0.001);
  EXPECT_EQ(DiscountableAmount(0, lines, 0), 0);
}

// An item's quantity over all lines: codes compared without regard to case, ordered
// quantities on sales orders and quotes, and lines without an item only with each other.
TEST_F(LineOperations, AnItemsQuantityIsSummedOverAllItsLines) {
  Lines({{.item = "W100", .quantity = 2, .order = 5},
         {.item = "w100", .quantity = 3, .order = 7},
         {.item = "W150", .quantity = 4, .order = 9},
         {.item = "", .quantity = 1, .order = 1},
         {.item = "", .quantity = 6, .order = 6}});
  struct Case {
    std::size_t index;
    std::uint16_t type;
    double sum;
  };
  static const Case kCases[] = {{0, kTransDI, 5}, {1, kTransDI, 5}, {0, kTransSO, 12}, {1, kTransQU, 12},
                                {0, kTransPO, 5}, {2, kTransDI, 4}, {3, kTransDI, 7}, {5, kTransDI, 0}};
  for (const Case& c : kCases) EXPECT_EQ(SumItemQuantity(lines, c.index, c.type), c.sum) << c.index << " " << c.type;
}

}  // namespace

JournalHeader Contra(const char* account) {
  JournalHeader header;
  header.contraAccount = account;
  return header;
}

TEST_F(LineOperations, AStockJournalIsBalancedOnItsContraAccountByItsKind) {
  struct Case {
    std::int16_t kind;
    double debits, credits;
    double debit, credit, gross;  // of the balancing line
  };
  const Case cases[] = {
      {4, 30, 0, 0, 30, 30},   // lines on one side only: the contra takes their total
      {5, 0, 25, 25, 0, 0},    // the other side
      {6, 10, 25, 15, 0, 10},  // a transfer: the difference, on the side it lacks
      {6, 25, 10, 0, 15, 25},
      {7, 12, 4, 4, 0, 12},    // both sides: the credits are debited
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " " << c.debits << "/" << c.credits);
    Lines({{.account = ""}});
    LineTotals totals;
    totals.debits = c.debits;
    totals.credits = c.credits;
    ASSERT_TRUE(FillJournalBalancingLine(*lines[0], c.kind, totals, Contra("5900")));
    EXPECT_EQ(TextOf(*lines[0], DetailFields::Account), "5900-");
    EXPECT_NEAR(N(0, DetailFields::Debit), c.debit, 0.001);
    EXPECT_NEAR(N(0, DetailFields::Credit), c.credit, 0.001);
    EXPECT_NEAR(N(0, DetailFields::Gross), c.gross, 0.001);
    EXPECT_EQ(RawField16(*lines[0], DetailFields::Flags) & 0x4000, 0x4000) << "a system line";
  }
  // A general journal balances itself: no line.
  Lines({{.account = ""}});
  LineTotals some;
  some.debits = 5;
  EXPECT_FALSE(FillJournalBalancingLine(*lines[0], 0, some, Contra("5900")));
}
