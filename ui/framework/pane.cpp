/*
 * Places panes inside one another, clips them, moves and resizes them with their enclosure, and
 * draws or invalidates them in the window they share. Each pane has its own coordinates: adding
 * originH and originV to a window point gives a pane point, and subtracting them goes back. Origin
 * and visible part are derived from the enclosure, so the enclosure has to be settled first. Moves
 * and size changes pass down the tree through ScrollBy, ChangeSize and FollowEnclosure, and
 * drawing passes down through DrawAll and DrawSubpane. gDeferredUpdateHolder names the one pane
 * whose repaint is postponed.
 */
#include "ui/framework/pane.h"

#include "foundation/app_flags.h"
#include "foundation/process_state.h"
#include "platform/window/device_context.h"
#include "platform/window/window_system.h"
#include "platform/window/region.h"
#include "ui/framework/desktop.h"
#include "ui/framework/framework_tables.h"
#include "ui/framework/gdi_drawing.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/wait_cursor.h"
#include "ui/framework/window.h"

CPane* gDeferredUpdateHolder = nullptr;

namespace {

const ProcessStateReset kReset([] { gDeferredUpdateHolder = nullptr; });

// Items go back to CView first and only then to CPane; a subview that is not a pane gives null,
// which callers must test.
CPane* SubpaneAt(const CList* list, std::int32_t i) { return dynamic_cast<CPane*>(static_cast<CView*>(list->ItemAt(i))); }

Rect Sect(const Rect& a, const Rect& b) { return a.Intersect(b); }

}  // namespace

CWindow* CPane::TopWindow() const {
  // Climbs to the view just below the desktop. The answer is null when that view is not a window,
  // as for a pane not yet placed in one.
  const CView* view = this;
  while (view->enclosure && view->enclosure != gDesktop) view = view->enclosure;
  return dynamic_cast<CWindow*>(const_cast<CView*>(view));
}

CWindowDC* CPane::Dc() const {
  if (offscreenDc) return offscreenDc;
  CWindow* window = TopWindow();
  return window ? window->GetDC() : nullptr;
}

void CPane::InitPane(CView* newEnclosure, CBureaucrat* newSupervisor, std::int16_t w, std::int16_t h,
                     std::int32_t hEnclosure, std::int32_t vEnclosure, std::uint8_t hSize, std::uint8_t vSize) {
  supervisor = newSupervisor;
  // A pane shares its enclosure's window until MakeNativeWindow gives it one of its own. Prepare
  // and DrawAll compare hwnd with the top window's to tell the two cases apart.
  hwnd = newEnclosure ? newEnclosure->hwnd : 0;
  width = w;
  height = h;
  hEncl = hEnclosure;
  vEncl = vEnclosure;
  hSizing = hSize;
  vSizing = vSize;
  enclosure = newEnclosure;
  subviews = nullptr;
  shown = active = true;
  wantsClicks = false;
  repaintWholeOnResize = true;
  eraseOnce = true;
  // Needs the size, position and enclosure set above, and also adds the pane to the enclosure's
  // subviews.
  Resize();
  activeLook = true;
}

void CPane::Resize() {
  CalcOrigin();
  UpdateVisibleRect();
  if (enclosure) enclosure->AddSubview(this);
}

void CPane::CalcOrigin() {
  frame = {0, 0, width, height};
  std::int32_t h = 0, v = 0;
  if (enclosure) enclosure->GetOrigin(h, v);
  // In a window with origin 0, a pane at 10 gets origin -10, and a pane at 5 inside that one gets
  // -15. Window x 15 is then 0 in the inner pane.
  originH = frame.left + h - hEncl;
  originV = frame.top + v - vEncl;
}

