/*
 * Implements a grid of editable lines and a variant whose rows are the fields of one record. In
 * the line grid, adding, sorting and Return first commit the open cell and stop if it refuses; a
 * line drag does the same on the press. Reordering goes through neighbour or pair exchanges that
 * are reported to LinesExchanged and lineMoved. The record grid keeps no texts itself: it reads
 * from its CRecord and stashes changes there. The free functions derive a cell's kind, format and
 * length from its schema field, also for record columns appended to a grid.
 */
#include "dialogs/edit_cell_list.h"

#include <algorithm>
#include <strings.h>

#include "foundation/dialog_utils.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "platform/ui_port.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "records/record.h"
#include "records/selection.h"
#include "records/table_lookup.h"
#include "script/builtins/tagged_value_builtins.h"
#include "storage/schema.h"
#include "ui/framework/ad_hoc_text.h"
#include "dialogs/header_edit_list.h"
#include "ui/framework/bartender.h"
#include "ui/framework/context_menu.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/view.h"

namespace {

// The format CompareCells parses integer and number cells with; it is the same 9 that
// CellFormatOfField gives double and float fields.
constexpr std::int32_t kNumberFormat = 9;

// The length byte can hold no more than 255, so a text of 300 bytes keeps its first 255. Bytes of
// out behind the text are left as they were.
Str255* ToPascal(const std::string& text, Str255& out) {
  out[0] = static_cast<unsigned char>(std::min<std::size_t>(text.size(), 255));
  std::copy_n(text.data(), out[0], out + 1);
  return &out;
}

// The comparison of two cell texts by the column's kind.
int CompareCells(const std::string& a, const std::string& b, std::int16_t type) {
  Str255 pa, pb;
  ToPascal(a, pa);
  ToPascal(b, pb);
  // Compared by value, so 9 comes before 10; as texts they would stand the other way round.
  if (type == kCellInteger || type == kCellNumber) {
    const double x = CNumFormatter::ParseNumber(kNumberFormat, pa), y = CNumFormatter::ParseNumber(kNumberFormat, pb);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  // Without the global formatter dates fall through to the text comparison, which ignores case.
  if (type == kCellDate && gNumFormatter) {
    const Date1904 x = gNumFormatter->ParseDate(pa), y = gNumFormatter->ParseDate(pb);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  return strcasecmp(a.c_str(), b.c_str());
}

}  // namespace

std::string CEditLine::GetText(std::int32_t column) const {
  return column >= 0 && column < static_cast<std::int32_t>(mCells.size()) ? mCells[static_cast<std::size_t>(column)]
                                                                          : std::string();
}

void CEditLine::SetText(std::int32_t column, const std::string& text) {
  if (column < 0) return;
  // The line grows on demand: storing column 3 in a line without cells makes four, the first three
  // empty. GetText answers an empty text for a cell not made yet, so readers see no difference.
  if (static_cast<std::size_t>(column) >= mCells.size()) mCells.resize(static_cast<std::size_t>(column) + 1);
  mCells[static_cast<std::size_t>(column)] = text;
}

void CEditCList::SetLines(std::vector<std::unique_ptr<CEditLine>> newLines) {
  // Closed while the old lines are still in place, since the editor belongs to a row of theirs;
  // the current cell is dropped for the same reason.
  CloseEditor();
  currentCell = {};
  lines = std::move(newLines);
  // A copy of the number of lines that has to follow every change of the vector. CEditFields takes
  // its count from the record instead.
  rowCount = static_cast<std::int32_t>(lines.size());
  Refresh();
}

std::string CEditCList::GetText(std::int32_t row, std::int32_t column) {
  if (row < 0 || row >= static_cast<std::int32_t>(lines.size())) return {};
  return lines[static_cast<std::size_t>(row)]->GetText(column);
}

void CEditCList::SetText(std::int32_t row, std::int32_t column, const std::string& text) {
  if (row < 0 || row >= static_cast<std::int32_t>(lines.size())) {
    LogMessage("[ERROR] no line item");
    return;
  }
  lines[static_cast<std::size_t>(row)]->SetText(column, text);
}

bool CEditCList::AddLine(bool activate, std::int32_t position) {
  if (static_cast<std::int32_t>(lines.size()) >= maxLines) {
    ErrorAlert(2, kMaxLinesAlert);
    return false;
  }
  if (addSuppressed) {
    LogMessage("[ERROR] AddLine suppressed by script");
    return false;
  }
  // Must come before the insertion: the open cell is known by its row number, and a line put in
  // above it would shift the row it belongs to.
  if (!CommitCell()) return false;
  // With three lines, positions 0 to 2 insert before that line; -1, 3 or more append.
  const bool insert = position >= 0 && position < static_cast<std::int32_t>(lines.size());
  const std::int32_t row = insert ? position : static_cast<std::int32_t>(lines.size());
  lines.insert(lines.begin() + row, NewLine());
  rowCount = static_cast<std::int32_t>(lines.size());
  Refresh();
  if (activate) {
    // Starting from -1 makes column 0 the first candidate. If no column can be edited the line is
    // added all the same, without an open cell.
    const std::int32_t column = NextEditableColumn(row, -1);
    if (column >= 0) ActivateCell({column, row});
    RevealCurrentCell();
    if (owner && baseCommand > 0) owner->DoCommand(static_cast<std::int32_t>(baseCommand | kCellNoticeBit));
  }
  return true;
}

void CEditCList::DeleteLine(std::int32_t row) {
  if (lines.empty()) return;
  if (deleteSuppressed) {
    LogMessage("[ERROR] DeleteLine suppressed by script");
    return;
  }
  if (row < 0 || row >= static_cast<std::int32_t>(lines.size())) BV_FAIL("no line item (CEditCList::DeleteLine)");
  const CellRef was = currentCell;
  // Has to be emptied before CloseEditor, and both before the erase, while the row number still
  // names the dying line.
  if (editor) editor->SetText("");
  CloseEditor();  // the dying line's cell stores nothing
  currentCell = {};
  lines.erase(lines.begin() + row);
  // Called when the vector is already shorter but rowCount still has the old number; an override
  // should count by lines.
  LineRemoved(row);
  rowCount = static_cast<std::int32_t>(lines.size());
  // Keeps editing in the same column. With the cell in the last of three lines, deleting that line
  // leaves rowCount 2 and opens row 1. If no cell was current, none is opened.
  if (rowCount > 0 && !was.None()) ActivateCell({was.column, std::min(was.row, rowCount - 1)});
  Refresh();
  RevealCurrentCell();
  if (owner && baseCommand > 0) owner->DoCommand(static_cast<std::int32_t>(baseCommand | kCellNoticeBit));
}

void CEditCList::SwapLines(std::int32_t a, std::int32_t b) {
  const auto count = static_cast<std::int32_t>(lines.size());
  if (a == b || a < 0 || b < 0 || a >= count || b >= count) return;
  std::swap(lines[static_cast<std::size_t>(a)], lines[static_cast<std::size_t>(b)]);
  LinesExchanged(a, b);
  InvalidateCell({0, a});
  if (lineMoved) lineMoved(a, b);
}

// Positions count from 1. Moving 1 to 3 exchanges rows 0 and 1, then 1 and 2, so the lines between
// shift by one and keep their order. LinesExchanged hears each step, lineMoved the move as a
// whole.
void CEditCList::MoveLine(std::int32_t from, std::int32_t to) {
  std::int32_t at = from - 1;
  const std::int32_t target = to - 1;
  while (at != target) {
    const std::int32_t next = at < target ? at + 1 : at - 1;
    const auto count = static_cast<std::int32_t>(lines.size());
    if (next < 0 || next >= count || at < 0 || at >= count) break;
    std::swap(lines[static_cast<std::size_t>(at)], lines[static_cast<std::size_t>(next)]);
    LinesExchanged(at, next);
    at = next;
  }
  Refresh();
  if (lineMoved) lineMoved(from, to);
}

bool CEditCList::SortByColumn(std::int32_t column, std::uint32_t direction) {
  if (lines.size() < 2) return false;
  if (reorderSuppressed) {
    LogMessage("[ERROR] SortByColumn suppressed by script");
    return false;
  }
  // Remembered before the commit, so that the cell can be opened again after the sort.
  const CellRef was = currentCell;
  if (!CommitCell()) return false;
  // The kind is read from row 0 and used for the whole column.
  const std::int16_t type = Type({column, 0});
  // Holds original row numbers: after the sort, order[k] is the line that belongs at row k. The
  // lines themselves stay put until the exchanges below.
  std::vector<std::int32_t> order(lines.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::int32_t>(i);
  std::vector<std::string> keys(lines.size());
  // The grid's own text of each cell: rows that keep their data elsewhere (a record) have
  // no texts of their own.
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = GetText(static_cast<std::int32_t>(i), column);
  // Equal keys compare false in both directions, and the sort is stable, so such lines keep their
  // former order whether ascending or descending.
  std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
    const int c = CompareCells(keys[static_cast<std::size_t>(a)], keys[static_cast<std::size_t>(b)], type);
    return direction == kSortAscending ? c < 0 : c > 0;
  });
  // Every exchange goes through the swap that tells the owner.
  std::vector<std::int32_t> position(order.size());  // where each original line is now
  std::vector<std::int32_t> at(order.size());        // which original line is at each row
  for (std::size_t i = 0; i < order.size(); ++i) position[i] = at[i] = static_cast<std::int32_t>(i);
  for (std::size_t row = 0; row < order.size(); ++row) {
    const std::int32_t wanted = order[row];
    const std::int32_t from = position[static_cast<std::size_t>(wanted)];
    if (from == static_cast<std::int32_t>(row)) continue;
    const std::int32_t displaced = at[row];
    SwapLines(static_cast<std::int32_t>(row), from);
    at[row] = wanted;
    at[static_cast<std::size_t>(from)] = displaced;
    position[static_cast<std::size_t>(wanted)] = static_cast<std::int32_t>(row);
    position[static_cast<std::size_t>(displaced)] = from;
  }
  Refresh();
  // Reopens the same place, not the same line: a cell at row 2 is opened at row 2 whichever line
  // is there now.
  if (!was.None()) ActivateCell(was);
  return true;
}

OSErr CEditCList::GetCellText(std::int32_t row, std::int32_t column, std::string& text) {
  if (row < 0 || row >= rowCount || column < 0 || column >= static_cast<std::int32_t>(columns.size()))
    return kCellOutOfRange;
  // Text being typed is not in the line yet, so for the open cell the editor is asked.
  text = editor && currentCell == CellRef{column, row} ? editor->GetText() : GetText(row, column);
  return noErr;
}

OSErr CEditCList::SetCellText(std::int32_t row, std::int32_t column, const std::string& text) {
  if (row < 0 || row >= rowCount || column < 0 || column >= static_cast<std::int32_t>(columns.size()))
    return kCellOutOfRange;
  const CellRef cell{column, row};
  // These checks run before anything is written, so a refused text leaves the cell as it was. A
  // text of exactly the cell's length in bytes still passes.
  if (!IsCellEditable(cell)) return kCellReadOnly;
  if (static_cast<std::int32_t>(text.size()) > Length_(cell)) return kCellRefused;
  if (!ValidateCell(cell, text)) return kCellRefused;
  // The open cell takes the text in its editor; written to the line alone, it would be replaced by
  // the editor's older text at the next commit.
  if (editor && currentCell == cell) {
    editor->SetText(text);
  } else {
    SetText(row, column, text);
    InvalidateCell(cell);
  }
  return noErr;
}

OSErr CEditCList::GetColumnTitle(std::int32_t column, std::string& title) const {
  if (column < 0 || column >= static_cast<std::int32_t>(columns.size())) return kCellOutOfRange;
  // A grid without a header pane answers success with an empty title, although FindColumn still
  // finds its columns by title.
  title = headerPane ? columns[static_cast<std::size_t>(column)].title : std::string();
  return noErr;
}

// Ignores case; of several columns with the same title the leftmost is found, and -1 means none.
std::int32_t CEditCList::FindColumn(const std::string& title) const {
  for (std::size_t c = 0; c < columns.size(); ++c)
    if (strcasecmp(columns[c].title.c_str(), title.c_str()) == 0) return static_cast<std::int32_t>(c);
  return -1;
}

void CEditCList::Return() {
  if (rowCount == 0) return;
  const CellRef was = currentCell;
  if (!CommitCell()) return;
  // Without a current cell Return acts as if on the last row: it adds a line where that is allowed
  // and otherwise does nothing.
  const std::int32_t row = was.None() ? rowCount - 1 : was.row;
  if (row == rowCount - 1) {
    if (canAddLines && !addSuppressed) DoCommand(kAddLineCommand);
    else if (!was.None()) {
      // Reached when no line may be added. The commit above has ended the editing, so the cell is
      // opened again after the notice.
      EndOfLines();
      ActivateCell(was);
    }
    return;
  }
  // Goes to the first editable column of the next row, not to the column just left.
  const std::int32_t column = NextEditableColumn(row + 1, -1);
  if (column >= 0) ActivateCell({column, row + 1});
  RevealCurrentCell();
}

void CEditCList::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  switch (command) {
    case kAddLineCommand:
    case kInsertLineCommand: {
      if (addSuppressed) return;
      // An insert without a current cell, or in a grid that does not allow inserting, becomes an
      // append.
      const bool insert = canInsertLines && command == kInsertLineCommand && !currentCell.None();
      AddLine(true, insert ? currentCell.row : -1);
      return;
    }
    case kDeleteLineCommand:
      if (deleteSuppressed) return;
      if (currentCell.row >= 0 && currentCell.row < rowCount) DeleteLine(currentCell.row);
      else SysBeep();
      return;
    default:
      CEditList::DoCommand(command, a, b);
  }
}

