// The stock costing pass: average-cost movements row by row, and the pass over real items and
// detail lines against a running stock table kept across transactions.
#include "accounting/stock_pass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "accounting/system_lines.h"
#include "accounting/system_lines_test_util.h"
#include "foundation/exceptions.h"
#include "records/product.h"

namespace {

using namespace completion_test;

constexpr std::uint16_t kCI = TwoCharCode('C', 'I'), kCP = TwoCharCode('C', 'P'), kDI = TwoCharCode('D', 'I');
constexpr std::uint16_t kCR = TwoCharCode('C', 'R'), kSO = TwoCharCode('S', 'O'), kPO = TwoCharCode('P', 'O');
constexpr std::uint16_t kJN = TwoCharCode('J', 'N');

TEST(AverageCostMovementTest, EveryRowOfTheTable) {
  struct Case {
    const char* row;
    std::uint16_t code;
    double onHand, value, qty, unitCost;
    double valueChange, costOfSales;
  };
  const Case cases[] = {
      {"buy while still short", kCI, -10, -80, 5, 4, 40, -20},
      {"buy out of a shortage", kCI, -2, -16, 5, 4, 28, -8},
      {"buy onto stock", kCP, 10, 50, 5, 4, 20, 0},
      {"return below zero", kCI, 3, 15, -5, 4, -23, 3},
      {"return within stock", kCI, 10, 50, -2, 4, -8, 0},
      {"sell at average", kDI, 10, 50, 3, 9, -15, 15},
      {"sell with none on hand", kCR, 0, 0, 3, 6, -18, 18},
      {"credit out of a shortage", kDI, -2, -10, -3, 5, 15, -15},
      {"credit onto stock", kCR, 4, 20, -3, 5, 15, -15},
      {"sale rounded to cents", kDI, 3, 10, 1, 0, -3.33, 3.33},
      {"no quantity", kCI, 10, 50, 0.00001, 4, 0, 0},
      {"sales order", kSO, 10, 50, 3, 5, 0, 0},
      {"purchase order", kPO, 10, 50, 3, 5, 0, 0},
      {"journal", kJN, 10, 50, 3, 5, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    double value = 1, cost = 2;  // the results are added to what the accumulators hold
    AverageCostMovement(c.code, c.onHand, c.value, c.qty, c.unitCost, value, cost);
    EXPECT_NEAR(value, 1 + c.valueChange, 1e-9);
    EXPECT_NEAR(cost, 2 + c.costOfSales, 1e-9);
  }
}

class StockPassTest : public CompletionTest {
 protected:
  void SetUp() override {
    CompletionTest::SetUp();
    run.Init(kStockKeyWidth, kStockValueWidth);
  }

  // Enters the one line (its base-currency net as completion sets it) and runs the pass.
  std::map<std::string, double> Pass(const char* type, SLine line, CStringTable* table) {
    Enter(type, "", 0, {line});
    SetMoney(Line(1), DetailFields::BaseCurrencyNet, Line(1).RNet(Transaction().TypeCode()));
    Owned<CStringTable> costs = StockPass(Transaction(), details, table);
    std::map<std::string, double> out;
    for (std::int32_t i = 0; costs && i < costs->Count(); ++i) {
      Str255 key;
      costs->CopyKey(i, key);
      out[PStrToString(key)] = costs->ValueAsDouble(i);
    }
    return out;
  }
  double Figure(const char* item, EStockFigure figure) {
    Str255 key;
    CToPStr(item, key);
    const std::int32_t index = run.FindKey(key);
    if (index < 0) return -999;
    double figures[7];
    std::memcpy(figures, run.ValueAt(index), sizeof figures);
    return figures[figure];
  }

  CStringTable run;
};

TEST_F(StockPassTest, WorkedExamplesOfAverageCosting) {
  using Costs = std::map<std::string, double>;
  // Sell 3 of 10 valued 50.00: 15.00 from stock to cost of sales.
  EXPECT_EQ(Pass("DI", {"4000", 0, 30, 30, 0, "", "WIDGET", 3}, &run), (Costs{{"1300", -15}, {"5100", 15}}));
  EXPECT_EQ(Figure("WIDGET", kStockFigureOnHand), 7);
  EXPECT_EQ(Figure("WIDGET", kStockFigureValue), 35);
  EXPECT_EQ(Figure("WIDGET", kStockFigureTakenOut), 3);
  EXPECT_EQ(Money(Line(1), DetailFields::CostPrice), 5);
  EXPECT_EQ(Flags16(Line(1), DetailFields::Flags) & kLineNoStock, 0);

  // With none on hand the item's cost price counts.
  EXPECT_EQ(Pass("DI", {"4000", 0, 30, 30, 0, "", "NONE", 3}, &run), (Costs{{"1300", -18}, {"5100", 18}}));

  // Buy 5 at 4.00 into -2 valued -16.00: value 12.00, 8.00 back from cost of sales.
  EXPECT_EQ(Pass("CI", {"1300", 20, 0, 20, 0, "", "SHORT", 5}, &run), (Costs{{"1300", 8}, {"5100", -8}}));
  EXPECT_EQ(Figure("SHORT", kStockFigureOnHand), 3);
  EXPECT_EQ(Figure("SHORT", kStockFigureValue), 12);
  EXPECT_EQ(Figure("SHORT", kStockFigureUnitCost), 4);
  EXPECT_EQ(Money(Line(1), DetailFields::PostedQty), 5);
  // A second transaction of the run starts from the first one's result (4.00 a unit, not
  // the stored -16 / -2).
  EXPECT_EQ(Pass("CR", {"4000", 0, 30, 30, 0, "", "SHORT", 3}, &run), (Costs{{"1300", -12}, {"5100", 12}}));
  EXPECT_EQ(Figure("SHORT", kStockFigureOnHand), 0);

  // A sales order moves the running on-hand figure and no amounts.
  EXPECT_EQ(Pass("SO", {"4000", 0, 30, 30, 0, "", "WIDGET", 2}, &run), Costs{});
  EXPECT_EQ(Figure("WIDGET", kStockFigureOnHand), 5);
  EXPECT_EQ(Figure("WIDGET", kStockFigureValue), 35);
}

TEST_F(StockPassTest, WithoutARunningTableEachCallStartsFromTheItem) {
  using Costs = std::map<std::string, double>;
  EXPECT_EQ(Pass("DI", {"4000", 0, 30, 30, 0, "", "WIDGET", 3}, nullptr), (Costs{{"1300", -15}, {"5100", 15}}));
  EXPECT_EQ(Pass("DI", {"4000", 0, 30, 30, 0, "", "WIDGET", 3}, nullptr), (Costs{{"1300", -15}, {"5100", 15}}));
}

TEST_F(StockPassTest, LinesWithoutAStockedItem) {
  // An unstocked item: a sale takes the cost price; a purchase its unit price and quantity.
  EXPECT_TRUE(Pass("DI", {"4000", 0, 30, 30, 0, "", "SERVICE", 3}, &run).empty());
  EXPECT_EQ(Money(Line(1), DetailFields::CostPrice), 2.5);
  EXPECT_NE(Flags16(Line(1), DetailFields::Flags) & kLineNoStock, 0);
  Enter("CI", "", 0, {{"5000", 12, 0, 12, 0, "", "SERVICE", 4}});
  SetDoubleField(Line(1), DetailFields::CostPrice, 3);
  EXPECT_EQ(StockPass(Transaction(), details, &run), nullptr);
  EXPECT_EQ(Money(Line(1), DetailFields::UnitPrice), 3);
  EXPECT_EQ(Money(Line(1), DetailFields::PostedQty), 4);
  // No item code, an unknown item and a revaluation journal move nothing.
  EXPECT_TRUE(Pass("DI", {"4000", 0, 30, 30, 0, "", "", 3}, &run).empty());
  EXPECT_TRUE(Pass("DI", {"4000", 0, 30, 30, 0, "", "GONE", 3}, &run).empty());
  Enter("JN", "", 0, {{"1300", 10, 0, 0, 0, "", "WIDGET", 1}});
  SetField32(Transaction(), TransactionFields::Flags, kJournalRevalue);
  EXPECT_EQ(StockPass(Transaction(), details, &run), nullptr);
  EXPECT_EQ(run.Count(), 0);
}

TEST_F(StockPassTest, AStockedLineOnATypeThatMovesNoStockIsRefused) {
  Enter("XX", "", 0, {{"4000", 0, 30, 30, 0, "", "WIDGET", 3}});
  try {
    StockPass(Transaction(), details, &run);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Bad trans type[TransUtil]");
  }
  EXPECT_EQ(run.Count(), 0);
}

TEST_F(StockPassTest, AJournalWriteOffIsCostedAsAReturnAtTheAverage) {
  // A write-off of 2 from 10 valued 50.00: a return at the 5.00 average.
  Enter("JN", "", 0, {{"5100", 10, 0, 0, 0, "", "", 0}, {"1300", 0, 10, 0, 0, "", "WIDGET", -2}});
  SetField32(Transaction(), TransactionFields::Flags, kJournalWriteOff);
  Owned<CStringTable> costs = StockPass(Transaction(), details, &run);
  ASSERT_NE(costs, nullptr);
  EXPECT_EQ(costs->Count(), 0);  // value -10.00 at the average: no cost-of-sales difference
  EXPECT_EQ(Figure("WIDGET", kStockFigureOnHand), 8);
  EXPECT_EQ(Figure("WIDGET", kStockFigureValue), 40);
  EXPECT_EQ(Money(Line(2), DetailFields::PostedQty), -2);
  EXPECT_EQ(Figure("WIDGET", kStockFigureTakenOut), 2);
}

TEST_F(StockPassTest, CancellationsAndReturnsAtTodaysRate) {
  using Costs = std::map<std::string, double>;
  // Cancelling a sale of 3 costed at 4.00 puts them back at that cost, not the average.
  Enter("DI", "", 0, {{"4000", 0, -30, -30, 0, "", "WIDGET", -3}});
  SetField32(Transaction(), TransactionFields::Flags, kTransCancellation);
  SetDoubleField(Line(1), DetailFields::CostPrice, 4);
  Owned<CStringTable> costs = StockPass(Transaction(), details, &run);
  ASSERT_NE(costs, nullptr);
  EXPECT_EQ(costs->ValueAsDouble(costs->FindKey(reinterpret_cast<const unsigned char*>("\x04" "5100"))), -12);
  EXPECT_EQ(Figure("WIDGET", kStockFigureOnHand), 13);
  EXPECT_EQ(Figure("WIDGET", kStockFigureValue), 62);

  // An item whose returns to the supplier are valued at today's rate: returning 2 (average
  // 5.00) for a 12.00 credit leaves 2.00 of cost of sales to take back.
  StoreItem("IMPORT", kProductStocked | 0x4, 10, 50, 5);
  EXPECT_EQ(Pass("CI", {"1300", -12, 0, -12, 0, "", "IMPORT", -2}, &run), (Costs{{"1300", 2}, {"5100", -2}}));
  EXPECT_EQ(Figure("IMPORT", kStockFigureOnHand), 8);
  EXPECT_EQ(Figure("IMPORT", kStockFigureValue), 40);
  EXPECT_EQ(Figure("IMPORT", kStockFigureCurrencyAdjustment), -12);
}

class LocationsInUse : public MProductServices {
 public:
  bool StockLocationsInUse() override { return true; }
};

TEST_F(StockPassTest, ByLocationALocationEntryKeepsItsOwnOnHand) {
  LocationsInUse services;
  SetProductServices(&services);
  SLine line{"4000", 0, 30, 30, 0, "", "WIDGET", 3};
  Enter("DI", "", 0, {line});
  SetText(Line(1), DetailFields::StockLocation, "Shop");
  Owned<CStringTable> costs = StockPass(Transaction(), details, &run);
  SetProductServices(nullptr);
  ASSERT_NE(costs, nullptr);
  EXPECT_EQ(Figure("WIDGET", kStockFigureOnHand), 7);
  EXPECT_EQ(Figure("WIDGET\tShop", kStockFigureOnHand), -3);  // nothing was counted there
  EXPECT_EQ(Figure("WIDGET\tShop", kStockFigureTakenOut), 3);
  EXPECT_EQ(Figure("WIDGET\tShop", kStockFigureValue), 50);   // a location keeps the value it started with
}

}  // namespace
