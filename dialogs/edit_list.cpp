/*
 * Runs an editable grid in which one cell at a time is open under an overlaid text editor.
 * currentCell, editor and firstVisibleRow are the shared state: clicks and keys lead to
 * ActivateCell, which first has CommitCell validate, store and close the cell open before, and a
 * refusal there stops the move. CellRect turns a cell into pixels for drawing and for the editor,
 * so the editor must be placed again when the scroll position or column widths change. Columns
 * requested by scripts are collected during one host call and checked against the table's schema
 * afterwards.
 */
#include "dialogs/edit_list.h"

#include "dialogs/column_spec_text.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "foundation/dialog_utils.h"
#include "foundation/helper_script.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "dialogs/script_edit_list.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "storage/schema.h"
#include "ui/framework/ad_hoc_text.h"
#include "ui/framework/bureaucrat.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/key_characters.h"
#include "ui/framework/window.h"

namespace {

constexpr std::int16_t kTabChar = 9, kReturnChar = 13, kEnterChar = 3;
constexpr std::int32_t kPageSetupCommand = 8, kPrintCommand = 9;

// The band colour of odd rows: a third of the way from white to the highlight colour.
COLORREF BandColour() {
  // Without a window system a fixed blue stands in. For that blue, (0, 120, 215), the band comes
  // out as (170, 210, 242): green, for example, is 255 - (255 - 120) / 3 = 210.
  const COLORREF h = gWindowSystem ? gWindowSystem->GetSysColor(COLOR_HIGHLIGHT) : RGBColour(0, 120, 215);
  const auto third = [h](int shift) { return 255 - (255 - int((h >> shift) & 0xFF)) / 3; };
  return RGBColour(third(0), third(8), third(16));
}

// The longest title of an appended column; the longest field name and column definition a
// script gives.
constexpr std::size_t kAppendageTitleMost = 31, kAppendageNameMost = 31, kAppendageSpecMost = 62;
// A user field: script-only and changeable.
constexpr std::uint16_t kUserField = kFieldScriptOnly | kFieldMutable;

// Set only while TweakColumnList runs inside AddColumnAppendages, and null otherwise;
// GridTakingAppendages hands it out.
CEditList* sTakingAppendages = nullptr;

// The script host names a list by an opaque CListPane pointer, which the script windows
// (list_script_windows.cpp) turn back into the grid.
CListPane& ScriptToken(CEditList& grid) { return *reinterpret_cast<CListPane*>(static_cast<CPane*>(&grid)); }

// The window's scripts hear of its cells: it has a script host that takes its events, and
// no cell is being set by a script or filled by the window's Before.
bool ScriptsHearCells(const CForm* form) {
  return form && form->host && !form->refusedByScript && !gScriptHooksSuspended;
}

}  // namespace

CEditList* GridTakingAppendages() { return sTakingAppendages; }

// Only records the request, cut to the length limits. Whether the field exists, may be shown or is
// a duplicate is decided in AddColumnAppendages once the script call has returned, so true here
// does not mean the column will appear.
bool AppendUserColumn(CEditList& grid, const std::string& name, const std::string& description) {
  if (grid.appendageTable < 0 || !grid.form || grid.form->GetFormID() < 1) return false;
  grid.appendages.push_back({CutUTF8(name, kAppendageNameMost), CutUTF8(description, kAppendageSpecMost)});
  return true;
}

bool CEditList::ShowsField(const std::vector<GridColumn>& newColumns, std::int16_t field) const {
  // Tag columns are passed over because their field number is that of the tagged text as a whole,
  // which different tags share; they are told apart by tag name instead.
  for (const GridColumn& column : newColumns)
    if ((column.flag & kAppendedColumn) && column.tag.empty() && column.field == field) return true;
  return false;
}