bool CEditCList::DoClick(Point point, const CMachineEvent& event) {
  mDragFrom = mDragTarget = -1;
  if (canInsertLines && !reorderSuppressed && ControlDown() && ShiftDown()) {
    const CellRef cell = CellAt(point);
    // The second click of a double click outside the rows adds a line; a single one there falls
    // through and starts no drag.
    if (gClickCount == 2 && (cell.row < 0 || cell.row >= rowCount)) {
      DoCommand(kAddLineCommand);
      return true;
    }
    // The cell being edited is left first; a cell that refuses keeps the line in place.
    if (!currentCell.None() && !CommitCell()) return true;
    if (lines.empty() || cell.row < 0 || cell.row >= static_cast<std::int32_t>(lines.size())) return true;
    BecomeTarget();
    // From here on mDragFrom marks a line being carried, which MouseMoved, Draw and DoMouseUp
    // test. It is set last, so the refusals above leave it at -1.
    mDragFrom = mDragTarget = cell.row;
    return true;
  }
  return CEditList::DoClick(point, event);
}

std::int32_t CEditCList::LineAt(Point panePoint) const {
  // With rows 20 pixels high and row 5 at the top, a point 45 pixels below the frame's top gives 5
  // + 2 = row 7. The max keeps a row height of 0 from dividing by zero.
  const std::int32_t row = firstVisibleRow + (panePoint.y - frame.top) / std::max<std::int32_t>(rowHeight, 1);
  // Holds a pointer outside the rows to the first or last line. At least one line is required,
  // which DoClick checks before a drag starts.
  return std::clamp<std::int32_t>(row, 0, static_cast<std::int32_t>(lines.size()) - 1);
}

