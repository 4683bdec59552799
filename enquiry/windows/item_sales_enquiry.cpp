/*
 * Supplies the item side of a sales or purchases enquiry to CSalesEnquiry, which is given the
 * window's item numbers and tables at construction and gets the rest through overrides. A code or
 * a found set of items becomes detail lines, Count turns those into figures, and TabRows,
 * ChartValue and SeriesName serve the tabs and the chart from them. An opener leaves its wishes in
 * sRequest through RequestItemSales before OpenItemSalesEnquiry, and the window reads them through
 * Request. sOpen holds the window last set up until that window is disposed of.
 */
#include "enquiry/windows/item_sales_enquiry.h"

#include <algorithm>
#include <iterator>

#include "controls/popup.h"
#include "enquiry/windows/sales_matrix_grid.h"
#include "enquiry/windows/sales_movements_list.h"
#include "foundation/process_state.h"
#include "dialogs/code_field_check.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

enum : std::int16_t {
  L_LIST2 = 1, E_CODE = 2, M_PERIOD = 3, C_CALC = 4, M_PERIOD2 = 5, L_LIST = 6, L_LIST3 = 7, R_LINE = 9,
  R_BARS = 10, B_ICON = 11, B_SEEREC = 12, M_WHAT = 13, M_GRAPH = 14, C_AVERAGE = 15, L_TABS = 16, T_DESC = 17,
  B_GO = 18, B_SPECIFY = 19, M_ACCOUNT = 20, M_SERIES = 21, L_TOOL = 22
};
// The values are the positions of the "Graph of" popup's entries, counted from 1, so they must
// keep the popup's order.
enum : std::int16_t { kGraphQuantity = 1, kGraphValue, kGraphCost, kGraphMargin, kGraphMarginPercent };

// Filled by position: an item moved here ends up in another role without any compile error, since
// all are plain numbers.
const SalesEnquiryItems kItems{L_LIST2, E_CODE,   M_PERIOD, C_CALC, M_PERIOD2, L_LIST,    L_LIST3, R_LINE,
                               R_BARS,  B_ICON,   B_SEEREC, M_WHAT, M_GRAPH,   C_AVERAGE, L_TABS,  T_DESC,
                               B_GO,    B_SPECIFY, M_ACCOUNT, M_SERIES, L_TOOL, 0};

constexpr std::int16_t kItemMovementColumns = 1963, kItemOrderColumns = 1700;

const SalesEnquiryKind kKind{"item",
                             kProductTable,
                             ProductFields::Code,
                             ProductFields::Description,
                             kDetailTable,
                             kItemMovementColumns,
                             kItemOrderColumns,
                             kItemOrderColumns,
                             98,
                             99,
                             91,
                             "Item Sales Enquiry",
                             "Item Purchases Enquiry",
                             "Products",
                             "Select products in the list then click the Sales/Enquiry icon in the toolbar",
                             false};

// The Breakdown popup's entries: None, a separator, Code, Category 1 to Category 4.
constexpr std::int16_t kBreakdownFields[] = {0, 0, ProductFields::Code, ProductFields::Category1,
                                             ProductFields::Category2, ProductFields::Category3,
                                             ProductFields::Category4};

CEnquiryProd* sOpen = nullptr;
SalesRequest sRequest;
const ProcessStateReset kReset([] {
  sOpen = nullptr;
  sRequest = SalesRequest();
});

}  // namespace

// With a value of 200 and a cost of 150 the margin is 50 and the percentage 50 / 200 * 100 = 25. A
// period without value gives 0 per cent instead of a division by zero, even when it has a cost.
double ItemChartValue(const PeriodTotals& totals, std::int16_t graphOf) {
  switch (graphOf) {
    case kGraphQuantity: return totals.first;
    case kGraphCost: return totals.cost;
    case kGraphMargin: return totals.value - totals.cost;
    case kGraphMarginPercent: return totals.value == 0 ? 0 : (totals.value - totals.cost) / totals.value * 100;
    default: return totals.value;
  }
}

CEnquiryProd::CEnquiryProd() : CSalesEnquiry(kItems, kKind) {}

void CEnquiryProd::Setup(void* parameter) {
  sOpen = this;
  // Chosen ahead of the base Setup, so that a later choice, such as the cost ModeChanged sets for
  // purchases, is not overwritten.
  SetPopupItem(M_GRAPH, kGraphValue);
  CSalesEnquiry::Setup(parameter);
}

void CEnquiryProd::Dispose() {
  // A forced second window has taken sOpen over in its own Setup; closing the older one must leave
  // that pointer alone.
  if (sOpen == this) sOpen = nullptr;
  CSalesEnquiry::Dispose();
}

SalesRequest& CEnquiryProd::Request() { return sRequest; }

