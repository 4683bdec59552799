// The margin figures against amounts worked out by hand: the whole transaction's from its
// totals (shipped or ordered, in a foreign currency, nothing sold) and one line's.
#include "books/margins.h"

#include <gtest/gtest.h>

#include "accounting/detail_lines.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

TEST(Margins, OnlySalesEnteredByItemShowThem) {
  // The other three arguments stay at values that allow margins, so the type alone decides in both
  // loops.
  for (std::uint16_t type : {kTransCR, kTransDI, kTransQU, kTransSO}) EXPECT_TRUE(TypeShowsMargins(type, true, true, false));
  for (std::uint16_t type : {kTransCP, kTransCI, kTransPO, kTransJN}) EXPECT_FALSE(TypeShowsMargins(type, true, true, false));
  // From here each check turns one argument of a combination that would otherwise show margins.
  EXPECT_FALSE(TypeShowsMargins(kTransDI, false, true, false)) << "account lines";
  EXPECT_FALSE(TypeShowsMargins(kTransDI, true, false, false)) << "Show Margins off";
  EXPECT_FALSE(TypeShowsMargins(kTransCR, true, true, true)) << "paying invoices";
}

// Each row gives LineTotals, layout and rate with the cost, margin and percent expected. In the
// second row sales are 200 - 40 = 160, the margin 160 - 150 = 10 and the percent 10 / 160 x 100 =
// 6.25. In the order rows sales are 230 - 30 = 200 and the margin 200 - 60 = 140; the credits of
// 115 matter just for letting the percent appear, which is why the same order with no credits
// expects none.
TEST(Margins, TheTransactionsFromItsTotals) {
  struct Case {
    const char* what;
    LineTotals totals;
    bool orderLayout;
    double rate;
    double cost, margin;
    std::optional<double> percent;
  };
  // Six doubles in a row, so the compiler can't catch a swapped pair: debits, credits, line cost,
  // then the order's cost, gross and tax.
  auto totals = [](double debits, double credits, double lineCost, double orderCost, double orderGross,
                   double orderTax) {
    LineTotals t;
    t.debits = debits;
    t.credits = credits;
    t.lineCost = lineCost;
    t.orderLinesCost = orderCost;
    t.orderLinesGross = orderGross;
    t.orderLinesTax = orderTax;
    return t;
  };
  const Case cases[] = {
      {"an invoice: credits less debits against the lines' cost", totals(0, 200, 150, 0, 0, 0), false, 1, 150, 50, 25},
      {"a credit line lowers the sales", totals(40, 200, 150, 0, 0, 0), false, 1, 150, 10, 6.25},
      {"sold below cost", totals(0, 100, 120, 0, 0, 0), false, 1, 120, -20, -20},
      {"a credit note: the share of what was sold back", totals(200, 0, -150, 0, 0, 0), false, 1, -150, -50, -25},
      {"nothing sold: no share", totals(0, 0, 30, 0, 0, 0), false, 1, 30, -30, std::nullopt},
      {"an order: what is ordered, less its tax", totals(0, 115, 0, 60, 230, 30), true, 1, 60, 140, 70},
      {"an order shipping nothing: no share", totals(0, 0, 0, 60, 230, 30), true, 1, 60, 140, std::nullopt},
      {"sales in a currency at 0.5 count double at home", totals(0, 100, 150, 0, 0, 0), false, 0.5, 150, 50, 25},
  };
  for (const Case& c : cases) {
    // In the currency row 100 / 0.5 = 200 of sales against a cost of 150, hence 50 and 25 percent;
    // the cost is not divided.
    const MarginFigures f = TransactionMargin(c.totals, c.orderLayout, c.rate);
    EXPECT_NEAR(f.cost, c.cost, 1e-9) << c.what;
    EXPECT_NEAR(f.margin, c.margin, 1e-9) << c.what;
    // ASSERT rather than EXPECT: a mismatch ends the test here, before the next check could
    // dereference an empty optional.
    ASSERT_EQ(f.percent.has_value(), c.percent.has_value()) << c.what;
    if (c.percent) EXPECT_NEAR(*f.percent, *c.percent, 1e-9) << c.what;
  }
}

// Supplies detail lines built on the current schema, since LineMargin reads its quantities and
// prices from record fields.
class LineMargins : public record_test::RecordDatabaseTest {
 public:
  LineMargins() : RecordDatabaseTest(&CurrentSchema()) {}
  // Hands back a raw pointer that the caller owns; the tests put it straight into a unique_ptr.
  CDetail* NewLine(double stockQty, double orderQty, double unitPrice, double costPrice, double credit) {
    auto* line = static_cast<CDetail*>(NewRecordForTable(kDetailTable));
    line->AttachSelection(NewSelection(kDetailTable));
    line->ownsSelection = 1;
    // Comes before the fields are set, so that the values given to NewLine are the ones left on
    // the line.
    line->Clear();
    SetTextField(*line, DetailFields::TaxCode, "*");
    SetDoubleField(*line, DetailFields::StockQty, stockQty);
    SetDoubleField(*line, DetailFields::OrderQty, orderQty);
    SetDoubleField(*line, DetailFields::UnitPrice, unitPrice);
    SetDoubleField(*line, DetailFields::CostPrice, costPrice);
    SetMoneyField(*line, DetailFields::Credit, credit);
    return line;
  }
};

TEST_F(LineMargins, AnInvoiceLineCountsWhatItShipsAnOrderLineWhatIsOrdered) {
  // 4 shipped of 10 ordered at 12.50, costing 7.50 each.
  std::unique_ptr<CDetail> line(NewLine(4, 10, 12.50, 7.50, 50));
  // Cost is StockQty 4 x 7.50 = 30; the line's net is its credit of 50, so the margin is 20, or 40
  // percent of 50.
  MarginFigures invoice = LineMargin(*line, kTransDI, 0, 1);
  EXPECT_NEAR(invoice.cost, 30, 1e-9);
  EXPECT_NEAR(invoice.margin, 20, 1e-9);
  EXPECT_NEAR(*invoice.percent, 40, 1e-9);
  // The same line read as an order uses OrderQty: sales 10 x 12.50 = 125 with no tax taken off,
  // cost 10 x 7.50 = 75.
  MarginFigures order = LineMargin(*line, kTransSO, 0, 1);
  EXPECT_NEAR(order.cost, 75, 1e-9);
  EXPECT_NEAR(order.sales, 125, 1e-9);
  EXPECT_NEAR(order.margin, 50, 1e-9);
  // Nothing on the line: a margin of nothing, and no share of it.
  std::unique_ptr<CDetail> empty(NewLine(0, 0, 0, 0, 0));
  // Zero sales fall under kMoneyTolerance, so Figures never divides by them.
  EXPECT_FALSE(LineMargin(*empty, kTransDI, 0, 1).percent.has_value());
}

}  // namespace
