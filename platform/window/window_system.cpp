// Windows: creation and destruction, the tree of parents, owners and z-order, showing,
// enabling, activation, focus and capture. The queue is in message_queue.cpp, painting in
// window_painting.cpp, placement and geometry in window_geometry.cpp.
#include "platform/window/window_system.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/window/system_metrics.h"
#include "platform/window/theme_icons.h"
#include "platform/window/window_record.h"

namespace {

// Class names match without regard to letter case, so "Redraw" and "redraw" are the same. Only A
// to Z are folded; other bytes, such as those of accented letters, must be equal.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// SetTimer raises shorter intervals to this, so a request for 0 ms becomes 10 ms.
constexpr std::uint32_t kMinimumTimerMs = 10;

}  // namespace

// The host is kept by reference, so it must outlive the window system. The MDI client class is
// registered here, before a caller can register one of its own.
CWindowSystem::CWindowSystem(MWindowHost& host) : mHost(host) {
  RegisterMdiClientClass();
  SetThemeIconHost(&host);
}

CWindowSystem::~CWindowSystem() {
  // The icon host is shared beyond this object. It is cleared only while it is still this system's
  // host, so a system made later with another host keeps its own.
  if (ThemeIconHost() == &mHost) SetThemeIconHost(nullptr);
}

// The pointer holds until the window's record is erased at the end of DestroyWindow. A message
// handler can cause that, so code that sends a message must call Find again before it touches the
// window. Unknown handles and 0 give null.
CWindowSystem::Window* CWindowSystem::Find(Hwnd hwnd) {
  auto it = mWindows.find(hwnd);
  return it == mWindows.end() ? nullptr : it->second.get();
}

const CWindowSystem::Window* CWindowSystem::Find(Hwnd hwnd) const {
  auto it = mWindows.find(hwnd);
  return it == mWindows.end() ? nullptr : it->second.get();
}

LResult CWindowSystem::Send(Window* window, std::uint32_t message, WParam wParam, LParam lParam) {
  if (window == nullptr) return 0;
  return SendMessage(window->hwnd, message, wParam, lParam);
}

// Calls the procedure directly, on the caller's stack, and returns its answer. An unknown handle
// answers 0, which callers cannot tell from a handler's own 0. A window without a procedure gets
// the default handling.
LResult CWindowSystem::SendMessage(Hwnd hwnd, std::uint32_t message, WParam wParam, LParam lParam) {
  Window* w = Find(hwnd);
  if (w == nullptr) return 0;
  // A copy: the procedure may subclass or destroy the window while it runs.
  const WndProc proc = w->proc;
  if (!proc) return DefWindowProc(hwnd, message, wParam, lParam);
  return proc(*this, hwnd, message, wParam, lParam);
}

// For a subclassing procedure that passes a message on to the one SetWindowProc gave back. An
// empty procedure falls through to DefWindowProc, so the result of a failed SetWindowProc can be
// called too.
LResult CWindowSystem::CallWindowProc(const WndProc& proc, Hwnd hwnd, std::uint32_t message, WParam wParam,
                                      LParam lParam) {
  if (!proc) return DefWindowProc(hwnd, message, wParam, lParam);
  return proc(*this, hwnd, message, wParam, lParam);
}

// The map's keys keep the case they were registered with, so a plain lookup would miss "redraw"
// against "Redraw"; each name is compared instead. The class is copied into shared storage, which
// every window made from it holds as well.
bool CWindowSystem::RegisterClass(const WindowClass& windowClass) {
  if (windowClass.name.empty()) return false;
  for (const auto& [name, known] : mClasses)
    if (SameText(name, windowClass.name)) return false;
  mClasses[windowClass.name] = std::make_shared<WindowClass>(windowClass);
  return true;
}

// The thickness of the non-client area on each side, menu band excluded. Just one of the three
// frame kinds counts, the thickest style first, and a client edge adds to it. With a dialog frame
// of 3 and a caption of 18, WS_CAPTION alone gives 3 left, 21 top, 3 right and 3 bottom.
Rect CWindowSystem::Insets(std::uint32_t style, std::uint32_t exStyle, bool topLevel) const {
  // A frame the display's window manager draws takes none of the layer's image.
  if (topLevel && mHost.DrawsFrame(style, exStyle)) return {};
  int frame = 0;
  if (style & WS_THICKFRAME)
    frame = GetSysMetricValue(32) + GetSysMetricValue(92);  // SM_CXFRAME + SM_CXPADDEDBORDER
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    frame = GetSysMetricValue(7);  // SM_CXDLGFRAME
  else if (style & WS_BORDER)
    frame = GetSysMetricValue(5);  // SM_CXBORDER
  if (exStyle & WS_EX_CLIENTEDGE) frame += GetSysMetricValue(45);  // SM_CXEDGE
  Rect insets{frame, frame, frame, frame};
  // WS_CAPTION is made of WS_BORDER and WS_DLGFRAME together, so both bits must be there. A plain
  // bit test would give a merely bordered window a caption.
  if ((style & WS_CAPTION) == WS_CAPTION) insets.top += GetSysMetricValue(4);  // SM_CYCAPTION
  return insets;
}

Rect CWindowSystem::InsetsOf(const Window& w) const { return Insets(w.style, w.exStyle, !w.IsChild()); }

// Grows a wanted client rectangle to the window rectangle around it, the reverse of ClientRectIn.
// The menu counts here as one standard menu height, while ClientRectIn uses the band height set on
// the window.
void CWindowSystem::AdjustWindowRectEx(Rect& rect, std::uint32_t style, bool menu, std::uint32_t exStyle) const {
  // Styles alone cannot tell a document window from a top-level one: a pop-up is top-level.
  const bool topLevel = (style & WS_POPUP) && !(style & WS_CHILD) && !(exStyle & WS_EX_MDICHILD);
  const Rect in = Insets(style, exStyle, topLevel);
  rect.left -= in.left;
  rect.top -= in.top + (menu ? GetSysMetricValue(15) : 0);  // SM_CYMENU
  rect.right += in.right;
  rect.bottom += in.bottom;
}