void CEditCList::MouseMoved(Point windowPoint, const CRegion* region) {
  if (mDragFrom < 0 || !gMouseButtonDown || gLastClickedView != this) {
    CEditList::MouseMoved(windowPoint, region);
    return;
  }
  // Adding the pane's origin turns the window's point into the pane's own coordinates, in which
  // LineAt measures.
  const std::int32_t target = LineAt({windowPoint.x + originH, windowPoint.y + originV});
  if (target == mDragTarget) return;
  mDragTarget = target;
  Refresh();
}

void CEditCList::DoMouseUp(const CMachineEvent& event) {
  if (mDragFrom < 0) {
    CEditList::DoMouseUp(event);
    return;
  }
  const std::int32_t from = mDragFrom, to = mDragTarget;
  // Cleared before the refresh and the move, so the bar goes away and a callback finds no drag on.
  mDragFrom = mDragTarget = -1;
  Refresh();
  if (to == from || to < 0) return;
  // The drag counts rows from 0, MoveLine positions from 1.
  MoveLine(from + 1, to + 1);
  if (owner && baseCommand > 0) owner->DoCommand(static_cast<std::int32_t>(baseCommand | kCellNoticeBit));
}

void CEditCList::Draw(const Rect& r) {
  CEditList::Draw(r);
  if (mDragFrom < 0 || mDragTarget == mDragFrom) return;
  // The bar where the line would go: under the target row when moving down, over it when up.
  const std::int32_t row = mDragTarget > mDragFrom ? mDragTarget + 1 : mDragTarget;
  // Carrying row 1 to row 3 uses the top of row 4, which is the bottom of row 3; carrying 3 to 1
  // uses the top of row 1. The bar covers one pixel on either side of that edge.
  const std::int32_t y = frame.top + (row - firstVisibleRow) * rowHeight;
  SetForeColour(gWindowSystem->GetSysColor(COLOR_HIGHLIGHT), 1.0f);
  FillRect({frame.left, y - 1, frame.right, y + 1});
}

