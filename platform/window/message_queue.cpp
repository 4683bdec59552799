// The message queue of CWindowSystem: posting, the order in which GetMessage answers,
// input routing, timers, dispatching and the default window procedure.
#include <algorithm>

#include "platform/window/system_metrics.h"
#include "platform/window/window_record.h"
#include "platform/window/window_system.h"

namespace {

bool InRange(std::uint32_t message, std::uint32_t first, std::uint32_t last) {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

bool Due(std::uint32_t dueMs, std::uint32_t nowMs) { return static_cast<std::int32_t>(dueMs - nowMs) <= 0; }

constexpr std::size_t kMaxIdleRuns = 1000000;

}  // namespace

bool CWindowSystem::PostMessage(Hwnd hwnd, std::uint32_t message, WParam wParam, LParam lParam) {
  {
    const CMutexLock lock(mPostedMutex);
    Msg msg;
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    mPosted.push_back(msg);
  }
  mHost.Wake();
  return true;
}

void CWindowSystem::PostQuitMessage(int exitCode) {
  mQuit = true;
  mQuitCode = exitCode;
}

Msg CWindowSystem::Stamp(Msg msg) {
  if (msg.time == 0) msg.time = TickCount();
  if (msg.message < WM_MOUSEMOVE || msg.message > WM_MOUSEWHEEL) msg.pt = mCursor;
  return msg;
}

void CWindowSystem::NoteAsyncInput(const HostEvent& event) {
  switch (event.kind) {
    case HostEvent::Kind::kButtonDown: mAsyncKeyState[event.button & 0xFF] |= 0x80; break;
    case HostEvent::Kind::kButtonUp: mAsyncKeyState[event.button & 0xFF] &= 0x7F; break;
    case HostEvent::Kind::kKeyDown: mAsyncKeyState[event.virtualKey & 0xFF] |= 0x80; break;
    case HostEvent::Kind::kKeyUp: mAsyncKeyState[event.virtualKey & 0xFF] &= 0x7F; break;
    default: break;
  }
}

void CWindowSystem::PullHostInput(std::optional<std::uint32_t> deadline, bool& anyCanCome) {
  std::vector<HostEvent> events;
  anyCanCome = mHost.WaitForInput(deadline, events);
  for (const HostEvent& e : events) {
    NoteAsyncInput(e);
    mRawInput.push_back(e);
  }
}

WParam CWindowSystem::MouseKeyFlags() const {
  WParam flags = 0;
  if (mKeyState[VK_LBUTTON] & 0x80) flags |= MK_LBUTTON;
  if (mKeyState[VK_RBUTTON] & 0x80) flags |= MK_RBUTTON;
  if (mKeyState[VK_MBUTTON] & 0x80) flags |= MK_MBUTTON;
  if (mRoutedKeyState[VK_SHIFT] & 0x80) flags |= MK_SHIFT;
  if (mRoutedKeyState[VK_CONTROL] & 0x80) flags |= MK_CONTROL;
  return flags;
}

// A key going down or up in a key-state table: the high bit follows the key, the low bit
// toggles on each press that was not a repeat.
void CWindowSystem::NoteKey(std::uint8_t (&state)[256], int virtualKey, bool down) {
  std::uint8_t& s = state[virtualKey & 0xFF];
  if (down) {
    if (!(s & 0x80)) s ^= 0x01;
    s |= 0x80;
  } else {
    s &= 0x7F;
  }
}

// The key state at handling time follows a key message when it is taken from the queue
// (or dropped with its window), not when it was routed: a filtered look ahead routes all
// waiting input, and a Down handled after it must still see the Shift pressed before it.
void CWindowSystem::NoteKeyTaken(const Msg& msg) {
  if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)
    NoteKey(mKeyState, static_cast<int>(msg.wParam), true);
  else if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP)
    NoteKey(mKeyState, static_cast<int>(msg.wParam), false);
}