// The client area in the same coordinates as w.rect: the screen for a top-level window, the
// parent's client for a child. With a rect of {10, 10, 110, 60}, insets of 3 and 21 at the top,
// and a band of 12, it is {13, 43, 107, 57}.
Rect CWindowSystem::ClientRectIn(const Window& w) const {
  const Rect in = InsetsOf(w);
  Rect r{w.rect.left + in.left, w.rect.top + in.top + w.menuBand, w.rect.right - in.right, w.rect.bottom - in.bottom};
  // A window smaller than its frame gets an empty client, not one of negative size.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// A child's rectangle is relative to its parent's client, so the client origins are added up the
// chain to the first top-level window. A child client at (5, 5) in a parent whose client starts at
// (100, 80) on the screen gives (105, 85).
Point CWindowSystem::ClientOriginOnScreen(const Window& w) const {
  const Rect client = ClientRectIn(w);
  Point p{client.left, client.top};
  for (const Window* up = Find(w.parent); up != nullptr && w.IsChild(); up = Find(up->parent)) {
    const Rect c = ClientRectIn(*up);
    p.x += c.left;
    p.y += c.top;
    if (!up->IsChild()) break;
  }
  return p;
}

// Climbs parent links only. An owned window is a root of its own, because its owner is not its
// parent.
CWindowSystem::Window* CWindowSystem::Root(Window* w) {
  while (w != nullptr && w->IsChild()) w = Find(w->parent);
  return w;
}

// Stricter than IsWindowVisible: a minimized window, or a child of one, does not count as shown
// although its WS_VISIBLE bit is set.
bool CWindowSystem::Shown(const Window& w) const {
  for (const Window* up = &w; up != nullptr; up = up->IsChild() ? Find(up->parent) : nullptr) {
    if (!(up->style & WS_VISIBLE) || up->showState == SW_SHOWMINIMIZED) return false;
  }
  return true;
}

// A disabled ancestor disables everything inside it. IsWindowEnabled looks at the window's own bit
// alone.
bool CWindowSystem::Enabled(const Window& w) const {
  for (const Window* up = &w; up != nullptr; up = up->IsChild() ? Find(up->parent) : nullptr)
    if (up->style & WS_DISABLED) return false;
  return true;
}

// Builds the record, links it into the tree and then sends the creation messages in their fixed
// order: WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE. Each handler may destroy the
// window, hence the repeated Find calls. Returns 0 if the class or parent is unknown, a handler
// refuses, or the window is gone by the end.
Hwnd CWindowSystem::CreateWindowEx(const CreateParams& params) {
  std::shared_ptr<WindowClass> windowClass;
  for (const auto& [name, known] : mClasses)
    if (SameText(name, params.className)) windowClass = known;
  if (!windowClass) return 0;
  const bool child = (params.style & WS_CHILD) != 0;
  Window* parent = Find(params.parent);
  if (child && parent == nullptr) return 0;
  if (!child && params.parent != 0 && parent == nullptr) return 0;

  auto window = std::make_unique<Window>();
  Window& w = *window;
  w.hwnd = mNextHandle;
  mNextHandle += 2;  // handles are never reused
  w.windowClass = windowClass;
  w.proc = windowClass->proc;
  w.title = params.title;
  // The window starts hidden and in the normal state whatever the caller asked for. ShowWindow at
  // the end makes the change; ShowInternal would do nothing if WS_VISIBLE were set already.
  w.style = params.style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  w.exStyle = params.exStyle;
  w.id = params.id;
  if (!child && !w.title.empty()) mHost.TitleChanged(w.hwnd, w.title);
  if (child) {
    w.parent = params.parent;
  } else if (parent != nullptr) {
    // Owned by the top-level window of the window named.
    w.owner = Root(parent)->hwnd;
  }

  // Default placement: top-level windows cascade inside the primary work area.
  // Sums in 64 bits: the "use the default" marker is the smallest int.
  const auto edge = [](int origin, int extent) {
    return int(std::clamp<std::int64_t>(std::int64_t(origin) + extent, INT32_MIN, INT32_MAX));
  };
  // Without the clamp, adding an extent to a marker or a far-off position could overflow an int.
  Rect r{params.x, params.y, edge(params.x, params.cx), edge(params.y, params.cy)};
  // The x marker decides for y as well, and the cx marker for cy; a y or cy given beside a marker
  // is ignored.
  if (params.x == CW_USEDEFAULT || params.cx == CW_USEDEFAULT) {
    const auto monitors = mHost.Monitors();
    const Rect work = monitors.empty() ? Rect{0, 0, 1024, 768} : monitors.front().work;
    // Eight steps of 26 pixels, then round again: the third default placement lies 52 pixels in
    // from the work area's corner, the ninth back at 0. The default size is three quarters of the
    // work area, so 768 by 576 for 1024 by 768.
    const int step = 26 * (mDefaultPlacements++ % 8);
    const int x = params.x == CW_USEDEFAULT ? work.left + step : params.x;
    const int y = params.x == CW_USEDEFAULT ? work.top + step : params.y;
    const int cx = params.cx == CW_USEDEFAULT ? work.Width() * 3 / 4 : params.cx;
    const int cy = params.cx == CW_USEDEFAULT ? work.Height() * 3 / 4 : params.cy;
    r = {x, y, x + cx, y + cy};
    // Children do not cascade: a default position or size leaves them empty at their parent's
    // origin until they are placed.
    if (child) r = {0, 0, 0, 0};
  }
  w.rect = r;
  w.normalRect = r;
  const Hwnd hwnd = w.hwnd;
  // The record lives on the heap, so moving its owner into the map leaves its address as it was.
  mWindows[hwnd] = std::move(window);
  if (child) {
    parent->children.push_back(hwnd);  // a new child goes below its siblings
  } else {
    mTopLevels.push_back(hwnd);  // a new top-level window goes in front of its band
    Restack(*Find(hwnd), HWND_TOP);
  }
  if (!child) {
    Find(hwnd)->image = MakeImage(*Find(hwnd));
    NotifyTraits(*Find(hwnd));
    mHost.PlaceTopLevel(hwnd, r);
  }

  // This lives on the stack and is passed by address, so a procedure may read it during
  // WM_NCCREATE and WM_CREATE but must not keep the pointer. Its style is the one asked for,
  // including the show bits held back from the window.
  CreateStruct cs;
  cs.createParams = params.param;
  cs.parent = params.parent;
  cs.owner = Find(hwnd)->owner;
  cs.x = r.left;
  cs.y = r.top;
  cs.cx = r.Width();
  cs.cy = r.Height();
  cs.style = params.style;
  cs.exStyle = params.exStyle;
  const LParam csParam = reinterpret_cast<LParam>(&cs);

  // This message comes before WM_NCCREATE, so a procedure that sets up its own data there must
  // handle this one without it.
  if (!child) {
    MinMaxInfo info = MinMaxDefaults(*Find(hwnd));
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&info));
  }
  if (Find(hwnd) == nullptr) return 0;
  // An answer of 0 refuses the window. DefWindowProc must therefore be reached, or a non-zero
  // value returned, by a procedure that handles this message.
  if (SendMessage(hwnd, WM_NCCREATE, 0, csParam) == 0) {
    DestroyWindow(hwnd);
    return 0;
  }
  // The procedure gets a copy to write to; the client area still comes from ClientRectIn.
  Rect calc = Find(hwnd) ? Find(hwnd)->rect : Rect{};
  SendMessage(hwnd, WM_NCCALCSIZE, 0, reinterpret_cast<LParam>(&calc));
  // Here -1 is the refusal and 0 means success, the other way round from WM_NCCREATE. If the
  // window is already gone, DestroyWindow just returns false.
  if (Find(hwnd) == nullptr || SendMessage(hwnd, WM_CREATE, 0, csParam) == -1) {
    DestroyWindow(hwnd);
    return 0;
  }
  Window* made = Find(hwnd);
  if (made == nullptr) return 0;
  const Rect client = ClientRectIn(*made);
  SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MakeLParam(client.Width(), client.Height()));
  if (Window* again = Find(hwnd)) {
    // WM_MOVE carries the client origin, not the window's corner: within the parent's client for a
    // child, on the screen for a top-level window.
    const Point origin = again->IsChild() ? Point{ClientRectIn(*again).left, ClientRectIn(*again).top}
                                          : ClientOriginOnScreen(*again);
    SendMessage(hwnd, WM_MOVE, 0, MakeLParam(origin.x, origin.y));
  }
  if (Find(hwnd) == nullptr) return 0;
  // Maximizing wins over minimizing when both bits are given, and either one shows the window even
  // without WS_VISIBLE.
  if (params.style & WS_MAXIMIZE)
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
  else if (params.style & WS_MINIMIZE)
    ShowWindow(hwnd, SW_SHOWMINIMIZED);
  else if (params.style & WS_VISIBLE)
    ShowWindow(hwnd, SW_SHOW);
  // Showing sends messages too, so the window may have been destroyed since the last check.
  return Find(hwnd) ? hwnd : 0;
}

