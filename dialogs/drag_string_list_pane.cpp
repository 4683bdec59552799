/*
 * Turns a press, a move and a release into the move of one row. DoClick records the row and height
 * of the press, MouseMoved decides when it becomes a drag and follows the target, and DoMouseUp
 * reorders the texts and reports. While mPressRow is -1 no press is tracked and moves and releases
 * go to the base class.
 */
#include "dialogs/drag_string_list_pane.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/window/window_system.h"
#include "ui/framework/view.h"

namespace {

constexpr std::int32_t kDragSlop = 4;  // vertical pixels before a press becomes a drag

}  // namespace

void MoveRowText(std::vector<std::string>& rows, std::int32_t from, std::int32_t to) {
  const auto count = static_cast<std::int32_t>(rows.size());
  if (from < 0 || from >= count || to < 0 || to >= count) return;
  // Moving 0 to 2 in A, B, C gives B, A, C and then B, C, A; equal positions swap nothing.
  for (std::int32_t at = from; at != to; at += to > from ? 1 : -1)
    std::swap(rows[static_cast<std::size_t>(at)], rows[static_cast<std::size_t>(at + (to > from ? 1 : -1))]);
}

std::int32_t CDragStringListPane::TargetAt(std::int32_t y) const {
  // Below the rows the last is the target, above them the first.
  return std::clamp(RowAt(y), 0, Rows() - 1);
}

bool CDragStringListPane::DoClick(Point point, const CMachineEvent& event) {
  mDragging = false;
  mPressRow = -1;
  if (!onReorder || gClickCount >= 2) return CTextRowsPane::DoClick(point, event);
  if (!active || Rows() == 0) return true;
  BecomeTarget();
  const std::int32_t row = RowAt(point.y);
  if (row < 0 || row >= Rows()) return true;
  selection.SelectRow(row, false, true);
  selection.focusRow = row;
  Refresh();
  mPressRow = mTarget = row;
  mPressY = point.y;
  return true;
}

void CDragStringListPane::MouseMoved(Point windowPoint, const CRegion* region) {
  if (mPressRow < 0 || !gMouseButtonDown || gLastClickedView != this) {
    CTextRowsPane::MouseMoved(windowPoint, region);
    return;
  }
  const Point point = PanePoint(windowPoint);
  // The distance counts just until the drag is on; coming back near the press does not end it.
  if (!mDragging && std::abs(point.y - mPressY) < kDragSlop) return;
  mDragging = true;
  const std::int32_t target = TargetAt(point.y);
  if (target == mTarget) return;
  mTarget = target;
  if (mTarget == mPressRow) {
    ShowDropFeedback(nullptr);
    return;
  }
  const Rect line = InsertionLine();
  ShowDropFeedback(&line);
}

void CDragStringListPane::DoMouseUp(const CMachineEvent& event) {
  if (mPressRow < 0) {
    CTextRowsPane::DoMouseUp(event);
    return;
  }
  // Copied before the reset, so onReorder already finds DragTarget at -1. A press that became no
  // drag has equal ends and moves nothing.
  const std::int32_t from = mPressRow, to = mDragging ? mTarget : mPressRow;
  mPressRow = -1;
  mDragging = false;
  ShowDropFeedback(nullptr);
  if (to != from) {
    MoveRowText(rows, from, to);
    if (onReorder) onReorder(from + 1, to + 1);
  }
  // The callback may have shortened the list, so the highlight is held to its last row.
  const std::int32_t shown = std::min(to, Rows() - 1);
  selection.SelectRow(shown, false, true);
  selection.focusRow = shown;
  Refresh();
  NotifySupervisor();
}

Rect CDragStringListPane::InsertionLine() const {
  const Rect row = RowRect(mTarget);
  const std::int32_t y = mTarget > mPressRow ? row.bottom - 2 : row.top;
  return {row.left, y, row.right, y + 2};
}
