/*
 * Shows one ledger per row and one period per column, and edits budgets through a separate edit
 * field. A single record, mLedger, is moved from row to row by LoadRow, and mLoadedRow tells which
 * row it holds. CellValue and SetCellValue apply the account's sign, so credit accounts show their
 * stored amounts negated. Moving the current cell goes through CommitEdit and LoadEditField, which
 * carry text between the field and the cell. The two rulers draw the period names and account
 * titles from the same grid and scroll with it.
 */
#include "recwin/budget_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "accounting/account_types.h"
#include "accounting/periods.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/paste_number.h"
#include "foundation/pstring.h"
#include "records/ledger.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/bartender.h"
#include "ui/framework/form.h"
#include "ui/framework/form_item.h"
#include "ui/framework/window.h"

namespace {

// COLORREF keeps blue in the high byte and red in the low one, so 0x800000 is a dark blue and
// 0x0000D0 a red.
constexpr COLORREF kGridLines = 0xC0C0C0, kBeyondData = 0xE8E8E8, kNavy = 0x800000, kRed = 0x0000D0;
constexpr std::int32_t kCopy = 19, kPaste = 20, kClear = 21;
constexpr std::int32_t kRangeChanged = 0x40000005;
// Larger than a real row or column count; SelectRange cuts it down to the last cell.
constexpr std::int32_t kEverything = 2147483647;

// Packs the first character into the high byte, so "CL" becomes 0x434C. The code must have at
// least two characters.
std::uint16_t TwoChars(const char* code) { return static_cast<std::uint16_t>((code[0] << 8) | code[1]); }

// A cell's value as the grid prints it; a zero of a credit account is "0", never "-0".
std::string CellText(double value, bool balance) {
  // CellValue returns an infinity to mark a cell that has no movement to show, and it prints as a
  // lone dash.
  if (std::isinf(value)) return "-";
  char text[64];
  // Adding 0.0 turns a negative zero into a plain one. A small negative such as -0.3 still prints
  // as "-0", which is why the finished text is compared as well.
  std::snprintf(text, sizeof text, balance ? "%0.2f" : "%0.0f", value + 0.0);
  if (std::string_view(text) == "-0" || std::string_view(text) == "-0.00") return balance ? "0.00" : "0";
  return text;
}

void Beep() {
  if (!HeadlessFlag) SysBeep();
}

}  // namespace

// Gives -1 for the listed account types and 1 for the rest. The factor undoes itself, so the same
// multiplication turns a stored amount into a shown one and back: stored -80 shows as 80, and 80
// is stored as -80.
int AccountSign(std::uint16_t type) {
  for (const char* credit : {"CL", "IN", "SA", "SF", "TL"})
    if (type == TwoChars(credit)) return -1;
  return 1;
}

// Splits pasted text into rows at line breaks and into cells at tabs, or returns nothing when a
// character could not belong to a number. Text after a NUL is dropped. "1\t2\r\n3\t4" gives two
// rows of two cells, and empty input gives nothing, so a returned block has at least one row and
// one cell.
std::optional<std::vector<std::vector<std::string>>> ParsePasteBlock(const std::string& input) {
  std::string text = input.substr(0, input.find('\0'));
  for (const char c : text)
    if (c != '\t' && c != '\r' && c != '\n' && std::string_view(" 0.123456789,-+eE").find(c) == std::string_view::npos)
      return std::nullopt;
  std::vector<std::vector<std::string>> rows;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (;;) {
      const std::size_t tab = line.find('\t', start);
      cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    // PasteArray takes the width from the first row and indexes the others by it, so a row of
    // another length refuses the whole block.
    if (!rows.empty() && cells.size() != rows.front().size()) return std::nullopt;
    rows.push_back(std::move(cells));
    at = end;
    // CR, LF and the pair CR LF each end one row. A break at the very end adds no empty row,
    // because the loop stops once the text is used up.
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
  }
  if (rows.empty()) return std::nullopt;
  return rows;
}

// ---- Records ----

