/*
 * Keeps native scroll bars and a scrolled content in step, in both directions. From the content,
 * ResetScrolling works out extent, page and the bars' maximum, and AdjustScrollBars then sets
 * position and page from them, so the two run in that order. From the user, a bar's message passes
 * through CScrollBar::HandleMessage to CScrollPane::HandleScroll, which limits relative moves and
 * scrolls the content. The native control holds the values; CScrollBar reads and writes them
 * whole, with busy set during a write so that it does not come back as a user's action.
 */
#include "controls/scroll_pane.h"

#include <algorithm>

#include "platform/window/controls.h"
#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/standalone_size_box.h"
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

// On failure info stays as it was and the result is false. The overload without a parameter drops
// that result and gives zeros, so a position of 0 may also mean a bar that could not be read.
bool CScrollBar::Read(Info& info) {
  if (!NativeWindow()) return false;
  ScrollInfo native;
  if (gWindowSystem->SendMessage(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LParam>(&native)) == 0) return false;
  info.min = native.min;
  info.max = native.max;
  info.page = native.page;
  info.pos = native.pos;
  info.trackPos = native.trackPos;
  return true;
}

CScrollBar::Info CScrollBar::Read() {
  Info info;
  Read(info);
  return info;
}

void CScrollBar::Write(const Info& info) {
  if (!NativeWindow()) return;
  ScrollInfo native;
  native.min = info.min;
  native.max = info.max;
  native.page = info.page;
  native.pos = info.pos;
  // HandleMessage drops reports while this is set; without it a report sent during the write would
  // scroll the content again.
  busy = true;
  gWindowSystem->SendMessage(hwnd, SBM_SETSCROLLINFO, 1, reinterpret_cast<LParam>(&native));
  busy = false;
}

void CScrollBar::SetInfo(std::int32_t value, std::int32_t minimum, std::int32_t maximum, std::int32_t page) {
  Write({minimum, maximum, page, value});
}

namespace {

// A plain cast would wrap: 40000 would read as -25536, where this gives 32767.
std::int16_t Saturated(std::int32_t value) {
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(value, INT16_MIN, INT16_MAX));
}

}  // namespace

// Reads all the values, changes one and writes them back, as the other single setters do. The
// native bar limits the position to maximum - page + 1, so with maximum 99 and page 20 a value of
// 99 is kept as 80.
void CScrollBar::SetPosition(std::int32_t value) {
  Info info = Read();
  info.pos = value;
  Write(info);
}

std::int32_t CScrollBar::Position() { return Read().pos; }

void CScrollBar::SetRangeMaximum(std::int32_t value) {
  Info info = Read();
  info.max = value;
  Write(info);
}

std::int32_t CScrollBar::RangeMaximum() { return Read().max; }

std::int32_t CScrollBar::RangeMinimum() { return Read().min; }

bool CScrollBar::ReadTrackPosition(std::int32_t& position) {
  Info info;
  if (!Read(info)) return false;
  position = info.trackPos;
  return true;
}

void CScrollBar::SetValue(std::int16_t value) { SetPosition(value); }

std::int16_t CScrollBar::GetValue() { return Saturated(Position()); }

void CScrollBar::SetMaximum(std::int16_t value) { SetRangeMaximum(value); }

std::int16_t CScrollBar::GetMaximum() { return Saturated(RangeMaximum()); }

void CScrollBar::SetMinimum(std::int16_t value) {
  Info info = Read();
  info.min = value;
  Write(info);
}

std::int16_t CScrollBar::GetMinimum() { return Saturated(RangeMinimum()); }

void CScrollBar::SetPageSize(std::int32_t page) {
  Info info = Read();
  info.page = page;
  Write(info);
  // The maximum is the last unit, not the count: 21 units with a page of 20 have maximum 20 and
  // enable the bar, 20 units have 19 and disable it. The maximum must therefore be set before the
  // page.
  if (info.max >= page) EnableAll();
  else DisableAll();
}

std::int32_t CScrollBar::GetPageSize() { return Read().page; }

