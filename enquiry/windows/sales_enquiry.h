// CSalesEnquiry: what the customer and supplier enquiry (CEnquiryName) and the item enquiry
// (CEnquiryProd) share over CEnquiryBase. The Select popup chooses whose figures: one code
// (a name code ending in "." takes every name code beginning with it), the records a search
// expression finds (Find...), or the records an opener handed over (Selection). Calculate
// Now counts the sales (or, after the mode popup or the icon button, the purchases) of the
// working rows into 92 period buckets (sales_figures.h), unposted ones on request, with an
// optional breakdown series per value of a field. Four tabs show them: Monthly (the grid,
// sales_matrix_grid.h), Graph (the chart over the period range, one series per breakdown
// value), Movements (the rows of the period range) and Orders (the open orders). A click on
// a grid row lists that period's movements; the Graph tab keeps its own range. The mode a
// user lacks the privilege for is disabled and refused at every calculation. One window per
// kind and document unless forced. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "books/enquiries/sales_figures.h"
#include "enquiry/windows/enquiry_base.h"
#include "enquiry/windows/period_popups.h"
#include "dialogs/rec_list.h"
#include "dialogs/selection_sum_window.h"
#include "records/selection.h"

class CGraphPane;
class CSalesMatrix;
class CToolbar;
class CXEditText;

// The FORM's item numbers, which differ between the two FORMs (0: the FORM has none).
struct SalesEnquiryItems {
  std::int16_t list, code, from, calc, to, grid, chart, line, bars, icon, seeRecord, what, graphOf, average, tabs,
      desc, go, specify, select, series, tool, graphName;
};

// The Select popup's entries.
enum class SalesSet : std::int16_t { kCode = 1, kFind = 2, kSelection = 3 };

// What an opener hands over before it opens the window kind: a code, or a selection of the
// kind's records (taken over), and whether to show purchases.
struct SalesRequest {
  std::string code;
  Owned<CSelection> set;
  bool purchases = false;
};

// What distinguishes the two kinds.
struct SalesEnquiryKind {
  const char* tabs;                 // tab table of data/enquiry_tabs.tsv
  std::int16_t codeTable, codeField, descriptionField;
  std::int16_t listTable, movementColumns, salesOrderColumns, purchaseOrderColumns;
  std::int16_t salesPrivilege, purchasesPrivilege, viewPrivilege;
  const char* salesTitle;           // window titles
  const char* purchasesTitle;
  const char* setWord;              // "%d selected <word>"
  const char* coachTip;             // Selection mode without a handed-over selection
  bool dotPrefix;                   // a code ending in "." takes every code beginning with it
};

class CSalesEnquiry : public CEnquiryBase {
 public:
  CSalesMatrix* grid = nullptr;
  CGraphPane* chart = nullptr;
  CToolbar* toolbar = nullptr;
  FormRecordList list;  // the rows of the Movements and Orders tabs
  bool purchases = false;
  std::string findText;  // the search expression of Find mode

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void Dispose() override;
  void ShowPeriodMovements(std::int16_t period) override;
  bool CodeExists(const std::string& code) override;
  void ShowRequested() override;
  std::int16_t CodeItem() const override;
  std::string GetTitle();

  void Calculate();
  SalesSet Mode() const;
  // The figures of the last calculation and whether they are complete.
  const EnquiryFigures& Figures() const { return mFigures; }
  bool DataValid() const { return mValid; }
  // The rows counted by the last calculation (none before one).
  CSelection* Working() const { return mWorking.get(); }
  std::int16_t FromPeriod() { return mPeriods.From(*this); }
  std::int16_t ToPeriod() { return mPeriods.To(*this); }
  // The chart's periods and its first series' values.
  std::vector<std::string> ChartLabels();
  std::vector<double> ChartValues();
  // Sum Selection over the highlighted rows of the list.
  SelectionSum SumSelected();

 protected:
  CSalesEnquiry(const SalesEnquiryItems& items, const SalesEnquiryKind& kind)
      : mItems(items), mKind(kind), mPeriods(items.from, items.to) {}

  // What the kinds count and show.
  virtual SalesRequest& Request() = 0;
  virtual CRecordList* MakeList() = 0;
  virtual bool CheckCode(CXEditText& field) = 0;
  virtual Owned<CSelection> RowsOfCode(const std::string& code) = 0;
  virtual Owned<CSelection> RowsOfSet(CSelection& set) = 0;
  virtual Owned<CSelection> SetFound(const std::string& expression) = 0;
  virtual EnquiryFigures Count(CSelection& rows, const SalesCount& count) = 0;
  // The rows a list tab shows (orders: the Orders tab) over the periods, from the rows of
  // the chosen set before counting and those counted.
  virtual Owned<CSelection> TabRows(CSelection& all, CSelection& counted, bool orders, std::int16_t from,
                                    std::int16_t to) = 0;
  virtual std::int16_t BreakdownField() = 0;
  virtual std::string BreakdownTitle(std::int16_t field) = 0;
  // The chart's value of a bucket and the name of its series.
  virtual double ChartValue(const PeriodTotals& totals) { return totals.value; }
  virtual std::string SeriesName() = 0;
  virtual SelectionSum SumOf(CSelection& rows) = 0;
  // The transactions Modify Records opens of the highlighted rows.
  virtual Owned<CSelection> TransactionsOf(CSelection& highlighted) = 0;
  // The mode changed (titles, the grid's columns); a list tab came to the front.
  virtual void ModeChanged() {}
  virtual void ListShown(bool /*orders*/) {}
  // The items that only the Graph tab shows besides the period popups and chart styles.
  virtual std::vector<std::int16_t> GraphItems() const = 0;

  const SalesEnquiryItems mItems;
  const SalesEnquiryKind& mKind;

 private:
  void ShowTab(std::uint32_t command);
  void ModeChosen();
  void PurchasesChosen();
  void Specify();
  void CodeTyped();
  void FillList();
  void BuildChart();
  void ShowAverageRule();
  bool MayShow(bool purchases) const;
  void ClearFigures();
  // The rows of the chosen set; null when nothing is to be counted.
  Owned<CSelection> ChosenRows();
  std::vector<double> ValuesOf(const PeriodTotalsArray& totals);
  Owned<CSelection> Highlighted();
  void ModifyRecords();

  EnquiryFigures mFigures;
  Owned<CSelection> mWorking, mAll;
  Owned<CSelection> mSet;  // the handed-over records of Selection mode
  PeriodPopups mPeriods;
  std::int16_t mChartFrom = 0, mChartTo = 0;
  bool mValid = false, mBusy = false, mShowingRequest = false;
  CPane* mHeading = nullptr;
};