void CArrayPane::SetLedgers(CSelection* ledgers) {
  if (mLedger) mLedger->Dispose();
  mLedger = nullptr;
  mLedgers = ledgers;
  mLoadedRow = -1;
  rowCount = 0;
  if (!ledgers) return;
  mLedger = static_cast<CLedger*>(NewRecordForTable(kLedgerTable));
  mLedger->AttachSelection(ledgers);
  mLedger->ownsSelection = 1;
  rowCount = ledgers->Count();
}

void CArrayPane::Dispose() {
  mLoadedRow = -1;
  if (mLedger) mLedger->Dispose();
  mLedger = nullptr;
  mLedgers = nullptr;
  CPanorama::Dispose();
}

// Makes mLedger hold the given row, reading it only when another row is loaded. Callers must check
// the result before they use the record. Setting mLoadedRow to -1 forces the next call to read
// again.
bool CArrayPane::LoadRow(std::int32_t row) {
  if (!mLedger || row < 0) return false;
  if (row != mLoadedRow) {
    if (!mLedger->LoadAt(row)) return false;
    mLoadedRow = row;
  }
  return true;
}

// Looks the name up from the row's combined account and department code. The same buffer serves as
// input and output, so the code is gone after the call.
std::string CArrayPane::RowTitle(std::int32_t row) {
  const std::string code = RowName(row);
  if (code.empty()) return {};
  Str255 text;
  StringToPStr(code, text);
  LookupAccountDeptName(text, text, true);
  return PStrToString(text);
}

double CArrayPane::YearTotal(std::int32_t row) {
  if (!LoadRow(row)) return 0;
  return static_cast<double>(mLedger->RBudgetYear(firstPeriod, budgetB)) * AccountSign(mLedger->GetType());
}

void CArrayPane::RefreshRulers() {
  if (columnRuler) columnRuler->Refresh();
  if (rowRuler) rowRuler->Refresh();
}

// Links a ruler both ways and decides its role from its present size, so it must have its final
// width and height before it is attached.
void CArrayPane::AttachRuler(CArrayRuler* ruler) {
  if (!ruler) return;
  ruler->grid = this;
  ruler->rowRuler = !CArrayRuler::IsColumnShape(ruler->width, ruler->height, UIScaleFactor());
  (ruler->rowRuler ? rowRuler : columnRuler) = ruler;
}

// Without installed periods the column is simply added to the first period, so columns still get
// distinct numbers.
std::int16_t CArrayPane::PeriodOf(std::int32_t column) const {
  const CPeriods* periods = CPeriods::Installed();
  return periods ? periods->AddPeriods(firstPeriod, column) : static_cast<std::int16_t>(firstPeriod + column);
}

std::string CArrayPane::RowName(std::int32_t row) {
  if (!LoadRow(row)) return {};
  Str255 code;
  mLedger->GetConcatTrimmed(code);
  return PStrToString(code);
}

std::string CArrayPane::CellShownText(std::int32_t row, std::int32_t column) {
  return CellText(CellValue(row, column, false), balanceMode);
}

int CArrayPane::RowSign(std::int32_t row) { return LoadRow(row) ? AccountSign(mLedger->GetType()) : 1; }

// Returns what the cell shows, or with raw the amount with its stored sign. Budget mode reads
// budgets; balance mode reads either balances or, with movements set, the period's movement. A
// column past the last one or a row that cannot be loaded counts as 0.
double CArrayPane::CellValue(std::int32_t row, std::int32_t column, bool raw) {
  if (column >= columnCount || !LoadRow(row)) return 0;
  const int multiplier = raw ? 1 : AccountSign(mLedger->GetType());
  const std::int16_t period = PeriodOf(column);
  if (!balanceMode) return static_cast<double>(mLedger->RBudget(period, budgetB)) * multiplier;
  if (!movements) return mLedger->RBalance(period) * multiplier;
  // With movements shown, a first period whose balance is zero is marked with an infinity, which
  // CellText prints as "-" instead of a number.
  if (column == 0 && period == firstPeriod && mLedger->RBalance(period) == 0) return multiplier * HUGE_VAL;
  return mLedger->RActual(period) * multiplier;
}