std::intptr_t CScrollBar::HandleMessage(const CMachineEvent& event) {
  if (event.message != WM_HSCROLL && event.message != WM_VSCROLL) return CControl::HandleMessage(event);
  if (!notifications || busy || !owner) return 0;
  const int action = LowWord(event.wParam);
  // The message's word holds only 16 bits of the thumb's place; the bar holds all of it.
  std::int32_t thumb = 0;
  // If the bar cannot be read, the message ends here; going on would send the content to place 0.
  if (action == SB_THUMBTRACK && !ReadTrackPosition(thumb)) return 1;
  owner->HandleScroll(action, thumb, vertical);
  return 0;
}

// ---- CScrollPane ----

namespace {

// The enclosure that goes with a scroll pane: any but the window and its top pane.
CView* FollowingEnclosure(CScrollPane& pane) {
  CView* around = pane.enclosure;
  if (!around || around == pane.TopView()) return nullptr;
  if (CWindow* window = pane.TopWindow(); window && around == window->contentPane) return nullptr;
  return around;
}

}  // namespace

// Needs the pane's final width and height, so it comes after InitPane. At a thickness of 16, a 200
// by 200 pane with both bars gives each a length of 185, and the vertical one 183 inside a border.
void CScrollPane::MakeScrollBars(bool horizontal, bool vertical, bool withSizeBox) {
  // Clicks pass through the frame to the content (the bars are native and take their own).
  wantsClicks = true;
  const std::int32_t b = BarThickness();
  const std::int32_t reserve = withSizeBox || (horizontal && vertical) ? b - 1 : 0;
  if (horizontal) {
    horizontalBar = new CScrollBar;
    horizontalBar->Init(this, this, false, width - reserve, 0, height - b);
    horizontalBar->notifications = true;
  }
  if (vertical) {
    // In an enclosure of its own (a border around a list) the bar ends 2 pixels short.
    const std::int32_t inset = FollowingEnclosure(*this) ? 2 : 0;
    verticalBar = new CScrollBar;
    verticalBar->Init(this, this, true, height - reserve - inset, width - b, 1);
    verticalBar->notifications = true;
  }
  if (withSizeBox) sizeBox = MakeSizeBox(*this, this);
}

void CScrollPane::ShowScrollBars(bool horizontal, bool vertical) {
  const std::int32_t b = BarThickness();
  // Only a real change resizes the content; a repeated call would otherwise add or take the bar's
  // room twice.
  if (horizontalBar && horizontalBar->shown != horizontal) {
    if (horizontal) horizontalBar->Show();
    else horizontalBar->Hide();
    if (content) content->ResizeFrame(0, horizontal ? -b : b);
  }
  if (verticalBar && verticalBar->shown != vertical) {
    if (vertical) verticalBar->Show();
    else verticalBar->Hide();
    if (content) {
      content->ResizeFrame(vertical ? -(b + 1) : b + 1, 0);
      const Point at = content->ScrollPosition();
      content->ScrollToPosition(at.x, at.y, true);
      if (!vertical) content->RevealSelection();
    }
  }
  // Comes after the resizing and RevealSelection, since both can change the page or position the
  // bars must show.
  ResetScrolling();
  AdjustScrollBars();
}

std::int32_t CScrollPane::BarValue(bool vertical) const {
  CScrollBar* bar = vertical ? verticalBar : horizontalBar;
  return bar ? bar->Position() : 0;
}

std::int32_t CScrollPane::BarMinimum(bool vertical) const {
  CScrollBar* bar = vertical ? verticalBar : horizontalBar;
  return bar ? bar->RangeMinimum() : 0;
}

std::int32_t CScrollPane::BarMaximum(bool vertical) const {
  CScrollBar* bar = vertical ? verticalBar : horizontalBar;
  return bar ? bar->RangeMaximum() : 0;
}

// Moves the bar alone: the write is marked busy, so the content does not scroll with it.
void CScrollPane::SetBarValue(bool vertical, std::int32_t value) {
  if (CScrollBar* bar = vertical ? verticalBar : horizontalBar) bar->SetPosition(value);
}