// The maximized size is the work area plus the insets, placed so that the frame falls outside it.
// With insets of 4, and 22 at the top, a work area at (0, 0) gives a position of (-4, -22).
MinMaxInfo CWindowSystem::MinMaxDefaults(const Window& w) {
  MinMaxInfo info;
  const auto monitors = mHost.Monitors();
  const Rect work = monitors.empty() ? Rect{0, 0, 1024, 768} : monitors.front().work;
  const Rect in = InsetsOf(w);
  info.maxSize = {work.Width() + in.left + in.right, work.Height() + in.top + in.bottom};
  info.maxPosition = {work.left - in.left, work.top - in.top};
  info.minTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  info.maxTrackSize = {GetSystemMetrics(SM_CXVIRTUALSCREEN) + in.left + in.right,
                       GetSystemMetrics(SM_CYVIRTUALSCREEN) + in.top + in.bottom};
  return info;
}

void CWindowSystem::Unlink(Window& w) {
  if (Window* parent = Find(w.parent); parent != nullptr && w.IsChild()) {
    auto& list = parent->children;
    list.erase(std::remove(list.begin(), list.end(), w.hwnd), list.end());
  }
  mTopLevels.erase(std::remove(mTopLevels.begin(), mTopLevels.end(), w.hwnd), mTopLevels.end());
}

// For a window A holding B, which holds C, the order becomes A, B, C, and the caller sends
// WM_NCDESTROY to C, B, A. Records stay in the map throughout, so handlers can still query their
// window.
void CWindowSystem::DestroyTree(Hwnd hwnd, std::vector<Hwnd>& order) {
  // WM_DESTROY top-down, remembering the order for WM_NCDESTROY bottom-up.
  order.push_back(hwnd);
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  Window* w = Find(hwnd);
  if (w == nullptr) return;
  // A copy, since a WM_DESTROY handler may add or remove siblings during the walk.
  const std::vector<Hwnd> children = w->children;
  for (Hwnd child : children)
    if (Window* c = Find(child); c != nullptr && !c->destroying) {
      // Set before the child hears of it, so a handler that calls DestroyWindow on the child gets
      // false and no second round of messages.
      c->destroying = true;
      DestroyTree(child, order);
    }
}