// Takes a shown value, rounds it to a whole number and stores it with the account's sign.
// Positions outside the grid, read-only grids and balance mode are ignored without a message, so
// callers can pass cells past the edge. In a credit row 79.6 rounds to 80 and is stored as -80.
void CArrayPane::SetCellValue(std::int32_t row, std::int32_t column, double value) {
  if (row < 0 || column < 0 || readOnly || column >= columnCount || row >= rowCount || balanceMode) return;
  if (!LoadRow(row)) return;
  const std::int16_t period = PeriodOf(column);
  const auto budget = static_cast<std::int32_t>(std::lround(value) * AccountSign(mLedger->GetType()));
  // An unchanged budget is not written, so filling or clearing cells that already hold the value
  // costs no database write.
  if (budget == mLedger->RBudget(period, budgetB)) return;
  // The record is read afresh at the row's position just before the change, and a failed read
  // leaves the budget as it was.
  mLedgers->SetCursor(row);
  if (mLedger->ReadCurrent() != 0) return;
  mLedger->WBudget(period, budget, budgetB);
  mLedger->Write();
  // Forgets the loaded row so that the next reader fetches the ledger as stored.
  mLoadedRow = -1;
  if (rowRuler) rowRuler->Refresh();  // the year's total changed
}

// ---- Selecting and moving ----

void CArrayPane::SelectRange(GridRange range, const GridCell* cell) {
  // A left edge of -2 is kept as it comes, without clamping. It gives current a negative column,
  // which stops LoadEditField and CommitEdit from touching a cell.
  if (range.left == -2) {
    selection = range;
    current = {-2, range.top};
  } else {
    // Clamping lets callers pass a range larger than the grid, as Select All and a paste over the
    // edge do. The optional cell is not clamped, so it must lie inside the grid.
    range.left = std::max(range.left, 0);
    range.top = std::max(range.top, 0);
    range.right = std::min(range.right, columnCount - 1);
    range.bottom = std::min(range.bottom, rowCount - 1);
    selection = range;
    if (cell) {
      current = *cell;
    } else {
      current = {range.left, range.top};
    }
  }
  CommitEdit();
  LoadEditField();
  Refresh();
  if (supervisor) supervisor->DoCommand(kRangeChanged);
}

// Moves by one cell in two ways. A selection of one cell or none moves along and stops at the
// grid's edges. A larger selection stays put, and the current cell cycles inside it, wrapping at
// its edges.
void CArrayPane::MoveCurrentCell(std::int32_t command) {
  CommitEdit();
  GridCell cell = current;
  const std::int32_t dx = command == kGridLeft ? -1 : command == kGridRight ? 1 : 0;
  const std::int32_t dy = command == kGridUp ? -1 : command == kGridDown ? 1 : 0;
  // No cell is current yet, so the first key goes to the top left cell whatever its direction.
  if (cell.column < 0 && cell.row < 0) {
    selection = {0, 0, 0, 0};
    current = {0, 0};
  } else if (selection.Empty() || (selection.left == selection.right && selection.top == selection.bottom)) {
    // The inner max keeps the upper limit from falling below 0 in an empty grid, since std::clamp
    // requires limits in order.
    const std::int32_t column = std::clamp(selection.Empty() ? cell.column + dx : selection.left + dx, 0, std::max(columnCount - 1, 0));
    const std::int32_t row = std::clamp(selection.Empty() ? cell.row + dy : selection.top + dy, 0, std::max(rowCount - 1, 0));
    selection = {column, row, column, row};
    current = {column, row};
  } else {
    // With columns 2 to 4 and rows 0 to 1 selected, moving right from column 4 of row 0 goes to
    // column 2 of row 1, and from column 4 of row 1 back to column 2 of row 0. Moving down from
    // row 1 of column 2 goes to row 0 of column 3.
    cell.column += dx;
    cell.row += dy;
    if (cell.column < selection.left) {  // to the right edge of the previous row
      cell.column = selection.right;
      cell.row = cell.row - 1 < selection.top ? selection.bottom : cell.row - 1;
    } else if (cell.column > selection.right) {  // to the left edge of the next row
      cell.column = selection.left;
      cell.row = cell.row + 1 > selection.bottom ? selection.top : cell.row + 1;
    } else if (cell.row < selection.top) {  // to the bottom of the previous column
      cell.row = selection.bottom;
      cell.column = cell.column - 1 < selection.left ? selection.right : cell.column - 1;
    } else if (cell.row > selection.bottom) {  // to the top of the next column
      cell.row = selection.top;
      cell.column = cell.column + 1 > selection.right ? selection.left : cell.column + 1;
    }
    current = cell;
  }
  LoadEditField();
  Refresh();
}