void CEditCList::UpdateMenus() {
  if (canAddLines && !addSuppressed) EnableMenuCommand(kAddLineCommand);
  if (canInsertLines && rowCount > 0 && !currentCell.None() && !addSuppressed) EnableMenuCommand(kInsertLineCommand);
  // Rows that are no lines (a record's fields) are never deleted.
  if (!lines.empty() && !currentCell.None() && !deleteSuppressed) EnableMenuCommand(kDeleteLineCommand);
  CEditList::UpdateMenus();
}

void CEditCList::AddContextCommands(CContextMenu& menu) {
  menu.AddItems({kAddLineCommand, 0, kDeleteLineCommand, 0, kReverseLineCommand});
  if (auto* frame = dynamic_cast<CEdList*>(supervisor)) frame->AddContextCommands(menu);
}

void CEditCList::ShowContextMenu(Point point, const CMachineEvent&) {
  if (gBartender) gBartender->UpdateMenus();
  auto* menu = new CContextMenu;
  AddContextCommands(*menu);
  const std::int32_t command = menu->Show(LocalToScreen(point));
  // Disposed before the choice is examined, so a cancelled menu is released as well.
  menu->Dispose();
  if (!command) return;
  // The frame's own command goes to the frame; the rest as the keys send them.
  if (auto* frame = dynamic_cast<CEdList*>(supervisor); frame && command == kResetColumnSettingsCommand)
    frame->DoCommand(command);
  else
    DoCommand(command);
}

