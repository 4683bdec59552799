/*
 * Shows an in-memory list of row objects through the list pane that otherwise draws records, and
 * lets the user delete or drag rows. The pane owns the objects; mCurrent merely points at one of
 * them, so each change to the list clears it first. Whatever changes the number of rows goes
 * through RowCountChanged, which also resets the highlights and the scroll bars. A drag runs from
 * DoClick through MouseMoved to DoMouseUp, with the pressed and target rows kept in between.
 */
#include "dialogs/column_list_pane.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ui/framework/bartender.h"
#include "ui/framework/form.h"
#include "ui/framework/view.h"
#include "ui/framework/window_factory.h"

// Skips one TAB for each field before the wanted one: in "a", TAB, "b", TAB, "c", field 1 starts
// after the first TAB and ends at the second, giving "b". A field past the last cell is empty, and
// a line feed ends a cell as a TAB does.
std::string CListRow::GetFieldText(std::int16_t field) const {
  std::size_t start = 0;
  for (std::int16_t n = 0; n < field; ++n) {
    start = text.find('\t', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  const std::size_t end = text.find_first_of("\t\n", start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

ColumnTable CCListPane::DefaultColumns(std::int32_t count, double scale) {
  ColumnTable table;
  for (std::int32_t c = 0; c < count; ++c) {
    RecordListColumn column;
    column.width = static_cast<std::int16_t>(std::lround(80 * scale * 1.1));
    column.field = static_cast<std::int16_t>(c);
    table.columns.push_back(column);
  }
  return table;
}

std::int16_t CCListPane::GetPrintOptionsID() const { return WindowTypePrintOptionsID(kColumnListType); }

void CCListPane::Install(CView* enclosure, CForm* form, const Rect& place, ColumnTable table, ListRowObjects rows,
                         std::int16_t item, bool deletable) {
  // The rows move in before Setup because the row count passed there is taken from mObjects.
  mObjects = std::move(rows);
  Setup(enclosure, form, form, place, std::move(table),
        static_cast<std::int32_t>(mObjects.size()), item);
  rowsDeletable = deletable;
}

void CCListPane::SetObjects(ListRowObjects rows) {
  mCurrent = nullptr;
  mObjects = std::move(rows);
  RowCountChanged(static_cast<std::int32_t>(mObjects.size()));
}

CListRowObject* CCListPane::Object(std::int32_t row) const {
  return row >= 0 && row < static_cast<std::int32_t>(mObjects.size()) ? mObjects[std::size_t(row)].get() : nullptr;
}

// Answers true even for a row outside the list; mCurrent is then null and GetText gives empty
// text.
bool CCListPane::LoadRow(std::int32_t row) {
  mCurrent = Object(row);
  return true;
}

std::string CCListPane::GetText(std::int32_t row, std::int16_t column) {
  if (mCurrent != Object(row)) LoadRow(row);
  if (!mCurrent || column < 0 || column >= static_cast<std::int16_t>(columns.columns.size())) return {};
  return mCurrent->GetFieldText(columns.columns[std::size_t(column)].field);
}

std::int16_t CCListPane::RowColour(std::int32_t row) {
  const CListRowObject* object = Object(row);
  return object ? object->GetColour() : 0;
}

void CCListPane::RowCountChanged(std::int32_t rows) {
  // A new highlight set: the old rows' highlights say nothing of the new ones.
  selection.SetRows(0);
  selection.SetRows(rows);
  // With no rows the upper bound would be -1, below the lower one, which std::clamp does not
  // allow; max keeps it at 0.
  selection.focusRow = std::clamp(selection.focusRow, 0, std::max(rows - 1, 0));
  CListPane::RowCountChanged(rows);
  if (scrollFrame) {
    scrollFrame->ResetScrolling();
    scrollFrame->AdjustScrollBars();
  }
}

void CCListPane::Draw(const Rect& r) {
  BringBarAlong();
  CListPane::Draw(r);
}

void CCListPane::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command != kDeleteListRowCommand || !rowsDeletable) return CListPane::DoCommand(command, a, b);
  // Deletes a single row even when several are highlighted. RowCountChanged then drops the
  // highlights, so the next delete needs a new selection.
  const std::int32_t first = selection.First();
  if (first < 0) return;
  mCurrent = nullptr;
  mObjects.erase(mObjects.begin() + first);
  RowCountChanged(static_cast<std::int32_t>(mObjects.size()));
}

void CCListPane::UpdateMenus() {
  CListPane::UpdateMenus();
  if (rowsDeletable && selection.Count() > 0) EnableMenuCommand(kDeleteListRowCommand);
}

// The target is the row's index after its removal. With rows A B C D, moving 0 to 2 leaves B C D
// and inserts at 2, giving B C A D; reorder is told 1 and 3.
void CCListPane::MoveRow(std::int32_t from, std::int32_t to) {
  const auto count = static_cast<std::int32_t>(mObjects.size());
  if (from < 0 || from >= count || to < 0 || to >= count) return;
  mCurrent = nullptr;
  auto moved = std::move(mObjects[std::size_t(from)]);
  mObjects.erase(mObjects.begin() + from);
  mObjects.insert(mObjects.begin() + to, std::move(moved));
  selection.SelectRow(to, false, true);
  selection.focusRow = to;
  Refresh();
  if (reorder && from != to) reorder(from + 1, to + 1);
}

bool CCListPane::DoClick(Point point, const CMachineEvent& event) {
  const std::int32_t row = RowAt(point.y);
  mTargetRow = -1;
  // A double click is left to the base class, as is a press outside the rows; -1 marks that no
  // drag can start.
  mPressRow = rowsDraggable && gClickCount < 2 && row >= 0 && row < Rows() ? row : -1;
  mPressY = point.y;
  if (mPressRow < 0) return CListPane::DoClick(point, event);
  if (IsActive()) BecomeTarget();
  selection.SelectRow(row, false, true);
  Refresh();
  return true;
}

void CCListPane::MouseMoved(Point windowPoint, const CRegion* region) {
  if (mPressRow < 0 || !gMouseButtonDown || gLastClickedView != this) return CListPane::MouseMoved(windowPoint, region);
  const Point point = PanePoint(windowPoint);
  // The threshold counts only until the drag has begun. After that even a return to the press
  // point sets a target, so a drag can be taken back.
  if (mTargetRow < 0 && std::abs(point.y - mPressY) < kRowDragThreshold) return;
  // Below the rows the last row is the target; above them the pressed row stays.
  const std::int32_t row = RowAt(point.y);
  mTargetRow = row >= Rows() ? Rows() - 1 : row < topRow || point.y < frame.top ? mPressRow : row;
}

void CCListPane::DoMouseUp(const CMachineEvent& event) {
  const std::int32_t from = mPressRow, to = mTargetRow;
  // Cleared before MoveRow runs, so the reorder callback finds no drag under way.
  mPressRow = mTargetRow = -1;
  if (from < 0) return CListPane::DoMouseUp(event);
  if (to >= 0 && to != from) MoveRow(from, to);
  NotifySupervisor();
}
