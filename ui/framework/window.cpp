#include "ui/framework/window.h"

#include <cstdio>

#include "foundation/failure.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/window/device_context.h"
#include "platform/window/region.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "ui/framework/desktop.h"
#include "ui/framework/director.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/item_help.h"
#include "ui/framework/pane.h"

bool gActivating = false;
CWindow* gLastCreatedWindow = nullptr;
Hwnd gWindowBeingDisposed = 0;
bool gModalRunning = false;
bool gFollowingEnclosure = false;
bool gNoRelayout = false;

namespace {

const ProcessStateReset kReset([] {
  gActivating = false;
  gLastCreatedWindow = nullptr;
  gWindowBeingDisposed = 0;
  gModalRunning = false;
  gFollowingEnclosure = false;
  gNoRelayout = false;
});

constexpr const char kModifiedMark[] = " \xE2\x80\xA2";  // " •"

std::string CutTo255(const std::string& text) { return CutUTF8(text, 255); }

}  // namespace

CDirector* CWindow::Director() const { return static_cast<CDirector*>(supervisor); }

CWindowDC* CWindow::GetDC() const { return hwnd ? gWindowSystem->GetDC(hwnd) : nullptr; }

void CWindow::InitDrawingState() {
  if (CWindowDC* dc = GetDC()) drawing.back = dc->GetBkColor();
  drawing.fore = 0;
  drawing.penPattern = 1;
  drawing.penWidth = 1;
  drawing.penDirty = true;
  if (!floating) gMouseButtonDown = false;
}

void CWindow::InitPlain(CWindow* window, CDirector* director) {
  window->supervisor = director;
  window->minWidth = window->minHeight = window->maxWidth = window->maxHeight = 0;
  window->savedLeft = window->savedTop = 0;
  window->subviews = nullptr;
  window->shown = window->active = false;
  window->enclosure = gDesktop;
  window->closable = true;
  CreateParams params;
  params.className = "QDRXMDIChild";
  params.title = "A Window";
  params.style = 0x020000C8;
  params.cx = 500;
  params.cy = 300;
  params.parent = gDesktop->mdiClient;
  params.param = window;
  window->mdiChild = true;
  window->hwnd = gWindowSystem->CreateMDIWindow(params);
  window->title = params.title;
  window->wantsClicks = true;
  gDesktop->AddWindow(window);
  window->InitDrawingState();
}

void CWindow::Dispose() {
  gWindowBeingDisposed = hwnd;
  disposing = true;
  gMouseButtonDown = false;
  if (shown) Hide();
  if (subviews) {
    CList* going = subviews;
    subviews = nullptr;
    going->DisposeAll();
  }
  contentPane = nullptr;
  if (gDesktop) gDesktop->RemoveWindow(this);
  enclosure = nullptr;
  delete deferredRegion;
  deferredRegion = nullptr;
  if (hwnd && gWindowSystem->IsWindow(hwnd)) {
    gWindowSystem->SetUserData(hwnd, 0);
    if (mdiChild && gDesktop) gWindowSystem->SendMessage(gDesktop->mdiClient, WM_MDIDESTROY, hwnd, 0);
    else gWindowSystem->DestroyWindow(hwnd);
  }
  if (!floating) {
    gMouseButtonDown = false;
    gClickCount = 0;
  }
  if (gLastCreatedWindow == this) gLastCreatedWindow = nullptr;
  CView::Dispose();
  gWindowBeingDisposed = 0;
}

