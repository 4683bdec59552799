/*
 * Scrolls a pane over contents larger than itself. The contents' bounds and the current position
 * are counted in scroll units, while the frame, visible rectangle and origin are in pixels; the
 * units convert between them. Scrolling moves the frame across the contents, so its left and top
 * are not zero once scrolled. Keys, the wheel and dragging past an edge end in ScrollByUnits or in
 * the scroll pane's handler, and the scroll pane, which may be absent, is then told to bring its
 * bars up to date.
 */
#include "ui/framework/panorama.h"

#include <algorithm>

#include "platform/window/controls.h"
#include "platform/window/device_context.h"
#include "platform/window/region.h"
#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/window.h"

void CPanorama::InitPanorama(CView* newEnclosure, CBureaucrat* newSupervisor, std::int16_t w, std::int16_t h,
                             std::int32_t hEnclosure, std::int32_t vEnclosure, std::uint8_t hSize, std::uint8_t vSize) {
  InitPane(newEnclosure, newSupervisor, w, h, hEnclosure, vEnclosure, hSize, vSize);
  activeLook = true;
  hUnit = vUnit = 1;
  // InitPane must have run, as the frame supplies the first bounds. With units of 1 they are the
  // same numbers in pixels, so there is nothing to scroll until SetBounds or SetScrollUnits
  // changes that.
  bounds = frame;
  position = {bounds.left, bounds.top};
  scrollPane = nullptr;
}

void CPanorama::GetBoundsSize(std::int32_t& h, std::int32_t& v) const {
  h = bounds.Width();
  v = bounds.Height();
}

void CPanorama::GetRelativePosition(std::int32_t& h, std::int32_t& v) const {
  h = position.x - bounds.left;
  v = position.y - bounds.top;
}

void CPanorama::GetFrameSpan(std::int16_t& h, std::int16_t& v) const {
  // Counts whole units only: a height of 50 with a unit of 16 gives 3. The division relies on
  // units of at least 1, which SetScrollUnits enforces.
  h = static_cast<std::int16_t>(width / hUnit);
  v = static_cast<std::int16_t>(height / vUnit);
}

void CPanorama::SetBounds(const Rect& r) {
  bounds = r;
  if (scrollPane) scrollPane->ResetScrolling();
}

void CPanorama::SetPosition(Point p) {
  // Records the position and moves the bars, but leaves frame and origin as they are; ScrollTo is
  // the call that moves the view.
  position = p;
  if (scrollPane) scrollPane->AdjustScrollBars();
}

void CPanorama::SetScrollUnits(std::int32_t h, std::int32_t v) {
  hUnit = static_cast<std::int16_t>(std::max(1, h));
  vUnit = static_cast<std::int16_t>(std::max(1, v));
  if (scrollPane) scrollPane->ResetScrolling();
}

void CPanorama::ScrollByUnits(std::int32_t dh, std::int32_t dv, bool redraw, bool updateNow) {
  const auto dx = static_cast<std::int16_t>(hUnit * dh), dy = static_cast<std::int16_t>(vUnit * dv);
  if (redraw && (dx || dy) && gWindowSystem && hwnd) {
    Prepare();
    if (CWindowDC* dc = Dc()) {
      // The DC draws in the pane's coordinates (Prepare): so are the rectangles it
      // scrolls and the part it uncovers, which the window invalidates in its own.
      CRegion uncovered = dc->ScrollDC(-dx, -dy, visibleRect, visibleRect);
      uncovered.Offset(-originH, -originV);
      gWindowSystem->InvalidateRgn(hwnd, uncovered, false);
    }
  }
  frame = frame.Offset(dx, dy);
  visibleRect = visibleRect.Offset(dx, dy);
  position = {position.x + dh, position.y + dv};
  originH += dx;
  originV += dy;
  for (std::int32_t i = 1; subviews && i <= subviews->Count(); ++i) {
    auto* sub = dynamic_cast<CPane*>(static_cast<CView*>(subviews->ItemAt(i)));
    if (!sub) continue;
    // Only subpanes with the sticky code on an axis are moved along it, and without a redraw of
    // their own.
    const std::int32_t e = sub->hSizing == FIXEDSTICKY ? dx : 0, f = sub->vSizing == FIXEDSTICKY ? dy : 0;
    if (e || f) sub->ScrollBy(-e, -f, false);
  }
  if (redraw && updateNow && gWindowSystem) {
    if (CWindow* top = TopWindow()) gWindowSystem->UpdateWindow(top->hwnd);
  }
}

void CPanorama::ScrollTo(Point p, bool redraw) {
  ScrollByUnits(p.x - position.x, p.y - position.y, redraw, !noImmediateUpdate);
  if (scrollPane) {
    scrollPane->ResetScrolling();
    scrollPane->AdjustScrollBars();
  }
}