void CPane::UpdateVisibleRect() {
  Rect aperture;
  std::int32_t h = 0, v = 0;
  if (enclosure) {
    enclosure->GetAperture(aperture);
    enclosure->GetOrigin(h, v);
  }
  // The aperture comes in the enclosure's coordinates and is shifted into the pane's. With
  // enclosure origin 0, pane origin -10, width 200 and aperture 0 to 100, the shifted aperture is
  // -10 to 90 and the visible part 0 to 90.
  visibleRect = Sect(frame, aperture.Offset(originH - h, originV - v));
  // Subpanes clip to their enclosure's aperture, so they are worked out after it.
  for (std::int32_t i = 1; subviews && i <= subviews->Count(); ++i)
    if (CPane* sub = SubpaneAt(subviews, i)) sub->UpdateVisibleRect();
}

void CPane::Dispose() {
  // Otherwise the next pane to call DeferUpdateRect would flush a pane that no longer exists.
  if (gDeferredUpdateHolder == this) gDeferredUpdateHolder = nullptr;
  deferredUpdate = {};
  if (ownsWindow && hwnd && gWindowSystem && gWindowSystem->IsWindow(hwnd)) {
    // Cleared first, so that messages sent during the destruction do not reach this pane through
    // the stored pointer.
    gWindowSystem->SetUserData(hwnd, 0);
    gWindowSystem->DestroyWindow(hwnd);
  }
  SetGraphics(nullptr);
  CView::Dispose();
}

bool CPane::IsVisible() const {
  if (!shown) return false;
  return enclosure ? enclosure->IsVisible() : false;
}

void CPane::GetOrigin(std::int32_t& h, std::int32_t& v) const {
  h = originH;
  v = originV;
}

bool CPane::Contains(Point p) const {
  // The point arrives in window coordinates. The right and bottom edges count as inside, so the
  // separate test for an empty rectangle is needed: without it, an empty one at 0, 0 would contain
  // that point.
  const Point q{p.x + originH, p.y + originV};
  return q.x >= visibleRect.left && q.x <= visibleRect.right && q.y >= visibleRect.top && q.y <= visibleRect.bottom &&
         !visibleRect.IsEmpty();
}

bool CPane::FrameContains(Point p) const {
  return p.x >= frame.left && p.x <= frame.right && p.y >= frame.top && p.y <= frame.bottom;
}

bool CPane::FrameContainsWindowPoint(Point p) const { return FrameContains({p.x + originH, p.y + originV}); }

void CPane::GetExtent(std::int32_t& w, std::int32_t& h) const {
  w = width;
  h = height;
}

void CPane::GetScrollUnits(std::int32_t& h, std::int32_t& v) const { h = v = 1; }

void CPane::Show() {
  if (shown) return;
  shown = true;
  if (ownsWindow && hwnd) {
    gWindowSystem->ShowWindow(hwnd, SW_SHOWNORMAL);
    gWindowSystem->EnableWindow(hwnd, active);
  }
  eraseOnce = true;
  InvalidateRect(frame);
  // Reaches every subview, so one that was hidden on its own appears again with the pane.
  for (std::int32_t i = 1; subviews && i <= subviews->Count(); ++i) static_cast<CView*>(subviews->ItemAt(i))->Show();
}

void CPane::Hide() {
  if (!shown) return;
  // Has to come before shown is cleared, because InvalidateRect ignores a pane that is not visible
  // and the old picture would stay on screen.
  InvalidateRect(frame);
  shown = false;
  if (ownsWindow && hwnd) gWindowSystem->ShowWindow(hwnd, SW_HIDE);
  // A hidden pane must not keep the keys; the target passes straight to the supervisor, without
  // ResignTarget.
  if (gGopher == this) gGopher = supervisor;
  for (std::int32_t i = 1; subviews && i <= subviews->Count(); ++i) static_cast<CView*>(subviews->ItemAt(i))->Hide();
}

