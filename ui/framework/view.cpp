#include "ui/framework/view.h"

#include <cstdio>

#include "foundation/app_flags.h"
#include "foundation/process_state.h"
#include "platform/window/window_system.h"
#include "ui/framework/desktop.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/toolkit_books.h"
#include "ui/framework/wait_cursor.h"

CView* gLastClickedView = nullptr;
std::int16_t gClickCount = 0;
CMachineEvent gLastMouseDown;
CMachineEvent gLastMouseUp;
CView* gDrawingView = nullptr;
bool gMouseButtonDown = false;
Point gLatestMouse;

namespace {
const ProcessStateReset kReset([] {
  gLastClickedView = nullptr;
  gClickCount = 0;
  gLastMouseDown = {};
  gLastMouseUp = {};
  gDrawingView = nullptr;
  gMouseButtonDown = false;
  gLatestMouse = {};
});

CView* SubviewAt(const CList* list, std::int32_t position) { return static_cast<CView*>(list->ItemAt(position)); }
}  // namespace

void CView::Init(CView* newEnclosure, CBureaucrat* newSupervisor) {
  supervisor = newSupervisor;
  if (newEnclosure) hwnd = newEnclosure->hwnd;
  enclosure = newEnclosure;
  subviews = nullptr;
  shown = active = wantsClicks = false;
}

void CView::Dispose() {
  if (subviews) {
    CList* going = subviews;
    subviews = nullptr;
    going->DisposeAll();
  }
  if (enclosure && enclosure->subviews) enclosure->subviews->Remove(this);
  enclosure = nullptr;
  if (gLastClickedView == this) gLastClickedView = nullptr;
  if (gDrawingView == this) gDrawingView = nullptr;
  CBureaucrat::Dispose();
}

bool CView::IsVisible() const {
  if (!shown) return false;
  return enclosure ? enclosure->IsVisible() : true;
}

void CView::GetOrigin(std::int32_t& h, std::int32_t& v) const { h = v = 0; }

void CView::GetInterior(Rect&) const {}

void CView::Show() {
  shown = true;
  if (ownsWindow && hwnd) {
    gWindowSystem->ShowWindow(hwnd, SW_SHOWNORMAL);
    gWindowSystem->EnableWindow(hwnd, active);
  }
}

void CView::Hide() {
  shown = false;
  if (ownsWindow && hwnd) gWindowSystem->ShowWindow(hwnd, SW_HIDE);
  if (gGopher == this) gGopher = supervisor;
}

void CView::EnableAll() {
  active = true;
  if (ownsWindow && hwnd) gWindowSystem->EnableWindow(hwnd, true);
  for (std::int32_t i = 1; subviews && i <= subviews->Count(); ++i) {
    CView* sub = SubviewAt(subviews, i);
    if (!sub->shown || !sub->active) continue;
    sub->active = false;
    sub->EnableAll();
  }
}

void CView::DisableAll() {
  active = false;
  if (ownsWindow && hwnd) gWindowSystem->EnableWindow(hwnd, false);
  for (std::int32_t i = 1; subviews && i <= subviews->Count(); ++i) {
    CView* sub = SubviewAt(subviews, i);
    if (!sub->shown) continue;
    const bool was = sub->active;
    sub->DisableAll();
    sub->active = was;
  }
  if (gGopher == this) gGopher = supervisor;
}

CView* CView::FindSubviewAt(Point point, bool clicksOnly) const {
  for (std::int32_t i = subviews ? subviews->Count() : 0; i >= 1; --i) {
    CView* sub = SubviewAt(subviews, i);
    if (!sub->shown || !sub->Contains(point)) continue;
    return !clicksOnly || sub->wantsClicks ? sub : nullptr;
  }
  return nullptr;
}

bool CView::DispatchClick(Point point, const CMachineEvent& event) {
  if (CView* sub = FindSubviewAt(point, true)) return sub->DispatchClick(point, event);
  const bool again = event.message == WM_LBUTTONDOWN && gLastClickedView == this &&
                     event.time - gLastMouseUp.time < kDoubleClickTicks &&
                     IsNearLastClick(gLastMouseDown.where, event.where);
  gClickCount = again ? static_cast<std::int16_t>(gClickCount + 1) : 1;
  ToolkitBooks().NoteClicks(gClickCount);  // what a script's Clicks() answers
  gLastClickedView = this;
  Prepare();
  std::int32_t h = 0, v = 0;
  GetOrigin(h, v);
  return DoClick({point.x + h, point.y + v}, event);
}

void CView::MouseMoved(Point point, const CRegion* region) {
  if (CView* sub = FindSubviewAt(point, false)) {
    sub->MouseMoved(point, region);
    return;
  }
  AdjustCursor(point, region);
}

void CView::AdjustCursor(Point, const CRegion*) {
  if (HeadlessFlag) return;
  ResetBusyCursor();
}

void CView::AddSubview(CView* view) {
  if (!subviews) {
    subviews = new CList;
    subviews->Init();
  }
  subviews->Append(view);
}

void CView::Prepare() { gDrawingView = this; }

std::string CView::DumpTree(int depth) const {
  std::string out(static_cast<std::size_t>(depth) * 2, ' ');
  out += Describe() + "\n";
  for (std::int32_t i = 1; subviews && i <= subviews->Count(); ++i) out += SubviewAt(subviews, i)->DumpTree(depth + 1);
  return out;
}

std::string CView::Describe() const {
  char text[48];
  std::snprintf(text, sizeof text, "CView %p", static_cast<const void*>(this));
  return text;
}

CView* CView::TopView() {
  CView* view = this;
  while (view->enclosure && view->enclosure != gDesktop) view = view->enclosure;
  return view;
}

bool CView::IsEnabledInChain(const CView* view) {
  for (; view; view = view->enclosure)
    if (!view->active) return false;
  return true;
}