void CEditList::AddColumnAppendages(std::vector<GridColumn>& newColumns, std::int16_t table, double screenScale) {
  // Stored before the early return and before the scripts run, because AppendUserColumn tests it
  // to decide whether this grid accepts columns.
  appendageTable = table;
  if (table < 0 || !form || !form->host || form->refusedByScript) return;
  appendages.clear();
  {
    // The destructor resets the pointer however the host call ends, and the enclosing block makes
    // that happen before the requests are parsed.
    struct StTaking {
      explicit StTaking(CEditList* grid) { sTakingAppendages = grid; }
      ~StTaking() { sTakingAppendages = nullptr; }
    } taking(this);
    form->host->TweakColumnList(*form, ScriptToken(*this));
  }
  const TableDescriptor* descriptor = SchemaTable(table);
  for (const ColumnAppendage& entry : appendages) {
    const char* name = entry.name.c_str();
    const char* spec = entry.description.c_str();
    // One column definition (an empty one titles the column with the name), its separator
    // supplied.
    const std::string text = entry.description.empty() ? entry.name : entry.description;
    const GridDeclaration parsed = ParseScriptColumnSpecs(text + "\t", ScriptColumnSyntax::kEditList);
    if (parsed.columns.empty()) continue;
    GridColumn column = parsed.columns.front();
    column.title = CutUTF8(column.title, kAppendageTitleMost);
    Str255 fieldName = {0};
    CToPStr(name, fieldName);
    const std::int16_t field = FindFieldIndex(table, fieldName);
    // Record header fields and names the table does not know both go to the else branch, where
    // only a name starting with "_" can still succeed.
    if (field > kRecordHeaderFields - 1 && descriptor) {
      // Both bits of kUserField must be set, so a field that is script-only but not changeable is
      // refused too.
      const FieldDescriptor& definition = descriptor->fields[field];
      // The tagged text whole, or a field of the window's own logic, is not the scripts'.
      if ((definition.flags & kFieldTaggedText) || (definition.flags & kUserField) != kUserField) {
        LogMessage("[ERROR] Invalid column appendage %s, %s", name, spec);
        continue;
      }
      if (ShowsField(newColumns, field)) {
        LogMessage("[ERROR] Duplicated column appendage %s, %s", name, spec);
        continue;
      }
      column.field = field;
    } else {
      // A tag of the tagged text begins with "_".
      if (entry.name.size() < 2 || entry.name[0] != '_') {
        LogMessage("[ERROR] Unknown/unsupported column appendage %s, %s", name, spec);
        continue;
      }
      // Detail lines and job sheet entries keep tagged text.
      const std::int16_t tagged = table == kDetailTable     ? std::int16_t(DetailFields::TaggedText)
                                  : table == kJobSheetTable ? std::int16_t(JobSheetFields::TaggedText)
                                                            : std::int16_t(-1);
      if (tagged < 0) {
        LogMessage("[ERROR] Unsupported tagged column appendage %s, %s", name, spec);
        continue;
      }
      // Tags compare without regard to case, so "_Colour" is a duplicate of "_colour".
      const bool shown = std::any_of(newColumns.begin(), newColumns.end(), [&](const GridColumn& c) {
        return !c.tag.empty() && strcasecmp(c.tag.c_str(), name) == 0;
      });
      if (shown) {
        LogMessage("[ERROR] Duplicated column appendage %s, %s", name, spec);
        continue;
      }
      column.field = tagged;
      column.tag = entry.name;
    }
    // Only the appended column is scaled here; those already in the list keep their widths. A
    // width of 80 at a scale of 1.25 becomes 100.
    column.width = static_cast<std::int16_t>(std::lround(column.width * screenScale));
    // The bit is added to the parsed flags, so an editable column stays editable. It also lets
    // ShowsField recognise the column.
    column.flag = static_cast<std::uint8_t>(column.flag | kAppendedColumn);
    // Appending inside the loop lets the duplicate checks catch two requests for the same field or
    // tag within one batch.
    newColumns.push_back(std::move(column));
  }
}

void CEditList::SetupEditList(CView* enclosure, CBureaucrat* supervisor, CBureaucrat* newOwner, CForm* newForm,
                              const Rect& place, std::vector<GridColumn> newColumns, std::int16_t stretch,
                              std::int32_t rows, std::int32_t command) {
  InitPane(enclosure, supervisor, static_cast<std::int16_t>(place.Width()), static_cast<std::int16_t>(place.Height()),
           place.left, place.top, ELASTIC, ELASTIC);
  shown = active = activeLook = wantsClicks = true;
  owner = newOwner;
  form = newForm;
  columns = std::move(newColumns);
  stretchColumn = stretch;
  rowCount = rows;
  baseCommand = command;
  currentCell = {};
  // Comes last because it works on the columns and stretch index assigned above.
  FitStretchColumn(place.Width());
}