void CPane::ScrollBy(std::int32_t dh, std::int32_t dv, bool redraw) {
  if (redraw) InvalidateRect(frame);
  // Positive amounts move the pane right and down, which lowers its origin: moved by 5, origin -10
  // becomes -15. The frame is invalidated before and after, so both the old and the new place
  // repaint.
  originH -= dh;
  originV -= dv;
  UpdateVisibleRect();
  if (ownsWindow && hwnd) gWindowSystem->MoveWindow(hwnd, -originH, -originV, width, height, true);
  if (redraw) InvalidateRect(frame);
  // The call of UpdateVisibleRect above still used the subpanes' old origins; each one works out
  // its part again after its own move. They pass false because the pane's frame is already
  // invalidated.
  for (std::int32_t i = 1; subviews && i <= subviews->Count(); ++i)
    if (CPane* sub = SubpaneAt(subviews, i)) sub->ScrollBy(dh, dv, false);
  eraseOnce = true;
}

// The rectangle holds how far each edge moves, not a position: {0, 0, 20, 0} widens the pane by
// 20, while {5, 0, 5, 0} moves it right by 5 at the same width.
void CPane::AdjustFrame(const Rect& delta) {
  width = static_cast<std::int16_t>(width + delta.right - delta.left);
  height = static_cast<std::int16_t>(height + delta.bottom - delta.top);
  frame = {0, 0, width, height};
  originH -= delta.left;
  originV -= delta.top;
}

void CPane::ChangeSize(const Rect& delta, bool redraw) {
  if (delta == Rect{}) return;
  if (redraw) {
    // Kept in the old coordinates, with the old origin, because AdjustFrame changes both. Taking
    // the origin away brings the old and new parts into window coordinates, where they can be
    // compared.
    const Rect before = visibleRect;
    const std::int32_t beforeH = originH, beforeV = originV;
    InvalidateRect(frame);
    AdjustFrame(delta);
    UpdateVisibleRect();
    InvalidateRect(frame);
    if (!repaintWholeOnResize && IsVisible()) {
      // Only the strips that changed repaint.
      Rect kept = Sect(before.Offset(-beforeH, -beforeV), visibleRect.Offset(-originH, -originV));
      if (enclosure) {
        Rect aperture;
        std::int32_t h = 0, v = 0;
        enclosure->GetAperture(aperture);
        enclosure->GetOrigin(h, v);
        kept = Sect(kept, aperture.Offset(-h, -v));
      }
      // Takes the part visible both before and after out of the repaint. A pane that grows from
      // 100 to 120 wide at the same origin keeps 0 to 100, and just the strip from 100 to 120 is
      // drawn.
      if (CWindow* window = TopWindow(); window && !kept.IsEmpty()) gWindowSystem->ValidateRect(window->hwnd, &kept);
    }
  } else {
    AdjustFrame(delta);
    UpdateVisibleRect();
  }
  for (std::int32_t i = 1; subviews && i <= subviews->Count(); ++i) {
    CPane* sub = SubpaneAt(subviews, i);
    if (!sub || sub->pinned) continue;
    gFollowingEnclosure = true;
    sub->FollowEnclosure(delta);
    gFollowingEnclosure = false;
  }
  if (ownsWindow && hwnd) gWindowSystem->MoveWindow(hwnd, -originH, -originV, width, height, false);
}

// Turns the edge moves of the enclosure into a move or a growth, for each axis alone. If the
// enclosure's right edge moves by 20, FIXEDLEFT does nothing, FIXEDRIGHT moves the pane by 20,
// ELASTIC widens it by 20 and CENTREDHORIZ moves it by 10.
void CPane::FollowEnclosure(const Rect& delta) {
  std::int32_t h = 0, v = 0;
  Rect grow;
  switch (hSizing) {
    case FIXEDLEFT: h = delta.left; break;
    case FIXEDRIGHT: h = delta.right; break;
    case ELASTIC: grow.left = delta.left; grow.right = delta.right; break;
    case CENTREDHORIZ: h = (delta.right - delta.left) / 2; break;
    default: break;
  }
  switch (vSizing) {
    case FIXEDTOP: v = delta.top; break;
    case FIXEDBOTTOM: v = delta.bottom; break;
    case ELASTIC: grow.top = delta.top; grow.bottom = delta.bottom; break;
    case CENTREDVERT: v = (delta.bottom - delta.top) / 2; break;
    default: break;
  }
  const bool sizes = !(grow == Rect{});
  // Even a pane that neither moves nor grows may be clipped differently now, so its visible part
  // is worked out again.
  if (h == 0 && v == 0) {
    if (sizes) ChangeSize(grow, true);
    else UpdateVisibleRect();
  } else if (!sizes) {
    ScrollBy(h, v, true);
  } else {
    // A pane that grows on one axis and moves on the other repaints whole, since the move shifts
    // its picture anyway. Its own setting is put back at the end.
    const bool whole = repaintWholeOnResize;
    repaintWholeOnResize = true;
    ChangeSize(grow, true);
    ScrollBy(h, v, true);
    repaintWholeOnResize = whole;
  }
}

