/*
 * Shows a ledger's figures period by period, with row 0 as the current period and each later row
 * one period earlier. SetLedger reads all the figures once into mRows, and GetText formats from
 * those copies without going back to the ledger. PeriodRows and PeriodOfRow both start from the
 * installed periods' current one, and mRows is indexed by the same row number, so the three must
 * keep the same order. The heading pane draws from the grid's own column widths, which keeps the
 * titles over their columns.
 */
#include "enquiry/windows/balances_grid.h"

#include "accounting/currency.h"
#include "accounting/periods.h"
#include "enquiry/windows/data/balances_grid_columns_table.h"
#include "enquiry/windows/enquiry_base.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "foundation/dialog_utils.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "records/ledger.h"
#include "ui/framework/framework_layer.h"

using enquiry_windows_data::kBalancesGridColumnsTable;

namespace {

// These numbers follow the row order of the columns table. Column 4 is the spacer and has no
// constant.
constexpr std::int16_t kPeriodColumn = 0, kOpening = 1, kMovement = 2, kClosing = 3, kBudget = 5,
                       kAnnualBudget = 6, kLeft = 7;
constexpr std::int32_t kCurrencyMode = 3, kBudgetFormat = 2;

std::string Money(double value, const std::string& currency) {
  Str255 code, out = {0};
  StringToPStr(currency, code);
  FormatCurrencyAmount(value, code, out, kCurrencyMode);
  return PStrToString(out);
}

std::string Whole(double value) {
  Str255 out = {0};
  StartNumFormatter().FormatNumber(kBudgetFormat, value, out);
  return PStrToString(out);
}

// Both end periods count, hence the + 1: if PeriodsBetween gives 11 there are 12 rows. If the
// first period with data lies after the current one, the current period still gets a row.
std::int32_t PeriodRows() {
  const CPeriods* periods = CPeriods::Installed();
  if (!periods) return 0;
  const std::int16_t first = periods->FirstPeriodWithData(), current = periods->Current();
  return first > current ? 1 : periods->PeriodsBetween(first, current) + 1;
}

}  // namespace

ColumnTable BalancesGridColumns(double scale) {
  const TsvTable& table = kBalancesGridColumnsTable;
  ColumnTable columns;
  for (std::size_t row = 0; row < table.rows; ++row) columns.columns.push_back(TsvGridColumn(table, row, 0, scale));
  return columns;
}

RecordListColumn TsvGridColumn(const TsvTable& table, std::size_t row, std::size_t cell, double scale) {
  RecordListColumn column;
  const std::string title = table.Cell(row, cell);
  if (title != "-") column.title = title;
  // The scaled width is cut, not rounded: 75 at a scale of 1.5 gives 112. std::stoi throws if the
  // cell does not start with a number.
  column.width = std::int16_t(std::stoi(table.Cell(row, cell + 1)) * scale);
  // Only the first character of the alignment cell counts.
  column.kind = table.Cell(row, cell + 2)[0];
  return column;
}

void CHistoryMatrix::SetupGrid(CView* enclosure, CEnquiryBase* form, const Rect& place, std::int16_t item) {
  owner = form;
  Setup(enclosure, form, form, place, BalancesGridColumns(1.0), PeriodRows(), item);
}

std::int16_t CHistoryMatrix::PeriodOfRow(std::int32_t row) const {
  const CPeriods* periods = CPeriods::Installed();
  // Row 2 is two periods before the current one. Without installed periods the result is 0.
  return periods ? periods->AddPeriods(periods->Current(), -row) : 0;
}

void CHistoryMatrix::SetLedger(CLedger* ledger, const std::string& currency) {
  mRows.clear();
  mCurrency = currency;
  // Set even when there are no rows, so an empty grid with a ledger still counts as loaded.
  mLoaded = ledger != nullptr;
  const std::int32_t rows = PeriodRows();
  if (ledger) {
    for (std::int32_t row = 0; row < rows; ++row) {
      PeriodFigures figures;
      figures.period = PeriodOfRow(row);
      figures.closing = ledger->RBalance(figures.period);
      figures.movement = ledger->RActual(figures.period);
      // Derived rather than read, so that opening plus movement always meets closing: a closing of
      // 500 with a movement of 120 opens at 380.
      figures.opening = figures.closing - figures.movement;
      figures.budget = ledger->RBudget(figures.period, false);
      figures.annualBudget = ledger->RBudgetYear(figures.period, false);
      mRows.push_back(figures);
    }
  }
  // Done without a ledger too, since the period names are shown even when mRows is empty.
  RowCountChanged(rows);
  Refresh();
}

std::string CHistoryMatrix::GetText(std::int32_t row, std::int16_t column) {
  // Answered ahead of the loaded check, because the period name needs no figures.
  if (column == kPeriodColumn) {
    Str255 name = {0};
    if (const CPeriods* periods = CPeriods::Installed()) periods->GetPeriodAndYearName(PeriodOfRow(row), name);
    return PStrToString(name);
  }
  if (!mLoaded || row < 0 || std::size_t(row) >= mRows.size()) return {};
  const PeriodFigures& figures = mRows[std::size_t(row)];
  switch (column) {
    case kOpening: return Money(figures.opening, mCurrency);
    case kMovement: return Money(figures.movement, mCurrency);
    case kClosing: return Money(figures.closing, mCurrency);
    case kBudget: return Whole(figures.budget);
    case kAnnualBudget: return Whole(figures.annualBudget);
    // The closing balance is taken from the whole year's budget, not the period's: 12000 against a
    // closing of 4500 leaves 7500.
    case kLeft: return Whole(figures.annualBudget - figures.closing);
    default: return {};
  }
}

bool CHistoryMatrix::DoClick(Point point, const CMachineEvent& event) {
  const std::int32_t row = RowAt(point.y);
  // Clicks outside the rows keep the base pane's behaviour. A click on a row is always reported as
  // handled, with a beep when there is no owner or no ledger.
  if (row < 0 || row >= Rows()) return CListPane::DoClick(point, event);
  if (owner && mLoaded) {
    owner->ShowPeriodMovements(PeriodOfRow(row));
    return true;
  }
  SysBeep();
  return true;
}

void CBalancesHeading::Draw(const Rect&) {
  SetForeColour(gWindowSystem->GetSysColor(COLOR_BTNFACE), 1.0f);
  FillRect(frame);
  if (!grid) return;
  std::int32_t left = frame.left;
  for (const RecordListColumn& column : grid->columns.columns) {
    // The text is inset but left advances by the full width: a column at 100 with width 80 has its
    // title between 103 and 176, and the next column starts at 180.
    const Rect cell{left + 3, frame.top + 2, left + column.width - 4, frame.bottom - 2};
    SetForeColour(RGBColour(0, 0, 0), 1.0f);
    const std::string title = column.title.value_or("");
    DrawText(title.data(), std::int16_t(title.size()), cell, column.kind);
    left += column.width;
  }
  // Drawn after the background fill, which would otherwise cover this one-unit line along the
  // bottom edge.
  SetForeColour(kListGridLine, 1.0f);
  FillRect({frame.left, frame.bottom - 1, frame.right, frame.bottom});
}