void CPanorama::ScrollToEnd() {
  const Point page = scrollPane ? scrollPane->PageSize() : Point{0, 0};
  // Contents smaller than a page would give a negative position, so it stops at 0.
  ScrollTo({std::max(0, bounds.Width() - page.x), std::max(0, bounds.Height() - page.y)}, true);
}

bool CPanorama::AutoScroll(Point p) {
  const Point step = scrollPane ? scrollPane->LineStep() : Point{1, 1};
  std::int16_t spanH = 0, spanV = 0;
  GetFrameSpan(spanH, spanV);
  std::int32_t dh = 0, dv = 0;
  if (p.x < frame.left) {
    // The step is cut to what is left before the edge; a position already beyond the edge gives
    // the wrong sign and becomes 0.
    dh = std::max(-step.x, bounds.left - position.x);
    if (dh > 0) dh = 0;
  } else if (p.x > frame.right) {
    dh = std::min(step.x, bounds.right - position.x - spanH);
    if (dh < 0) dh = 0;
  }
  if (p.y < frame.top) {
    // The further out the pointer, the faster the scroll: 50 pixels above the frame with a unit of
    // 16 gives 3 lines, unless the line step is larger.
    const std::int32_t n = (frame.top - p.y) / vUnit, lines = std::max(step.y, n);
    dv = std::max(-lines, bounds.top - position.y);
    if (dv > 0) dv = 0;
  } else if (p.y > frame.bottom) {
    const std::int32_t n = (p.y - frame.bottom) / vUnit, lines = std::max(step.y, n);
    dv = std::min(lines, bounds.bottom - position.y - spanV);
    if (dv < 0) dv = 0;
  }
  if (dh == 0 && dv == 0) return false;
  ScrollByUnits(dh, dv, true, true);
  if (scrollPane) scrollPane->AdjustScrollBars();
  // The scroll moved the origin, so the device context is prepared again before the caller goes on
  // drawing.
  Prepare();
  return true;
}

void CPanorama::AdjustFrame(const Rect& delta) {
  const Rect before = frame;
  CPane::AdjustFrame(delta);
  // Keeps the scroll offset across a size change: scrolled by 3 lines of 16, the frame's top was
  // 48, and that is added to the frame the base class leaves.
  frame = frame.Offset(before.left, before.top);
}

void CPanorama::GetExtent(std::int32_t& w, std::int32_t& h) const {
  w = bounds.Width() * hUnit;
  h = bounds.Height() * vUnit;
}

void CPanorama::GetScrollUnits(std::int32_t& h, std::int32_t& v) const {
  h = hUnit;
  v = vUnit;
}

void CPanorama::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  switch (MapKeyEvent(event)) {
    case kHomeKey:
      if (scrollPane) ScrollToSelection(true);
      return;
    case kEndKey:
      // The horizontal position is kept.
      if (scrollPane) ScrollTo({position.x, std::max(0, bounds.Height() - scrollPane->PageSize().y)}, true);
      return;
    case kPageUpKey:
      PageUp();
      return;
    case kPageDownKey:
      PageDown();
      return;
    default:
      break;
  }
  if (supervisor) supervisor->DoKeyDown(character, event);
}

bool CPanorama::ScrollWheel(bool vertical, std::int32_t amount) {
  if (vertical) {
    if (!scrollPane || !scrollPane->HasBar(true)) return true;
    std::int32_t lines = amount * scrollPane->LineStep().y;
    const std::int32_t value = scrollPane->BarValue(true);
    if (lines < 0) {
      lines = std::max(lines, scrollPane->BarMinimum(true) - value);
    } else {
      // A scroll bar's last reachable value is maximum - page + 1. With maximum 99, page 20 and
      // value 75, 5 lines remain, so a turn of 9 is cut to 5.
      const std::int32_t room = std::max(0, scrollPane->BarMaximum(true) - scrollPane->PageSize().y - value + 1);
      lines = std::min(lines, room);
    }
    if (lines == 0) return true;
    scrollPane->SetBarValue(true, value + lines);
    ScrollByUnits(0, lines, true, true);
    scrollPane->AdjustScrollBars();
    return true;
  }
  if (scrollPane && scrollPane->HasBar(false)) {
    // Sends one line command for each step, counting towards zero from either side. SB_LINEDOWN
    // and SB_LINEUP have the same values as SB_LINERIGHT and SB_LINELEFT, so they serve the
    // horizontal bar too.
    for (std::int32_t left = amount; left != 0; left += left > 0 ? -1 : 1)
      scrollPane->HandleScroll(left > 0 ? SB_LINEDOWN : SB_LINEUP, 0, false);
  }
  return true;
}

void CPanorama::PageUp() {
  if (!scrollPane || !scrollPane->HasBar(true)) return;
  scrollPane->HandleScroll(SB_PAGEUP, 0, true);
  scrollPane->ResetScrolling();
}

void CPanorama::PageDown() {
  if (!scrollPane || !scrollPane->HasBar(true)) return;
  scrollPane->HandleScroll(SB_PAGEDOWN, 0, true);
  scrollPane->ResetScrolling();
}