std::int32_t CEditList::TotalWidth() const {
  std::int32_t total = 0;
  for (const GridColumn& c : columns) total += c.width;
  return total;
}

void CEditList::FitStretchColumn(std::int32_t width) {
  if (stretchColumn < 0 || stretchColumn >= static_cast<std::int32_t>(columns.size())) return;
  GridColumn& stretch = columns[static_cast<std::size_t>(stretchColumn)];
  // With widths 100, 50 and 120, the middle one stretching, a frame of 400 gives 50 + 400 - 270 =
  // 180. At a frame of 200 the result would be -20 and is held at 0, so the columns then overrun
  // the frame; widening back to 400 gives 180 again.
  stretch.width = static_cast<std::int16_t>(std::max(0, stretch.width + width - TotalWidth()));
}

bool CEditList::IsCellEditable(CellRef cell) {
  // Looks at the column alone. Callers check the row themselves, as ActivateCell and DoClick do.
  return cell.column >= 0 && cell.column < static_cast<std::int32_t>(columns.size()) &&
         (columns[static_cast<std::size_t>(cell.column)].flag & kEditableColumn) != 0;
}

CellRef CEditList::CellAt(Point point) const {
  CellRef cell;
  if (columns.empty()) return cell;
  std::int32_t right = frame.left;
  // The last column is the default, so a point to the right of all columns still lands in it.
  cell.column = static_cast<std::int32_t>(columns.size()) - 1;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    right += columns[c].width;
    if (right > point.x) {
      cell.column = static_cast<std::int32_t>(c);
      break;
    }
  }
  // The row is not limited to rowCount, so callers must test it. With 18-pixel rows and row 5 at
  // the top, a point 40 pixels down is in row 40 / 18 + 5 = 7.
  cell.row = (point.y - frame.top) / rowHeight + firstVisibleRow;
  return cell;
}

Rect CEditList::CellRect(CellRef cell) const {
  // The row is not checked: a row scrolled out of view yields a rectangle outside the frame, while
  // a bad column yields an empty one.
  if (columns.empty() || cell.column < 0 || cell.column >= static_cast<std::int32_t>(columns.size())) return {};
  std::int32_t left = frame.left;
  for (std::int32_t c = 0; c < cell.column; ++c) left += columns[static_cast<std::size_t>(c)].width;
  const std::int32_t top = frame.top + (cell.row - firstVisibleRow) * rowHeight;
  // One pixel is left free at the left, right and bottom, which keeps the editor off the grid
  // lines that Draw puts on the last pixel of each row and column.
  return {left + 1, top, left + columns[static_cast<std::size_t>(cell.column)].width - 1, top + rowHeight - 1};
}

void CEditList::InvalidateCell(CellRef cell) {
  const Rect r = CellRect(cell);
  // Skips the empty rectangle of an invalid cell and a column squeezed to zero width, whose left
  // edge lies beyond its right.
  if (r.left < r.right) InvalidateRect(r);
}

void CEditList::RevealCurrentCell() {
  if (currentCell.None()) return;
  // Counts whole rows, but at least one so that a very low frame still works. A frame of 100 with
  // 18-pixel rows shows 5; going to row 12 from the top makes row 8 the first visible.
  const std::int32_t visible = std::max(1, frame.Height() / rowHeight);
  std::int32_t first = firstVisibleRow;
  if (currentCell.row < first) first = currentCell.row;
  else if (currentCell.row >= first + visible) first = currentCell.row - visible + 1;
  if (first != firstVisibleRow) {
    firstVisibleRow = first;
    // The open editor was placed for the old scroll position and has to follow its cell.
    if (editor) {
      editor->cell = CellRect(currentCell);
      editor->Place();
    }
    Refresh();
  }
}