void CPane::FitToEnclosure(bool horizontal, bool vertical) {
  if (!enclosure) return;
  Rect interior;
  enclosure->GetInterior(interior);
  std::int32_t h = 0, v = 0;
  enclosure->GetOrigin(h, v);
  interior = interior.Offset(originH - h, originV - v);
  std::int32_t moveH = 0, moveV = 0, growH = 0, growV = 0;
  if (horizontal) {
    // The interior is in pane coordinates by now. For a pane at 10, 50 wide, in an interior from 0
    // to 100, it runs from -10 to 90: growth is 90 - 50 + 10 = 50 and the move is -10, which
    // leaves it at 0, 100 wide.
    growH = interior.right - width - interior.left;
    moveH = interior.left - frame.left;
  }
  if (vertical) {
    growV = interior.bottom - height - interior.top;
    moveV = interior.top - frame.top;
  }
  ScrollBy(moveH, moveV, false);
  ChangeSize({0, 0, growH, growV}, false);
}

void CPane::PlaceInEnclosure(std::int32_t h, std::int32_t v, bool redraw) {
  // ScrollBy takes a distance, so the old position is needed before it is overwritten: going from
  // 10 to 25 scrolls by 15.
  const std::int32_t dh = h - hEncl, dv = v - vEncl;
  hEncl = h;
  vEncl = v;
  ScrollBy(dh, dv, redraw);
}

void CPane::Prepare() {
  gDrawingView = this;
  if (offscreenDc) {
    offscreenDc->SetWindowOrg(offscreenOrigin);
    offscreenDc->SelectClipRect(frame.Offset(-offscreenOrigin.x, -offscreenOrigin.y));
    return;
  }
  CWindow* window = TopWindow();
  // A pane with a native window of its own leaves the shared window's device context alone.
  if (!window || hwnd != window->hwnd) return;
  CWindowDC* dc = window->GetDC();
  if (!dc) return;
  // With this origin set, drawing calls take pane coordinates. The clip rectangle is given in
  // window coordinates, so the origin is subtracted from it.
  dc->SetWindowOrg({originH, originV});
  dc->SelectClipRect(visibleRect.Offset(-originH, -originV));
}

void CPane::DrawAll(const Rect& r) {
  Prepare();
  const Rect part = Sect(r, visibleRect);
  if (CWindowDC* dc = Dc(); dc && hwnd == TopWindow()->hwnd) dc->SelectClipRect(part.Offset(-originH, -originV));
  if (!part.IsEmpty()) Draw(part);
  // Drawn after the pane's own content, so subpanes lie on top. They get the part in this pane's
  // coordinates, and DrawSubpane shifts it into theirs.
  for (std::int32_t i = 1; subviews && i <= subviews->Count(); ++i)
    if (CPane* sub = SubpaneAt(subviews, i)) sub->DrawSubpane(part);
}

