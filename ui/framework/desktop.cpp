/*
 * Keeps the application's windows in order inside an MDI client and decides which one is active.
 * Normal windows stand in a list whose front is the one selected last; floating windows have a
 * list of their own. SelectWindow moves a window to the front, HideWindow passes activity to the
 * next shown one, and GetActiveWindowObject corrects activeWindow from what the window system
 * reports. The functions at the end place single windows and need gDesktop, or gDecorator for
 * staggering, to be set.
 */
#include "ui/framework/desktop.h"

#include <cstdlib>

#include "foundation/app_flags.h"
#include "foundation/process_state.h"
#include "platform/window/device_context.h"
#include "platform/window/region.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "ui/framework/application.h"
#include "ui/framework/director.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/item_help.h"
#include "ui/framework/pane.h"
#include "ui/framework/window.h"

CDesktop* gDesktop = nullptr;
CDecorator* gDecorator = nullptr;
Hwnd gApplicationFrame = 0;

namespace {

const ProcessStateReset kReset([] {
  gDesktop = nullptr;
  gDecorator = nullptr;
  gApplicationFrame = 0;
});

// List positions count from 1. The cast is unchecked, so these lists must hold nothing but CWindow
// objects.
CWindow* At(const CList& list, std::int32_t i) { return static_cast<CWindow*>(list.ItemAt(i)); }

// Swallows the command notifications 200-300 the MDI client sends its children's way.
LResult DesktopProc(WndProc previous, CWindowSystem& ws, Hwnd h, std::uint32_t m, WParam wp, LParam lp) {
  // Answered here and not passed on, as default handling would send the help request up to the
  // parent window.
  if (m == WM_HELP) {
    if (gApplication) gApplication->DoCommand(1013);
    return 0;
  }
  if (m == WM_COMMAND && HighWord(wp) >= 200 && HighWord(wp) <= 300) return 0;
  return ws.CallWindowProc(previous, h, m, wp, lp);
}

}  // namespace

CDesktop::CDesktop() {
  normalWindows.Init();
  floatingWindows.Init();
}

void CDesktop::Init(Hwnd frame) {
  supervisor = gApplication;
  enclosure = nullptr;
  subviews = nullptr;
  CreateParams params;
  params.className = "MDICLIENT";
  params.style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | MDIS_ALLCHILDSTYLES;
  params.exStyle = WS_EX_CLIENTEDGE;
  // The client starts with no area and shows nothing until it is sized, as the default frame
  // procedure does on WM_SIZE.
  params.x = params.y = params.cx = params.cy = 0;
  params.parent = frame;
  params.id = 1;
  mdiClient = gWindowSystem->CreateWindowEx(params);
  hwnd = mdiClient;
  // The handler shares this slot, which is filled only when SetWindowProc returns the procedure it
  // replaced.
  auto previous = std::make_shared<WndProc>();
  *previous = gWindowSystem->SetWindowProc(
      mdiClient, [previous](CWindowSystem& ws, Hwnd h, std::uint32_t m, WParam wp, LParam lp) {
        return DesktopProc(*previous, ws, h, m, wp, lp);
      });
  UpdateMonitors();
  shown = active = wantsClicks = true;
  activeWindow = nullptr;
}

void CDesktop::Dispose() {
  // A window still open goes with its director (which disposes the window), so neither
  // outlives the desktop; each window removes itself from its list.
  closing = true;
  for (CList* list : {&floatingWindows, &normalWindows})
    while (list->Count() > 0) {
      CWindow* window = At(*list, 1);
      auto* director = dynamic_cast<CDirector*>(window->supervisor);
      // The director is disposed only when this is its own window; a window may have a director as
      // supervisor without being the one it holds.
      if (director && director->window == window) director->Dispose();
      // Reached with the window still first when no director took it along. The pointer is only
      // compared until then, and without this step the loop would not end.
      if (list->Count() > 0 && At(*list, 1) == window) window->Dispose();
    }
  CView::Dispose();
}

bool CDesktop::Contains(Point p) const {
  // All four edges count as inside, the right and bottom ones too.
  return p.x >= monitorRect.left && p.x <= monitorRect.right && p.y >= monitorRect.top && p.y <= monitorRect.bottom;
}

void CDesktop::EnableAll() {
  if (!active) active = true;
  if (activeWindow) activeWindow->EnableAll();
}

void CDesktop::DisableAll() {
  if (active) active = false;
  if (activeWindow) activeWindow->DisableAll();
}

