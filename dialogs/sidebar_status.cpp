/*
 * Draws a strip with up to three hot parts and turns mouse input on them into supervisor commands
 * or drag steps. The rectangle helpers serve both Draw and PartAt, so what is seen and what is hit
 * stay in step. DoClick starts a grip drag or a plus press by setting a flag, AdjustCursor follows
 * the pointer while the button is down, and DoMouseUp ends it. The action button needs no such
 * state, as its whole press is handled inside DoClick.
 */
#include "dialogs/sidebar_status.h"

#include <algorithm>
#include <cmath>

#include "foundation/colour_table.h"
#include "dialogs/hier_list_pane.h"
#include "ui/framework/bureaucrat.h"
#include "ui/framework/form.h"
#include "ui/framework/machine_event.h"

namespace {

constexpr double kPlusWidth = 30, kActionWidth = 32, kGripWidth = 15, kStripHeight = 23, kActionReach = 62;
constexpr COLORREF kStripTop = RGBColour(236, 239, 243), kStripBottom = RGBColour(214, 221, 229);
constexpr COLORREF kStripEdge = RGBColour(160, 168, 178), kGlyph = RGBColour(72, 78, 88);
constexpr COLORREF kPressed = RGBColour(176, 186, 198);

}  // namespace

// Rounds up, so a scale of 1.25 makes 28.75 into 29 pixels.
std::int16_t CSidebarStatus::HeightFor(double screenScale) {
  return static_cast<std::int16_t>(std::ceil(kStripHeight * screenScale));
}

std::int32_t CSidebarStatus::Scaled(double pixels) const { return static_cast<std::int32_t>(std::ceil(pixels * scale)); }

void CSidebarStatus::InitStatus(CView* enclosure, CBureaucrat* newSupervisor, std::int16_t w, std::int16_t h,
                                std::int32_t left, std::int32_t top, std::int16_t item, double screenScale) {
  scale = screenScale;
  itemId = item;
  InitPane(enclosure, newSupervisor, w, h, left, top, FIXEDLEFT, FIXEDBOTTOM);
  wantsClicks = true;
  gripShown = true;
}

void CSidebarStatus::Layout(CPane& navigator) {
  const std::int16_t h = HeightFor(scale);
  // Taken before any resizing, which changes the heights it reads. With the navigator at 0 to 500
  // and the strip at 480 to 503, bottom is 503: the strip stays at 480 and the navigator shrinks
  // by 20 to end there. Running it again changes nothing.
  const std::int32_t bottom = std::max(vEncl + height, navigator.vEncl + std::int32_t(navigator.height));
  if (height != h) ChangeSize({0, 0, 0, h - height}, false);
  PlaceInEnclosure(navigator.hEncl, bottom - h, false);
  navigator.ChangeSize({0, 0, 0, (bottom - h) - (navigator.vEncl + navigator.height)}, false);
}

Rect CSidebarStatus::PlusRect() const {
  // A hidden part gets an empty rectangle at its edge, so it takes up no width.
  if (!plusShown) return {frame.left, frame.top, frame.left, frame.bottom};
  return {frame.left, frame.top, frame.left + Scaled(kPlusWidth), frame.bottom};
}

Rect CSidebarStatus::ActionRect() const {
  // One pixel further left when the plus button is there: the two share an edge.
  const std::int32_t left = plusShown ? PlusRect().right - 1 : frame.left;
  // At scale 1 with the frame starting at 0, plus covers 0 to 30 and action 29 to 61; without
  // plus, action covers 0 to 32.
  if (!actionShown) return {left, frame.top, left, frame.bottom};
  return {left, frame.top, left + Scaled(kActionWidth), frame.bottom};
}

Rect CSidebarStatus::GripRect() const {
  if (!gripShown) return {frame.right, frame.top, frame.right, frame.bottom};
  return {frame.right - Scaled(kGripWidth), frame.top, frame.right, frame.bottom};
}

CSidebarStatus::Part CSidebarStatus::PartAt(Point point) const {
  if (point.y < frame.top || point.y >= frame.bottom || point.x < frame.left || point.x >= frame.right)
    return Part::kNone;
  // The order of the tests settles overlaps: in a very narrow strip the grip wins over the
  // buttons, and the pixel column the two buttons share belongs to plus.
  if (gripShown && point.x >= GripRect().left) return Part::kGrip;
  const Rect plus = PlusRect(), action = ActionRect();
  if (plusShown && point.x < plus.right) return Part::kPlus;
  if (actionShown && point.x >= action.left && point.x < action.right && point.x < frame.left + Scaled(kActionReach))
    return Part::kAction;
  return Part::kNone;
}