void CWindow::GetInterior(Rect& r) const {
  GetFrame(r);
  r = {r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
}

void CWindow::GetFrame(Rect& r) const {
  const Rect client = hwnd ? gWindowSystem->GetClientRect(hwnd) : Rect{};
  r = {0, 0, client.Width(), client.Height()};
}

bool CWindow::Contains(Point p) const {
  Rect frame;
  GetFrame(frame);
  return p.x >= frame.left && p.x <= frame.right && p.y >= frame.top && p.y <= frame.bottom;
}

void CWindow::Show() {
  if (shown) return;
  shown = true;
  if (floating) {
    gWindowSystem->ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    return;
  }
  CloseTips();  // a tip of another window would now lie over this one
  gWindowSystem->ShowWindow(hwnd, firstShowCommand ? firstShowCommand : SW_SHOW);
  firstShowCommand = 0;
  CWindow* previous = gDesktop->activeWindow;
  gDesktop->activeWindow = gDesktop->FirstShownWindow();
  if (gDesktop->activeWindow != this) return;
  if (previous && previous != this && !previous->floating) previous->DeactivateContents();
  ActivateContents();
}

void CWindow::Hide() {
  if (!shown) return;
  Prepare();
  // A window whose native window has gone (its frame destroyed first) has nothing to paint.
  if (CWindowDC* dc = fadesOut ? nullptr : GetDC()) {
    Rect frame;
    GetFrame(frame);
    dc->FillRect(frame, gWindowSystem->GetSysColor(COLOR_BTNFACE));
  }
  shown = false;
  if (gGopher == this) gGopher = supervisor;
  gDesktop->HideWindow(this);
}

void CWindow::EnableAll() { ActivateContents(); }

void CWindow::DisableAll() { DeactivateContents(); }

void CWindow::ActivateContents() {
  if (disposing || active) return;
  gActivating = true;
  CView::EnableAll();
  if (Director()) Director()->Activate();
  gActivating = false;
}

void CWindow::DeactivateContents() {
  if (disposing || !active) return;
  gActivating = true;
  CView::DisableAll();
  if (Director()) Director()->Deactivate();
  gActivating = false;
}

bool CWindow::DispatchClick(Point point, const CMachineEvent& event) {
  Prepare();
  return CView::DispatchClick(point, event);
}

void CWindow::MouseMoved(Point point, const CRegion* region) {
  Rect frame;
  GetFrame(frame);
  if (point.x < frame.left + 4 || point.y < frame.top + 4 || point.x > frame.right - 4 || point.y > frame.bottom - 4)
    return;
  CView::MouseMoved(point, region);
}

void CWindow::Prepare() {
  gDrawingView = this;
  CWindowDC* dc = GetDC();
  if (!dc) return;
  dc->SetWindowOrg({0, 0});
  Rect frame;
  GetFrame(frame);
  dc->SelectClipRect(frame);
}

void CWindow::ClientToDesktop(Rect& r) const {
  std::vector<Point> corners{{r.left, r.top}, {r.right, r.bottom}};
  gWindowSystem->MapWindowPoints(hwnd, mdiChild && gDesktop ? gDesktop->mdiClient : 0, corners);
  r = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

std::string CWindow::Describe() const {
  char text[320];
  std::snprintf(text, sizeof text, "CWindow \"%s\"", title.c_str());
  return text;
}

void CWindow::SetSizeRect(std::int32_t minW, std::int32_t minH, std::int32_t maxW, std::int32_t maxH) {
  minWidth = minW;
  minHeight = minH;
  maxWidth = maxW;
  maxHeight = maxH;
}

void CWindow::Resize() { BV_FAIL("Resize not supported"); }

void CWindow::AdjustOuterRect(Rect& r) const {
  gWindowSystem->AdjustWindowRectEx(r, gWindowSystem->GetStyle(hwnd), false, gWindowSystem->GetExStyle(hwnd));
}

void CWindow::SetBounds(std::int32_t width, std::int32_t height) {
  if (mSettingBounds) return;
  const auto w16 = [](std::int32_t v) { return static_cast<std::int16_t>(v); };
  std::int16_t w = w16(width), h = w16(height);
  w = std::max(std::min(w, w16(maxWidth)), w16(minWidth));
  h = std::max(std::min(h, w16(maxHeight)), w16(minHeight));
  mSettingBounds = true;
  Rect outer{0, 0, w, h};
  AdjustOuterRect(outer);
  gWindowSystem->SetWindowPos(hwnd, 0, 0, 0, outer.Width(), outer.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  mSettingBounds = false;
  if (contentPane) contentPane->FitToEnclosure(true, true);
}

void CWindow::Select(CWindow* window) {
  if (!window->shown) gActivating = true;
  gDesktop->SelectWindow(window);
  window->shown = true;
  gActivating = false;
}

void CWindow::HideFloating() {
  if (!shown) return;
  shown = false;
  gWindowSystem->ShowWindow(hwnd, SW_HIDE);
  if (gGopher == this) gGopher = supervisor;
  const Rect outer = gWindowSystem->GetWindowRect(hwnd);
  savedLeft = outer.left;
  savedTop = outer.top;
  const Rect monitors = gDesktop->monitorRect;
  gWindowSystem->SetWindowPos(hwnd, 0, monitors.right + 15000, monitors.bottom + 5000, 0, 0,
                              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindow::ShowFloating() {
  if (shown) return;
  shown = true;
  gWindowSystem->SetWindowPos(hwnd, 0, savedLeft, savedTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindow::SetTitle(CWindow* window, const std::string& text) {
  window->title = CutTo255(text);
  gWindowSystem->SetWindowText(window->hwnd, window->title);
}

std::string CWindow::GetTitle(const CWindow* window) { return CutTo255(gWindowSystem->GetWindowText(window->hwnd)); }

void CWindow::SetModifiedMark(CWindow* window, bool marked) {
  const std::string before = GetTitle(window);
  std::string title = before;
  const std::string mark = kModifiedMark;
  if (title.size() >= mark.size() && title.compare(title.size() - mark.size(), mark.size(), mark) == 0)
    title.resize(title.size() - mark.size());
  if (marked && title.size() + mark.size() <= 255) title += mark;
  if (title != before) SetTitle(window, title);
}

void CWindow::SetTitleFromFileSpec(CWindow* window, const std::string& path, bool keepMark) {
  const std::size_t slash = path.find_last_of('/');
  SetTitle(window, slash == std::string::npos ? path : path.substr(slash + 1));
  if (!keepMark) SetModifiedMark(window, false);
}
