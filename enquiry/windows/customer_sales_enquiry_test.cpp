// The Customer Sales window on the headless host over the sample: Enquiries > Customer
// Sales opens it; the Monthly grid of a customer, then (after the icon button) of a
// supplier, with and without unposted transactions, shows the headless count's figures; a
// click on a grid row lists that period's movements while the Graph tab keeps its range;
// Orders lists the open orders; names handed over show as a selection; Find composes its
// search in the Find window; a failed search and an empty selection count nothing; a breakdown charts a series per value. Its look is kept as a golden picture.
#include "enquiry/windows/customer_sales_enquiry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>

#include "app/command_dispatch.h"
#include "books/enquiries/sales_figures.h"
#include "books/enquiries/sales_matrix.h"
#include "controls/picture.h"
#include "controls/tab_pane.h"
#include "enquiry/windows/enquiry_chart.h"
#include "enquiry/windows/sales_matrix_grid.h"
#include "dialogs/find_window.h"
#include "dialogs/list_pane.h"
#include "dialogs/list_print.h"
#include "dialogs/record_list.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/ui_port.h"
#include "platform/window/clipboard.h"
#include "records/field_numbers.h"
#include "records/record.h"
#include "records/selection.h"
#include "dialogs/recwin_test_books.h"
#include "ui/framework/bartender.h"
#include "ui/framework/window.h"

