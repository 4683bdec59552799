// The bulk changes of the Budgets window on its grid's selection: Fill Right (each row's
// first selected budget across the row), Fill Down (each column's first down the column),
// Distribute (each row's first budget shared out over the selected columns) and one level
// of Undo, which a second Undo undoes again. Every budget is written through the grid, so
// each ledger is written as its cell changes. Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "recwin/budget_grid.h"

// A whole-number total shared over count columns from the left: floor(total / count) each,
// and the remainder as one more each in the first columns (100 over 3: 34 33 33; -100 over
// 3: -33 -33 -34).
std::vector<std::int64_t> DistributeShares(std::int64_t total, std::int32_t count);

// The cells a change is about to alter, as the grid shows them, with the grid's selection.
struct BudgetUndo {
  GridRange range;
  std::vector<std::int64_t> values;  // row by row
  GridRange selection;
  GridCell current;
};
BudgetUndo TakeBudgetUndo(CArrayPane& grid, GridRange range);

// Each takes the undo record of the selection first; nothing without a selection or on a
// read-only grid.
std::optional<BudgetUndo> FillRight(CArrayPane& grid);
std::optional<BudgetUndo> FillDown(CArrayPane& grid);
std::optional<BudgetUndo> Distribute(CArrayPane& grid);
// Writes the record's values back and restores its selection; returns the record of the
// values it replaced.
BudgetUndo UndoBudgets(CArrayPane& grid, const BudgetUndo& undo);
