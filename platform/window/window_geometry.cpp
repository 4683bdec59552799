// Windows' placement and geometry: moving and sizing (SetWindowPos and the messages it sends),
// window and client rectangles, coordinate mapping, the window under a point, placements.
#include "platform/window/window_system.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/window/system_metrics.h"
#include "platform/window/window_record.h"

bool CWindowSystem::SetWindowPos(Hwnd hwnd, Hwnd insertAfter, int x, int y, int cx, int cy, std::uint32_t flags) {
  return SetWindowPosInternal(hwnd, insertAfter, x, y, cx, cy, flags);
}

// Runs a placement in order: WM_WINDOWPOSCHANGING, WM_NCCALCSIZE if the size changes, repainting
// of what is uncovered, the new rectangle and styles, activation or its loss, then
// WM_WINDOWPOSCHANGED. Handlers can destroy the window, so w is looked up again after a message.
// The result is false if the window vanishes before the change is applied, true if it vanishes
// later.
bool CWindowSystem::SetWindowPosInternal(Hwnd hwnd, Hwnd insertAfter, int x, int y, int cx, int cy,
                                         std::uint32_t flags) {
  Window* w = Find(hwnd);
  if (w == nullptr) return false;
  WindowPos pos;
  pos.hwnd = hwnd;
  pos.insertAfter = insertAfter;
  // A child's rect is in its parent's client coordinates, a top-level window's in screen
  // coordinates. Negative sizes count as 0.
  pos.x = (flags & SWP_NOMOVE) ? w->rect.left : x;
  pos.y = (flags & SWP_NOMOVE) ? w->rect.top : y;
  pos.cx = (flags & SWP_NOSIZE) ? w->rect.Width() : std::max(0, cx);
  pos.cy = (flags & SWP_NOSIZE) ? w->rect.Height() : std::max(0, cy);
  pos.flags = flags;
  SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LParam>(&pos));
  // The handler may have edited pos, so from here on the position, size and flags are read from
  // pos and not from the arguments.
  w = Find(hwnd);
  if (w == nullptr) return false;

  const Rect oldRect = w->rect;
  const Rect oldClient = ClientRectIn(*w);
  const Rect newRect{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
  const bool sized = newRect.Width() != oldRect.Width() || newRect.Height() != oldRect.Height();
  const bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
  if (sized) {
    Rect calc = newRect;
    SendMessage(hwnd, WM_NCCALCSIZE, 1, reinterpret_cast<LParam>(&calc));
    w = Find(hwnd);
    if (w == nullptr) return false;
  }
  // Must be read before the style changes below, since it tells whether the window was on view at
  // its old place.
  const bool wasShown = Shown(*w);
  // Where the window was shows its parent again.
  if (w->IsChild() && wasShown && (moved || sized || (pos.flags & SWP_HIDEWINDOW))) {
    if (Window* parent = Find(w->parent)) {
      // The old rectangle less the new one: a child 100 wide moved from x 0 to 30 uncovers 0 to
      // 30. A hidden child uncovers all of its old rectangle.
      CRegion uncovered(oldRect);
      if (!(pos.flags & SWP_HIDEWINDOW)) uncovered.Subtract(newRect);
      InvalidateInternal(*parent, uncovered, true, true);
      // A parent that clips its children leaves them alone: the siblings the window
      // covered there (a document window behind a narrowed one) paint what shows again.
      if (parent->style & WS_CLIPCHILDREN) InvalidateChildrenUnder(*parent, uncovered, true, hwnd);
    }
  }
  w->rect = newRect;
  // A placement that came from the host is not sent back to it, unless a handler changed the
  // rectangle on the way.
  if (!w->IsChild() && (moved || sized) && !(mHostPlacing == hwnd && newRect == mHostPlacedRect))
    mHost.PlaceTopLevel(hwnd, newRect);
  if (pos.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (pos.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  if (!(pos.flags & SWP_NOZORDER)) Restack(*w, pos.insertAfter);
  if (!w->IsChild() && sized) ResizeImage(*w);
  if (sized || (pos.flags & SWP_SHOWWINDOW)) {
    w->framePending = true;
    // Shifted to start at 0, 0, because the regions invalidated here are in client coordinates.
    const Rect client = ClientRectIn(*w);
    CRegion exposed(client.Offset(-client.left, -client.top));
    const std::uint32_t classStyle = w->windowClass->style;
    const bool redrawAll = (pos.flags & SWP_SHOWWINDOW) ||
                           ((classStyle & CS_HREDRAW) && client.Width() != oldClient.Width()) ||
                           ((classStyle & CS_VREDRAW) && client.Height() != oldClient.Height());
    // Just the newly gained area needs paint: a client grown from 200 to 250 wide invalidates x
    // 200 to 250, and a shrunken one nothing. Showing the window, or a class that redraws on the
    // changed dimension, repaints it all.
    if (!redrawAll) exposed.Subtract(Rect{0, 0, oldClient.Width(), oldClient.Height()});
    InvalidateInternal(*w, exposed, true, true);
  } else if (moved && w->IsChild()) {
    InvalidateInternal(*w, CRegion(GetClientRect(hwnd)), true, true);
  }
  if (!(pos.flags & SWP_NOREDRAW) && w->IsChild() && (pos.flags & SWP_SHOWWINDOW))
    InvalidateInternal(*w, CRegion(GetClientRect(hwnd)), true, true);
  if (!w->IsChild() && (pos.flags & SWP_SHOWWINDOW)) {
    // A window shown without activation takes no focus on the display either.
    w->activatedWhenShown = !(pos.flags & SWP_NOACTIVATE);
    NotifyTraits(*w);
  }
  if (!w->IsChild()) NotifyTopLevels();
  if (Window* root = Root(w)) MarkDirty(*root);

  // Activation comes between WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED.
  const bool child = w->IsChild();
  // The child flag was copied to a local beforehand because w must not be read once activation has
  // had a chance to destroy the window.
  if (!(pos.flags & SWP_NOACTIVATE) && !child && (pos.flags & SWP_HIDEWINDOW) == 0 && Shown(*w))
    SetActiveWindow(hwnd);
  if ((pos.flags & SWP_HIDEWINDOW) && Find(hwnd) != nullptr) {
    if (mActive == hwnd) ActivateNextAfter(hwnd);
    // Focus on the hidden window or inside it has to leave: a child gives it to its top-level
    // window, a top-level window leaves none.
    if (mFocus != 0 && (mFocus == hwnd || IsChild(hwnd, mFocus))) SetFocus(child ? GetTopLevel(hwnd) : 0);
  }
  if (Find(hwnd) == nullptr) return true;
  // Tells the handler what really changed: a call that passes the size the window already has
  // arrives with SWP_NOSIZE set.
  pos.flags |= (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE);
  SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LParam>(&pos));
  return true;
}

bool CWindowSystem::MoveWindow(Hwnd hwnd, int x, int y, int cx, int cy, bool repaint) {
  // The 0 for insertAfter has no effect, as SWP_NOZORDER skips the restacking.
  return SetWindowPos(hwnd, 0, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

Rect CWindowSystem::GetWindowRect(Hwnd hwnd) const {
  const Window* w = Find(hwnd);
  if (w == nullptr) return {};
  if (!w->IsChild()) return w->rect;
  const Window* parent = Find(w->parent);
  const Point origin = parent == nullptr ? Point{} : ClientOriginOnScreen(*parent);
  // With the parent's client origin at 100, 130 on screen, a child at 10, 20 is reported at 110,
  // 150.
  return w->rect.Offset(origin.x, origin.y);
}

Rect CWindowSystem::GetClientRect(Hwnd hwnd) const {
  const Window* w = Find(hwnd);
  if (w == nullptr) return {};
  const Rect client = ClientRectIn(*w);
  return {0, 0, client.Width(), client.Height()};
}

Point CWindowSystem::ClientToScreen(Hwnd hwnd, Point p) const {
  const Window* w = Find(hwnd);
  if (w == nullptr) return p;
  const Point origin = ClientOriginOnScreen(*w);
  return {p.x + origin.x, p.y + origin.y};
}

Point CWindowSystem::ScreenToClient(Hwnd hwnd, Point p) const {
  const Window* w = Find(hwnd);
  if (w == nullptr) return p;
  const Point origin = ClientOriginOnScreen(*w);
  return {p.x - origin.x, p.y - origin.y};
}

// Goes by way of screen coordinates; 0 on either side stands for the screen itself. An unknown
// window leaves the points as they are.
void CWindowSystem::MapWindowPoints(Hwnd from, Hwnd to, std::vector<Point>& points) const {
  for (Point& p : points) {
    if (from != 0) p = ClientToScreen(from, p);
    if (to != 0) p = ScreenToClient(to, p);
  }
}

// Looks at direct children alone and takes the first visible hit in list order. Disabled children
// count here, unlike in DescendFromPoint. Without a hit the answer is parent, even for a point
// outside it.
Hwnd CWindowSystem::ChildWindowFromPoint(Hwnd parent, Point client) const {
  const Window* w = Find(parent);
  if (w == nullptr) return 0;
  for (Hwnd h : w->children) {
    const Window* c = Find(h);
    if (c != nullptr && (c->style & WS_VISIBLE) && c->rect.Contains(client)) return h;
  }
  return parent;
}

// The first hit in the order of mTopLevels wins, so that list must run from front to back.
Hwnd CWindowSystem::WindowFromPoint(Point screen) const {
  for (Hwnd h : mTopLevels)
    if (const Hwnd found = DescendFromPoint(h, screen)) return found;
  return 0;
}

// The window of the top-level window's tree under the point; 0 when the point lies outside it.
Hwnd CWindowSystem::DescendFromPoint(Hwnd top, Point screen) const {
  const Window* w = Find(top);
  if (w == nullptr || !Shown(*w) || !w->rect.Contains(screen)) return 0;
  // Down the children; a hidden or disabled child leaves the point to its parent.
  Hwnd at = top;
  for (;;) {
    // Child rectangles are relative to the parent's client area, so the screen point is converted
    // anew at each level.
    const Point client = ScreenToClient(at, screen);
    const Window* here = Find(at);
    Hwnd next = 0;
    for (Hwnd c : here->children) {
      const Window* child = Find(c);
      if (child != nullptr && (child->style & WS_VISIBLE) && !(child->style & WS_DISABLED) &&
          child->rect.Contains(client)) {
        next = c;
        break;
      }
    }
    if (next == 0) return at;
    at = next;
  }
}

bool CWindowSystem::GetWindowPlacement(Hwnd hwnd, WindowPlacement& placement) const {
  const Window* w = Find(hwnd);
  if (w == nullptr) return false;
  placement = WindowPlacement{};
  placement.showCmd = static_cast<std::uint32_t>(w->showState);
  // A window that is not in its normal state reports the rectangle remembered for its return to
  // it.
  Rect normal = w->showState == SW_SHOWNORMAL ? w->rect : w->normalRect;
  if (!w->IsChild()) {
    // Top-level windows: workspace coordinates, from the primary monitor's work area.
    const auto monitors = mHost.Monitors();
    // With a work area starting at y 40, a window at y 140 is reported at 100; SetWindowPlacement
    // adds the 40 back.
    if (!monitors.empty()) normal = normal.Offset(-monitors.front().work.left, -monitors.front().work.top);
  }
  placement.normalPosition = normal;
  return true;
}

bool CWindowSystem::SetWindowPlacement(Hwnd hwnd, const WindowPlacement& placement) {
  Window* w = Find(hwnd);
  if (w == nullptr || placement.length != 44) return false;
  Rect normal = placement.normalPosition;
  if (!w->IsChild()) {
    const auto monitors = mHost.Monitors();
    if (!monitors.empty()) normal = normal.Offset(monitors.front().work.left, monitors.front().work.top);
  }
  // In another show state the window stays where it is and the rectangle is just remembered.
  if (w->showState == SW_SHOWNORMAL)
    SetWindowPosInternal(hwnd, 0, normal.left, normal.top, normal.Width(), normal.Height(),
                         SWP_NOZORDER | SWP_NOACTIVATE);
  // Looked up again because the move above sends messages. The rectangle is stored before
  // ShowWindow, so it is in place when the show state changes.
  if (Window* again = Find(hwnd)) again->normalRect = normal;
  ShowWindow(hwnd, static_cast<int>(placement.showCmd));
  return true;
}