// ---- The edit field ----

void CArrayPane::LoadEditField() {
  auto* field = dynamic_cast<MFormItem*>(editField);
  if (!field || current.column < 0 || current.row < 0) return;
  mLoadedText = CellText(CellValue(current.row, current.column, false), balanceMode);
  field->SetItemText(mLoadedText);
  mEditChanged = false;
}

// Writes the field's text to the current cell, so it has to run before current moves. An emptied
// field writes nothing and the budget stays.
void CArrayPane::CommitEdit() {
  auto* field = dynamic_cast<MFormItem*>(editField);
  if (readOnly || !field || current.column < 0 || current.row < 0) return;
  const std::string text = field->ItemText().substr(0, 80);
  // Only a text changed since the cell was loaded is written.
  if (text.empty() || text == mLoadedText) return;
  // Remembered before the write, so a second commit of the same text does nothing.
  mLoadedText = text;
  SetCellValue(current.row, current.column, std::strtod(text.c_str(), nullptr));
}

// ---- Clipboard and sums ----

bool CArrayPane::PasteArray(const std::string& text) {
  const auto block = ParsePasteBlock(text);
  if (!block || readOnly || current.column < 0 || current.row < 0) {
    Beep();
    return false;
  }
  const std::int32_t rows = static_cast<std::int32_t>(block->size());
  const std::int32_t cells = static_cast<std::int32_t>(block->front().size());
  for (std::int32_t r = 0; r < rows; ++r)
    for (std::int32_t c = 0; c < cells; ++c) {
      // The locale's separators and parentheses read as in a typed number.
      const std::string& cell = (*block)[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      SetCellValue(current.row + r, current.column + c, ParseNumberNoBlanks(cell));
    }
  const GridCell corner = current;
  // Reloading first makes the field match mLoadedText, so the commit inside SelectRange has
  // nothing to write over the pasted value.
  LoadEditField();
  SelectRange({corner.column, corner.row, corner.column + cells - 1, corner.row + rows - 1}, &corner);
  return true;
}

// Uses the tabs and line breaks that ParsePasteBlock splits on, and the values as shown, so a
// copied block can be pasted into another row and take on that row's sign.
std::string CArrayPane::CopySelection() {
  std::string text;
  if (selection.Empty()) return text;
  for (std::int32_t row = selection.top; row <= selection.bottom; ++row) {
    for (std::int32_t column = selection.left; column <= selection.right; ++column) {
      if (column > selection.left) text += '\t';
      text += CellText(CellValue(row, column, false), balanceMode);
    }
    text += "\r\n";
  }
  return text;
}

// Adds stored signs, not shown ones, so debits and credits offset: a debit budget of 50 and a
// credit one shown as 80 add up to -30.
double CArrayPane::SumSelection() {
  double sum = 0;
  if (selection.Empty()) return sum;
  for (std::int32_t row = selection.top; row <= selection.bottom; ++row)
    for (std::int32_t column = selection.left; column <= selection.right; ++column) sum += CellValue(row, column, true);
  return sum;
}

void CArrayPane::ClearSelection() {
  if (selection.Empty()) return;
  for (std::int32_t row = selection.top; row <= selection.bottom; ++row)
    for (std::int32_t column = selection.left; column <= selection.right; ++column) SetCellValue(row, column, 0);
  LoadEditField();
  Refresh();
}

// Derives the cell size from the screen scale, 120 by 27 at a scale of 1.5, and sets the bounds
// from the row and column counts. It must run again when the scale or either count changes.
void CArrayPane::SetCellSize() {
  const double s = UIScaleFactor();
  cellWidth = static_cast<std::int32_t>(std::lround(80 * s));
  cellHeight = static_cast<std::int32_t>(std::lround(18 * s));
  SetScrollUnits(cellWidth, cellHeight);
  SetBounds({0, 0, columnCount, rowCount});
  // The rulers measure in the same cells, one unit across, and stand where the grid does.
  if (columnRuler) {
    columnRuler->SetScrollUnits(cellWidth, std::max<std::int32_t>(columnRuler->height, 1));
    // One cell more than the grid has; the ruler's Draw paints that extra cell in the grey used
    // beyond the data.
    columnRuler->SetBounds({0, 0, columnCount + 1, 1});
    columnRuler->ScrollTo({position.x, 0}, false);
  }
  if (rowRuler) {
    rowRuler->SetScrollUnits(std::max<std::int32_t>(rowRuler->width, 1), cellHeight);
    rowRuler->SetBounds({0, 0, 1, rowCount + 1});
    rowRuler->ScrollTo({0, position.y}, false);
  }
  RefreshRulers();
}

// Passes each direction to the ruler that runs along it, so headings and cells keep the same
// offset.
void CArrayPane::ScrollByUnits(std::int32_t dh, std::int32_t dv, bool redraw, bool updateNow) {
  if (columnRuler && dh) columnRuler->ScrollByUnits(dh, 0, redraw, updateNow);
  if (rowRuler && dv) rowRuler->ScrollByUnits(0, dv, redraw, updateNow);
  CPanorama::ScrollByUnits(dh, dv, redraw, updateNow);
}

// ---- Events ----

void CArrayPane::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  const bool shift = IsModifierDown(event, 1);
  const bool control = IsModifierDown(event, 2) || IsModifierDown(event, 4);
  switch (character) {
    case 3:
    case 13: MoveCurrentCell(shift ? kGridUp : kGridDown); return;
    case 9: MoveCurrentCell(shift ? kGridLeft : kGridRight); return;
    case 28:
      if (control) break;
      MoveCurrentCell(kGridLeft);
      return;
    case 29:
      if (control) break;
      MoveCurrentCell(kGridRight);
      return;
    case 30: MoveCurrentCell(kGridUp); return;
    case 31: MoveCurrentCell(kGridDown); return;
    default:
      // A digit, sign, point or equals sign starts an entry in the edit field. The cell itself
      // changes later, when CommitEdit runs.
      if (!readOnly && current.column >= 0 &&
          (character == '-' || character == '.' || character == '=' || (character >= '0' && character <= '9'))) {
        if (auto* field = dynamic_cast<MFormItem*>(editField)) {
          // The field takes the typing, its whole text replaced by the key.
          field->BeginTyping();
          field->InsertItemText(std::string(1, static_cast<char>(character)));
          mEditChanged = true;
        }
        return;
      }
      break;
  }
  CPanorama::DoKeyDown(character, event);
}