void CSidebarStatus::Draw(const Rect&) {
  // The background: a light band over the sidebar's colour, a rule on top.
  const std::int32_t middle = frame.top + frame.Height() / 2;
  SetForeColour(kStripTop, 1.0f);
  FillRect({frame.left, frame.top, frame.right, middle});
  SetForeColour(kStripBottom, 1.0f);
  FillRect({frame.left, middle, frame.right, frame.bottom});
  SetForeColour(kStripEdge, 1.0f);
  FillRect({frame.left, frame.top, frame.right, frame.top + 1});
  // Gives 1 pixel at scales 1 and 1.5, and 3 at scale 2.
  const std::int32_t stroke = std::max(1, Scaled(2) / 2 + (scale > 1.5 ? 1 : 0));
  const auto button = [&](const Rect& r, bool pressed) {
    if (pressed) {
      SetForeColour(kPressed, 1.0f);
      // Starts one pixel down to leave the rule along the top visible.
      FillRect({r.left, r.top + 1, r.right, r.bottom});
    }
    SetForeColour(kStripEdge, 1.0f);
    FillRect({r.right - 1, r.top + 1, r.right, r.bottom});
  };
  if (plusShown) {
    const Rect r = PlusRect();
    button(r, plusPressed);
    const std::int32_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, arm = Scaled(5);
    SetForeColour(kGlyph, 1.0f);
    // The offsets centre the bar for odd strokes: a stroke of 1 fills row cy alone, a stroke of 3
    // fills cy - 1 to cy + 1. The upright bar does the same with columns.
    FillRect({cx - arm, cy - stroke / 2 - stroke % 2 + 1, cx + arm + 1, cy + stroke / 2 + 1});
    FillRect({cx - stroke / 2 - stroke % 2 + 1, cy - arm, cx + stroke / 2 + 1, cy + arm + 1});
  }
  if (actionShown) {
    const Rect r = ActionRect();
    button(r, actionPressed);
    // Three dots and a small down triangle: a menu of actions.
    const std::int32_t cy = (r.top + r.bottom) / 2, dot = std::max(2, Scaled(2));
    SetForeColour(kGlyph, 1.0f);
    for (int i = 0; i < 3; ++i) {
      const std::int32_t x = r.left + Scaled(6) + i * (dot + Scaled(2));
      FillRect({x, cy - dot / 2, x + dot, cy - dot / 2 + dot});
    }
    const std::int32_t tx = r.right - Scaled(11);
    // Each row loses a pixel at both ends: at scale 1 the widths are 6, 4 and 2.
    for (std::int32_t row = 0; row < Scaled(3); ++row) FillRect({tx + row, cy - 1 + row, tx + Scaled(6) - row, cy + row});
  }
  if (gripShown) {
    // Two short vertical ridges: the edge can be dragged sideways.
    const Rect r = GripRect();
    const std::int32_t top = r.top + Scaled(6), bottom = r.bottom - Scaled(5);
    for (int i = 0; i < 2; ++i) {
      const std::int32_t x = r.left + Scaled(5) + i * Scaled(4);
      SetForeColour(kStripEdge, 1.0f);
      FillRect({x, top, x + 1, bottom});
      SetForeColour(RGBColour(255, 255, 255), 1.0f);
      FillRect({x + 1, top, x + 2, bottom});
    }
  }
}

bool CSidebarStatus::DoClick(Point point, const CMachineEvent& event) {
  switch (PartAt(point)) {
    case Part::kGrip:
      // The supervisor hears of the press before the drag state is set, so its handler runs ahead
      // of the first onDrag.
      if (supervisor) supervisor->DoCommand(std::int32_t(kItemHitBit | std::uint32_t(itemId)));
      mDragging = true;
      mLastX = event.where.x;
      return true;
    case Part::kPlus:
      // Nothing is sent yet; DoMouseUp decides, so sliding off the button before releasing cancels
      // the press.
      mTrackingPlus = true;
      plusPressed = true;
      Refresh();
      return true;
    case Part::kAction:
      actionPressed = true;
      Refresh();
      // The pressed flag stays set while this call runs, so the button is drawn pressed if the
      // strip is redrawn meanwhile.
      if (supervisor) supervisor->DoCommand(kSidebarActionCommand);
      actionPressed = false;
      Refresh();
      return true;
    case Part::kNone: break;
  }
  return true;
}

void CSidebarStatus::AdjustCursor(Point point, const CRegion* region) {
  if (mDragging && gMouseButtonDown) {
    const std::int32_t dx = point.x - mLastX;
    // Passes the step since the last report, not the distance from the press: from 200 to 205 and
    // back to 203 gives 5, then -2.
    if (dx != 0 && onDrag) onDrag(dx);
    mLastX = point.x;
    return;
  }
  if (mTrackingPlus && gMouseButtonDown) {
    std::int32_t h = 0, v = 0;
    // The origin is added to turn the window point into the strip's own coordinates, which PartAt
    // expects.
    GetOrigin(h, v);
    const bool inside = PartAt({point.x + h, point.y + v}) == Part::kPlus;
    if (inside != plusPressed) {
      plusPressed = inside;
      Refresh();
    }
    return;
  }
  CPane::AdjustCursor(point, region);
}

void CSidebarStatus::DoMouseUp(const CMachineEvent& event) {
  if (mDragging) {
    mDragging = false;
    // Reports the movement since the last AdjustCursor, so the steps add up to the full travel of
    // the pointer.
    const std::int32_t dx = event.where.x - mLastX;
    if (dx != 0 && onDrag) onDrag(dx);
    return;
  }
  // Releases after a press on the action button or the background end here.
  if (!mTrackingPlus) return;
  mTrackingPlus = false;
  std::int32_t h = 0, v = 0;
  GetOrigin(h, v);
  const bool inside = PartAt({event.where.x + h, event.where.y + v}) == Part::kPlus;
  plusPressed = false;
  Refresh();
  // Sent last, when tracking is over and the button is no longer marked pressed, so the handler
  // finds the strip at rest.
  if (inside && supervisor) supervisor->DoCommand(kSidebarPlusCommand);
}