namespace {

enum : std::int16_t { E_CODE = 1, C_CALC = 2, B_ICON = 3, T_GRAPHNAME = 5, R_LINE = 13, C_AVERAGE = 15, T_DESC = 17,
                      B_GO = 18, B_SPECIFY = 19, M_ACCOUNT = 20, M_SERIES = 21 };
constexpr std::int32_t kNamesListCommand = 12514;
constexpr std::uint32_t kGraphTab = kFirstTabCommand + 1, kMovementsTab = kFirstTabCommand + 2,
                        kOrdersTab = kFirstTabCommand + 3;

class CustomerSalesEnquiryTest : public recwin_test::RecordWindowTest {
 protected:
  CEnquiryName& Open() {
    EXPECT_TRUE(DispatchAppCommand(kCustomerSalesCommand).ran);
    ws.RunUntilIdle();
    CEnquiryName* form = OpenedCustomerSalesEnquiry();
    EXPECT_NE(form, nullptr);
    return *form;
  }
  static void Calculate(CEnquiryName& form, const std::string& code) {
    form.SetTextString(E_CODE, code);
    Hit(form, B_GO);
  }
  // The name with the most transactions whose type begins with the prefix.
  static std::string Busiest(const std::string& prefix) {
    OwnedRecord record = NewRecordOnSelection(kTransactionTable);
    record->Selection()->SelectAll();
    std::map<std::string, int> counts;
    for (std::int32_t i = 0; i < record->Selection()->Count(); ++i)
      if (record->LoadAt(i) && record->GetFieldString(TransactionFields::Type).rfind(prefix, 0) == 0)
        ++counts[record->GetFieldString(TransactionFields::NameCode)];
    std::string best;
    for (const auto& [code, count] : counts)
      if (best.empty() || count > counts[best]) best = code;
    return best;
  }
  // Every cell of the grid shows the figures of the count (and some period has a value).
  static void ExpectGridShows(CEnquiryName& form, const EnquiryFigures& figures) {
    ASSERT_TRUE(form.DataValid());
    CSalesMatrix& grid = *form.grid;
    int withValue = 0;
    for (std::int32_t row = 0; row < grid.Rows(); ++row)
      for (std::int16_t column = 0; column < 3; ++column) {
        const std::string shown = grid.GetText(row, column);
        EXPECT_EQ(shown, SalesMatrixCell(figures.Totals(), true, int(row), column)) << row << "/" << column;
        withValue += column == kMatrixValue && !shown.empty() && shown != "0.00";
      }
    EXPECT_GT(withValue, 0);
  }
  static std::int32_t Listed(CEnquiryName& form) { return form.list.frame->list->Rows(); }
};

TEST_F(CustomerSalesEnquiryTest, TheGridShowsTheCountOfACustomerAndOfASupplier) {
  CEnquiryName& form = Open();
  EXPECT_EQ(CWindow::GetTitle(form.window), "Customer Sales Enquiry");
  const std::string customer = Busiest("DI");
  Calculate(form, customer);
  EXPECT_NE(form.GetTextString(T_DESC), "");
  ExpectGridShows(form, CountNameTransactions(*TransactionsOfNameCode(customer), {false, false, 0}));

  Hit(form, B_ICON);
  EXPECT_TRUE(form.purchases);
  EXPECT_EQ(CWindow::GetTitle(form.window), "Supplier Purchases Enquiry");
  EXPECT_EQ(form.GetTextString(T_GRAPHNAME), "Graph of Net Purchases");
  const std::string supplier = Busiest("CI");
  Calculate(form, supplier);
  ExpectGridShows(form, CountNameTransactions(*TransactionsOfNameCode(supplier), {true, false, 0}));
  form.SetChecked(C_CALC, true);
  Hit(form, C_CALC);
  ExpectGridShows(form, CountNameTransactions(*TransactionsOfNameCode(supplier), {true, true, 0}));

  EXPECT_TRUE(DispatchAppCommand(kCustomerSalesCommand).ran);
  EXPECT_EQ(OpenedCustomerSalesEnquiry(), &form) << "brought forward, not another";
}

TEST_F(CustomerSalesEnquiryTest, AGridRowListsThatPeriodsMovementsAndTheGraphKeepsItsRange) {
  CEnquiryName& form = Open();
  const std::string customer = Busiest("DI");
  Calculate(form, customer);
  ws.RunUntilIdle();
  ImageSurface* picture = ws.GetWindowImage(frame);
  ASSERT_NE(picture, nullptr);
  ExpectGolden(*picture, "customer_sales_enquiry", "enquiry/windows");

  CSalesMatrix& grid = *form.grid;
  const Rect row = grid.RowRect(1).Offset(-grid.originH, -grid.originV);
  host.Click(ws.ClientToScreen(form.window->hwnd, {row.left + 20, (row.top + row.bottom) / 2}));
  ws.RunUntilIdle();
  const std::int16_t period = grid.PeriodOfRow(1);
  EXPECT_EQ(form.frontTab, kMovementsTab);
  EXPECT_EQ(form.FromPeriod(), period);
  EXPECT_EQ(form.ToPeriod(), period);
  Owned<CSelection> all = TransactionsOfNameCode(customer);
  EXPECT_EQ(Listed(form), NameMovementTransactions(*all, period, period, false)->Count());

  // The Graph tab shows the year up to the current period, as before the drill-down.
  form.tabs->SelectTab(kGraphTab);
  const CPeriods& periods = *CPeriods::Installed();
  EXPECT_EQ(form.FromPeriod(), periods.AddPeriods(periods.Current(), -periods.PeriodsPerYear()));
  EXPECT_EQ(form.ToPeriod(), periods.Current());
  const GraphData& chart = form.chart->Data();
  ASSERT_EQ(chart.series.size(), 1u);
  EXPECT_EQ(chart.series[0].name, "Net Sales");
  EXPECT_EQ(chart.labels.size(), std::size_t(periods.PeriodsPerYear() + 1));
  EXPECT_NEAR(chart.series[0].values.back(), form.Figures().Totals()[kCurrentBalanceSlot].value, 0.005);
  // Copy takes the chart as a picture; Print writes it under the window's title.
  CMemoryClipboard memory;
  SetListClipboard(&memory);
  form.DoCommand(kCopyCommand);
  SetListClipboard(nullptr);
  EXPECT_EQ(memory.GetData(kPictureClipFormat).value_or("").substr(1, 3), "PNG");
  const std::string printed = DefaultListPrintPath(form.GetTitle());
  std::filesystem::remove(printed);
  form.DoCommand(kPrintCommand);
  EXPECT_TRUE(std::filesystem::exists(printed)) << printed;
  std::filesystem::remove(printed);

  // A click on the chart's highest column lists its period's movements; the Graph tab then
  // shows the year again: the period was taken from the chart's range.
  const std::vector<double>& values = chart.series[0].values;
  const auto highest = std::int32_t(std::max_element(values.begin(), values.end()) - values.begin());
  ASSERT_GT(values[std::size_t(highest)], 0);
  CGraphPane& pane = *form.chart;
  const Rect area = pane.ChartArea();
  std::optional<Point> column;
  for (std::int32_t y = area.bottom - 1; y > area.top && !column; --y)
    for (std::int32_t x = area.left; x < area.right && !column; ++x) {
      std::int32_t index = -1;
      if (!pane.TipAt({x, y}, index).empty() && index == highest) column = Point{x + 2, y - 2};
    }
  ASSERT_TRUE(column);
  const std::int16_t shown = periods.AddPeriods(form.FromPeriod(), std::int16_t(highest));
  host.Click(ws.ClientToScreen(form.window->hwnd, {column->x - pane.originH, column->y - pane.originV}));
  ws.RunUntilIdle();
  EXPECT_EQ(form.frontTab, kMovementsTab);
  EXPECT_EQ(form.FromPeriod(), shown);
  EXPECT_EQ(form.ToPeriod(), shown);
  EXPECT_EQ(Listed(form), NameMovementTransactions(*all, shown, shown, false)->Count());
  form.tabs->SelectTab(kGraphTab);
  EXPECT_EQ(form.FromPeriod(), periods.AddPeriods(periods.Current(), -periods.PeriodsPerYear()));
  EXPECT_EQ(form.ToPeriod(), periods.Current());

  form.tabs->SelectTab(kOrdersTab);
  EXPECT_EQ(Listed(form), NameOrderTransactions(*all, false)->Count());
}

TEST_F(CustomerSalesEnquiryTest, HandedOverNamesShowAsASelectionAndARequestCanAskForPurchases) {
  Owned<CSelection> names(FirstOf(kNameTable, NameFields::Code, 3));
  Owned<CSelection> copy(NewSelection(kNameTable));
  copy->UseSelection(dynamic_cast<CSelection*>(names->Clone()), true);
  RequestCustomerSales("", std::move(copy), false);
  CEnquiryName& form = Open();
  EXPECT_EQ(form.Mode(), SalesSet::kSelection);
  EXPECT_EQ(form.GetTextString(T_DESC), "3 selected Names");
  Owned<CSelection> transactions = TransactionsOfNames(*names);
  const EnquiryFigures figures = CountNameTransactions(*transactions, {false, false, 0});
  for (int bucket = 0; bucket < kBalanceSlots; ++bucket)
    EXPECT_NEAR(form.Figures().Totals()[bucket].value, figures.Totals()[bucket].value, 0.005) << bucket;

  RequestCustomerSales(Busiest("CI"), nullptr, true);
  EXPECT_TRUE(DispatchAppCommand(kCustomerSalesCommand).ran);
  EXPECT_EQ(form.Mode(), SalesSet::kCode);
  EXPECT_TRUE(form.purchases);
  EXPECT_TRUE(form.DataValid());
}

TEST_F(CustomerSalesEnquiryTest, AFailedSearchOrAnEmptySelectionCountsNothing) {
  CEnquiryName& form = Open();
  Calculate(form, Busiest("DI"));
  ASSERT_TRUE(form.DataValid());
  struct Case {
    SalesSet mode;
    const char* search;
    const char* shown;
  };
  for (const Case& c : {Case{SalesSet::kFind, "Code = = 3", "* cancelled *"}, Case{SalesSet::kSelection, "", ""}}) {
    form.SetPopupItem(M_ACCOUNT, std::int16_t(c.mode));
    form.findText = c.search;
    Hit(form, B_GO);
    EXPECT_FALSE(form.DataValid()) << c.search;
    if (*c.shown) {
      EXPECT_EQ(form.GetTextString(T_DESC), c.shown);
    }
    EXPECT_NE(form.grid->GetText(0, kMatrixPeriod), "");
    EXPECT_EQ(form.grid->GetText(0, kMatrixValue), "") << "only the period shows";
    form.tabs->SelectTab(kMovementsTab);
    EXPECT_EQ(Listed(form), 0);
    form.tabs->SelectTab(kFirstTabCommand);
  }
  // A search that runs counts the names it finds.
  form.SetPopupItem(M_ACCOUNT, std::int16_t(SalesSet::kFind));
  form.findText = "Code >= \"A\"";
  Hit(form, B_GO);
  EXPECT_TRUE(form.DataValid());
  EXPECT_EQ(form.GetTextString(T_DESC).rfind("Code >= \"A\" (", 0), 0u) << form.GetTextString(T_DESC);
}

// Choosing Find opens the composing Find window over the names, on the search kept so far:
// OK writes the composed search back and counts the names it finds; Cancel keeps the search.
TEST_F(CustomerSalesEnquiryTest, FindComposesTheSearchInTheFindWindow) {
  using namespace find_items;
  SetPreferFindByFormula(false);
  CEnquiryName& form = Open();
  form.findText = "Code = \"A@\"";
  bool read = false;
  RunAnswering<CFindForm>(
      [&](CFindForm& find) {
        read = find.GetPopupText(M_FIELD) == "Code" && find.GetPopupItem(find.relationItem) == kStartsWith &&
               find.GetTextString(E_TEXT) == "A";
        find.SetTextString(E_TEXT, "B");
        find.HitDefaultButton();
      },
      VK_SHIFT, [&] {
        form.SetPopupItem(M_ACCOUNT, std::int16_t(SalesSet::kFind));
        Hit(form, M_ACCOUNT);
        return true;
      });
  ws.RunUntilIdle();
  EXPECT_TRUE(read) << "the window opens on the search kept";
  ASSERT_EQ(form.findText, "Code = \"B@\"");
  Owned<CSelection> found = NamesFound(form.findText, false);
  ASSERT_TRUE(found);
  EXPECT_GT(found->Count(), 0);
  EXPECT_EQ(form.GetTextString(T_DESC), form.findText + " (" + std::to_string(found->Count()) + ")");
  EXPECT_TRUE(form.DataValid());

  RunAnswering<CFindForm>(
      [&](CFindForm& find) {
        find.SetTextString(E_TEXT, "C");
        find.CancelAndClose();
      },
      VK_SHIFT, [&] {
        Hit(form, B_SPECIFY);
        return true;
      });
  ws.RunUntilIdle();
  EXPECT_EQ(form.findText, "Code = \"B@\"");
  EXPECT_TRUE(form.DataValid());
}

// Customer Sales over the Names list shows the name highlighted there, or the names.
TEST_F(CustomerSalesEnquiryTest, TheNamesListHandsOverItsHighlightedNames) {
  ASSERT_TRUE(DispatchAppCommand(kNamesListCommand).ran);
  ws.RunUntilIdle();
  CTabbedFileList* names = OpenedListWindow(kNamesListCommand);
  ASSERT_NE(names, nullptr);
  const std::string customer = Busiest("DI");
  Owned<CSelection> one(ByText(kNameTable, NameFields::Code, customer));
  ASSERT_EQ(names->HighlightRecords(*one), 1);
  CEnquiryName& form = Open();
  EXPECT_EQ(form.GetTextString(E_CODE), customer);
  EXPECT_TRUE(form.DataValid());

  form.DoCommand(kCloseCommand);
  ws.RunUntilIdle();
  Owned<CSelection> three(FirstOf(kNameTable, NameFields::Code, 3));
  ASSERT_EQ(names->HighlightRecords(*three), 3);
  CEnquiryName& again = Open();
  EXPECT_EQ(again.Mode(), SalesSet::kSelection);
  EXPECT_EQ(again.GetTextString(T_DESC), "3 selected Names");
}

// A breakdown by Category1 of every customer's sales: one chart series per category whose
// values add up to the period's sales; Show Average is offered with bars only.
TEST_F(CustomerSalesEnquiryTest, ABreakdownChartsOneSeriesPerValue) {
  CEnquiryName& form = Open();
  form.SetPopupItem(M_ACCOUNT, std::int16_t(SalesSet::kFind));
  form.findText = "Code >= \"A\"";
  form.SetPopupItem(M_SERIES, 4);
  Hit(form, M_SERIES);
  form.tabs->SelectTab(kGraphTab);
  ASSERT_TRUE(form.DataValid());
  const GraphData& chart = form.chart->Data();
  ASSERT_GT(chart.series.size(), 1u);
  EXPECT_EQ(chart.series.size(), form.Figures().AllSeries().size());
  const std::vector<double> totals = form.ChartValues();
  for (std::size_t period = 0; period < totals.size(); ++period) {
    double sum = 0;
    for (const GraphSeries& series : chart.series) sum += series.values[period];
    EXPECT_NEAR(sum, totals[period], 0.005) << period;
  }
  EXPECT_TRUE(form.GetPane(C_AVERAGE)->shown) << "bars";
  form.SelectRadio(R_LINE);
  Hit(form, R_LINE);
  EXPECT_FALSE(form.GetPane(C_AVERAGE)->shown) << "lines with a breakdown";
  EXPECT_FALSE(form.chart->Data().bars);
}

}  // namespace