// Handles the commands that act on the cells and hands the others, paste among them, to the
// supervisor.
void CArrayPane::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  switch (command) {
    case kCopy: return;  // the window puts CopySelection on the clipboard
    case kClear: ClearSelection(); return;
    case kGridLeft:
    case kGridRight:
    case kGridUp:
    case kGridDown: MoveCurrentCell(command); return;
    case kSelectAllCommand: SelectRange({0, 0, kEverything, kEverything}); return;
    default: break;
  }
  if (supervisor) supervisor->DoCommand(command, a, b);
}

void CArrayPane::UpdateMenus() {
  // The supervisor goes first, so the grid's own commands are enabled on top of its choice.
  if (supervisor) supervisor->UpdateMenus();
  EnableMenuCommand(kSelectAllCommand);
  if (selection.Empty()) return;
  EnableMenuCommand(kCopy);
  EnableMenuCommand(kSumSelectionCommand);
  if (!readOnly) EnableMenuCommand(kPaste);
  EnableMenuCommand(kClear);
}

bool CArrayPane::DoClick(Point point, const CMachineEvent& event) {
  const std::int32_t column = point.x / std::max(cellWidth, 1);
  // Rows count from the first visible one, position.y, while columns are measured from x = 0, as
  // in Draw. With position.y at 10 and rows 18 high, a click 40 below the frame's top falls in row
  // 10 + 2 = 12.
  const std::int32_t row = position.y + (point.y - frame.top) / std::max(cellHeight, 1);
  // Typed text is written before the click moves current, or it would belong to the wrong cell.
  CommitEdit();
  BecomeTarget();
  if (row >= rowCount || column >= columnCount || row < 0 || column < 0) return true;
  // With Shift the cells from the current one to the one clicked are highlighted; the
  // current cell stays.
  if (IsModifierDown(event, 1) && current.column >= 0 && current.row >= 0) {
    // Copied because SelectRange changes current. With column 1, row 2 current, a click on column
    // 3, row 0 selects columns 1 to 3 and rows 0 to 2.
    const GridCell anchor = current;
    SelectRange({std::min(anchor.column, column), std::min(anchor.row, row), std::max(anchor.column, column),
                 std::max(anchor.row, row)},
                &anchor);
    return true;
  }
  const GridCell cell{column, row};
  SelectRange({column, row, column, row}, &cell);
  return true;
}