// Works in stages: owned windows, hiding, handing on activation, focus and capture, the destroy
// messages, and only then the records. The loss messages must go out while the window still exists
// to receive them. Returns false for an unknown window or one already being destroyed.
bool CWindowSystem::DestroyWindow(Hwnd hwnd) {
  Window* w = Find(hwnd);
  if (w == nullptr || w->destroying) return false;
  w->destroying = true;
  const bool topLevel = !w->IsChild();

  // Owned windows go first.
  if (topLevel) {
    // Gathered first, because each nested DestroyWindow removes entries from mTopLevels.
    std::vector<Hwnd> owned;
    for (Hwnd h : mTopLevels)
      if (const Window* o = Find(h); o != nullptr && o->owner == hwnd) owned.push_back(h);
    for (Hwnd h : owned) DestroyWindow(h);
  }
  if (Window* again = Find(hwnd); again != nullptr && (again->style & WS_VISIBLE))
    SetWindowPosInternal(hwnd, 0, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Activation moves on before the focus is cleared, so the next window may already have taken the
  // focus in its activation handlers; the check below then finds nothing to clear.
  if (mActive == hwnd) ActivateNextAfter(hwnd);
  if (mFocus != 0 && (mFocus == hwnd || IsChild(hwnd, mFocus))) SetFocus(0);
  if (mCapture != 0 && (mCapture == hwnd || IsChild(hwnd, mCapture))) ReleaseCapture();

  if (const Window* again = Find(hwnd); again != nullptr && again->IsChild())
    if (const Window* parent = Find(again->parent); parent != nullptr && IsMdiClient(*parent) && parent->mdiActive == hwnd)
      MdiActivateNext(parent->hwnd, hwnd);

  std::vector<Hwnd> order;
  DestroyTree(hwnd, order);
  for (auto it = order.rbegin(); it != order.rend(); ++it) SendMessage(*it, WM_NCDESTROY, 0, 0);

  // No message is sent in this loop, so the erasing cannot be interrupted by a handler.
  for (Hwnd h : order) {
    Window* gone = Find(h);
    if (gone == nullptr) continue;
    Unlink(*gone);
    mTimers.erase(std::remove_if(mTimers.begin(), mTimers.end(), [h](const Timer& t) { return t.hwnd == h; }),
                  mTimers.end());
    // Cleared again without messages: a handler may have taken the focus, capture or activation
    // back since the checks above.
    if (mFocus == h) mFocus = 0;
    if (mCapture == h) mCapture = 0;
    if (mActive == h) mActive = 0;
    // Read before the erase, which frees the record that gone points to.
    const bool wasTop = !gone->IsChild();
    mWindows.erase(h);
    if (wasTop) mHost.TopLevelDestroyed(h);
  }
  if (topLevel) NotifyTopLevels();
  return true;
}

bool CWindowSystem::IsWindow(Hwnd hwnd) const { return Find(hwnd) != nullptr; }

// For a top-level window this is its owner, so a non-zero answer does not mean that the window is
// a child.
Hwnd CWindowSystem::GetParent(Hwnd hwnd) const {
  const Window* w = Find(hwnd);
  if (w == nullptr) return 0;
  return w->IsChild() ? w->parent : w->owner;
}

Hwnd CWindowSystem::GetOwner(Hwnd hwnd) const {
  const Window* w = Find(hwnd);
  return w == nullptr ? 0 : w->owner;
}

Hwnd CWindowSystem::GetTopLevel(Hwnd hwnd) const {
  const Window* w = Find(hwnd);
  while (w != nullptr && w->IsChild()) w = Find(w->parent);
  return w == nullptr ? 0 : w->hwnd;
}

// True at any depth below parent, false for the window itself, and owned windows do not count.
bool CWindowSystem::IsChild(Hwnd parent, Hwnd hwnd) const {
  const Window* w = Find(hwnd);
  while (w != nullptr && w->IsChild()) {
    if (w->parent == parent) return true;
    w = Find(w->parent);
  }
  return false;
}

std::vector<Hwnd> CWindowSystem::GetChildren(Hwnd parent) const {
  const Window* w = Find(parent);
  return w == nullptr ? std::vector<Hwnd>{} : w->children;
}

std::vector<Hwnd> CWindowSystem::GetTopLevelWindows() const { return mTopLevels; }

// Searches front to back and returns the frontmost match. An empty class name or title matches
// anything; the class ignores letter case, the title does not.
Hwnd CWindowSystem::FindWindow(std::string_view className, std::string_view title) const {
  for (Hwnd h : mTopLevels) {
    const Window* w = Find(h);
    if (w == nullptr) continue;
    if (!className.empty() && !SameText(w->windowClass->name, className)) continue;
    if (!title.empty() && w->title != title) continue;
    return h;
  }
  return 0;
}

std::string CWindowSystem::GetClassName(Hwnd hwnd) const {
  const Window* w = Find(hwnd);
  return w == nullptr ? std::string() : w->windowClass->name;
}

std::uint32_t CWindowSystem::GetStyle(Hwnd hwnd) const {
  const Window* w = Find(hwnd);
  return w == nullptr ? 0 : w->style;
}

std::uint32_t CWindowSystem::GetExStyle(Hwnd hwnd) const {
  const Window* w = Find(hwnd);
  return w == nullptr ? 0 : w->exStyle;
}

// The kept bits come from the window and the rest from the caller. The frame is only marked for
// painting here, not drawn.
void CWindowSystem::SetStyle(Hwnd hwnd, std::uint32_t style) {
  Window* w = Find(hwnd);
  if (w == nullptr) return;
  // Visibility, enabling and the child bit change only through their own calls.
  constexpr std::uint32_t kKept = WS_VISIBLE | WS_DISABLED | WS_CHILD | WS_MINIMIZE | WS_MAXIMIZE;
  w->style = (w->style & kKept) | (style & ~kKept);
  w->framePending = true;
  NotifyTraits(*w);
}

std::intptr_t CWindowSystem::GetUserData(Hwnd hwnd) const {
  const Window* w = Find(hwnd);
  return w == nullptr ? 0 : w->userData;
}

// The swap leaves the previous value in the parameter, which is the answer; 0 can also mean that
// there was no such window.
std::intptr_t CWindowSystem::SetUserData(Hwnd hwnd, std::intptr_t data) {
  Window* w = Find(hwnd);
  if (w == nullptr) return 0;
  std::swap(w->userData, data);
  return data;
}

std::intptr_t CWindowSystem::GetDlgCtrlID(Hwnd hwnd) const {
  const Window* w = Find(hwnd);
  return w == nullptr ? 0 : w->id;
}

// Gives back the procedure it replaced, which the new one needs for CallWindowProc.
WndProc CWindowSystem::SetWindowProc(Hwnd hwnd, WndProc proc) {
  Window* w = Find(hwnd);
  if (w == nullptr) return {};
  std::swap(w->proc, proc);
  return proc;
}

std::string CWindowSystem::GetWindowText(Hwnd hwnd) const {
  const Window* w = Find(hwnd);
  return w == nullptr ? std::string() : w->title;
}

bool CWindowSystem::SetWindowText(Hwnd hwnd, std::string_view text) {
  Window* w = Find(hwnd);
  if (w == nullptr) return false;
  // Compared before the title is overwritten, so that setting the same text again does not repaint
  // a control.
  const bool changed = w->title != text;
  w->title = std::string(text);
  w->framePending = true;
  if (!w->IsChild()) mHost.TitleChanged(hwnd, w->title);
  // A control shows its text: a new one repaints it, focused or not.
  else if (changed) InvalidateRect(hwnd, nullptr, true);
  return true;
}

Hcursor CWindowSystem::SetCursor(Hcursor cursor) {
  const Hcursor previous = mPointerShape;
  // The host hears only of real changes, so a procedure may set the same cursor on every mouse
  // move.
  if (cursor == previous) return previous;
  mPointerShape = cursor;
  mHost.ShowCursor(cursor);
  return previous;
}

// ---- z-order -------------------------------------------------------------------------

void CWindowSystem::Restack(Window& w, Hwnd insertAfter) {
  std::vector<Hwnd>* list = nullptr;
  if (w.IsChild()) {
    Window* parent = Find(w.parent);
    if (parent == nullptr) return;
    list = &parent->children;
  } else {
    list = &mTopLevels;
  }
  list->erase(std::remove(list->begin(), list->end(), w.hwnd), list->end());
  if (insertAfter == HWND_TOPMOST) w.exStyle |= WS_EX_TOPMOST;
  if (insertAfter == HWND_NOTOPMOST) w.exStyle &= ~WS_EX_TOPMOST;
  auto position = list->begin();
  if (insertAfter == HWND_BOTTOM) {
    position = list->end();
  } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
    // In front of its band: topmost windows stay in front of the others.
    if (!w.IsChild() && !(w.exStyle & WS_EX_TOPMOST))
      while (position != list->end() && Find(*position) != nullptr && (Find(*position)->exStyle & WS_EX_TOPMOST))
        ++position;
  } else {
    auto after = std::find(list->begin(), list->end(), insertAfter);
    // A window to insert after that is not in this list, such as one with another parent, puts the
    // window in front.
    position = after == list->end() ? list->begin() : after + 1;
  }
  list->insert(position, w.hwnd);
  // The owned windows must follow each move of their owner, or it would cover them.
  if (!w.IsChild()) KeepOwnedInFront(w.hwnd);
}

