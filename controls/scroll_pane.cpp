#include "controls/scroll_pane.h"

#include <algorithm>

#include "platform/window/controls.h"
#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/window.h"

std::int32_t CScrollPane::BarThickness() { return ScaledUp(16); }

// ---- CScrollBar ----

void CScrollBar::Init(CView* newEnclosure, CScrollPane* scrollPane, bool isVertical, std::int32_t length,
                      std::int32_t left, std::int32_t top) {
  const std::int32_t b = CScrollPane::BarThickness();
  vertical = isVertical;
  owner = scrollPane;
  const auto w = static_cast<std::int16_t>(vertical ? b : length), h = static_cast<std::int16_t>(vertical ? length : b - 1);
  InitPane(newEnclosure, scrollPane, w, h, left, top, vertical ? FIXEDRIGHT : ELASTIC, vertical ? ELASTIC : FIXEDBOTTOM);
  shown = active = true;
  MakeControlWindow("SCROLLBAR", "", vertical ? SBS_VERT : SBS_HORZ, 0);
}

CScrollBar::Info CScrollBar::Read() {
  Info info;
  if (!NativeWindow()) return info;
  ScrollInfo native;
  gWindowSystem->SendMessage(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LParam>(&native));
  info.min = native.min;
  info.max = native.max;
  info.page = native.page;
  info.pos = native.pos;
  return info;
}

void CScrollBar::Write(const Info& info) {
  if (!NativeWindow()) return;
  ScrollInfo native;
  native.min = info.min;
  native.max = info.max;
  native.page = info.page;
  native.pos = info.pos;
  busy = true;
  gWindowSystem->SendMessage(hwnd, SBM_SETSCROLLINFO, 1, reinterpret_cast<LParam>(&native));
  busy = false;
}

void CScrollBar::SetInfo(std::int32_t value, std::int32_t minimum, std::int32_t maximum, std::int32_t page) {
  Write({minimum, maximum, page, value});
}

void CScrollBar::SetValue(std::int16_t value) {
  Info info = Read();
  info.pos = value;
  Write(info);
}

std::int16_t CScrollBar::GetValue() { return static_cast<std::int16_t>(Read().pos); }

void CScrollBar::SetMaximum(std::int16_t value) {
  Info info = Read();
  info.max = value;
  Write(info);
}

std::int16_t CScrollBar::GetMaximum() { return static_cast<std::int16_t>(Read().max); }

void CScrollBar::SetMinimum(std::int16_t value) {
  Info info = Read();
  info.min = value;
  Write(info);
}

std::int16_t CScrollBar::GetMinimum() { return static_cast<std::int16_t>(Read().min); }

void CScrollBar::SetPageSize(std::int32_t page) {
  Info info = Read();
  info.page = page;
  Write(info);
  if (info.max >= page) EnableAll();
  else DisableAll();
}

std::int32_t CScrollBar::GetPageSize() { return Read().page; }

std::intptr_t CScrollBar::HandleMessage(const CMachineEvent& event) {
  if (event.message != WM_HSCROLL && event.message != WM_VSCROLL) return CControl::HandleMessage(event);
  if (!notifications || busy || !owner) return 0;
  const int action = LowWord(event.wParam);
  const std::int32_t thumb = static_cast<std::int16_t>(HighWord(event.wParam));
  owner->HandleScroll(action, thumb, vertical);
  return 0;
}

// ---- CScrollPane ----

void CScrollPane::MakeScrollBars(bool horizontal, bool vertical) {
  const std::int32_t b = BarThickness();
  const std::int32_t reserve = horizontal && vertical ? b - 1 : 0;
  if (horizontal) {
    horizontalBar = new CScrollBar;
    horizontalBar->Init(this, this, false, width - reserve, 0, height - b);
    horizontalBar->notifications = true;
  }
  if (vertical) {
    verticalBar = new CScrollBar;
    verticalBar->Init(this, this, true, height - reserve, width - b, 1);
    verticalBar->notifications = true;
  }
}

std::int32_t CScrollPane::BarValue(bool vertical) const {
  CScrollBar* bar = vertical ? verticalBar : horizontalBar;
  return bar ? bar->GetValue() : 0;
}

std::int32_t CScrollPane::BarMinimum(bool vertical) const {
  CScrollBar* bar = vertical ? verticalBar : horizontalBar;
  return bar ? bar->GetMinimum() : 0;
}

std::int32_t CScrollPane::BarMaximum(bool vertical) const {
  CScrollBar* bar = vertical ? verticalBar : horizontalBar;
  return bar ? bar->GetMaximum() : 0;
}

