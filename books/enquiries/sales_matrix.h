// The texts of the Monthly grid of the name and item enquiries: one row per period in use,
// the current period first; the columns by position: the period, the count or quantity, the
// value, the cost, the margin and the margin in per cent.
#pragma once

#include <string>

#include "books/enquiries/period_totals.h"

// Column positions of the grid (column set 204 shows 0, 1 hidden, 2; set 205 all six; set
// 207 positions 0 to 2 under "Period", "Qty" and "Cost $").
enum SalesMatrixColumn { kMatrixPeriod = 0, kMatrixFirst, kMatrixValue, kMatrixCost, kMatrixMargin, kMatrixMarginPercent };

// The number of rows: the periods the document holds (at least one, the current period).
int SalesMatrixRowCount();

// The cell: the period's name always; other columns empty while the data is not valid, for a
// period not in use, or for a row beyond the 92 periods the totals hold. Amounts in number
// format 3, the margin in per cent in format 257 ("-" when the value is 0).
std::string SalesMatrixCell(const PeriodTotalsArray& totals, bool valid, int row, int column);