// Owned windows stay in front of their owner, in their order, and theirs in front of them.
void CWindowSystem::KeepOwnedInFront(Hwnd owner) {
  std::vector<Hwnd> owned;
  for (Hwnd h : mTopLevels)
    if (const Window* o = Find(h); o != nullptr && o->owner == owner) owned.push_back(h);
  for (Hwnd o : owned) {
    const auto mine = std::find(mTopLevels.begin(), mTopLevels.end(), o);
    const auto self = std::find(mTopLevels.begin(), mTopLevels.end(), owner);
    // This one is already in front of its owner and keeps its place.
    if (mine < self) continue;
    mTopLevels.erase(mine);
    // Inserting each one directly before the owner keeps their order: owner, A, B becomes A,
    // owner, B and then A, B, owner. The owner is sought again because the erase shifted the list.
    mTopLevels.insert(std::find(mTopLevels.begin(), mTopLevels.end(), owner), o);
  }
  for (Hwnd o : owned) KeepOwnedInFront(o);
}

void CWindowSystem::BringToFront(Window& w) { Restack(w, HWND_TOP); }

bool CWindowSystem::BringWindowToTop(Hwnd hwnd) {
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// The host knows only top-level windows, so changes to a child stop here.
void CWindowSystem::NotifyTraits(const Window& w) {
  if (w.IsChild()) return;
  TopLevelTraits traits;
  traits.style = w.style;
  traits.exStyle = w.exStyle;
  traits.owner = w.owner;
  traits.enabled = !(w.style & WS_DISABLED);
  traits.showState = w.showState;
  traits.activatedWhenShown = w.activatedWhenShown;
  mHost.TopLevelTraitsChanged(w.hwnd, traits);
}

void CWindowSystem::HostPlaced(Hwnd hwnd, const Rect& rect) {
  const Window* w = Find(hwnd);
  // A report of the rectangle the window already has ends here, so the host's echo of a move made
  // by this layer causes no second one.
  if (w == nullptr || w->IsChild() || w->rect == rect) return;
  // Set only for the length of the call, so the code below it can tell that this move came from
  // the display.
  mHostPlacing = hwnd;
  mHostPlacedRect = rect;
  SetWindowPosInternal(hwnd, 0, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  mHostPlacing = 0;
}

// The display activated a window. If it is disabled, as an owner is behind its modal dialog, the
// frontmost owned window that is shown, enabled and framed by the display is taken instead;
// failing that, activation stays where it was.
void CWindowSystem::HostActivated(Hwnd hwnd) {
  const Window* w = Find(hwnd);
  if (w == nullptr || w->IsChild()) return;
  Hwnd target = hwnd;
  if (!Enabled(*w))
    for (Hwnd h : mTopLevels)
      if (const Window* owned = Find(h);
          owned != nullptr && owned->owner == hwnd && Shown(*owned) && Enabled(*owned) &&
          mHost.DrawsFrame(owned->style, owned->exStyle)) {
        target = h;
        break;
      }
  const Window* t = Find(target);
  if (t == nullptr || !Shown(*t) || !Enabled(*t)) target = mActive;
  if (target != mActive) SetActiveWindow(target);
  // The display's focus goes back where the layer's activation is.
  if (mActive != 0 && mActive != hwnd) mHost.TopLevelActivated(mActive);
}

void CWindowSystem::HostRescaled(Hwnd hwnd) {
  Window* w = Find(hwnd);
  if (w == nullptr || w->IsChild()) return;
  // The image must have its new size before the whole client and frame are marked for painting.
  ResizeImage(*w);
  w->framePending = true;
  InvalidateInternal(*w, CRegion(GetClientRect(hwnd)), true, true);
}

// Returns the message for the caller to deliver and does not release the capture itself. Empty
// when no window holds the capture.
std::optional<Msg> CWindowSystem::CancelMode() const {
  if (mCapture == 0) return std::nullopt;
  Msg msg;
  msg.hwnd = mCapture;
  msg.message = WM_CANCELMODE;
  return msg;
}

// The list goes front to back and leaves out hidden and minimized windows.
void CWindowSystem::NotifyTopLevels() {
  std::vector<Hwnd> shown;
  for (Hwnd h : mTopLevels)
    if (const Window* w = Find(h); w != nullptr && Shown(*w)) shown.push_back(h);
  mHost.TopLevelsChanged(shown);
}

// ---- showing and enabling ------------------------------------------------------------

bool CWindowSystem::ShowInternal(Hwnd hwnd, bool show, bool activate) {
  Window* w = Find(hwnd);
  if (w == nullptr) return false;
  const bool was = (w->style & WS_VISIBLE) != 0;
  if (was == show) return was;
  // Sent while the old visibility still stands; the style changes only afterwards.
  SendMessage(hwnd, WM_SHOWWINDOW, show ? 1 : 0, 0);
  std::uint32_t flags = SWP_NOMOVE | SWP_NOSIZE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
  // Showing without activating must not raise the window over the active one either.
  if (!activate) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
  SetWindowPosInternal(hwnd, HWND_TOP, 0, 0, 0, 0, flags);
  return was;
}

// Changes between normal, minimized and maximized, and does not touch visibility. Commands that
// name none of these, such as SW_SHOW, leave the state as it is.
void CWindowSystem::ApplyShowState(Hwnd hwnd, int command, bool fromHost) {
  Window* w = Find(hwnd);
  if (w == nullptr) return;
  const int before = w->showState;
  int after = before;
  if (command == SW_SHOWMAXIMIZED) after = SW_SHOWMAXIMIZED;
  if (command == SW_SHOWMINIMIZED || command == SW_MINIMIZE) after = SW_SHOWMINIMIZED;
  if (command == SW_RESTORE || command == SW_SHOWNORMAL) after = SW_SHOWNORMAL;
  if (after == before) return;
  // Saved only on leaving the normal state. A window that goes from normal to maximized to
  // minimized still restores to its normal rectangle.
  if (before == SW_SHOWNORMAL) w->normalRect = w->rect;
  w->showState = after;
  // A change that came from the display is not reported back to it.
  if (!fromHost) NotifyTraits(*w);
  // The rectangle is left alone, and the window stops counting as shown through showState.
  if (after == SW_SHOWMINIMIZED) {
    if (mActive == hwnd) ActivateNextAfter(hwnd);
    SendMessage(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    NotifyTopLevels();
    return;
  }
  if (fromHost) {
    // The display placed it already: its new rectangle follows as a kPlaced of its own.
    const Rect client = GetClientRect(hwnd);
    SendMessage(hwnd, WM_SIZE, after == SW_SHOWMAXIMIZED ? SIZE_MAXIMIZED : SIZE_RESTORED,
                MakeLParam(client.Width(), client.Height()));
    NotifyTopLevels();
    if (Window* again = Find(hwnd)) {
      again->framePending = true;
      InvalidateInternal(*again, CRegion(GetClientRect(hwnd)), true, true);
      MarkDirty(*again, Rect{0, 0, again->rect.Width(), again->rect.Height()});
    }
    return;
  }
  Rect target = w->normalRect;
  if (after == SW_SHOWMAXIMIZED) {
    // The target overhangs the area by the insets, so that the client and any menu band fill it.
    // With insets of 4, and 22 at the top, an area of {0, 0, 1024, 728} gives {-4, -22, 1028,
    // 732}.
    const Rect in = InsetsOf(*w);
    Rect area;
    if (w->IsChild()) {
      area = GetClientRect(w->parent);
    } else {
      MonitorInfo info;
      GetMonitorInfo(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), info);
      area = info.work;
    }
    target = {area.left - in.left, area.top - in.top, area.right + in.right, area.bottom + in.bottom};
  }
  SetWindowPosInternal(hwnd, 0, target.left, target.top, target.Width(), target.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
  if (Window* again = Find(hwnd); again != nullptr && again->rect.Width() == target.Width() &&
                                  again->rect.Height() == target.Height() && before == SW_SHOWMINIMIZED) {
    // The size did not change, so WM_WINDOWPOSCHANGED sent no WM_SIZE: say the new kind.
    const Rect client = GetClientRect(hwnd);
    SendMessage(hwnd, WM_SIZE, after == SW_SHOWMAXIMIZED ? SIZE_MAXIMIZED : SIZE_RESTORED,
                MakeLParam(client.Width(), client.Height()));
  }
  if (Window* again = Find(hwnd)) InvalidateInternal(*again, CRegion(GetClientRect(hwnd)), true, true);
}

bool CWindowSystem::ShowWindow(Hwnd hwnd, int command) {
  Window* w = Find(hwnd);
  if (w == nullptr) return false;
  const bool was = (w->style & WS_VISIBLE) != 0;
  if (command == SW_HIDE) {
    ShowInternal(hwnd, false, false);
    return was;
  }
  // Children are never activated, and neither is a window that is being minimized or shown by one
  // of the two no-activate commands.
  const bool activate = !w->IsChild() && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                        command != SW_SHOWMINIMIZED && command != SW_MINIMIZE;
  // The state comes before the showing, so the window appears at its final size and does not jump
  // there.
  ApplyShowState(hwnd, command);
  ShowInternal(hwnd, true, activate);
  // SW_SHOW on a minimized window leaves it minimized, so it is not activated.
  if (Window* again = Find(hwnd); again != nullptr && activate && again->showState != SW_SHOWMINIMIZED)
    SetActiveWindow(hwnd);
  return was;
}

// The change happens at once; the duration is ignored.
bool CWindowSystem::AnimateWindow(Hwnd hwnd, std::uint32_t, std::uint32_t flags) {
  if (!IsWindow(hwnd)) return false;
  if (flags & AW_HIDE)
    ShowWindow(hwnd, SW_HIDE);
  else
    ShowWindow(hwnd, (flags & AW_ACTIVATE) ? SW_SHOW : SW_SHOWNA);
  return true;
}

// Looks at the WS_VISIBLE bits alone, so a minimized window still counts as visible here.
bool CWindowSystem::IsWindowVisible(Hwnd hwnd) const {
  const Window* w = Find(hwnd);
  if (w == nullptr) return false;
  for (const Window* up = w; up != nullptr; up = up->IsChild() ? Find(up->parent) : nullptr)
    if (!(up->style & WS_VISIBLE)) return false;
  return true;
}

bool CWindowSystem::IsIconic(Hwnd hwnd) const {
  const Window* w = Find(hwnd);
  return w != nullptr && w->showState == SW_SHOWMINIMIZED;
}

bool CWindowSystem::IsZoomed(Hwnd hwnd) const {
  const Window* w = Find(hwnd);
  return w != nullptr && w->showState == SW_SHOWMAXIMIZED;
}

// Returns whether the window was disabled before, not whether the call worked. When nothing
// changes, neither the host nor the window is told.
bool CWindowSystem::EnableWindow(Hwnd hwnd, bool enable) {
  Window* w = Find(hwnd);
  if (w == nullptr) return false;
  const bool wasDisabled = (w->style & WS_DISABLED) != 0;
  if (wasDisabled == !enable) return wasDisabled;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
    // A disabled window keeps neither the focus nor the capture.
    if (mFocus != 0 && (mFocus == hwnd || IsChild(hwnd, mFocus))) SetFocus(0);
    if (mCapture != 0 && (mCapture == hwnd || IsChild(hwnd, mCapture))) ReleaseCapture();
  }
  if (!w->IsChild()) NotifyTraits(*w);
  SendMessage(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
  return wasDisabled;
}

bool CWindowSystem::IsWindowEnabled(Hwnd hwnd) const {
  const Window* w = Find(hwnd);
  return w != nullptr && !(w->style & WS_DISABLED);
}

// ---- activation, focus, capture ------------------------------------------------------

Hwnd CWindowSystem::SetActiveWindow(Hwnd hwnd) {
  Window* w = Root(Find(hwnd));
  const Hwnd old = mActive;
  if (w == nullptr || w->hwnd == old || !Enabled(*w)) return old;
  const Hwnd target = w->hwnd;
  if (Window* leaving = Find(old)) {
    // The window losing activation hears of it first, while mActive still names it.
    SendMessage(old, WM_NCACTIVATE, 0, 0);
    SendMessage(old, WM_ACTIVATE, MakeWParam(WA_INACTIVE, IsIconic(old) ? 1 : 0), static_cast<LParam>(target));
    (void)leaving;
  }
  // A handler of the leaving window may have destroyed the target.
  if (Find(target) == nullptr) return old;
  mActive = target;
  BringToFront(*Find(target));
  NotifyTopLevels();
  mHost.TopLevelActivated(target);
  SendMessage(target, WM_NCACTIVATE, 1, 0);
  SendMessage(target, WM_ACTIVATE, MakeWParam(mActivationState, IsIconic(target) ? 1 : 0), static_cast<LParam>(old));
  // The focus may not stay in a window that is no longer active.
  if (mFocus != 0 && mActive == target && GetTopLevel(mFocus) != target && mSettingFocus == 0) SetFocus(0);
  return old;
}

// Used when the active window is destroyed or minimized. If no window can take over, the leaving
// one is told, and activation and focus both become empty.
void CWindowSystem::ActivateNextAfter(Hwnd leaving) {
  const Window* w = Find(leaving);
  Hwnd next = 0;
  // The owner first, then the frontmost other shown, enabled top-level window.
  if (w != nullptr && w->owner != 0)
    if (const Window* owner = Find(w->owner); owner != nullptr && Shown(*owner) && Enabled(*owner)) next = w->owner;
  if (next == 0)
    for (Hwnd h : mTopLevels) {
      const Window* other = Find(h);
      if (h != leaving && other != nullptr && Shown(*other) && Enabled(*other) && !other->destroying) {
        next = h;
        break;
      }
    }
  if (next != 0) {
    SetActiveWindow(next);
    return;
  }
  if (mActive == leaving) {
    SendMessage(leaving, WM_NCACTIVATE, 0, 0);
    SendMessage(leaving, WM_ACTIVATE, MakeWParam(WA_INACTIVE, 0), 0);
    mActive = 0;
    if (mFocus != 0) SetFocus(0);
  }
}

// Gives the focus to a window, activating its root first, or to none for 0. Returns the focus from
// before the call, or 0 for an unknown window.
Hwnd CWindowSystem::SetFocus(Hwnd hwnd) {
  const Hwnd old = mFocus;
  if (hwnd != 0) {
    Window* w = Find(hwnd);
    if (w == nullptr) return 0;
    const Hwnd root = GetTopLevel(hwnd);
    if (root != mActive) {
      // Tells SetActiveWindow not to clear the focus, as this call is about to set it.
      mSettingFocus = hwnd;
      SetActiveWindow(root);
      mSettingFocus = 0;
      // Activation can be refused, as for a disabled root, or undone by a handler; the focus then
      // does not go to this window.
      if (Find(hwnd) == nullptr || mActive != root) return old;
    }
  }
  // Read again because activation handlers may have moved the focus. If one already gave it to
  // this window, there is nothing left to send.
  const Hwnd before = mFocus;
  if (before == hwnd) return old;
  if (before != 0) SendMessage(before, WM_KILLFOCUS, static_cast<WParam>(hwnd), 0);
  if (hwnd != 0 && Find(hwnd) == nullptr) return old;
  mFocus = hwnd;
  if (hwnd != 0) SendMessage(hwnd, WM_SETFOCUS, static_cast<WParam>(before), 0);
  return old;
}

Hwnd CWindowSystem::SetCapture(Hwnd hwnd) {
  const Hwnd old = mCapture;
  if (Find(hwnd) == nullptr) return old;
  // Set before the old holder is told, so its handler already sees the new one. A window that
  // captures again is sent nothing.
  mCapture = hwnd;
  if (old != 0 && old != hwnd) SendMessage(old, WM_CAPTURECHANGED, 0, static_cast<LParam>(hwnd));
  return old;
}

bool CWindowSystem::ReleaseCapture() {
  const Hwnd old = mCapture;
  // Cleared before the message, so a handler that calls ReleaseCapture itself finds no capture and
  // does not loop.
  mCapture = 0;
  if (old != 0) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return true;
}

// ---- timers --------------------------------------------------------------------------

std::uintptr_t CWindowSystem::SetTimer(Hwnd hwnd, std::uintptr_t id, std::uint32_t milliseconds, TimerProc proc) {
  if (hwnd != 0 && Find(hwnd) == nullptr) return 0;
  // A timer without a window ignores the caller's id and gets a fresh one, which KillTimer needs
  // together with a window of 0.
  if (hwnd == 0) id = mNextTimerId++;
  const std::uint32_t interval = std::max(milliseconds, kMinimumTimerMs);
  for (Timer& t : mTimers)
    if (t.hwnd == hwnd && t.id == id) {
      // Setting a timer that exists restarts its wait from now and replaces its procedure; no
      // second timer is made.
      t.intervalMs = interval;
      t.dueMs = Milliseconds() + interval;
      t.proc = std::move(proc);
      return id;
    }
  mTimers.push_back({hwnd, id, interval, Milliseconds() + interval, std::move(proc)});
  // A new window timer with id 0 is answered with 1, because 0 means failure; it is kept under 0.
  return hwnd == 0 ? id : (id == 0 ? 1 : id);
}

bool CWindowSystem::KillTimer(Hwnd hwnd, std::uintptr_t id) {
  const auto before = mTimers.size();
  mTimers.erase(std::remove_if(mTimers.begin(), mTimers.end(),
                               [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; }),
                mTimers.end());
  return mTimers.size() != before;
}

void CWindowSystem::SetMenuBand(Hwnd hwnd, int height) {
  Window* w = Find(hwnd);
  // Only top-level windows have a band. A negative height counts as 0, and an unchanged one causes
  // no repaint or WM_SIZE.
  if (w == nullptr || w->IsChild() || w->menuBand == std::max(0, height)) return;
  w->menuBand = std::max(0, height);
  // Read after the band has changed, so WM_SIZE carries the new client size: a band going from 0
  // to 12 takes 12 from the height.
  const Rect client = GetClientRect(hwnd);
  w->framePending = true;
  InvalidateRect(hwnd, nullptr, true);
  SendMessage(hwnd, WM_SIZE, static_cast<WParam>(IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED),
              MakeLParam(client.Width(), client.Height()));
}

// In screen coordinates, directly above the client: a band of 12 over a client starting at y 30
// runs from 18 to 30. Empty without a band.
Rect CWindowSystem::GetMenuBandRect(Hwnd hwnd) const {
  const Window* w = Find(hwnd);
  if (w == nullptr || w->menuBand == 0) return {};
  const Rect client = ClientRectIn(*w);
  return {client.left, client.top - w->menuBand, client.right, client.top};
}