void CScrollPane::SetBarValue(bool vertical, std::int32_t value) {
  if (CScrollBar* bar = vertical ? verticalBar : horizontalBar) bar->SetValue(static_cast<std::int16_t>(value));
}

void CScrollPane::InstallContent(MScrollContent* scrolled) {
  content = scrolled;
  ResetScrolling();
  AdjustScrollBars();
}

void CScrollPane::ResetScrolling() {
  if (!content) return;
  const Rect bounds = content->ScrollBounds();
  const Point units = content->ScrollUnits(), frameSize = content->FrameSize();
  const Point position = content->ScrollPosition();
  extent = {bounds.right - bounds.left, bounds.bottom - bounds.top};
  step = {1, 1};
  page = {frameSize.x / std::max(1, units.x), frameSize.y / std::max(1, units.y)};
  const Point relative{position.x - bounds.left, position.y - bounds.top};
  if (horizontalBar) horizontalBar->SetMaximum(static_cast<std::int16_t>(std::max(extent.x - 1, relative.x) / step.x));
  if (verticalBar) verticalBar->SetMaximum(static_cast<std::int16_t>(std::max(extent.y - 1, relative.y) / step.y));
}

void CScrollPane::AdjustScrollBars() {
  if (!content) return;
  const Rect bounds = content->ScrollBounds();
  const Point position = content->ScrollPosition();
  if (horizontalBar) {
    horizontalBar->SetValue(static_cast<std::int16_t>((position.x - bounds.left) / step.x));
    horizontalBar->SetPageSize(page.x);
  }
  if (verticalBar) {
    verticalBar->SetValue(static_cast<std::int16_t>((position.y - bounds.top) / step.y));
    verticalBar->SetPageSize(page.y);
  }
}

void CScrollPane::HandleScroll(int action, std::int32_t thumb, bool vertical) {
  CScrollBar* bar = vertical ? verticalBar : horizontalBar;
  if (!bar || !content) return;
  const std::int32_t b = bar->GetValue(), min = bar->GetMinimum(), max = bar->GetMaximum();
  const std::int32_t pageSize = vertical ? page.y : page.x, overlap = vertical ? pageOverlap.y : pageOverlap.x;
  const std::int32_t line = vertical ? lineAmount.y : lineAmount.x;
  std::int32_t delta = 0;
  std::int32_t target = 0;
  bool goTo = false;
  switch (action) {
    case SB_LINEUP: delta = -line; break;
    case SB_LINEDOWN: delta = line; break;
    case SB_PAGEUP: delta = overlap - pageSize; break;
    case SB_PAGEDOWN: delta = pageSize - overlap; break;
    case SB_THUMBTRACK: goTo = true; target = thumb; break;
    case SB_TOP: goTo = true; target = min; break;
    case SB_BOTTOM: goTo = true; target = max; break;
    default: return;
  }
  const Rect bounds = content->ScrollBounds();
  if (goTo) {
    const Point position = content->ScrollPosition();
    if (vertical) content->ScrollToPosition(position.x, target + bounds.top, true);
    else content->ScrollToPosition(target + bounds.left, position.y, true);
    bar->SetValue(static_cast<std::int16_t>(target));
    return;
  }
  if (delta < 0) delta = std::max(delta, min - b);
  else delta = std::min(delta, std::max(0, max - pageSize - b + 1));
  if (delta == 0) return;
  bar->SetValue(static_cast<std::int16_t>(b + delta));
  if (vertical) content->ScrollByUnits(0, delta, true);
  else content->ScrollByUnits(delta, 0, true);
}

void CScrollPane::GetInteriorRect(Rect& r) const {
  const std::int32_t b = BarThickness();
  r = {frame.left + 1, frame.top + 1, frame.right, frame.bottom};
  if (horizontalBar && (horizontalBar->shown || !shown)) r.bottom -= b;
  if (verticalBar && (verticalBar->shown || !shown)) r.right -= b;
}

void CScrollPane::ChangeSize(const Rect& delta, bool redraw) {
  CPane::ChangeSize(delta, redraw);
  ResetScrolling();
  AdjustScrollBars();
  if (!content) return;
  const Rect bounds = content->ScrollBounds();
  const Point position = content->ScrollPosition();
  if (page.y >= extent.y && position.y != bounds.top) {
    content->ScrollToPosition(position.x, bounds.top, true);
    AdjustScrollBars();
  }
}