// The bars must exist by now, as the two calls set just those they find. The content is not owned
// and must outlive its use here.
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
  // Whole units only: a frame of 205 pixels with units of 10 has a page of 20. The lower limit of
  // 1 prevents a division by zero.
  page = {frameSize.x / std::max(1, units.x), frameSize.y / std::max(1, units.y)};
  const Point relative{position.x - bounds.left, position.y - bounds.top};
  // A position past the extent widens the range to hold it; an empty content gets 0 rather than
  // -1.
  if (horizontalBar) horizontalBar->SetRangeMaximum(std::max(extent.x - 1, relative.x) / step.x);
  if (verticalBar) verticalBar->SetRangeMaximum(std::max(extent.y - 1, relative.y) / step.y);
}

void CScrollPane::AdjustScrollBars() {
  if (!content) return;
  const Rect bounds = content->ScrollBounds();
  const Point position = content->ScrollPosition();
  if (horizontalBar) {
    // The bar counts from 0 wherever the content's bounds begin: with a left bound of 5, position
    // 25 shows as 20. HandleScroll adds the bound back.
    horizontalBar->SetPosition((position.x - bounds.left) / step.x);
    horizontalBar->SetPageSize(page.x);
  }
  if (verticalBar) {
    verticalBar->SetPosition((position.y - bounds.top) / step.y);
    verticalBar->SetPageSize(page.y);
  }
}

void CScrollPane::HandleScroll(int action, std::int32_t thumb, bool vertical) {
  CScrollBar* bar = vertical ? verticalBar : horizontalBar;
  if (!bar || !content) return;
  const std::int32_t b = bar->Position(), min = bar->RangeMinimum(), max = bar->RangeMaximum();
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
    bar->SetPosition(target);
    return;
  }
  // With maximum 99 and page 20, a page down from 70 asks for 19 and gets 10, ending at 80. The
  // inner limit of 0 keeps a downward action from moving up when everything fits. Upwards, the
  // move stops at the minimum.
  if (delta < 0) delta = std::max(delta, min - b);
  else delta = std::min(delta, std::max(0, max - pageSize - b + 1));
  if (delta == 0) return;
  bar->SetPosition(b + delta);
  if (vertical) content->ScrollByUnits(0, delta, true);
  else content->ScrollByUnits(delta, 0, true);
}

void CScrollPane::GetInteriorRect(Rect& r) const {
  const std::int32_t b = BarThickness();
  r = {frame.left + 1, frame.top + 1, frame.right, frame.bottom};
  // While the pane itself is not shown, a bar takes its room whatever its own flag says.
  if (horizontalBar && (horizontalBar->shown || !shown)) r.bottom -= b;
  if (verticalBar && (verticalBar->shown || !shown)) r.right -= b;
}

void CScrollPane::ChangeSize(const Rect& delta, bool redraw) {
  // The base resizes first, so that the page is read from the content's new frame.
  CPane::ChangeSize(delta, redraw);
  ResetScrolling();
  AdjustScrollBars();
  if (!content) return;
  const Rect bounds = content->ScrollBounds();
  const Point position = content->ScrollPosition();
  // When everything fits, the bar is disabled and could not bring hidden first lines back: a
  // content at 19 whose page grows from 20 to 100 of 100 units returns to its top. The bars are
  // then set once more for the new position.
  if (page.y >= extent.y && position.y != bounds.top) {
    content->ScrollToPosition(position.x, bounds.top, true);
    AdjustScrollBars();
  }
}

void CScrollPane::EnableAll() {
  CPane::EnableAll();
  // Coming down from the enclosure, it is already on.
  if (CView* around = FollowingEnclosure(*this); around && !around->active) around->EnableAll();
}

// The enclosure's other panes go off with it. Its active flag ends the recursion when the call
// comes back down to this pane.
void CScrollPane::DisableAll() {
  CPane::DisableAll();
  if (CView* around = FollowingEnclosure(*this); around && around->active) around->DisableAll();
}
