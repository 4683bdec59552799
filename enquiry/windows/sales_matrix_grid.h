// CSalesMatrix: the Monthly grid of the customer and supplier enquiry and of the item
// enquiry: one row per period in use, the current period first, showing the owner's period
// totals through SalesMatrixCell (the column's position picks the figure; column sets 204,
// 205 and 207 in data/sales_matrix_columns.tsv). Read-only; a click on the row of a period
// in use drills down to that period's movements. The totals belong to the owner window,
// which marks them valid after a complete calculation. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "books/enquiries/period_totals.h"
#include "dialogs/list_pane.h"

class CEnquiryBase;

constexpr std::int16_t kNameMatrixColumns = 204, kItemSalesMatrixColumns = 205, kItemPurchasesMatrixColumns = 207;

// A column set's columns at the screen scale.
ColumnTable SalesMatrixColumns(std::int16_t set, double scale);

class CSalesMatrix : public CListPane {
 public:
  CEnquiryBase* owner = nullptr;
  const PeriodTotalsArray* totals = nullptr;  // the owner's
  bool dataValid = false;

  // Binds the grid in place with the column set, one row per period in use; no data yet.
  void SetupGrid(CView* enclosure, CEnquiryBase* form, const Rect& place, std::int16_t item, std::int16_t set);
  void SetColumnSet(std::int16_t set);
  std::int16_t ColumnSet() const { return mSet; }
  // The period of a row: the current period moved back by the row.
  std::int16_t PeriodOfRow(std::int32_t row) const;

  std::string GetText(std::int32_t row, std::int16_t column) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  // A column of width 0 (the name enquiry's count) keeps its text undrawn.
  void DrawCell(std::int32_t row, std::int16_t column, const Rect& cell) override;

 private:
  std::int16_t mSet = kNameMatrixColumns;
};
