// CDragStringListPane: a list of texts whose rows the user drags into a new order. A press
// highlights its row alone; once the pointer has moved 4 pixels or more up or down with the
// button held, a drag is on and a 2-pixel insertion mark (the list's drop feedback) shows
// where the row will go (under the target row when moving down, over it when moving up;
// below the rows the last row is the target). On release the text moves there, the rows
// between shifting by one, onReorder hears (old position, new position) counted from 1, and
// the moved row is highlighted and the owner told. A disabled or empty pane ignores presses;
// without onReorder the pane is an ordinary list of texts. Main thread.
#pragma once

#include <cstdint>
#include <functional>

#include "dialogs/text_rows_pane.h"

class CDragStringListPane : public CTextRowsPane {
 public:
  std::function<void(std::int32_t from, std::int32_t to)> onReorder;

  bool DoClick(Point point, const CMachineEvent& event) override;
  void MouseMoved(Point point, const CRegion* region) override;
  void DoMouseUp(const CMachineEvent& event) override;

  // The row being dragged and where it would go (-1 while no drag is on).
  std::int32_t DragTarget() const { return mDragging ? mTarget : -1; }

 private:
  std::int32_t TargetAt(std::int32_t y) const;
  Rect InsertionLine() const;

  std::int32_t mPressRow = -1, mTarget = -1, mPressY = 0;
  bool mDragging = false;
};

// Moves the text at from to to by swapping neighbours step by step (0-based positions).
void MoveRowText(std::vector<std::string>& rows, std::int32_t from, std::int32_t to);