void CPane::DrawSubpane(const Rect& r) {
  if (!IsVisible()) return;
  std::int32_t h = 0, v = 0;
  if (enclosure) enclosure->GetOrigin(h, v);
  const Rect mine = Sect(r.Offset(originH - h, originV - v), visibleRect);
  if (mine.IsEmpty()) return;
  CWindow* window = TopWindow();
  if (placeholderWhileBusy && window && window->deferredRegion) {
    // Painted for real when the deferred region is flushed.
    Prepare();
    if (CWindowDC* dc = Dc()) {
      dc->FillRect(mine, gWindowColour);
      // The pattern repeats every 8 pixels both ways, with the leftmost pixel in the top bit: x 10
      // gives 10 & 7 = 2 and mask 0x20. A set bit leaves gWindowColour and a clear one is filled
      // with colour 0.
      for (std::int32_t y = mine.top; y < mine.bottom; ++y)
        for (std::int32_t x = mine.left; x < mine.right; ++x)
          if (!(kPlaceholderPattern[static_cast<std::size_t>(y & 7)] & (0x80 >> (x & 7)))) dc->FillRect({x, y, x + 1, y + 1}, 0);
    }
    window->deferredRegion->Add(mine.Offset(-originH, -originV));
    gPlaceholderDrawn = true;
    return;
  }
  DrawAll(mine);
}

void CPane::InvalidateRect(const Rect& r) {
  if (!IsVisible()) return;
  CWindow* window = TopWindow();
  if (!window || !window->hwnd) return;
  Rect aperture;
  std::int32_t h = 0, v = 0;
  // CPane's IsVisible is false without an enclosure, so the pointer can be used here.
  enclosure->GetAperture(aperture);
  enclosure->GetOrigin(h, v);
  const Rect part = Sect(aperture.Offset(-h, -v), r.Offset(-originH, -originV));
  if (part.IsEmpty()) return;
  gWindowSystem->InvalidateRect(window->hwnd, &part, !drawsOwnBackground);
}

void CPane::SetDefaultFont() {
  if (GetGraphics()) {
    CreateFont("Tahoma", 11.0f, 0);
    return;
  }
  if (CWindowDC* dc = Dc()) dc->SelectFont(StandardFont());
}

void CPane::Activate() {
  if (activeLook) return;
  activeLook = true;
  InvalidateRect(frame);
}

void CPane::Deactivate() {
  if (!activeLook) return;
  activeLook = false;
  InvalidateRect(frame);
}

Point CPane::LocalToScreen(Point p) const {
  CWindow* window = TopWindow();
  return gWindowSystem->ClientToScreen(window->hwnd, {p.x - originH, p.y - originV});
}