void CEditFields::SetupFields(CRecord* newRecord) {
  record = newRecord;
  const TableDescriptor* table = record && record->Selection() ? record->Selection()->Table() : nullptr;
  // Row 0 stands for field kRecordHeaderFields, and the other methods add that offset to get from
  // row to field. No record or no table gives no rows, and the max keeps the count from going
  // below 0.
  rowCount = table ? std::max(0, table->fieldCount - kRecordHeaderFields) : 0;
  canAddLines = false;
  Refresh();
}

std::string CEditFields::GetText(std::int32_t row, std::int32_t column) {
  if (!record || row < 0 || row >= rowCount) return {};
  const auto field = static_cast<std::int16_t>(row + kRecordHeaderFields);
  if (column == 0) {
    ConstStr255Param name = record->Field(field).name;
    return name ? std::string(reinterpret_cast<const char*>(name + 1), name[0]) : std::string();
  }
  // A hidden field keeps its row and its name, just the value comes back empty.
  if (column != 1 || IsHiddenSecret(field)) return {};
  // A text is shown whole; every other type in its display form (numbers, dates, codes),
  // never as the stored bytes.
  if (record->Field(field).type == kTextField) return record->GetFieldString(field);
  Str255 text;
  record->GetFieldText(field, text);
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// Asked by GetText, IsCellEditable and SetText alike, so a value that may not be read may not be
// replaced either. It uses record without a test; callers must have one.
bool CEditFields::IsHiddenSecret(std::int16_t field) const {
  return IsSecretField(record->TableNumber(), field) && !MayReadSecretFields();
}

bool CEditFields::IsCellEditable(CellRef cell) {
  if (cell.column != 1 || cell.row < 0 || cell.row >= rowCount || (form && form->readOnly)) return false;
  return !record || !IsHiddenSecret(static_cast<std::int16_t>(cell.row + kRecordHeaderFields));
}

void CEditFields::SetText(std::int32_t row, std::int32_t column, const std::string& text) {
  if (!record || column != 1 || row < 0 || row >= rowCount) return;
  // Tested again here, because a caller may store a text without having asked IsCellEditable.
  if (IsHiddenSecret(static_cast<std::int16_t>(row + kRecordHeaderFields))) return;
  Str255 value;
  ToPascal(text, value);
  record->Stash(static_cast<std::int16_t>(row + kRecordHeaderFields), value);
  // Set at every store, even when the text equals the old value, since the two are not compared.
  if (form) form->modified = true;
}

std::int16_t CellKindOfField(const FieldDescriptor& field) {
  // The test relies on the field types being numbered in one run from kLongField to kBinaryField.
  // Types inside it without a case of their own, such as the character and text fields, become
  // text cells.
  if (field.type < kLongField || field.type > kBinaryField) BV_FAIL("type (CEditFields::Type)");
  switch (field.type) {
    case kLongField: case kShortField: case kBooleanField: case kByteField: return kCellInteger;
    case kDateField: return kCellDate;
    case kMoneyField: case kDoubleField: case kFloatField: return kCellNumber;
    default: return kCellText;
  }
}

std::int16_t CellFormatOfField(const FieldDescriptor& field) {
  switch (field.type) {
    case kLongField: case kShortField: case kBooleanField: return 0;
    case kMoneyField: return 8;
    case kDoubleField: case kFloatField: return 9;
    default: return -1;
  }
}

std::int32_t CellLengthOfField(const FieldDescriptor& field) {
  switch (field.type) {
    case kDateTimeField: return 32;
    case kFourCharField: return 4;
    case kTwoCharField: return 2;
    case kCharField: return 1;
    // One byte less than the field's length, the same bound StoreAppendedCellText uses for tagged
    // text: a field of length 64 takes 63 bytes.
    case kTextField: return field.length - 1;
    case kBinaryField: return field.length + 2;
    default: return 16;
  }
}

namespace {

// Null for an unknown table, a header field or a field number past the table's end. The callers
// then answer a text cell, format -1 and length 0.
const FieldDescriptor* AppendedField(std::int16_t table, const GridColumn& column) {
  const TableDescriptor* descriptor = SchemaTable(table);
  if (!descriptor || column.field < kRecordHeaderFields || column.field >= descriptor->fieldCount) return nullptr;
  return &descriptor->fields[column.field];
}

}  // namespace

std::string AppendedCellText(CRecord& record, const GridColumn& column) {
  if (!record.Selection() || column.field < kRecordHeaderFields) return {};
  if (!column.tag.empty()) {
    // The first entry whose tag matches wins, whatever its case; a missing tag reads as an empty
    // text, just like one with an empty value.
    for (const auto& [tag, value] : ReadTaggedText(record.GetFieldString(column.field)))
      if (strcasecmp(tag.c_str(), column.tag.c_str()) == 0) return value;
    return {};
  }
  Str255 text;
  record.GetFieldText(column.field, text);
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

void StoreAppendedCellText(CRecord& record, const GridColumn& column, const std::string& text) {
  if (!record.Selection() || column.field < kRecordHeaderFields) return;
  const FieldDescriptor& definition = record.Field(column.field);
  if (!column.tag.empty()) {
    // The whole new text is built before anything is stored, because its size depends on the other
    // entries too. In a field of length 64 a result of 63 bytes is stored and one of 64 refused.
    const std::string tagged = SetTaggedText(record.GetFieldString(column.field), column.tag, text);
    // Tagged text that would not fit is refused whole rather than cut inside an entry.
    if (tagged.size() > static_cast<std::size_t>(definition.length - 1)) {
      SysBeep();
      return;
    }
    record.SetTextFromString(column.field, tagged, static_cast<std::int16_t>(definition.length - 1));
    return;
  }
  Str255 value;
  ToPascal(text, value);
  record.Stash(column.field, value);
}

std::int16_t AppendedCellKind(std::int16_t table, const GridColumn& column) {
  const FieldDescriptor* field = AppendedField(table, column);
  // A tagged value is text whatever the type of the field that carries it, so the field's own kind
  // counts just for a column without a tag.
  return field && column.tag.empty() ? CellKindOfField(*field) : kCellText;
}

std::int16_t AppendedCellFormat(std::int16_t table, const GridColumn& column) {
  const FieldDescriptor* field = AppendedField(table, column);
  return field && column.tag.empty() ? CellFormatOfField(*field) : -1;
}

std::int32_t AppendedCellLength(std::int16_t table, const GridColumn& column) {
  const FieldDescriptor* field = AppendedField(table, column);
  // In a field of length 256 a value under the tag "Size" may have 256 - 1 - 4 - 4 = 247 bytes.
  // The other entries are not counted here, so StoreAppendedCellText can still refuse a text of
  // that length.
  if (!field) return 0;
  // A tag's value shares the tagged text with the tag and the other entries.
  return column.tag.empty() ? CellLengthOfField(*field) : field->length - 1 - std::int32_t(column.tag.size()) - 4;
}

std::int16_t CEditFields::Type(CellRef cell) {
  // The name column is plain text; the record test also protects the field lookup below.
  if (cell.column != 1 || !record) return kCellText;
  return CellKindOfField(record->Field(static_cast<std::int16_t>(cell.row + kRecordHeaderFields)));
}

std::int16_t CEditFields::Format(CellRef cell) {
  if (cell.column != 1 || !record) return -1;
  return CellFormatOfField(record->Field(static_cast<std::int16_t>(cell.row + kRecordHeaderFields)));
}

std::int32_t CEditFields::Length_(CellRef cell) {
  if (!record) return 255;
  // The column is not looked at: the name column gets its value's length, which does not matter to
  // SetCellText, as IsCellEditable has refused that column before.
  return CellLengthOfField(record->Field(static_cast<std::int16_t>(cell.row + kRecordHeaderFields)));
}
