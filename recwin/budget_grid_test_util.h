// Test support for the budget grid: a grid whose budgets are kept in memory (what the
// ledger records hold, by row and column, with a sign for each row) in a window of its own.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "recwin/budget_grid.h"
#include "ui/framework/framework_test_fixture.h"

namespace budget_grid_test {

// Budgets in memory: what the ledger records hold, by row and column (signs by row).
class CMemoryGrid : public CArrayPane {
 public:
  std::map<std::pair<int, int>, double> stored;
  std::map<int, int> signs;
  double& At(int row, int column) { return stored[{row, column}]; }
  int RowSign(std::int32_t row) override { return signs.count(row) ? signs[row] : 1; }
  double CellValue(std::int32_t row, std::int32_t column, bool raw) override {
    if (column >= columnCount) return 0;
    const double v = stored.count({row, column}) ? stored[{row, column}] : 0;
    return raw ? v : v * RowSign(row);
  }
  void SetCellValue(std::int32_t row, std::int32_t column, double value) override {
    if (row < 0 || column < 0 || readOnly || column >= columnCount || row >= rowCount || balanceMode) return;
    stored[{row, column}] = std::lround(value) * RowSign(row);
  }
};

class BudgetGridTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    director = CTestDirector::Make(&application);
    grid = new CMemoryGrid;
    grid->InitPanorama(director->window, director, 400, 200, 0, 0, FIXEDLEFT, FIXEDTOP);
    grid->columnCount = 12;
    grid->rowCount = 5;
    grid->SetCellSize();
  }
  void TearDown() override {
    director->Dispose();
    FrameworkTest::TearDown();
  }
  CTestDirector* director = nullptr;
  CMemoryGrid* grid = nullptr;
};

}  // namespace budget_grid_test