void CPane::ClientToDesktop(Rect& r) const {
  std::vector<Point> corners{{r.left, r.top}, {r.right, r.bottom}};
  gWindowSystem->MapWindowPoints(TopWindow()->hwnd, gDesktop ? gDesktop->mdiClient : 0, corners);
  r = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

void CPane::DeferUpdateRect(const Rect& r) {
  // One postponed repaint exists at a time: that of another pane is flushed first, while a second
  // one from the same pane replaces its earlier rectangle.
  if (gDeferredUpdateHolder && gDeferredUpdateHolder != this) gDeferredUpdateHolder->FlushUpdateRect();
  deferredUpdate = r;
  gDeferredUpdateHolder = this;
}

void CPane::FlushUpdateRect() {
  gDeferredUpdateHolder = nullptr;
  // The rectangle only decides whether to repaint; the whole frame is invalidated. One with no
  // width repaints nothing.
  if (deferredUpdate.left < deferredUpdate.right) {
    InvalidateRect(frame);
    deferredUpdate = {};
  }
}

void CPane::MouseMoved(Point point, const CRegion* region) {
  // The innermost pane under the pointer handles the move, so flushing and the cursor are left to
  // it.
  if (CView* sub = FindSubviewAt(point, false)) {
    sub->MouseMoved(point, region);
    return;
  }
  if (gDeferredUpdateHolder && gDeferredUpdateHolder != this) gDeferredUpdateHolder->FlushUpdateRect();
  AdjustCursor(point, region);
}

void CPane::BecomeTarget() {
  if (gGopher == this) return;
  if (hwnd && gWindowSystem->GetFocus() != hwnd) gWindowSystem->SetFocus(hwnd);
  if (gGopher && gGopher != this) {
    CBureaucrat* old = gGopher;
    old->ResignTarget();
    // A target refuses to give way by leaving gGopher as it was in ResignTarget. It then stays the
    // target, although the window focus may have moved already.
    if (gGopher == old) return;
  }
  gGopher = this;
}

bool CPane::CanStartDrag() const {
  if (!canStartDrag) return false;
  // Holding Ctrl prevents a drag, except in a headless run, where the key is not looked at.
  return HeadlessFlag || gWindowSystem->GetKeyState(VK_CONTROL) >= 0;
}

Hwnd CPane::MakeNativeWindow(const std::string& title) {
  if (CView* top = TopWindow()) top->Prepare();
  CreateParams params;
  params.className = "QDRXPane";
  params.title = title;
  params.style = WS_CHILD | WS_CLIPSIBLINGS | (shown ? WS_VISIBLE : 0u);
  params.x = hEncl;
  params.y = vEncl;
  params.cx = width;
  params.cy = height;
  params.parent = enclosure ? enclosure->hwnd : 0;
  params.param = static_cast<CView*>(this);
  const Hwnd child = gWindowSystem->CreateWindowEx(params);
  hwnd = child;
  // Stored as a CView pointer, so code that reads it back has to cast to CView first; the address
  // of another base may differ.
  gWindowSystem->SetUserData(child, reinterpret_cast<std::intptr_t>(static_cast<CView*>(this)));
  return child;
}

std::intptr_t CPane::HandleMessage(const CMachineEvent& event) {
  switch (event.message) {
    case WM_PAINT: {
      // Between BeginPaint and EndPaint the window's invalid area is marked as painted; without
      // that pair Windows would keep sending WM_PAINT.
      Prepare();
      PaintStruct paint;
      gWindowSystem->BeginPaint(hwnd, paint);
      Draw(frame);
      gWindowSystem->EndPaint(hwnd, paint);
      return 0;
    }
    case WM_ERASEBKGND:
      if (drawsOwnBackground) return 0;
      if (opaque) {
        SetBackColour(gWindowSystem->GetSysColor(5));  // COLOR_WINDOW
        EraseRect(frame);
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      // With the capture, the button-up arrives here even when the pointer has left the window.
      gWindowSystem->SetCapture(hwnd);
      gMouseButtonDown = true;
      DoClick(event.where, event);
      return 0;
    case WM_LBUTTONUP:
      gWindowSystem->ReleaseCapture();
      // The point is in this native window's own coordinates; subtracting the origin gives the
      // place in the top window.
      gLatestMouse = {event.where.x - originH, event.where.y - originV};
      gMouseButtonDown = false;
      DoMouseUp(event);
      // Recorded last, so DoMouseUp can still see the previous button-up here.
      gLastMouseUp = event;
      return 0;
    default:
      break;
  }
  return gWindowSystem->DefWindowProc(hwnd, event.message, event.wParam, event.lParam);
}

void CPane::UseDefaultColour() {
  if (CWindow* window = TopWindow()) {
    window->drawing.penPattern = 1;
    window->drawing.penDirty = true;
  }
  SetForeColour(0, 1.0f);
}

void CDummyPane::InitDummy(CWindow* window, CBureaucrat* newSupervisor) {
  // Starts with no size; FitToEnclosure stretches it over the window's interior, and ELASTIC on
  // both axes keeps it filling the window as that changes size.
  InitPane(window, newSupervisor, 0, 0, 0, 0, ELASTIC, ELASTIC);
  FitToEnclosure(true, true);
  wantsClicks = true;
  window->contentPane = this;
}

void CDummyPane::AdjustCursor(Point, const CRegion*) {
  if (!HeadlessFlag) ResetBusyCursor();
  if (supervisor) supervisor->DoCommand(kNoItemHelpCommand);
}