CRecordList* CEnquiryProd::MakeList() { return new CSalesMovementsList; }

bool CEnquiryProd::CheckCode(CXEditText& field) { return CheckProductCode(field, false, false, 0); }

Owned<CSelection> CEnquiryProd::RowsOfCode(const std::string& code) { return DetailsOfItemCode(code); }
Owned<CSelection> CEnquiryProd::RowsOfSet(CSelection& items) { return DetailsOfItems(items); }
Owned<CSelection> CEnquiryProd::SetFound(const std::string& expression) { return ItemsFound(expression); }

EnquiryFigures CEnquiryProd::Count(CSelection& lines, const SalesCount& count) { return CountItemLines(lines, count); }

// Both tabs start from the lines Count kept; the full set is ignored.
Owned<CSelection> CEnquiryProd::TabRows(CSelection&, CSelection& counted, bool orders, std::int16_t from,
                                        std::int16_t to) {
  // Order lines have no period: the Orders tab lists the period-0 lines the count kept.
  return orders ? ItemTabLines(counted, 0, 0) : ItemTabLines(counted, from, to);
}

// Popup items count from 1 and the table from 0: item 4 reads entry 3, Category1. None, the
// separator and anything outside 1 to 7 give 0, no breakdown.
std::int16_t CEnquiryProd::BreakdownField() {
  const std::int16_t item = GetPopupItem(M_SERIES);
  return item >= 1 && std::size_t(item) <= std::size(kBreakdownFields) ? kBreakdownFields[item - 1] : 0;
}

std::string CEnquiryProd::BreakdownTitle(std::int16_t field) {
  if (field == ProductFields::Code) return "Product";
  // Relies on the four category fields having consecutive numbers: Category3 lies 2 above
  // Category1 and gives "Category 3".
  return "Category " + std::to_string(field - ProductFields::Category1 + 1);
}

double CEnquiryProd::ChartValue(const PeriodTotals& totals) {
  return ItemChartValue(totals, GetPopupItem(M_GRAPH));
}

std::string CEnquiryProd::SeriesName() {
  switch (GetPopupItem(M_GRAPH)) {
    case kGraphQuantity: return "Quantity";
    case kGraphValue: return purchases ? "Net Purchases" : "Net Sales";
    case kGraphCost: return "Cost";
    case kGraphMargin: return "Margin";
    case kGraphMarginPercent: return "% Margin";
    default: return "Actual";
  }
}

SelectionSum CEnquiryProd::SumOf(CSelection& lines) {
  SelectionSum sum;
  sum.countLabel = "Number of selected lines:";
  sum.count = lines.Count();
  sum.lines.push_back({"Total:", SumBaseCurrencyNet(lines)});
  return sum;
}

void CEnquiryProd::ModeChanged() {
  // Purchases have no sales value nor margin to chart.
  if (auto* graphOf = dynamic_cast<CPopup*>(GetPane(M_GRAPH))) {
    for (std::int16_t item : {kGraphValue, kGraphMargin, kGraphMarginPercent})
      purchases ? graphOf->DisableItem(item) : graphOf->EnableItem(item);
    // The selected entry may just have been disabled, so cost is selected whatever was chosen
    // before. Going back to sales enables the entries but leaves the selection as it is.
    if (purchases) graphOf->SetValue(kGraphCost);
  }
  // Tested because the mode can be set while there is no grid.
  if (grid) grid->SetColumnSet(purchases ? kItemPurchasesMatrixColumns : kItemSalesMatrixColumns);
}

void CEnquiryProd::ListShown(bool orders) {
  if (auto* lines = list.frame ? dynamic_cast<CSalesMovementsList*>(list.frame->list) : nullptr)
    lines->ordersMode = orders;
}

std::vector<std::int16_t> CEnquiryProd::GraphItems() const { return {M_GRAPH}; }

Owned<CSelection> CEnquiryProd::TransactionsOf(CSelection& highlighted) {
  // The transaction of the first highlighted line.
  return ParentTransactionOf(highlighted);
}

// Replaces all three parts of the request, so no code or set of an earlier opener lingers. The
// caller gives up its items.
void RequestItemSales(const std::string& code, Owned<CSelection> items, bool purchases) {
  sRequest.code = code;
  sRequest.set = std::move(items);
  sRequest.purchases = purchases;
}

CEnquiryProd* OpenedItemSalesEnquiry() { return sOpen; }

CEnquiryProd* OpenItemSalesEnquiry(bool forceNew) {
  // The downcast holds because sOpen and the window the lambda makes are both CEnquiryProd; null
  // stays null.
  return static_cast<CEnquiryProd*>(OpenEnquiryWindow(
      sOpen, []() -> CEnquiryBase* { return new CEnquiryProd; }, kItemSalesForm, forceNew));
}
