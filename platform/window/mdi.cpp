// Multiple-document windows in CWindowSystem: the built-in MDI client class and its
// document windows.
#include <algorithm>

#include "platform/window/system_metrics.h"
#include "platform/window/window_record.h"
#include "platform/window/window_system.h"

namespace {

constexpr const char* kMdiClientClass = "MDICLIENT";
constexpr int kAppWorkspace = 12;  // COLOR_APPWORKSPACE

}  // namespace

// Compares the name held by the window's class, not the one its creator typed: the test asks for
// "mdiclient" and its window still counts as a client.
bool CWindowSystem::IsMdiClient(const Window& w) const { return w.windowClass->name == kMdiClientClass; }

void CWindowSystem::RegisterMdiClientClass() {
  WindowClass client;
  client.name = kMdiClientClass;
  client.background = kAppWorkspace + 1;
  client.proc = [](CWindowSystem& ws, Hwnd h, std::uint32_t m, WParam w, LParam l) {
    return ws.MdiClientProc(h, m, w, l);
  };
  RegisterClass(client);
}

// Climbs from the window and returns the first one on the way whose parent is an MDI client, which
// may be the starting window itself. A control inside a document yields the document; 0 means
// there is no such window.
Hwnd CWindowSystem::MdiChildAt(Hwnd hwnd) const {
  for (const Window* w = Find(hwnd); w != nullptr && w->IsChild(); w = Find(w->parent)) {
    const Window* parent = Find(w->parent);
    if (parent != nullptr && IsMdiClient(*parent)) return w->hwnd;
  }
  return 0;
}