void CArrayPane::Draw(const Rect& update) {
  EraseRect(update);
  if (rowCount == 0) {
    const std::string message = "Please use the Find command to select a subset of budget records";
    DrawText(message.data(), static_cast<std::int16_t>(message.size()), frame, 'C');
    return;
  }
  const std::int32_t W = std::max(cellWidth, 1), H = std::max(cellHeight, 1), F = position.y;
  // The last column and row are exclusive limits, one past the cell at the update's edge, so
  // partly visible cells are drawn too.
  const std::int32_t firstColumn = std::max(update.left / W, 0), lastColumn = update.right / W + 1;
  const std::int32_t firstRow = F + std::max(update.top - frame.top, 0) / H, lastRow = F + (update.bottom - frame.top) / H + 1;
  // Painted before the lines and numbers, so that they stay readable on top of it.
  if (!selection.Empty()) {
    SetForeColour(0x800000, 0.15f);
    FillRect({selection.left * W - 2, frame.top + (selection.top - F) * H - 2, (selection.right + 1) * W + 1,
              frame.top + (selection.bottom - F + 1) * H + 1});
  }
  SetForeColour(kGridLines, 1.0f);
  for (std::int32_t j = firstRow; j <= std::min(lastRow, rowCount); ++j) {
    MoveTo(update.left, frame.top + (j - F) * H - 1);
    LineTo(update.right, frame.top + (j - F) * H - 1);
  }
  // Starts one column early, as the line before column c lies at c * W - 1, inside the previous
  // cell.
  for (std::int32_t c = std::max(firstColumn - 1, 0); c <= std::min(lastColumn, columnCount); ++c) {
    MoveTo(c * W - 1, update.top);
    LineTo(c * W - 1, update.bottom);
  }
  if (lastRow >= rowCount) {
    SetForeColour(kBeyondData, 1.0f);
    FillRect({update.left, frame.top + (rowCount - F) * H + 1, update.right, update.bottom});
  }
  SetForeColour(kBeyondData, 1.0f);
  FillRect({columnCount * W + 1, update.top, std::max(update.right, columnCount * W + 1), update.bottom});
  for (std::int32_t row = firstRow; row < std::min(lastRow, rowCount); ++row)
    for (std::int32_t column = firstColumn; column < std::min(lastColumn, columnCount); ++column) {
      // The colour tells the kind of account, not the sign of the number: credit rows are red even
      // when they show a positive budget.
      SetForeColour(RowSign(row) < 0 ? kRed : kNavy, 1.0f);
      const std::string text = CellText(CellValue(row, column, false), balanceMode);
      DrawText(text.data(), static_cast<std::int16_t>(text.size()),
               {column * W, frame.top + (row - F) * H, (column + 1) * W - 2, frame.top + (row - F + 1) * H - 1}, 'R');
    }
  UseDefaultColour();
}

// ---- Rulers ----

bool CArrayRuler::IsColumnShape(std::int32_t w, std::int32_t h, double scale) {
  return h < w && h < std::lround(35 * scale);
}

