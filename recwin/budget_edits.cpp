/*
 * Changes a block of budget cells in one go and keeps what is needed to reverse it. The two fills
 * and Distribute pass through ChangeSelection, which commits typed text, records the old values,
 * runs the change and redraws. Cells are read and written as shown, with the grid turning the sign
 * for credit accounts, so an undo record holds shown values too. UndoBudgets records the current
 * values before it writes the old ones, which lets its result serve as the next undo record.
 */
#include "recwin/budget_edits.h"

#include <cmath>

std::vector<std::int64_t> DistributeShares(std::int64_t total, std::int32_t count) {
  if (count <= 0) return {};
  std::int64_t share = total / count;
  // Division truncates toward zero, so -100 / 3 gives -33 and -99 exceeds the total. One less,
  // -34, leaves a remainder of 2, which is then always from 0 to count - 1 and stays inside the
  // vector.
  if (share * count > total) --share;  // floor, for totals below zero too
  const std::int64_t remainder = total - share * count;
  std::vector<std::int64_t> shares(std::size_t(count), share);
  for (std::int64_t i = 0; i < remainder; ++i) ++shares[std::size_t(i)];
  return shares;
}

BudgetUndo TakeBudgetUndo(CArrayPane& grid, GridRange range) {
  BudgetUndo undo{range, {}, grid.selection, grid.current};
  for (std::int32_t row = range.top; row <= range.bottom; ++row)
    for (std::int32_t column = range.left; column <= range.right; ++column)
      undo.values.push_back(std::int64_t(std::trunc(grid.CellValue(row, column, false))));
  return undo;
}

namespace {

bool Changeable(const CArrayPane& grid) { return !grid.readOnly && !grid.balanceMode && !grid.selection.Empty(); }

void Redraw(CArrayPane& grid) {
  grid.LoadEditField();
  grid.Refresh();
  grid.RefreshRulers();
}

}  // namespace

namespace {

// Takes the undo record of the selection, lets change write its cells and redraws.
template <typename Change>
std::optional<BudgetUndo> ChangeSelection(CArrayPane& grid, Change change) {
  if (!Changeable(grid)) return std::nullopt;
  // Committed before the undo record is taken, so a number still being typed counts as an old
  // value.
  grid.CommitEdit();
  const GridRange range = grid.selection;
  BudgetUndo undo = TakeBudgetUndo(grid, range);
  change(range);
  Redraw(grid);
  return undo;
}

}  // namespace

std::optional<BudgetUndo> FillRight(CArrayPane& grid) {
  return ChangeSelection(grid, [&](const GridRange& range) {
    for (std::int32_t row = range.top; row <= range.bottom; ++row) {
      const double first = grid.CellValue(row, range.left, false);
      for (std::int32_t column = range.left + 1; column <= range.right; ++column) grid.SetCellValue(row, column, first);
    }
  });
}

std::optional<BudgetUndo> FillDown(CArrayPane& grid) {
  return ChangeSelection(grid, [&](const GridRange& range) {
    for (std::int32_t column = range.left; column <= range.right; ++column) {
      const double first = grid.CellValue(range.top, column, false);
      for (std::int32_t row = range.top + 1; row <= range.bottom; ++row) grid.SetCellValue(row, column, first);
    }
  });
}

std::optional<BudgetUndo> Distribute(CArrayPane& grid) {
  return ChangeSelection(grid, [&](const GridRange& range) {
    for (std::int32_t row = range.top; row <= range.bottom; ++row) {
      const auto total = std::int64_t(std::trunc(grid.CellValue(row, range.left, false)));
      const std::vector<std::int64_t> shares = DistributeShares(total, range.right - range.left + 1);
      for (std::size_t i = 0; i < shares.size(); ++i)
        grid.SetCellValue(row, range.left + std::int32_t(i), double(shares[i]));
    }
  });
}

BudgetUndo UndoBudgets(CArrayPane& grid, const BudgetUndo& undo) {
  // The commit must come while current still names the edited cell, as SelectRange below moves it.
  grid.CommitEdit();
  BudgetUndo redo = TakeBudgetUndo(grid, undo.range);
  std::size_t at = 0;
  for (std::int32_t row = undo.range.top; row <= undo.range.bottom; ++row)
    for (std::int32_t column = undo.range.left; column <= undo.range.right; ++column)
      if (at < undo.values.size()) grid.SetCellValue(row, column, double(undo.values[at++]));
  grid.SelectRange(undo.selection, &undo.current);
  Redraw(grid);
  return redo;
}