Hwnd CWindowSystem::CreateMDIWindow(const CreateParams& params) {
  const Window* client = Find(params.parent);
  if (client == nullptr || !IsMdiClient(*client)) return 0;
  CreateParams p = params;
  // Without MDIS_ALLCHILDSTYLES on the client, document windows get the full frame.
  p.style = (client->style & MDIS_ALLCHILDSTYLES) ? params.style : params.style | WS_OVERLAPPEDWINDOW;
  // The show state is taken out here and applied by ShowWindow below, once the window exists.
  // WS_POPUP goes because it cannot be combined with WS_CHILD.
  p.style = (p.style & ~(WS_POPUP | WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE)) | WS_CHILD | WS_CLIPSIBLINGS;
  p.exStyle |= WS_EX_MDICHILD;
  if (p.x == CW_USEDEFAULT || p.cx == CW_USEDEFAULT) {
    const Rect area = GetClientRect(params.parent);
    // The offset is one step times the placement number modulo 8: with a step of 27 the windows go
    // to 0, 27, 54 and so on up to 189, then back to 0. The counter belongs to the window system,
    // so clients share it.
    const int step = (GetSysMetricValue(SM_CYCAPTION) + GetSysMetricValue(SM_CXFRAME)) * (mMdiPlacements++ % 8);
    if (p.x == CW_USEDEFAULT) p.x = p.y = step;
    if (p.cx == CW_USEDEFAULT) {
      p.cx = area.Width() * 3 / 4;
      p.cy = area.Height() * 3 / 4;
    }
  }
  const Hwnd hwnd = CreateWindowEx(p);
  if (hwnd == 0) return 0;
  // Document windows are shown and activated when made.
  const int show = (params.style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (params.style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW;
  ShowWindow(hwnd, show);
  // Showing runs the window's own procedure, which may destroy it, hence the checks for a live
  // handle here and on return. A minimised document is not activated.
  if (IsWindow(hwnd) && show != SW_SHOWMINIMIZED) SendMessage(params.parent, WM_MDIACTIVATE, hwnd, 0);
  return IsWindow(hwnd) ? hwnd : 0;
}

// Tells the old document, records the new one, brings it to the front, then tells it; both get
// WM_MDIACTIVATE with the losing and gaining handles. Asking for the document already active does
// nothing, so no message is repeated.
void CWindowSystem::MdiActivate(Hwnd client, Hwnd child) {
  Window* c = Find(client);
  if (c == nullptr || c->mdiActive == child) return;
  const Hwnd old = c->mdiActive;
  if (old != 0 && IsWindow(old)) {
    SendMessage(old, WM_NCACTIVATE, 0, 0);
    SendMessage(old, WM_MDIACTIVATE, static_cast<WParam>(old), static_cast<LParam>(child));
  }
  // The messages above run window code that may destroy the client or the child, so the client is
  // looked up again and the child tested before it is recorded.
  c = Find(client);
  if (c == nullptr) return;
  c->mdiActive = IsWindow(child) ? child : 0;
  if (c->mdiActive == 0) return;
  Restack(*Find(child), HWND_TOP);
  InvalidateInternal(*Find(child), CRegion(GetClientRect(child)), true, true);
  SendMessage(child, WM_NCACTIVATE, 1, 0);
  SendMessage(child, WM_MDIACTIVATE, static_cast<WParam>(old), static_cast<LParam>(child));
  // The focus follows when the frame is active and the focus is not inside the child already.
  if (IsWindow(child) && GetTopLevel(child) == mActive && mFocus != child && !IsChild(child, mFocus)) SetFocus(child);
}

void CWindowSystem::MdiActivateNext(Hwnd client, Hwnd leaving) {
  const Window* c = Find(client);
  if (c == nullptr) return;
  // Children are listed front to back, so the foremost shown, unminimised one gains. The loop must
  // end after MdiActivate, because that restacks the list being walked.
  for (Hwnd h : c->children) {
    const Window* w = Find(h);
    if (h != leaving && w != nullptr && !w->destroying && (w->style & WS_VISIBLE) && w->showState != SW_SHOWMINIMIZED) {
      MdiActivate(client, h);
      return;
    }
  }
  // With no successor the record is cleared, but only if it still names the leaving window.
  if (Window* again = Find(client); again != nullptr && again->mdiActive == leaving) again->mdiActive = 0;
}

LResult CWindowSystem::MdiClientProc(Hwnd client, std::uint32_t message, WParam wParam, LParam lParam) {
  const Hwnd child = static_cast<Hwnd>(wParam);
  const auto ownChild = [&] { return GetParent(child) == client && (GetStyle(child) & WS_CHILD); };
  switch (message) {
    case WM_MDIACTIVATE:
      if (ownChild()) MdiActivate(client, child);
      return 0;
    case WM_MDIGETACTIVE: {
      const Window* c = Find(client);
      return c == nullptr ? 0 : static_cast<LResult>(c->mdiActive);
    }
    case WM_MDIDESTROY:
      if (ownChild()) DestroyWindow(child);
      return 0;
    case WM_MDIRESTORE:
      if (ownChild()) ShowWindow(child, SW_RESTORE);
      return 0;
    case WM_MDIMAXIMIZE:
      if (ownChild()) ShowWindow(child, SW_SHOWMAXIMIZED);
      return 0;
    case WM_MDINEXT: {
      // The window behind the given one (or behind the active one), or the one in front
      // of it when lParam is set; round the list.
      const Window* c = Find(client);
      if (c == nullptr || c->children.empty()) return 0;
      std::vector<Hwnd> shown;
      for (Hwnd h : c->children)
        if (const Window* w = Find(h); w != nullptr && (w->style & WS_VISIBLE)) shown.push_back(h);
      if (shown.size() < 2) return 0;
      const Hwnd from = child != 0 ? child : c->mdiActive;
      auto at = std::find(shown.begin(), shown.end(), from);
      if (at == shown.end()) return 0;
      const std::size_t i = static_cast<std::size_t>(at - shown.begin());
      // With c, b, a from front to back and c active, lParam 0 picks b. Activation makes the order
      // b, c, a, and sending c to the bottom gives b, a, c, so the next message reaches a instead
      // of going back to c.
      const Hwnd next = lParam != 0 ? shown[(i + shown.size() - 1) % shown.size()] : shown[(i + 1) % shown.size()];
      MdiActivate(client, next);
      if (lParam == 0) Restack(*Find(from), HWND_BOTTOM);
      return 0;
    }
    case WM_MDICASCADE: {
      // Back to front, each one caption lower and to the right, three quarters of the client.
      const Window* c = Find(client);
      if (c == nullptr) return 0;
      const Rect area = GetClientRect(client);
      const int step = GetSysMetricValue(SM_CYCAPTION) + GetSysMetricValue(SM_CXFRAME);
      std::vector<Hwnd> order(c->children.rbegin(), c->children.rend());
      int k = 0;
      for (Hwnd h : order) {
        if (!IsWindowVisible(h) || IsIconic(h)) continue;
        if (IsZoomed(h)) ShowWindow(h, SW_RESTORE);
        SetWindowPos(h, 0, step * k, step * k, area.Width() * 3 / 4, area.Height() * 3 / 4, SWP_NOZORDER | SWP_NOACTIVATE);
        ++k;
      }
      return k;
    }
    default: return DefWindowProc(client, message, wParam, lParam);
  }
}

// Closing and activating are passed up to the client, which checks that the window is its child
// and then does the work.
LResult CWindowSystem::DefMDIChildProc(Hwnd hwnd, std::uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_CLOSE:
      SendMessage(GetParent(hwnd), WM_MDIDESTROY, static_cast<WParam>(hwnd), 0);
      return 0;
    case WM_CHILDACTIVATE:
      SendMessage(GetParent(hwnd), WM_MDIACTIVATE, static_cast<WParam>(hwnd), 0);
      return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}
