// CArrayPane: the spreadsheet-like grid of the Budgets and Balances windows. Each row is a
// ledger record of a selection (an account, or an account and department), each column
// an accounting period from the first period shown; a cell shows the ledger's budget of
// that period (A or B budgets) or, in balance mode, its closing balance or movement. The
// grid keeps a rectangular cell selection and a current cell, moves the current cell with
// the keyboard (wrapping inside a larger selection), edits the current cell through an
// edit field of its window, writes budgets back to the ledger records, and copies, pastes
// (a block of tab-separated numbers from the current cell), clears, selects all and sums.
//
// Values the user sees carry the account's sign: credit-balance accounts (types CL, IN,
// SA, SF, TL) show their stored budgets negated. Read-only grids and balance cells are
// never written.
//
// CArrayRuler labels the grid: a column ruler above it names the periods, a row ruler to
// its left shows each row's code and name and, for budgets, the year's budget total from
// x 300 on; a click selects the whole column or row (with Shift, from the current one).
// Rulers scroll with the grid along their own direction. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/framework/edit_commands.h"
#include "ui/framework/panorama.h"

class CArrayRuler;
class CLedger;
class CSelection;

struct GridCell {
  std::int32_t column = -2, row = -2;
  bool operator==(const GridCell&) const = default;
};
struct GridRange {
  std::int32_t left = -2, top = -2, right = -2, bottom = -2;
  bool operator==(const GridRange&) const = default;
  bool Empty() const { return left == -2; }
  bool Contains(GridCell c) const { return c.column >= left && c.column <= right && c.row >= top && c.row <= bottom; }
};

// Commands of the grid.
constexpr std::int32_t kGridLeft = 1200, kGridRight = 1201, kGridUp = 1202, kGridDown = 1203;
constexpr std::int32_t kSumSelectionCommand = 3023;

// The cells of clipboard text to paste: rows of tab-separated cells, every row as long as
// the first; none when a character is not a tab, line end or one of " 0.123456789,-+eE".
std::optional<std::vector<std::vector<std::string>>> ParsePasteBlock(const std::string& text);
// -1 for the credit-balance account types, +1 for others.
int AccountSign(std::uint16_t type);

class CArrayPane : public CPanorama {
 public:
  std::int32_t columnCount = 0, rowCount = 0;
  std::int16_t firstPeriod = 0;
  bool budgetB = false;       // B budgets instead of A
  bool balanceMode = false;   // the Balances window
  bool movements = false;     // balance mode: each period's movement
  bool readOnly = false;
  std::int32_t cellWidth = 80, cellHeight = 18;
  GridRange selection;
  GridCell current;
  CPane* editField = nullptr;  // a form item (form_item.h) where the current cell is edited
  CArrayRuler* columnRuler = nullptr;  // either may be absent; not owned
  CArrayRuler* rowRuler = nullptr;
  bool yearTotals = true;  // the row ruler shows the year's budget totals

  // Binds the ledger records (the grid owns the selection); rows follow its count.
  void SetLedgers(CSelection* ledgers);
  void Dispose() override;

  // The value shown (raw: without the account sign).
  virtual double CellValue(std::int32_t row, std::int32_t column, bool raw);
  // Writes one budget (the value rounded, the sign applied); nothing for read-only grids,
  // balance mode, cells outside the grid and unchanged values.
  virtual void SetCellValue(std::int32_t row, std::int32_t column, double value);
  virtual int RowSign(std::int32_t row);
  // The cell's value as the grid draws and copies it.
  std::string CellShownText(std::int32_t row, std::int32_t column);
  // The row's ledger code and name; the period of a column.
  std::string RowName(std::int32_t row);
  // The row's account (and department) name; the budget total of the year of the first
  // period shown, with the account's sign.
  std::string RowTitle(std::int32_t row);
  virtual double YearTotal(std::int32_t row);
  // Binds a ruler to the grid: its orientation from its shape, its units from the cells.
  void AttachRuler(CArrayRuler* ruler);
  // Both rulers drawn again (a budget total or the rows changed).
  void RefreshRulers();
  std::int16_t PeriodOfColumn(std::int32_t column) const { return PeriodOf(column); }

  // The selection clipped to the grid and the current cell (or one chosen in it); the
  // owner hears item 5 hit.
  void SelectRange(GridRange range, const GridCell* cell = nullptr);
  // Commands 1200-1203.
  void MoveCurrentCell(std::int32_t command);
  // Pastes clipboard text at the current cell; false (a beep) when it is refused.
  bool PasteArray(const std::string& text);
  // The selection as text: "%0.0f" (budgets) or "%0.2f" (balances), tabs and CR LF.
  std::string CopySelection();
  double SumSelection();
  void ClearSelection();
  void SetCellSize();
  void LoadEditField();
  void CommitEdit();

  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  void Draw(const Rect& r) override;
  // The rulers follow along their own direction.
  void ScrollByUnits(std::int32_t dh, std::int32_t dv, bool redraw, bool updateNow) override;
  using CPanorama::ScrollByUnits;

 protected:
  // Loads the ledger of the row; false when there is none.
  bool LoadRow(std::int32_t row);
  std::int16_t PeriodOf(std::int32_t column) const;

  CSelection* mLedgers = nullptr;
  CLedger* mLedger = nullptr;
  std::int32_t mLoadedRow = -1;
  bool mEditChanged = false;
  std::string mLoadedText;  // the edit field's text as the current cell loaded it
};

class CArrayRuler : public CPanorama {
 public:
  CArrayPane* grid = nullptr;
  bool rowRuler = false;  // else the column ruler
  std::int16_t kind = 0;  // the FORM item's res_id that made it: 6 columns, 7 rows

  // Column ruler when lower than wide and lower than 35 design pixels.
  static bool IsColumnShape(std::int32_t width, std::int32_t height, double scale);
  void Draw(const Rect& r) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
};