// Draws period names across the top or account codes and titles down the side, depending on
// rowRuler. For a row the grid's methods share one loaded ledger, so asking for name, title, sign
// and total in turn does not read it each time.
void CArrayRuler::Draw(const Rect& update) {
  EraseRect(update);
  if (!grid) return;
  const std::int32_t W = std::max(grid->cellWidth, 1), H = std::max(grid->cellHeight, 1);
  Str255 name;
  if (!rowRuler) {
    const std::int32_t bottom = frame.bottom - 1;
    SetForeColour(kGridLines, 1.0f);
    MoveTo(0, bottom);
    LineTo((grid->columnCount + 1) * W, bottom);
    const std::int32_t first = std::max(update.left / W, 0), last = update.right / W;
    for (std::int32_t c = first; c <= last; ++c) {
      if (c >= grid->columnCount) {
        SetForeColour(kBeyondData, 1.0f);
        FillRect({c * W, frame.top, (c + 1) * W, bottom});
        continue;
      }
      SetForeColour(kGridLines, 1.0f);
      MoveTo(c * W - 1, frame.top);
      LineTo(c * W - 1, bottom);
      // An empty name is drawn when no periods are installed.
      name[0] = 0;
      if (const CPeriods* periods = CPeriods::Installed()) periods->GetPeriodAndYearName(grid->PeriodOfColumn(c), name);
      UseDefaultColour();
      DrawText(reinterpret_cast<const char*>(name + 1), name[0], {c * W, frame.top + 1, (c + 1) * W - 1, bottom}, 'C');
    }
    UseDefaultColour();
    return;
  }
  const std::int32_t first = std::max(update.top / H, 0), last = update.bottom / H;
  const std::int32_t right = frame.right;
  const bool totals = !grid->balanceMode && grid->yearTotals && update.right >= 300;
  for (std::int32_t r = first; r <= last; ++r) {
    const Rect band{frame.left, r * H, right, (r + 1) * H - 1};
    if (r >= grid->rowCount) {
      SetForeColour(kBeyondData, 1.0f);
      FillRect({frame.left, r * H, right, (r + 1) * H});
      continue;
    }
    SetForeColour(kGridLines, 1.0f);
    MoveTo(frame.left, r * H - 1);
    LineTo(right, r * H - 1);
    UseDefaultColour();
    std::string code = grid->RowName(r);
    // The code "1200-" is shown as "1200"; the title is still looked up with the grid's full code.
    if (!code.empty() && code.back() == '-') code.pop_back();  // a ledger without a department
    DrawText(code.data(), static_cast<std::int16_t>(code.size()), {3, band.top, 90, band.bottom}, 'L');
    const std::string title = grid->RowTitle(r);
    DrawText(title.data(), static_cast<std::int16_t>(title.size()), {90, band.top, totals ? right - 110 : right, band.bottom},
             'L');
    if (!totals) continue;
    SetForeColour(grid->RowSign(r) < 0 ? kRed : kNavy, 1.0f);
    const std::string total = CellText(grid->YearTotal(r), false);
    DrawText(total.data(), static_cast<std::int16_t>(total.size()), {right - 110, band.top, right - 10, band.bottom}, 'R');
    UseDefaultColour();
  }
  UseDefaultColour();
}

// Selects a whole row or column of the grid and makes the grid the target for keys. The current
// cell becomes the first cell of the anchor row or column.
bool CArrayRuler::DoClick(Point point, const CMachineEvent& event) {
  if (!grid) return true;
  grid->CommitEdit();
  grid->BecomeTarget();
  const std::int32_t W = std::max(grid->cellWidth, 1), H = std::max(grid->cellHeight, 1);
  const std::int32_t at = rowRuler ? point.y / H : point.x / W;
  const std::int32_t count = rowRuler ? grid->rowCount : grid->columnCount;
  // Also leaves when the grid is empty, so count - 1 is a valid upper limit for the clamp below.
  if (at < 0 || at >= count) return true;
  // With Shift the range runs from the current cell's column or row.
  std::int32_t anchor = at;
  // With column 2 current, a Shift click on column 5 selects columns 2 to 5 and keeps column 2 as
  // the anchor, so a further Shift click extends from there again.
  if (IsModifierDown(event, 1) && grid->current.column >= 0)
    anchor = std::clamp(rowRuler ? grid->current.row : grid->current.column, 0, count - 1);
  const std::int32_t low = std::min(anchor, at), high = std::max(anchor, at);
  const GridCell cell = rowRuler ? GridCell{0, anchor} : GridCell{anchor, 0};
  if (rowRuler) grid->SelectRange({0, low, grid->columnCount - 1, high}, &cell);
  else grid->SelectRange({low, 0, high, grid->rowCount - 1}, &cell);
  return true;
}