// Does not scroll; the travel methods call RevealCurrentCell afterwards. Activating the cell that
// is already open commits it and opens it afresh.
bool CEditList::ActivateCell(CellRef cell) {
  if (cell.row < 0 || cell.row >= rowCount || !IsCellEditable(cell)) return false;
  if (!currentCell.None() && !CommitCell()) return false;
  currentCell = cell;
  editor = new CAdHocText;
  const char letter = columns[static_cast<std::size_t>(cell.column)].letters[1];
  // 'D' columns are aligned right, here and in Draw, so the text does not jump when the cell
  // opens.
  editor->alignment = letter == 'D' ? 'R' : letter;
  editor->maxLength = static_cast<std::int16_t>(std::min<std::int32_t>(Length_(cell), 0x7FFF));
  editor->lineHeight = rowHeight - 2;
  editor->dateCell = Type(cell) == kCellDate;
  editor->readOnly = OpensReadOnly(cell);
  // Read after the previous cell was committed, so a value that depends on that cell is up to
  // date.
  const std::string text = GetText(cell.row, cell.column);
  editor->InitOverCell(this, this, CellRect(cell), text);
  if (owner && baseCommand > 0) owner->DoCommand(static_cast<std::int32_t>(baseCommand | kCellNoticeBit));
  // The owner's command may have closed this cell or opened another, so scripts are told only if
  // it is still current.
  if (ScriptsHearCells(form) && currentCell == cell)
    form->host->EnterCell(*form, ScriptToken(*this), cell.row, cell.column, text);
  return true;
}

void CEditList::CloseEditor() {
  if (!editor) return;
  CAdHocText* closing = editor;
  // Cleared before LeaveField, so anything that call sets off finds no open editor in the grid.
  editor = nullptr;
  closing->LeaveField();
}

// A refusal returns before any state changes, leaving the cell current and the editor open. With
// no current cell it succeeds at once, so callers can use it as a plain gate before moving on.
bool CEditList::CommitCell() {
  if (currentCell.None()) return true;
  const std::string text = editor ? editor->GetText() : GetText(currentCell.row, currentCell.column);
  // currentCell is reset before the redraw and the ExitedCell call, which still need the position.
  const CellRef was = currentCell;
  // The scripts may refuse the text first; then the grid's own check. A read-only cell was
  // not changed: nothing to check or store.
  const bool changeable = !editor || !editor->readOnly;
  const bool hooks = ScriptsHearCells(form) && rowCount > 0;
  if (changeable && hooks && !form->host->ValidateCell(*form, ScriptToken(*this), was.row, was.column, text))
    return false;
  if (changeable && !ValidateCell(currentCell, text)) return false;
  // At most 255 bytes are stored, although the scripts and the grid's check receive the whole
  // text.
  if (editor && changeable) SetText(currentCell.row, currentCell.column, text.substr(0, 255));
  CloseEditor();
  currentCell = {};
  InvalidateCell(was);
  if (gGopher != this) BecomeTarget();
  if (owner && baseCommand > 0) owner->DoCommand(static_cast<std::int32_t>(baseCommand | kCellNoticeBit));
  // Tested again because the owner's command just above may have changed whether scripts are
  // listening.
  if (hooks && ScriptsHearCells(form)) form->host->ExitedCell(*form, ScriptToken(*this), was.row, was.column, text);
  return true;
}

std::int32_t CEditList::NextEditableColumn(std::int32_t row, std::int32_t after) const {
  // Passing -1 as after starts at column 0. The cast is needed because IsCellEditable is a
  // non-const virtual.
  for (std::int32_t c = after + 1; c < static_cast<std::int32_t>(columns.size()); ++c)
    if (const_cast<CEditList*>(this)->IsCellEditable({c, row})) return c;
  return -1;
}

