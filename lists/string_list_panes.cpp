/*
 * Puts text panes in place of a form's list items and carries a pressed row to a new place. One
 * field holds the drag: the press sets it to a row or -1, pointer moves report a change of row and
 * advance it, and the release clears it. Row texts are not reordered here; that is left to onMove.
 */
#include "lists/string_list_panes.h"

#include <algorithm>

#include "foundation/int_set.h"
#include "lists/list_selection.h"
#include "lists/record_columns.h"
#include "ui/framework/view.h"

CTextRowsPane* InstallTextRows(CForm& form, const FormItemSpec& spec, std::int16_t item, CTextRowsPane* pane,
                               bool multiple) {
  ColumnTable table;
  RecordListColumn column;
  column.width = std::int16_t(spec.bounds.Width());
  table.columns.push_back(column);
  table.stretch = 0;
  pane->Setup(form.window, &form, &form, spec.bounds, std::move(table), 0, item, spec.hSizing, spec.vSizing);
  pane->selection.flags = std::uint16_t(kListSelectable | kListLiveNotify | (multiple ? 0 : kListSingle));
  return pane;
}

void HighlightOnly(CTextRowsPane& pane, std::int32_t row, bool reveal) {
  pane.selection.Set().RemoveAll();
  if (row >= 0 && row < pane.Rows()) {
    pane.selection.SelectRow(row, false, true);
    if (reveal) pane.RevealRow(row);
  }
  pane.Refresh();
}

bool CDragStringListPane::DoClick(Point point, const CMachineEvent& event) {
  const bool handled = CTextRowsPane::DoClick(point, event);
  const std::int32_t row = RowAt(point.y);
  mDragRow = gClickCount < 2 && !ShiftDown() && !ControlDown() && row >= 0 && row < Rows() && selection.IsSelected(row)
                 ? row
                 : -1;
  return handled;
}

void CDragStringListPane::MouseMoved(Point point, const CRegion* region) {
  if (mDragRow < 0 || !gMouseButtonDown || gLastClickedView != this) {
    CTextRowsPane::MouseMoved(point, region);
    return;
  }
  // The inner clamp keeps the pointer inside the frame, the outer one keeps the result on an
  // existing row: with 5 rows, 7 becomes 4.
  const std::int32_t to = std::clamp(RowAt(std::clamp(point.y, frame.top, frame.bottom - 1)), 0, Rows() - 1);
  if (to == mDragRow) return;
  if (onMove) onMove(mDragRow, to);
  // The next step starts from here: a drag from 2 through 3 to 4 reports (2, 3), then (3, 4).
  mDragRow = to;
}

void CDragStringListPane::DoMouseUp(const CMachineEvent& event) {
  mDragRow = -1;
  CTextRowsPane::DoMouseUp(event);
}
