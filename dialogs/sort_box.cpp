/*
 * Draws the sort direction box and follows a mouse press on it until the button is let go. DoClick
 * marks the box pressed, MouseMoved turns that mark off and on as the pointer crosses the frame,
 * and DoMouseUp ends the press through Release. Only Release changes the direction and sends a
 * command.
 */
#include "dialogs/sort_box.h"

#include "dialogs/list_pane.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/item_help.h"

namespace {
constexpr std::int16_t kSortBoxHelp = 1;  // the sort box's entry of the list parts' help
}  // namespace

void CSortBox::Draw(const Rect&) {
  const Rect box{frame.left, frame.top, frame.right, frame.bottom - 1};
  SetForeColour(pressed ? kListInactiveText : gWindowSystem->GetSysColor(COLOR_BTNFACE), 1.0f);
  FillRect(box);
  SetForeColour(kListGridLine, 1.0f);
  FrameRect(box);
  // The arrow: a triangle pointing up for ascending, down for descending.
  SetForeColour(RGBColour(64, 64, 64), 1.0f);
  const std::int32_t cx = (box.left + box.right) / 2 + (pressed ? 1 : 0);
  const std::int32_t cy = (box.top + box.bottom) / 2 + (pressed ? 1 : 0);
  for (int i = 0; i < 4; ++i) {
    // Row i is 2i + 1 pixels wide: 1, 3, 5, 7, growing downwards when ascending and upwards when
    // descending.
    const std::int32_t y = ascending ? cy - 2 + i : cy + 1 - i;
    FillRect({cx - i, y, cx + i + 1, y + 1});
  }
}

bool CSortBox::DoClick(Point, const CMachineEvent&) {
  if (!IsActive() || !IsVisible()) return true;
  pressed = true;
  Refresh();
  return true;
}

void CSortBox::AdjustCursor(Point point, const CRegion* region) {
  ShowListPartHelp(*this, kSortBoxHelp);
  CPane::AdjustCursor(point, region);
}

void CSortBox::MouseMoved(Point point, const CRegion* region) {
  if (gMouseButtonDown && gLastClickedView == this) {
    const bool inside = FrameContains(point);
    if (inside != pressed) {
      pressed = inside;
      Refresh();
    }
    return;
  }
  CPane::MouseMoved(point, region);
}

void CSortBox::DoMouseUp(const CMachineEvent& event) {
  // Where the button came up counts: the pointer may have left without a move reaching us.
  std::int32_t h = 0, v = 0;
  GetOrigin(h, v);
  // An inactive box takes the click without setting pressed, so this release leaves its direction
  // alone.
  Release(pressed && FrameContains({event.where.x + h, event.where.y + v}));
}

void CSortBox::Release(bool inside) {
  pressed = false;
  // Turned before the command goes, which must name the new direction: a box that was ascending
  // sends 87357.
  if (inside) ascending = !ascending;
  Refresh();
  if (inside && supervisor) supervisor->DoCommand(ascending ? kSortForwardCommand : kSortBackwardCommand);
}