void CEditList::NextCell() {
  if (rowCount == 0) return;
  // Taken before CommitCell clears currentCell. Column -1 means "before the first", so without a
  // current cell the search begins at the first cell of row 0.
  CellRef from = currentCell.None() ? CellRef{-1, 0} : currentCell;
  if (!CommitCell()) return;
  // One pass more than there are rows, so the search can come round to the columns before the
  // start. From row 1 of 3 it tries rows 1, 2, 0, 1, and it ends even if no cell is editable.
  for (std::int32_t tries = 0; tries <= rowCount; ++tries) {
    const std::int32_t column = NextEditableColumn(from.row, from.column);
    if (column >= 0) {
      ActivateCell({column, from.row});
      RevealCurrentCell();
      return;
    }
    if (from.row == rowCount - 1) {
      // Past the last cell: the window's first item takes the focus when one can.
      if (form) {
        SetTarget(form);
        form->SelectFirstItem();
        // Focus still on the form or the grid means no item took it, so the search wraps to row 0.
        if (gGopher != form && gGopher != this) return;
      }
      from = {-1, 0};
    } else {
      from = {-1, from.row + 1};
    }
  }
}

void CEditList::PreviousCell() {
  if (rowCount == 0) return;
  // Mirrors NextCell: a column one past the last makes the backward search begin with the last
  // column.
  CellRef from = currentCell.None() ? CellRef{static_cast<std::int32_t>(columns.size()), rowCount - 1} : currentCell;
  if (!CommitCell()) return;
  for (std::int32_t tries = 0; tries <= rowCount; ++tries) {
    for (std::int32_t c = from.column - 1; c >= 0; --c)
      if (IsCellEditable({c, from.row})) {
        ActivateCell({c, from.row});
        RevealCurrentCell();
        return;
      }
    if (from.row == 0) {
      if (form) {
        SetTarget(form);
        form->SelectLastItem();
        if (gGopher != form && gGopher != this) return;
      }
      from = {static_cast<std::int32_t>(columns.size()), rowCount - 1};
    } else {
      from = {static_cast<std::int32_t>(columns.size()), from.row - 1};
    }
  }
}

void CEditList::VerticalMove(int direction) {
  const CellRef start = currentCell;
  if (!CommitCell() || start.None()) return;
  for (std::int32_t row = start.row;;) {
    // Adding rowCount keeps the remainder from going negative: moving up from row 0 of 5 gives (0
    // - 1 + 5) % 5 = 4.
    row = (row + direction + rowCount) % rowCount;
    if (row == start.row) break;
    if (IsCellEditable({start.column, row})) {
      ActivateCell({start.column, row});
      RevealCurrentCell();
      return;
    }
  }
  // CommitCell has already closed the cell, so it must be opened again.
  ActivateCell(start);  // no other row: the cell stays where it is
}

void CEditList::Return() { VerticalMove(+1); }

// GetKeyState sets the sign bit while a key is held, hence the test for a negative value.
bool CEditList::ShiftDown() const { return gWindowSystem && gWindowSystem->GetKeyState(VK_SHIFT) < 0; }
bool CEditList::ControlDown() const { return gWindowSystem && gWindowSystem->GetKeyState(VK_CONTROL) < 0; }

void CEditList::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  if (ControlDown()) {
    // If there is no form or the commit is refused, Ctrl+Tab goes to CPane like other Control
    // combinations, which never reach the travel keys below.
    if (character == kTabChar && form && CommitCell()) form->SelectFirstItem();
    else CPane::DoKeyDown(character, event);
    return;
  }
  switch (character) {
    case kTabChar:
      ShiftDown() ? PreviousCell() : NextCell();
      return;
    case kReturnChar:
    case kEnterChar:
      Return();
      return;
    case kDownArrowChar:
      VerticalMove(+1);
      return;
    case kUpArrowChar:
      VerticalMove(-1);
      return;
    default:
      CPane::DoKeyDown(character, event);
  }
}

bool CEditList::DoClick(Point point, const CMachineEvent& event) {
  const CellRef cell = CellAt(point);
  if (cell.row >= 0 && cell.row < rowCount && IsCellEditable(cell)) {
    // The click counts as handled even when the open cell refuses to be left.
    ActivateCell(cell);
    return true;
  }
  return CPane::DoClick(point, event);
}

