// Tests that drag rows of a list: a press on a row's middle, the pointer carried row by row
// to another, and the release, as the window layer delivers them with the button down.
#pragma once

#include <cstdint>

#include "dialogs/list_pane.h"
#include "ui/framework/machine_event.h"
#include "ui/framework/view.h"

inline void DragListRow(CListPane& list, std::int32_t from, std::int32_t to) {
  const auto middle = [&](std::int32_t row) {
    const Rect r = list.RowRect(row);
    return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  gClickCount = 1;
  gMouseButtonDown = true;
  gLastClickedView = &list;
  list.DoClick(middle(from), CMachineEvent{});
  for (std::int32_t row = from; row != to;) {
    row += to > from ? 1 : -1;
    const Point at = middle(row);
    list.MouseMoved({at.x - list.originH, at.y - list.originV}, nullptr);  // the window's coordinates
  }
  gMouseButtonDown = false;
  list.DoMouseUp(CMachineEvent{});
  gLastClickedView = nullptr;
}
