// CEnquiryProd: the window "Item Sales Enquiry" / "Item Purchases Enquiry" (FORM 15028
// F_SALESENQ, Enquiries > Item Sales, Ctrl+7): the sales (or purchases) of one item, of the
// items a search finds or of the items an opener handed over, counted per period from the
// detail lines ("CR", "DI" and "SO" lines; "CI", "CP" and "PO" lines): quantity, value, cost
// and margin in the Monthly grid, the figure chosen in "Graph of: " on the chart (broken
// down by an item field on request). Movements lists the counted lines of the period range,
// Orders the order lines still to ship or arrive (sales_movements_list.h). One window per
// document unless forced (command 12533). Main thread.
#pragma once

#include <cstdint>

#include "enquiry/windows/sales_enquiry.h"

constexpr std::int16_t kItemSalesForm = 15028;
constexpr std::int32_t kItemSalesCommand = 12530, kNewItemSalesCommand = 12533;

// The chart's figure of a bucket by the "Graph of: " item: 1 quantity, 2 value, 3 cost, 4
// margin, 5 margin in per cent (0 without value); any other item the value.
double ItemChartValue(const PeriodTotals& totals, std::int16_t graphOf);

class CEnquiryProd : public CSalesEnquiry {
 public:
  CEnquiryProd();
  void Setup(void* parameter) override;
  void Dispose() override;

 protected:
  SalesRequest& Request() override;
  CRecordList* MakeList() override;
  bool CheckCode(CXEditText& field) override;
  Owned<CSelection> RowsOfCode(const std::string& code) override;
  Owned<CSelection> RowsOfSet(CSelection& items) override;
  Owned<CSelection> SetFound(const std::string& expression) override;
  EnquiryFigures Count(CSelection& lines, const SalesCount& count) override;
  Owned<CSelection> TabRows(CSelection& all, CSelection& counted, bool orders, std::int16_t from,
                            std::int16_t to) override;
  std::int16_t BreakdownField() override;
  std::string BreakdownTitle(std::int16_t field) override;
  double ChartValue(const PeriodTotals& totals) override;
  std::string SeriesName() override;
  Owned<CSelection> TransactionsOf(CSelection& highlighted) override;
  SelectionSum SumOf(CSelection& lines) override;
  void ModeChanged() override;
  void ListShown(bool orders) override;
  std::vector<std::int16_t> GraphItems() const override;
};

// What the next Item Sales window opened shows: an item code, or items (taken over), and
// whether in purchases.
void RequestItemSales(const std::string& code, Owned<CSelection> items, bool purchases);

// Opens the window (forceNew: another beside the open one), or brings the open one to the
// front, and shows what was requested; the window, or null without a document.
CEnquiryProd* OpenItemSalesEnquiry(bool forceNew);
CEnquiryProd* OpenedItemSalesEnquiry();
