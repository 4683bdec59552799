// The cell rules of the movements lists.
#include "books/enquiries/movement_cells.h"

#include <gtest/gtest.h>

#include "foundation/num_formatter.h"
#include "foundation/pstring.h"

namespace {

// Covers both directions of the swap, the plain cases that must stay as stored, and a remainder
// small enough to count as nothing.
TEST(MovementCellsTest, CreditNotesShowOnTheOtherSide) {
  const struct {
    double debit, credit, shownDebit, shownCredit;
  } cases[] = {
      {-25, 0, 0, 25},      // a credit note line: negative debit, no credit
      {0, -25, 25, 0},      // negative credit, no debit
      {10, 0, 10, 0},       {0, 10, 0, 10},
      {-5, 3, -5, 3},       // both sides set: as stored
      {-7, 0.00005, 0, 7},  // within 0.0001 of zero counts as zero
  };
  for (const auto& c : cases) {
    const ShownAmounts shown = ShownDebitCredit(c.debit, c.credit);
    // Exact comparison is right here, since the amounts are only copied or negated and never
    // calculated.
    EXPECT_EQ(shown.debit, c.shownDebit) << c.debit << " " << c.credit;
    EXPECT_EQ(shown.credit, c.shownCredit) << c.debit << " " << c.credit;
  }
}

// The statement values stay at or below 0, where the answer comes before any table is searched, so
// this test needs no open document.
TEST(MovementCellsTest, AccountAndStatementCells) {
  EXPECT_EQ(AccountCellText("1000-"), "1000");
  EXPECT_EQ(AccountCellText("1000-HQ"), "1000-HQ");
  EXPECT_EQ(StatementCellText(-1), "saved");
  EXPECT_EQ(StatementCellText(-4), "saved");
  EXPECT_EQ(StatementCellText(0), "");
}

TEST(MovementCellsTest, OrderLinesShowWhatIsStillToCome) {
  EXPECT_EQ(OrdersModeQuantity("POI", 0, 0, 10, 4), 6);
  EXPECT_EQ(OrdersModeQuantity("poi", 0, 0, 10, 4), 6);
  // OrderQty and PrevShipQty are both 9, so the purchase rule would give 0; the 5 can only come
  // from 3 + 2.
  EXPECT_EQ(OrdersModeQuantity("SOI", 3, 2, 9, 9), 5);
  // "POC" shares two letters with "POI" but must match in full, so it falls through to its own
  // quantity, 7, and not 10 - 4.
  EXPECT_EQ(OrdersModeQuantity("POC", 7, 0, 10, 4), 7);
  EXPECT_EQ(OrdersModeQuantity("DI", 3, 2, 0, 0), 3);
}

TEST(MovementCellsTest, AmountsCarryTheirCurrencyCode) {
  Str255 plain = {0};
  // The expected text is made by the same formatter, so the test does not depend on how money
  // format 1 writes 12.5.
  StartNumFormatter().FormatNumber(1, 12.5, plain);
  EXPECT_EQ(AmountWithCurrency(12.5, ""), PStrToString(plain));
  EXPECT_EQ(AmountWithCurrency(12.5, "USD"), "USD " + PStrToString(plain));
}

TEST(MovementCellsTest, HiddenColumnsFollowTheVisibleOnes) {
  EXPECT_EQ(MovementHiddenColumns(),
            "\tDetail.Debit\tDetail.Credit\tFlag\tType\tRecurring\tTestFlags(Detail.Flags, #8000) != 0");
  const std::string sales = SalesMovementHiddenColumns();
  // rfind from position 0 can match only at the very start, so this checks that the shared columns
  // lead.
  EXPECT_EQ(sales.rfind(MovementHiddenColumns(), 0), 0u);
  EXPECT_NE(sales.find("\tDetail.StockQty + Detail.BackorderQty"), std::string::npos);
  int tabs = 0;
  // Each column brings one tab in front of it, so the number of tabs is the number of columns.
  for (char c : sales) tabs += c == '\t';
  EXPECT_EQ(tabs, 10);
}

TEST(MovementCellsTest, ModifyCommandNamesThePluralWhenNotOneRow) {
  EXPECT_EQ(ModifyCommandText("Transaction", 2, false), "&Modify Transactions");
  EXPECT_EQ(ModifyCommandText("Transaction", 1, true), "&View Transaction");
  EXPECT_EQ(ModifyCommandText("Entry", 0, false), "&Modify Entries");
  EXPECT_EQ(ModifyCommandText("Class", 3, false), "&Modify Classes");
}

}  // namespace