void CEditList::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  // Without an owner these two commands are dropped, while others fall back to CPane.
  if (command == kPageSetupCommand || command == kPrintCommand) {
    if (owner) owner->DoCommand(command, a, b);
    return;
  }
  if (owner) owner->DoCommand(command, a, b);
  else CPane::DoCommand(command, a, b);
}

void CEditList::ChangeSize(const Rect& delta, bool redraw) {
  // The base call comes first because the stretch column is fitted to the new frame.
  CPane::ChangeSize(delta, redraw);
  FitStretchColumn(frame.Width());
  if (editor) {
    editor->cell = CellRect(currentCell);
    editor->Place();
  }
}

void CEditList::Dispose() {
  if (editor) {
    // No commit happens here, so text still in the editor is not stored. The pointer is dropped
    // before the base class tears down.
    editor->SetKeepAfterEdit(false);
    editor = nullptr;
  }
  CPane::Dispose();
}

std::string CEditList::PrintText() {
  std::string out;
  for (const GridColumn& c : columns) out += c.title + "\t";
  out += "\n";
  for (std::int32_t row = 0; row < rowCount; ++row) {
    for (std::size_t c = 0; c < columns.size(); ++c) out += GetText(row, static_cast<std::int32_t>(c)) + "\t";
    out += "\n";
  }
  return out;
}

std::string CEditList::ColumnLayoutText(double screenScale) const {
  std::string out;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    // Tabs stand between columns only, unlike PrintText, which also ends each line with one.
    if (c) out += "\t";
    out += ColumnSpecText(columns[c].title, columns[c].width, screenScale, std::int16_t(c) == stretchColumn,
                          columns[c].letters[0]);
  }
  return out;
}

void CEditList::Draw(const Rect& r) {
  SetBackColour(gWindowSystem->GetSysColor(COLOR_WINDOW));
  const std::int32_t first = firstVisibleRow + std::max<std::int32_t>(r.top - frame.top, 0) / rowHeight;
  const COLORREF band = BandColour();
  // Runs past the last row on purpose: the space below the data is erased and ruled until the
  // update area or frame ends.
  for (std::int32_t row = first;; ++row) {
    const std::int32_t top = frame.top + (row - firstVisibleRow) * rowHeight;
    if (top >= r.bottom || top >= frame.bottom) break;
    const Rect rowRect{frame.left, top, frame.right, top + rowHeight};
    // Parity comes from the row number, not the screen position, so a band stays with its row
    // while scrolling.
    if (row % 2 == 1 && row < rowCount) {
      SetForeColour(band, 1.0f);
      FillRect(rowRect);
    } else {
      EraseRect(rowRect);
    }
    if (row < rowCount) {
      for (std::size_t c = 0; c < columns.size(); ++c) {
        const CellRef cell{static_cast<std::int32_t>(c), row};
        const Rect cellRect = CellRect(cell);
        if (cellRect.right < r.left || cellRect.left > r.right) continue;
        const std::string text = GetText(row, cell.column);
        if (text.empty()) {
          DrawEmptyCell(cell, cellRect);
          continue;
        }
        SetForeColour(IsCellEditable(cell) ? gWindowSystem->GetSysColor(COLOR_WINDOWTEXT)
                                           : gWindowSystem->GetSysColor(COLOR_GRAYTEXT),
                      1.0f);
        const char letter = columns[c].letters[1];
        const Rect inset{cellRect.left + 2, cellRect.top + 1, cellRect.right - (letter == 'L' ? 2 : 3),
                         cellRect.bottom};
        DrawText(text.data(), static_cast<std::int16_t>(std::min<std::size_t>(text.size(), 255)), inset,
                 letter == 'D' ? 'R' : letter);
      }
    }
    SetForeColour(RGBColour(208, 208, 208), 1.0f);
    FillRect({frame.left, rowRect.bottom - 1, frame.right, rowRect.bottom});
  }
  SetForeColour(RGBColour(208, 208, 208), 1.0f);
  std::int32_t x = frame.left;
  for (const GridColumn& c : columns) {
    x += c.width;
    // A line that would fall on the frame's right edge is left out, as happens for the last column
    // when the columns fill the frame exactly.
    if (x >= frame.right) break;
    FillRect({x - 1, r.top, x, r.bottom});
  }
}
