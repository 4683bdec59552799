// CSpreadsheetForm: the Budgets and Balances windows as the program opens them (Show >
// Budgets, Show > Balances): the grid window of recwin/budget_window.h with what it
// takes from the list windows: the Budgets toolbar (tool set 99: Fill Down, Fill Right,
// Distribute, Sum, Find and the budget A/B menu), File > Print and Page Setup (print options
// 208, spreadsheet_print.h), Select > Find..., Advanced Find... and Find All over the
// ledgers shown, and drops on the grid: dropped text is pasted at the cell under the
// pointer; one dropped text or CSV file opens Import Budgets there (with Shift held, the
// file is pasted as text). Main thread; a document open.
#pragma once

#include <cstdint>

#include "recwin/budget_grid.h"
#include "recwin/budget_window.h"

class CSelection;
class CToolbar;

constexpr std::int16_t kBudgetToolSet = 99;
constexpr std::int16_t kBudgetToolA = 5030, kBudgetToolB = 5031;  // the A/B tool's pictures

class CSpreadsheetForm : public CBudgetWindow {
 public:
  using CBudgetWindow::CBudgetWindow;

  void Setup(void* parameter) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void Dispose() override;
  // Text, or exactly one file whose name ends ".txt", ".csv", ".tsv" or ".tab", on the
  // Budgets grid of a writable window.
  bool AcceptDrag(CDropTarget& target, WParam keyState, Point point) override;
  void TrackDrag(Point point, std::int32_t, bool inside, bool left) override;
  void DropData(CDropTarget& target) override;

  CToolbar* Toolbar() const;
  // The grid's cell under a point of the window's client area (column -2 when none).
  GridCell CellAt(Point client) const;

 private:
  void InstallBudgetToolbar();
  void ShowBudgetTool();
  // Find, Advanced Find or Find All; the rows are those found, the columns shown again.
  void FindRows(std::int32_t command);
  CSelection* mRows = nullptr;  // owned: the ledgers the grid shows, which Find narrows
  Point mDropPoint{};
};

// Opens the window, or brings the open one to the front; false without a document.
bool OpenSpreadsheetWindow(bool balances);
