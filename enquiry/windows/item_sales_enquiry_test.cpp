// The Item Sales window on the headless host over the sample: Enquiries > Item Sales opens
// it; an item's Monthly grid shows the headless count's quantity, value, cost and margins;
// purchases switch the grid to Period, Qty and Cost $ and leave the chart only quantity and
// cost; the Orders tab lists the open order lines with what each still brings; the chart's
// figure follows "Graph of: ".
// Its look is kept as a golden picture.
#include "enquiry/windows/item_sales_enquiry.h"

#include <gtest/gtest.h>

#include "app/command_dispatch.h"
#include "books/enquiries/sales_matrix.h"
#include "controls/popup.h"
#include "controls/tab_pane.h"
#include "enquiry/windows/enquiry_chart.h"
#include "enquiry/windows/sales_matrix_grid.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "dialogs/record_list.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/record_test_util.h"
#include "records/selection.h"
#include "dialogs/recwin_test_books.h"
#include "ui/framework/window.h"

namespace {

enum : std::int16_t { E_CODE = 2, C_CALC = 4, M_WHAT = 13, M_GRAPH = 14, T_DESC = 17, B_GO = 18 };
constexpr std::uint32_t kGraphTab = kFirstTabCommand + 1, kOrdersTab = kFirstTabCommand + 3;
constexpr std::int16_t kQtyColumn = 4;  // of the list's columns

class ItemSalesEnquiryTest : public recwin_test::RecordWindowTest {
 protected:
  CEnquiryProd& Open() {
    EXPECT_TRUE(DispatchAppCommand(kItemSalesCommand).ran);
    ws.RunUntilIdle();
    CEnquiryProd* form = OpenedItemSalesEnquiry();
    EXPECT_NE(form, nullptr);
    return *form;
  }
  static void Calculate(CEnquiryProd& form, const std::string& code) {
    form.SetTextString(E_CODE, code);
    Hit(form, B_GO);
  }
  static EnquiryFigures Counted(const std::string& code, const SalesCount& count, Owned<CSelection>* lines = nullptr) {
    Owned<CSelection> kept = DetailsOfItemCode(code);
    EnquiryFigures figures = CountItemLines(*kept, count);
    if (lines) *lines = std::move(kept);
    return figures;
  }
  // An unposted order of W100 in the current period with one line (period 0, as order lines
  // have).
  static void AddOrder(const char* type, double stockQty, double backorderQty, double orderQty, double prevShipQty) {
    OwnedRecord order = NewRecordOnSelection(kTransactionTable);
    order->Clear();
    record_test::SetText(*order, TransactionFields::Type, type);
    record_test::SetText(*order, TransactionFields::Status, "U");
    const std::int16_t period = CPeriods::Installed()->Current(), none = 0;
    order->SetField(TransactionFields::Period, &period);
    ASSERT_EQ(order->Write(), noErr);
    const auto parent = std::int32_t(order->Selection()->CurrentSequenceNumber());
    OwnedRecord line = NewRecordOnSelection(kDetailTable);
    line->Clear();
    line->SetField(DetailFields::ParentSeq, &parent);
    record_test::SetText(*line, DetailFields::StockCode, "W100");
    record_test::SetCode(*line, DetailFields::TransactionType, std::string(type, 2).c_str());
    line->SetField(DetailFields::Period, &none);
    for (const auto& [field, value] : {std::pair{DetailFields::StockQty, stockQty}, {DetailFields::BackorderQty, backorderQty},
                                       {DetailFields::OrderQty, orderQty}, {DetailFields::PrevShipQty, prevShipQty}})
      line->SetField(field, &value);
    ASSERT_EQ(line->Write(), noErr);
  }
  static std::string Quantity(double value) {
    Str255 text = {0};
    StartNumFormatter().FormatNumber(11, value, text);
    return PStrToString(text);
  }
  static void ExpectGridShows(CEnquiryProd& form, const EnquiryFigures& figures, std::int16_t columns) {
    ASSERT_TRUE(form.DataValid());
    CSalesMatrix& grid = *form.grid;
    ASSERT_EQ(grid.columns.columns.size(), std::size_t(columns));
    for (std::int32_t row = 0; row < grid.Rows(); ++row)
      for (std::int16_t column = 0; column < columns; ++column)
        EXPECT_EQ(grid.GetText(row, column), SalesMatrixCell(figures.Totals(), true, int(row), column))
            << row << "/" << column;
  }
};

TEST_F(ItemSalesEnquiryTest, TheGridShowsAnItemsSalesAndPurchases) {
  CEnquiryProd& form = Open();
  EXPECT_EQ(CWindow::GetTitle(form.window), "Item Sales Enquiry");
  Calculate(form, "W100");
  EXPECT_NE(form.GetTextString(T_DESC), "");
  ExpectGridShows(form, Counted("W100", {false, false, 0}), 6);
  ws.RunUntilIdle();
  ImageSurface* picture = ws.GetWindowImage(frame);
  ASSERT_NE(picture, nullptr);
  ExpectGolden(*picture, "item_sales_enquiry", "enquiry/windows");

  form.SetPopupItem(M_WHAT, 2);
  Hit(form, M_WHAT);
  EXPECT_EQ(CWindow::GetTitle(form.window), "Item Purchases Enquiry");
  EXPECT_EQ(form.grid->columns.columns[2].title.value_or(""), "Cost $");
  EXPECT_EQ(form.GetPopupItem(M_GRAPH), 3) << "Cost";
  ExpectGridShows(form, Counted("W100", {true, false, 0}), 3);
  form.SetChecked(C_CALC, true);
  Hit(form, C_CALC);
  ExpectGridShows(form, Counted("W100", {true, true, 0}), 3);

  form.SetPopupItem(M_WHAT, 1);
  Hit(form, M_WHAT);
  EXPECT_EQ(form.grid->columns.columns.size(), 6u);
}

// Unposted orders of W100: an open sales order line still to ship 3 + 2 backordered, a fully
// shipped one, and a purchase order line of 10 of which 4 arrived.
TEST_F(ItemSalesEnquiryTest, OrdersListTheOpenOrderLinesWithWhatTheyStillBring) {
  AddOrder("SOI", 3, 2, 5, 0);
  AddOrder("SOI", 0, 0, 4, 4);
  AddOrder("POI", 6, 0, 10, 4);
  CEnquiryProd& form = Open();
  Calculate(form, "W100");
  form.tabs->SelectTab(kOrdersTab);
  CRecordList& list = *form.list.frame->list;
  ASSERT_EQ(list.Rows(), 1) << "the open sales order line only";
  EXPECT_EQ(list.GetText(0, kQtyColumn), Quantity(5));
  const double before = form.Figures().Totals()[kCurrentBalanceSlot].first;

  // Unposted lines count with Include Unposted; the open line stays listed.
  form.SetChecked(C_CALC, true);
  Hit(form, C_CALC);
  EXPECT_DOUBLE_EQ(form.Figures().Totals()[kCurrentBalanceSlot].first, before + 3);
  form.SetChecked(C_CALC, false);
  Hit(form, C_CALC);

  form.SetPopupItem(M_WHAT, 2);
  Hit(form, M_WHAT);
  form.tabs->SelectTab(kOrdersTab);
  ASSERT_EQ(list.Rows(), 1) << "the purchase order line";
  EXPECT_EQ(list.GetText(0, kQtyColumn), Quantity(6));
  ExpectHealthy();
}

TEST_F(ItemSalesEnquiryTest, TheChartShowsTheFigureChosen) {
  CEnquiryProd& form = Open();
  Calculate(form, "W100");
  form.tabs->SelectTab(kGraphTab);
  const PeriodTotals& now = form.Figures().Totals()[kCurrentBalanceSlot];
  struct Case {
    std::int16_t graphOf;
    const char* name;
    double value;
  };
  for (const Case& c : {Case{1, "Quantity", now.first}, Case{2, "Net Sales", now.value}, Case{3, "Cost", now.cost},
                        Case{4, "Margin", now.value - now.cost}}) {
    form.SetPopupItem(M_GRAPH, c.graphOf);
    Hit(form, M_GRAPH);
    const GraphData& chart = form.chart->Data();
    ASSERT_EQ(chart.series.size(), 1u);
    EXPECT_EQ(chart.series[0].name, c.name);
    EXPECT_NEAR(chart.series[0].values.back(), c.value, 1e-6) << c.name;
  }
}

// A grid row's period lists its counted lines; Sum Selection adds up their base net.
TEST_F(ItemSalesEnquiryTest, APeriodsLinesAndTheirSum) {
  CEnquiryProd& form = Open();
  Owned<CSelection> counted;
  Counted("W100", {false, false, 0}, &counted);
  Calculate(form, "W100");
  const std::int16_t current = CPeriods::Installed()->Current();
  form.ShowPeriodMovements(current);
  CRecordList& list = *form.list.frame->list;
  Owned<CSelection> lines = ItemTabLines(*counted, current, current);
  ASSERT_GT(lines->Count(), 0);
  ASSERT_EQ(list.Rows(), lines->Count());
  list.selection.SelectAll();
  const SelectionSum sum = form.SumSelected();
  EXPECT_EQ(sum.count, lines->Count());
  ASSERT_EQ(sum.lines.size(), 1u);
  EXPECT_NEAR(sum.lines[0].value, SumBaseCurrencyNet(*lines), 0.005);
  EXPECT_NEAR(sum.lines[0].value, form.Figures().Totals()[kCurrentBalanceSlot].value, 0.005);
}

TEST(ItemChartValueTest, MarginPercentWithoutValueIsZero) {
  const PeriodTotals sold{2, 200, 150}, none{0, 0, 30};
  EXPECT_DOUBLE_EQ(ItemChartValue(sold, 5), 25);
  EXPECT_DOUBLE_EQ(ItemChartValue(none, 5), 0);
  EXPECT_DOUBLE_EQ(ItemChartValue(none, 4), -30);
  EXPECT_DOUBLE_EQ(ItemChartValue(sold, 1), 2);
}

}  // namespace
