/*
 * Shows period totals as a grid with one row per period, going back from the current one, and
 * turns a click on a row into that period's movements in the owning form. The form supplies totals
 * and dataValid; the grid only reads them when it asks for a cell's text.
 */
#include "enquiry/windows/sales_matrix_grid.h"

#include "accounting/periods.h"
#include "books/enquiries/sales_matrix.h"
#include "enquiry/windows/balances_grid.h"
#include "enquiry/windows/data/sales_matrix_columns_table.h"
#include "enquiry/windows/enquiry_base.h"
#include "platform/tsv_table.h"

using enquiry_windows_data::kSalesMatrixColumnsTable;

ColumnTable SalesMatrixColumns(std::int16_t set, double scale) {
  const TsvTable& table = kSalesMatrixColumnsTable;
  ColumnTable columns;
  // The table's first cell is the set number and the column's own data starts at cell 1. An
  // unknown set gives no columns.
  for (std::size_t row = 0; row < table.rows; ++row) {
    if (std::stoi(table.Cell(row, 0)) == set) columns.columns.push_back(TsvGridColumn(table, row, 1, scale));
  }
  return columns;
}

void CSalesMatrix::SetupGrid(CView* enclosure, CEnquiryBase* form, const Rect& place, std::int16_t item,
                             std::int16_t set) {
  owner = form;
  mSet = set;
  dataValid = false;
  Setup(enclosure, form, form, place, SalesMatrixColumns(set, 1.0), SalesMatrixRowCount(), item);
}

void CSalesMatrix::SetColumnSet(std::int16_t set) {
  mSet = set;
  columns = SalesMatrixColumns(set, 1.0);
  Refresh();
}

std::int16_t CSalesMatrix::PeriodOfRow(std::int32_t row) const {
  const CPeriods* periods = CPeriods::Installed();
  // With Jan 2026 current, row 0 is Jan 2026 and row 2 Nov 2025.
  return periods ? periods->AddPeriods(periods->Current(), std::int16_t(-row)) : 0;
}

std::string CSalesMatrix::GetText(std::int32_t row, std::int16_t column) {
  if (!totals || !CPeriods::Installed()) return {};
  return SalesMatrixCell(*totals, dataValid, int(row), column);
}

bool CSalesMatrix::DoClick(Point point, const CMachineEvent& event) {
  const std::int32_t row = RowAt(point.y);
  if (row < 0 || row >= Rows()) return CListPane::DoClick(point, event);
  const CPeriods* periods = CPeriods::Installed();
  const std::int16_t period = PeriodOfRow(row);
  // A click on a period not in use does nothing but still counts as handled.
  if (owner && periods && periods->IsPeriodInUse(period)) owner->ShowPeriodMovements(period);
  return true;
}

void CSalesMatrix::DrawCell(std::int32_t row, std::int16_t column, const Rect& cell) {
  // Columns of zero width stay in the table, keeping the numbers of the others, but aren't drawn.
  if (column >= 0 && std::size_t(column) < columns.columns.size() && columns.columns[std::size_t(column)].width == 0)
    return;
  CListPane::DrawCell(row, column, cell);
}