void CWindowSystem::BeginSizeDrag(Hwnd hwnd, Point screenAt) {
  const Window* w = Find(hwnd);
  if (w == nullptr) return;
  if (GetTopLevel(hwnd) == hwnd && mHost.BeginResizeDrag(hwnd, screenAt, VK_LBUTTON)) return;
  // The pointer's input goes to no window while the layer sizes this one.
  if (mCapture != 0) ReleaseCapture();
  mSizeDrag = {hwnd, screenAt, {w->rect.Width(), w->rect.Height()}};
}

void CWindowSystem::FollowSizeDrag(const HostEvent& event) {
  using Kind = HostEvent::Kind;
  const SizeDrag drag = mSizeDrag;
  // A press of another button, or the left one's release, ends it where the pointer is.
  if (event.kind == Kind::kButtonUp || event.kind == Kind::kButtonDown) mSizeDrag = {};
  if (event.kind != Kind::kMouseMove && event.kind != Kind::kButtonUp && event.kind != Kind::kButtonDown) return;
  if (!IsWindow(drag.window)) {
    mSizeDrag = {};
    return;
  }
  const int w = std::max(GetSysMetricValue(SM_CXMINTRACK), drag.sizeThen.x + event.pt.x - drag.pressedAt.x);
  const int h = std::max(GetSysMetricValue(SM_CYMINTRACK), drag.sizeThen.y + event.pt.y - drag.pressedAt.y);
  SetWindowPos(drag.window, 0, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Turns one host event into the message it means now: the window under the pointer (or the
// capture) for the mouse, the focus for keys. The key state follows the event. Input for a
// disabled window, or outside every client area, makes no message (a press there still
// activates its top-level window when it may be activated).
std::optional<Msg> CWindowSystem::RouteInput(const HostEvent& event) {
  using Kind = HostEvent::Kind;
  Msg msg;
  msg.time = event.timeMs / 17;
  msg.pt = event.pt;
  if (event.kind == Kind::kClose) {
    // The display's close box: the window's system menu Close, as its own frame gives it.
    if (!IsWindow(event.window)) return std::nullopt;
    msg.hwnd = event.window;
    msg.message = WM_SYSCOMMAND;
    msg.wParam = SC_CLOSE;
    return msg;
  }
  switch (event.kind) {
    case Kind::kPlaced: {
      const Window* w = Find(event.window);
      if (w == nullptr) return std::nullopt;
      const bool moved = w->rect.left != event.rect.left || w->rect.top != event.rect.top;
      HostPlaced(event.window, event.rect);
      // A window that moves takes its menus along: they close.
      if (moved && mCapture != 0) {
        const Window* holder = Find(GetTopLevel(mCapture));
        if (holder != nullptr && (holder->hwnd == event.window || holder->owner == event.window)) return CancelMode();
      }
      return std::nullopt;
    }
    case Kind::kShowState:
      if (IsWindow(event.window)) ApplyShowState(event.window, event.showState, true);
      return std::nullopt;
    case Kind::kActivate:
      HostActivated(event.window);
      return std::nullopt;
    case Kind::kDeactivate:
      // Another program's window took the focus: menus being tracked close.
      return CancelMode();
    case Kind::kRescaled:
      HostRescaled(event.window);
      return std::nullopt;
    default: break;
  }
  if (event.kind == Kind::kKeyDown || event.kind == Kind::kKeyUp) {
    const int vk = event.virtualKey & 0xFF;
    const bool down = event.kind == Kind::kKeyDown;
    const bool wasDown = (mRoutedKeyState[vk] & 0x80) != 0;
    NoteKey(mRoutedKeyState, vk, down);
    const Hwnd target = mFocus != 0 ? mFocus : mActive;
    if (target == 0) {
      NoteKey(mKeyState, vk, down);  // no message: the key still went down or up
      return std::nullopt;
    }
    const bool alt = (mRoutedKeyState[VK_MENU] & 0x80) != 0 || vk == VK_MENU;
    const bool system = (alt && !(mRoutedKeyState[VK_CONTROL] & 0x80)) || vk == VK_F10;
    msg.hwnd = target;
    msg.message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    msg.wParam = static_cast<WParam>(vk);
    std::uint32_t bits = 1;
    if (alt) bits |= 0x20000000u;
    if (down && wasDown) bits |= 0x40000000u;
    if (!down) bits |= 0xC0000000u;
    msg.lParam = static_cast<LParam>(static_cast<std::int32_t>(bits));
    msg.character = down ? event.character : 0;
    return msg;
  }

  mCursor = event.pt;
  if (event.kind == Kind::kButtonDown || event.kind == Kind::kButtonUp) {
    NoteKey(mKeyState, event.button, event.kind == Kind::kButtonDown);
    NoteKey(mRoutedKeyState, event.button, event.kind == Kind::kButtonDown);
  }
  if (mSizeDrag.window != 0 && event.kind != Kind::kWheel) {
    FollowSizeDrag(event);
    return std::nullopt;
  }
  if (event.kind == Kind::kWheel) {
    const Hwnd target = mFocus != 0 ? mFocus : mActive;
    if (target == 0) return std::nullopt;
    msg.hwnd = target;
    msg.message = WM_MOUSEWHEEL;
    msg.wParam = MakeWParam(static_cast<int>(MouseKeyFlags()), event.wheelDelta);
    msg.lParam = MakeLParam(event.pt.x, event.pt.y);
    return msg;
  }

  // A display that says which of its windows the pointer is in is believed over the z-order.
  Hwnd target = mCapture != 0       ? mCapture
                : event.window != 0 ? DescendFromPoint(event.window, event.pt)
                                    : WindowFromPoint(event.pt);
  Window* w = Find(target);
  if (w == nullptr) return std::nullopt;
  if (mCapture == 0 && !Enabled(*w)) return std::nullopt;
  if (event.kind == Kind::kButtonDown && mCapture == 0) {
    const Hwnd root = GetTopLevel(target);
    if (root != mActive) {
      mActivationState = WA_CLICKACTIVE;
      SetActiveWindow(root);
      mActivationState = WA_ACTIVE;
      if (Find(target) == nullptr) return std::nullopt;
    }
    // A press in a document window that is not the active one activates it.
    if (const Hwnd document = MdiChildAt(target); document != 0) {
      const Window* client = Find(GetParent(document));
      if (client != nullptr && client->mdiActive != document) SendMessage(document, WM_CHILDACTIVATE, 0, 0);
      if (Find(target) == nullptr) return std::nullopt;
    }
  }
  const Point client = ScreenToClient(target, event.pt);
  if (mCapture == 0 && !GetClientRect(target).Contains(client)) {
    if (event.kind != Kind::kButtonDown || event.button != VK_LBUTTON || !GetMenuBandRect(target).Contains(event.pt))
      return std::nullopt;
    msg.hwnd = target;
    msg.message = WM_NCLBUTTONDOWN;
    msg.wParam = HTMENU;
    msg.lParam = MakeLParam(event.pt.x, event.pt.y);
    return msg;
  }
  msg.hwnd = target;
  switch (event.kind) {
    case Kind::kMouseMove: msg.message = WM_MOUSEMOVE; break;
    case Kind::kButtonDown:
      msg.message = event.button == VK_RBUTTON ? WM_RBUTTONDOWN : event.button == VK_MBUTTON ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
      break;
    default:
      msg.message = event.button == VK_RBUTTON ? WM_RBUTTONUP : event.button == VK_MBUTTON ? WM_MBUTTONUP : WM_LBUTTONUP;
      break;
  }
  msg.wParam = MouseKeyFlags();
  msg.lParam = MakeLParam(client.x, client.y);
  return msg;
}

bool CWindowSystem::TakeInput(Msg& msg, Hwnd filter, std::uint32_t first, std::uint32_t last, bool remove) {
  const bool filtered = filter != 0 || first != 0 || last != 0;
  const auto matches = [&](const Msg& m) {
    return InRange(m.message, first, last) && (filter == 0 || m.hwnd == filter || IsChild(filter, m.hwnd));
  };
  // Input is routed when it is reached; a filter has to look at all of it.
  while (!mRawInput.empty() && (filtered || mInput.empty())) {
    const HostEvent event = mRawInput.front();
    mRawInput.pop_front();
    if (auto routed = RouteInput(event)) mInput.push_back(*routed);
  }
  for (auto it = mInput.begin(); it != mInput.end(); ++it) {
    if (!IsWindow(it->hwnd)) continue;
    if (!matches(*it)) continue;
    msg = *it;
    if (remove) {
      mInput.erase(it);
      NoteKeyTaken(msg);
    }
    return true;
  }
  if (remove)
    mInput.erase(std::remove_if(mInput.begin(), mInput.end(),
                                [this](const Msg& m) {
                                  if (IsWindow(m.hwnd)) return false;
                                  NoteKeyTaken(m);
                                  return true;
                                }),
                 mInput.end());
  return false;
}

std::optional<std::uint32_t> CWindowSystem::NextTimerDue(Hwnd filter) const {
  std::optional<std::uint32_t> next;
  const std::uint32_t now = mHost.Milliseconds();
  for (const Timer& t : mTimers) {
    if (filter != 0 && t.hwnd != filter && !IsChild(filter, t.hwnd)) continue;  // never taken by this loop
    if (!next || static_cast<std::int32_t>(t.dueMs - now) < static_cast<std::int32_t>(*next - now)) next = t.dueMs;
  }
  return next;
}

bool CWindowSystem::TakeTimer(Msg& msg, Hwnd filter, bool remove) {
  const std::uint32_t now = Milliseconds();
  for (Timer& t : mTimers) {
    if (!Due(t.dueMs, now)) continue;
    if (filter != 0 && t.hwnd != filter && !IsChild(filter, t.hwnd)) continue;
    msg = Msg{};
    msg.hwnd = t.hwnd;
    msg.message = WM_TIMER;
    msg.wParam = t.id;
    msg.lParam = t.proc ? 1 : 0;
    msg.time = now / 17;
    // One WM_TIMER however late: the next is due an interval after this one is taken.
    if (remove) t.dueMs = now + t.intervalMs;
    return true;
  }
  return false;
}

CWindowSystem::Window* CWindowSystem::FindPaintTarget(Window& w, Hwnd filter) {
  if (!Shown(w)) return nullptr;
  const bool inFilter = filter == 0 || w.hwnd == filter || IsChild(filter, w.hwnd);
  if (inFilter && !w.update.IsEmpty()) return &w;
  for (Hwnd h : w.children)
    if (Window* c = Find(h))
      if (Window* found = FindPaintTarget(*c, filter)) return found;
  return nullptr;
}

bool CWindowSystem::TakePaint(Msg& msg, Hwnd filter) {
  // A frame that wants painting without a client update gets WM_NCPAINT alone.
  for (Hwnd h : std::vector<Hwnd>(mTopLevels))
    if (Window* w = Find(h); w != nullptr && w->framePending && w->update.IsEmpty() && Shown(*w)) {
      w->framePending = false;
      SendMessage(h, WM_NCPAINT, 1, 0);
    }
  for (Hwnd h : mTopLevels) {
    Window* w = Find(h);
    if (w == nullptr) continue;
    if (Window* target = FindPaintTarget(*w, filter)) {
      msg = Msg{};
      msg.hwnd = target->hwnd;
      msg.message = WM_PAINT;
      return true;
    }
  }
  return false;
}

bool CWindowSystem::TakeMessage(Msg& msg, Hwnd filter, std::uint32_t first, std::uint32_t last, bool remove) {
  const auto matches = [&](const Msg& m) {
    return InRange(m.message, first, last) && (filter == 0 || m.hwnd == filter || IsChild(filter, m.hwnd));
  };
  {
    const CMutexLock lock(mPostedMutex);
    for (auto it = mPosted.begin(); it != mPosted.end();) {
      if (it->hwnd != 0 && !IsWindow(it->hwnd)) {
        it = mPosted.erase(it);  // its window is gone
        continue;
      }
      if (!matches(*it)) {
        ++it;
        continue;
      }
      msg = *it;
      if (remove) mPosted.erase(it);
      msg = Stamp(msg);
      return true;
    }
  }
  if (TakeInput(msg, filter, first, last, remove)) return true;
  if (mQuit && InRange(WM_QUIT, first, last)) {
    Msg quit;
    quit.message = WM_QUIT;
    quit.wParam = static_cast<WParam>(mQuitCode);
    msg = Stamp(quit);
    if (remove) mQuit = false;
    return true;
  }
  if (InRange(WM_PAINT, first, last) && TakePaint(msg, filter)) {
    msg = Stamp(msg);
    return true;
  }
  if (InRange(WM_TIMER, first, last) && TakeTimer(msg, filter, remove)) {
    msg = Stamp(msg);
    return true;
  }
  return false;
}

int CWindowSystem::GetMessage(Msg& msg, Hwnd filter, std::uint32_t first, std::uint32_t last) {
  for (;;) {
    PresentChanges();
    bool canCome = true;
    PullHostInput(Milliseconds(), canCome);  // what has arrived comes before paint and timers
    if (TakeMessage(msg, filter, first, last, true)) {
      mLastMessageTime = msg.time;
      return msg.message == WM_QUIT ? 0 : 1;
    }
    const auto deadline = InRange(WM_TIMER, first, last) ? NextTimerDue(filter) : std::nullopt;
    PullHostInput(deadline, canCome);
    if (!canCome && mRawInput.empty() && !deadline) {
      const CMutexLock lock(mPostedMutex);
      if (mPosted.empty()) return -1;
    }
  }
}

bool CWindowSystem::PeekMessage(Msg& msg, Hwnd filter, std::uint32_t first, std::uint32_t last, bool remove) {
  PresentChanges();
  bool canCome = true;
  PullHostInput(Milliseconds(), canCome);
  if (!TakeMessage(msg, filter, first, last, remove)) return false;
  if (remove) mLastMessageTime = msg.time;
  return true;
}

int CWindowSystem::RunUntilIdle() {
  int runs = 0;
  Msg msg;
  while (static_cast<std::size_t>(runs) < kMaxIdleRuns && PeekMessage(msg, 0, 0, 0, true)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // left for the loop that ends on it
      break;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    ++runs;
  }
  PresentChanges();
  return runs;
}

LResult CWindowSystem::DispatchMessage(const Msg& msg) {
  if (msg.message == WM_TIMER && msg.lParam != 0) {
    for (const Timer& t : mTimers)
      if (t.hwnd == msg.hwnd && t.id == msg.wParam) {
        const TimerProc proc = t.proc;  // the procedure may kill its timer
        proc(*this, msg.hwnd, msg.wParam, Milliseconds());
        return 0;
      }
    return 0;
  }
  if (msg.hwnd == 0) return 0;
  return SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

bool CWindowSystem::TranslateMessage(const Msg& msg) {
  if ((msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) || msg.character == 0) return false;
  Msg typed = msg;
  typed.message = msg.message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  typed.wParam = msg.character;
  typed.character = 0;
  const CMutexLock lock(mPostedMutex);
  mPosted.push_front(typed);  // before anything posted earlier
  return true;
}

std::int16_t CWindowSystem::GetKeyState(int virtualKey) const {
  const std::uint8_t s = mKeyState[virtualKey & 0xFF];
  return static_cast<std::int16_t>(((s & 0x80) ? 0x8000 : 0) | (s & 0x01));
}

std::int16_t CWindowSystem::GetAsyncKeyState(int virtualKey) const {
  return static_cast<std::int16_t>((mAsyncKeyState[virtualKey & 0xFF] & 0x80) ? 0x8000 : 0);
}

LResult CWindowSystem::DefWindowProc(Hwnd hwnd, std::uint32_t message, WParam wParam, LParam lParam) {
  Window* w = Find(hwnd);
  if (w == nullptr) return 0;
  switch (message) {
    case WM_NCCREATE: return 1;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4 && (lParam & 0x20000000)) SendMessage(GetTopLevel(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
      // The menu keys of a child with the focus are its top-level window's (its menu bar).
      else if (w->IsChild()) return SendMessage(GetTopLevel(hwnd), message, wParam, lParam);
      return 0;
    case WM_MOUSEWHEEL:
      // Unhandled wheel turns go to the parent.
      if (w->IsChild()) return SendMessage(w->parent, message, wParam, lParam);
      return 0;
    case WM_ACTIVATE:
      if (LowWord(wParam) != WA_INACTIVE && HighWord(wParam) == 0 && mSettingFocus == 0 &&
          (mFocus == 0 || GetTopLevel(mFocus) != hwnd))
        SetFocus(hwnd);
      return 0;
    case WM_NCACTIVATE:
      w->framePending = true;
      return 1;
    case WM_CANCELMODE:
      if (mCapture == hwnd) ReleaseCapture();
      return 0;
    case WM_WINDOWPOSCHANGING: {
      auto* pos = reinterpret_cast<WindowPos*>(lParam);
      if (pos == nullptr || (pos->flags & SWP_NOSIZE) || w->IsChild()) return 0;
      if (!(w->style & (WS_THICKFRAME | WS_CAPTION))) return 0;
      MinMaxInfo info = MinMaxDefaults(*w);
      SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&info));
      pos->cx = std::clamp(pos->cx, info.minTrackSize.x, std::max(info.minTrackSize.x, info.maxTrackSize.x));
      pos->cy = std::clamp(pos->cy, info.minTrackSize.y, std::max(info.minTrackSize.y, info.maxTrackSize.y));
      return 0;
    }
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WindowPos*>(lParam);
      if (pos == nullptr) return 0;
      if (!(pos->flags & SWP_NOMOVE)) {
        const Rect client = ClientRectIn(*w);
        const Point origin = w->IsChild() ? Point{client.left, client.top} : ClientOriginOnScreen(*w);
        SendMessage(hwnd, WM_MOVE, 0, MakeLParam(origin.x, origin.y));
      }
      if (!(pos->flags & SWP_NOSIZE) && Find(hwnd) != nullptr) {
        const Rect client = GetClientRect(hwnd);
        const int kind = IsZoomed(hwnd) ? SIZE_MAXIMIZED : IsIconic(hwnd) ? SIZE_MINIMIZED : SIZE_RESTORED;
        SendMessage(hwnd, WM_SIZE, static_cast<WParam>(kind), MakeLParam(client.Width(), client.Height()));
      }
      return 0;
    }
    case WM_NCPAINT: PaintNonClient(*w); return 0;
    case WM_ERASEBKGND: {
      auto* dc = reinterpret_cast<CWindowDC*>(wParam);
      const int background = w->windowClass->background;
      if (dc == nullptr || background == 0) return 0;
      dc->FillRect(GetClientRect(hwnd), GetSysColor(background - 1));
      return 1;
    }
    case WM_PAINT: {
      PaintStruct paint;
      BeginPaint(hwnd, paint);
      EndPaint(hwnd, paint);
      return 0;
    }
    default: return 0;
  }
}