bool CDesktop::IsNearLastClick(Point last, Point point) const {
  // Both distances must stay below 5: from 100, 100 the point 104, 96 is near and 105, 100 is not.
  return std::abs(last.x - point.x) < 5 && std::abs(last.y - point.y) < 5;
}

// Passes the movement on to the window under the cursor, looked for in order: the tool window, a
// child of the front window, then whatever window lies at the point. The position comes from the
// cursor, not from the argument.
void CDesktop::MouseMoved(Point, const CRegion*) {
  if (gInBackground) return;
  const Point screen = gWindowSystem->GetCursorPos();
  Hwnd target = 0;
  if (const Hwnd tool = gWindowSystem->FindWindow("QDRXTool", ""); tool && gWindowSystem->GetWindowRect(tool).Contains(screen)) {
    target = tool;
  } else if (CWindow* front = GetActiveWindowObject()) {
    Rect outer = gWindowSystem->GetWindowRect(front->hwnd);
    // One pixel wider on each side, so the outermost edge still counts as the front window.
    // ChildWindowFromPoint answers 0 outside the client area, and the search then goes on below.
    outer = {outer.left - 1, outer.top - 1, outer.right + 1, outer.bottom + 1};
    if (outer.Contains(screen))
      target = gWindowSystem->ChildWindowFromPoint(front->hwnd, gWindowSystem->ScreenToClient(front->hwnd, screen));
  }
  if (!target) target = gWindowSystem->WindowFromPoint(screen);
  if (!target) return;
  // A negative state means the key is down: while a mouse button is held nothing is sent.
  if (gWindowSystem->GetAsyncKeyState(VK_LBUTTON) < 0 || gWindowSystem->GetAsyncKeyState(VK_RBUTTON) < 0) return;
  WParam keys = 0;
  // In headless runs the real keyboard is not read and the message carries no modifier keys.
  if (!HeadlessFlag) {
    if (gWindowSystem->GetAsyncKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
    if (gWindowSystem->GetAsyncKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
  }
  const Point client = gWindowSystem->ScreenToClient(target, screen);
  gWindowSystem->SendMessage(target, WM_MOUSEMOVE, keys, MakeLParam(client.x, client.y));
}

void CDesktop::AddWindow(CWindow* window) {
  // A new normal window joins at the back and comes forward only through SelectWindow.
  if (window->floating) floatingWindows.InsertFirst(window);
  else normalWindows.Append(window);
}

void CDesktop::RemoveWindow(CWindow* window) {
  floatingWindows.Remove(window);
  normalWindows.Remove(window);
  // The pointer must not outlive the window. No successor is chosen here; GetActiveWindowObject
  // finds one when next asked.
  if (activeWindow == window) activeWindow = nullptr;
}

CWindow* CDesktop::FirstShownWindow() const {
  for (std::int32_t i = 1; i <= normalWindows.Count(); ++i)
    if (At(normalWindows, i)->shown) return At(normalWindows, i);
  return nullptr;
}

// Brings a window to the front, showing it if needed, and deactivates the contents of the normal
// window that was active before.
void CDesktop::SelectWindow(CWindow* window) {
  // A document window is in front when the MDI client shows it as its active child too.
  const bool mdiFront = !window->mdiChild || !mdiClient ||
                        static_cast<Hwnd>(gWindowSystem->SendMessage(mdiClient, WM_MDIGETACTIVE, 0, 0)) == window->hwnd;
  if (window == activeWindow && window->shown && mdiFront) return;
  const bool normal = normalWindows.IndexOf(window) > 0;
  // A window in neither list is ignored.
  if (!normal && floatingWindows.IndexOf(window) == 0) return;
  // Taken before activeWindow is overwritten. It is null when a floating window was active, so
  // then nothing is deactivated below.
  CWindow* previous = normalWindows.IndexOf(activeWindow) > 0 ? activeWindow : nullptr;
  if (normal) normalWindows.MoveToFront(window);
  activeWindow = window;
  const bool wasHidden = !window->shown;
  if (wasHidden) window->Show();
  // The MDI client stacks and draws its active child in front: a document window becomes
  // that child, as a click on it makes it.
  if (window->mdiChild && mdiClient && !mdiFront)
    gWindowSystem->SendMessage(mdiClient, WM_MDIACTIVATE, static_cast<WParam>(window->hwnd), 0);
  gWindowSystem->BringWindowToTop(window->hwnd);
  gWindowSystem->EnableWindow(window->hwnd, true);
  gWindowSystem->SetActiveWindow(window->hwnd);
  // A floating window stops here, so the contents of the document window behind it stay active.
  if (window->floating) return;
  // A window just shown gets its background at once, so it does not stay blank until its first
  // paint message.
  if (wasHidden) {
    window->Prepare();
    Rect frame;
    window->GetFrame(frame);
    // A window whose native window has gone (its frame destroyed) has nothing to paint.
    if (CWindowDC* dc = window->GetDC()) dc->FillRect(frame, gWindowSystem->GetSysColor(COLOR_BTNFACE));
  }
  // Showing and activating send messages whose handlers may remove windows, so previous is used
  // only if a list still has it.
  if (previous && previous != window &&
      (normalWindows.IndexOf(previous) > 0 || floatingWindows.IndexOf(previous) > 0))
    previous->DeactivateContents();
  if (gInBackground && window->Director()) window->Director()->Activate();
}

void CDesktop::HideWindow(CWindow* window) {
  if (window->floating) {
    gWindowSystem->ShowWindow(window->hwnd, SW_HIDE);
    return;
  }
  CloseTips();  // what a tip pointed at goes with the window
  // The fade takes 2000 milliseconds, and AnimateWindow returns only when it is over.
  if (window->fadesOut) gWindowSystem->AnimateWindow(window->hwnd, 2000, AW_BLEND | AW_HIDE);
  else gWindowSystem->ShowWindow(window->hwnd, SW_HIDE);
  window->DisableAll();
  if (activeWindow != window) return;
  // Picks the frontmost window still marked shown. If the window being hidden still has its flag
  // set it may be found again, and the next test keeps it from being reactivated.
  activeWindow = FirstShownWindow();
  if (activeWindow && activeWindow != window) activeWindow->ActivateContents();
}

// Answers the active normal window and also stores it in activeWindow, so asking can change the
// state. A top-level window is matched directly; for a document window the system reports the
// frame, so the MDI client is asked for its active child. With neither, the first shown window is
// taken, or null.
CWindow* CDesktop::GetActiveWindowObject() {
  const Hwnd front = gWindowSystem->GetActiveWindow();
  for (std::int32_t i = 1; front && i <= normalWindows.Count(); ++i)
    if (At(normalWindows, i)->hwnd == front) return activeWindow = At(normalWindows, i);
  if (const Hwnd child = front ? static_cast<Hwnd>(gWindowSystem->SendMessage(mdiClient, WM_MDIGETACTIVE, 0, 0)) : 0)
    for (std::int32_t i = 1; i <= normalWindows.Count(); ++i)
      if (At(normalWindows, i)->hwnd == child) return activeWindow = At(normalWindows, i);
  return activeWindow = FirstShownWindow();
}

void CDesktop::UpdateAllWindows() {
  for (std::int32_t i = 1; i <= normalWindows.Count(); ++i) {
    CRegion update;
    // The last argument leaves the background unerased, since this only asks whether there is
    // anything to paint.
    if (gWindowSystem->GetUpdateRgn(At(normalWindows, i)->hwnd, update, false) != NULLREGION)
      gWindowSystem->UpdateWindow(At(normalWindows, i)->hwnd);
  }
}

void CDesktop::InvalidateWindow(CWindow* window) {
  if (!window->IsVisible()) return;
  window->Prepare();
  Rect frame;
  window->GetFrame(frame);
  gWindowSystem->InvalidateRect(window->hwnd, &frame, true);
}

void CDesktop::InvalidateAllWindows() {
  for (std::int32_t i = 1; i <= normalWindows.Count(); ++i) InvalidateWindow(At(normalWindows, i));
}

void CDesktop::RefreshAllPanes() {
  for (std::int32_t i = 1; i <= normalWindows.Count(); ++i) {
    CWindow* window = At(normalWindows, i);
    // Looks at the window's direct subviews only, not at panes nested deeper.
    for (std::int32_t j = 1; window->subviews && j <= window->subviews->Count(); ++j) {
      auto* pane = dynamic_cast<CPane*>(static_cast<CView*>(window->subviews->ItemAt(j)));
      if (!pane || !pane->pendingRefresh) continue;
      pane->Refresh();
      pane->pendingRefresh = false;
    }
  }
}

void CDesktop::UpdateMonitors() {
  // The union starts from this rectangle, so the result is never smaller. Monitors from -1280 to 0
  // and from 0 to 1920 across, the taller ending at 1080, give -1280, 0, 1920, 1080.
  Rect all{0, 0, 1024, 768};
  for (const MonitorInfo& m : gWindowSystem->Monitors())
    all = {std::min(all.left, m.monitor.left), std::min(all.top, m.monitor.top), std::max(all.right, m.monitor.right),
           std::max(all.bottom, m.monitor.bottom)};
  monitorRect = all;
}

void StaggerWindow(CWindow* window) {
  CDecorator& d = *gDecorator;
  // Counted even for a maximised window, which keeps its place and uses up no position.
  ++d.count;
  if (gWindowSystem->IsZoomed(window->hwnd)) return;
  gWindowSystem->SetWindowPos(window->hwnd, 0, d.h, d.v, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Five positions repeat: starting at 8, 26 with step 1, windows go to 8, 26, then 16, 48, then
  // 24, 70, then 32, 92, then 40, 114, and the next is at 8, 26 again.
  if (d.step == 5) {
    d.step = 1;
    d.h = 8;
    d.v = 26;
  } else {
    d.h = static_cast<std::int16_t>(d.h + 8);
    d.v = static_cast<std::int16_t>(d.v + 22);
    ++d.step;
  }
}

void CentreWindowOnScreen(CWindow* window) {
  Rect area;
  if (window->mdiChild) {
    const Rect client = gWindowSystem->GetWindowRect(gDesktop->mdiClient);
    // An MDI child is placed in the client's coordinates, so the area starts at 0, 0 wherever the
    // client lies on the screen.
    area = {0, 0, client.Width(), client.Height()};
  } else {
    // Other windows go to the monitor of the active window, or of the MDI client when none is
    // active.
    const Hwnd near = gWindowSystem->GetActiveWindow() ? gWindowSystem->GetActiveWindow() : gDesktop->mdiClient;
    MonitorInfo info;
    gWindowSystem->GetMonitorInfo(gWindowSystem->MonitorFromWindow(near, MONITOR_DEFAULTTONEAREST), info);
    area = info.work;
  }
  Rect r = gWindowSystem->GetWindowRect(window->hwnd);
  if (r.Height() > area.bottom) r = {r.left, std::max(r.top, area.top), r.right, std::min(r.bottom, area.bottom)};
  if (r.Width() > area.right) r = {std::max(r.left, area.left), r.top, std::min(r.right, area.right), r.bottom};
  const std::int32_t x = area.left + area.Width() / 2 - r.Width() / 2;
  // A third of the spare height goes above: a window 300 high in an area 900 high starts 200 below
  // the top and leaves 400 beneath.
  const std::int32_t y = area.top + (area.Height() - r.Height()) / 3;
  gWindowSystem->SetWindowPos(window->hwnd, 0, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), r.Width(),
                              r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void TileWindowsSideBySide(CWindow* first, CWindow* second) {
  for (CWindow* w : {first, second})
    if (gWindowSystem->IsIconic(w->hwnd) || gWindowSystem->IsZoomed(w->hwnd)) gWindowSystem->ShowWindow(w->hwnd, SW_RESTORE);
  Rect area;
  // The first window decides the area for both, so the two should be of the same kind.
  if (first->mdiChild) {
    area = gWindowSystem->GetClientRect(gDesktop->mdiClient);
  } else {
    area = {0, 0, gWindowSystem->GetSystemMetrics(SM_CXSCREEN), gWindowSystem->GetSystemMetrics(SM_CYSCREEN)};
  }
  Rect frame{0, 0, 0, 0};
  // Growing an empty rectangle leaves just the borders and title. SetBounds gets the sizes without
  // them, and the first window's frame serves for both.
  first->AdjustOuterRect(frame);
  const std::int32_t frameWidth = frame.Width(), frameHeight = frame.Height();
  const std::int32_t half = area.Width() / 2;
  gWindowSystem->SetWindowPos(first->hwnd, 0, area.left, area.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  gWindowSystem->SetWindowPos(second->hwnd, 0, area.left + half, area.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  first->SetBounds(half - frameWidth, area.Height() - frameHeight);
  // The second window takes the odd pixel: an area 1001 wide with frames of 16 gives half 500, so
  // the first gets 484 and the second 485.
  second->SetBounds(area.Width() - half - frameWidth, area.Height() - frameHeight);
}
