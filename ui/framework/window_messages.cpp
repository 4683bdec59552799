// CWindow::HandleMessage: the layer's messages of a framework window turned into the
// framework's operations: creation, size changes that lay the panes out again, painting
// of every pane with the window's own background erasing, the close box, size limits,
// clicks and pointer movement for the view tree, keys for the current target, MDI
// activation. Anything else goes to the default procedure.
#include <cmath>

#include "foundation/app_flags.h"
#include "foundation/process_state.h"
#include "platform/ui_port.h"
#include "platform/window/controls.h"
#include "platform/window/owner_draw.h"
#include "platform/window/device_context.h"
#include "platform/window/region.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "foundation/dialog_utils.h"
#include "ui/framework/application.h"
#include "ui/framework/bartender.h"
#include "ui/framework/context_menu.h"
#include "ui/framework/control.h"
#include "ui/framework/desktop.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/director.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/gdi_drawing.h"
#include "ui/framework/key_characters.h"
#include "ui/framework/pane.h"
#include "ui/framework/window.h"

bool gLeftButtonPress = false;
std::int32_t gWheelScrollLines = 3;
bool gPlaceholderDrawn = false;
Hwnd gPaintingWindow = 0;
bool gOnlineHelp = true;
double gInterfaceZoom = 1.0;

namespace {

bool sPainting = false;  // a paint is in progress (re-entry is ignored)

const ProcessStateReset kReset([] {
  gLeftButtonPress = false;
  gWheelScrollLines = 3;
  gPlaceholderDrawn = false;
  gPaintingWindow = 0;
  gOnlineHelp = true;
  gInterfaceZoom = 1.0;
  sPainting = false;
});

// The framework control kept in a native control's user data, or null.
CControl* ControlOf(Hwnd hwnd) {
  if (!hwnd || !gWindowSystem->IsWindow(hwnd)) return nullptr;
  return dynamic_cast<CControl*>(reinterpret_cast<CView*>(gWindowSystem->GetUserData(hwnd)));
}

CView* ViewOf(Hwnd hwnd) { return reinterpret_cast<CView*>(gWindowSystem->GetUserData(hwnd)); }

// Whether the window lies in a floating window, a palette: one that never takes the keys'
// target from the window it stands beside.
bool InFloatingWindow(Hwnd hwnd) {
  if (!hwnd || !gDesktop || !gWindowSystem->IsWindow(hwnd)) return false;
  const Hwnd top = gWindowSystem->GetTopLevel(hwnd);
  for (std::int32_t i = 1; i <= gDesktop->floatingWindows.Count(); ++i)
    if (const auto* window = static_cast<const CWindow*>(gDesktop->floatingWindows.ItemAt(i)); window->hwnd == top)
      return window->floating;
  return false;
}

// The panes that paint their own background, or are opaque, below view (window coordinates).
void CollectErasing(CView* view, CRegion& opaque, CRegion& excluded) {
  for (std::int32_t i = 1; view->subviews && i <= view->subviews->Count(); ++i) {
    auto* pane = dynamic_cast<CPane*>(static_cast<CView*>(view->subviews->ItemAt(i)));
    if (!pane || !pane->shown) continue;
    const Rect frame = pane->frame.Offset(-pane->originH, -pane->originV);
    if (pane->opaque) opaque.Add(frame);
    else CollectErasing(pane, opaque, excluded);
    if (!pane->drawsOwnBackground) continue;
    if (pane->eraseOnce) {
      pane->eraseOnce = false;
      continue;
    }
    CRegion own;
    own.Add(frame);
    pane->AdjustEraseRegion(own);
    excluded.Add(own);
  }
}

// The child window of parent whose control id is id (the owner of an owner-drawn line).
Hwnd ChildWithId(Hwnd parent, std::uint32_t id) {
  for (const Hwnd child : gWindowSystem->GetChildren(parent))
    if (static_cast<std::uint32_t>(gWindowSystem->GetDlgCtrlID(child)) == id) return child;
  return 0;
}

// A 'key' the window passes to the target as a character code (0: read it from the event).
int MappedKey(WParam key) {
  switch (key) {
    case VK_LEFT: return kLeftArrowChar;
    case VK_RIGHT: return kRightArrowChar;
    case VK_UP: return kUpArrowChar;
    case VK_DOWN: return kDownArrowChar;
    case VK_DELETE: return 127;
    case VK_BACK: case VK_CLEAR: case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME: case VK_INSERT:
    case VK_HELP: case VK_F5: case VK_F6:
      return 0;
    default:
      return -1;
  }
}

}  // namespace

std::intptr_t CWindow::DefaultProc(const CMachineEvent& event) {
  if (mdiChild) return gWindowSystem->DefMDIChildProc(hwnd, event.message, event.wParam, event.lParam);
  return gWindowSystem->DefWindowProc(hwnd, event.message, event.wParam, event.lParam);
}

std::intptr_t CWindow::HandleMessage(const CMachineEvent& event) {
  switch (event.message) {
    case WM_CREATE:
      GetFrame(lastClient);
      if (CWindowDC* dc = GetDC()) dc->SelectFont(StandardFont());
      return 0;
    case WM_SIZE:
      Resized(event);
      break;
    case WM_PAINT:
      return Paint(event);
    case WM_ERASEBKGND:
    case WM_DESTROY:
      return 0;
    case WM_KILLFOCUS: {
      // The target gives up the keys as the focus leaves its window, unless the focus goes
      // to the frame or to a palette (the display may focus a palette when a window above
      // the document window closes): the keys come back to the target from there.
      CDirector* director = Director();
      const Hwnd to = static_cast<Hwnd>(event.wParam);
      if (gGopher && director && gGopher == director->savedTarget && to != gApplicationFrame && !InFloatingWindow(to))
        gGopher->ResignTarget();
      break;
    }
    case WM_CLOSE:
      return CloseBox();
    case WM_DRAWITEM:
      return DrawOwnerItem(event);
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MeasureItemStruct*>(event.lParam);
      if (!measure || (measure->ctlType != ODT_LISTBOX && measure->ctlType != ODT_COMBOBOX)) break;
      measure->itemHeight = static_cast<std::uint32_t>(ScaledUp(kOwnerDrawnLineHeight));
      return 1;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NotifyHeader*>(event.lParam);
      if (CControl* control = header ? ControlOf(header->hwndFrom) : nullptr) control->ControlNotify(header->code);
      return 0;
    }
    case WM_HELP:
      if (gOnlineHelp && gApplication) gApplication->DoCommand(kHelpCommand);
      return 0;
    case WM_SYSCHAR:
      if (!gModalRunning || !Director()) break;
      Director()->DoKeyDown(static_cast<std::int16_t>(event.wParam), event);
      return 0;
    case WM_COMMAND:
      if (event.lParam == 0) {
        // An alert's Help button asks its owner for the help command: the application's.
        if (LowWord(event.wParam) != kHelpCommand || !gApplication) break;
        gApplication->DoCommand(kHelpCommand);
        return 0;
      }
      if (CControl* control = ControlOf(static_cast<Hwnd>(event.lParam))) control->ControlCommand(HighWord(event.wParam));
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (CControl* control = ControlOf(static_cast<Hwnd>(event.lParam))) {
        control->HandleMessage(event);
        return 0;
      }
      break;
    case WM_MOUSEWHEEL:
      return Wheel(event);
    case WM_PALETTECHANGED:
      for (std::int32_t i = 1; subviews && i <= subviews->Count(); ++i)
        static_cast<CView*>(subviews->ItemAt(i))->HandleMessage(event);
      break;
    case WM_GETMINMAXINFO:
      return LimitTrackSize(event);
    case WM_KEYDOWN: {
      const int code = MappedKey(event.wParam);
      if (code < 0) break;
      gClickCount = 0;
      CBureaucrat* receiver = gGopher ? gGopher : supervisor;
      if (receiver) receiver->DoKeyDown(static_cast<std::int16_t>(code), event);
      return 0;
    }
    case WM_CHAR: {
      gClickCount = 0;
      CBureaucrat* receiver = gGopher && gGopher != gApplication ? gGopher : supervisor;
      if (receiver) receiver->DoKeyDown(static_cast<std::int16_t>(event.wParam), event);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (gWindowBeingDisposed == hwnd) return 0;
      gLatestMouse = event.where;
      MouseMoved(event.where, nullptr);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDOWN:
      if (gMouseButtonDown || (event.message == WM_RBUTTONDOWN && gDesktop->GetActiveWindowObject() != this)) break;
      return MouseDown(event);
    case WM_RBUTTONUP:
      if (gDesktop->GetActiveWindowObject() != this || gLeftButtonPress) break;
      return MouseUp(event);
    case WM_LBUTTONUP:
      return MouseUp(event);
    case WM_MDIACTIVATE:
      if (static_cast<Hwnd>(event.wParam) == hwnd) DeactivateContents();
      if (static_cast<Hwnd>(event.lParam) != hwnd) break;
      return MDIActivate(event);
    default:
      break;
  }
  return DefaultProc(event);
}

// Lays the panes out again for the new client size; each follows its sizing rules.
void CWindow::Resized(const CMachineEvent& event) {
  Prepare();
  if (disposing) return;
  if (event.wParam == SIZE_RESTORED) gWindowSystem->InvalidateRect(hwnd, nullptr, true);
  Rect frame;
  GetFrame(frame);
  SetBounds(frame.Width(), frame.Height());
  GetFrame(frame);
  if (!gNoRelayout && subviews) {
    const Rect delta{0, 0, frame.Width() - lastClient.Width(), frame.Height() - lastClient.Height()};
    CRegion kept;
    gWindowSystem->GetUpdateRgn(hwnd, kept, true);
    for (std::int32_t i = 1; subviews && i <= subviews->Count(); ++i) {
      auto* pane = dynamic_cast<CPane*>(static_cast<CView*>(subviews->ItemAt(i)));
      if (!pane || pane->pinned || pane == contentPane) continue;
      gFollowingEnclosure = true;
      pane->FollowEnclosure(delta);
      gFollowingEnclosure = false;
    }
    Prepare();
    gWindowSystem->InvalidateRgn(hwnd, kept, true);
  }
  lastClient = frame;
}

std::intptr_t CWindow::CloseBox() {
  if (closable) {
    // The close may dispose the window and its director: the registration tells.
    CDirector* director = Director();
    if (!director) return 0;
    AddLiveForm(director);
    const bool agreed = director->ConfirmClose(false);
    if (ReleaseLiveForm(director) || !agreed) return 0;
    director->Close(false);
  } else if (!HeadlessFlag) {
    SysBeep();
  }
  return 0;
}

std::intptr_t CWindow::DrawOwnerItem(const CMachineEvent& event) {
  const auto* draw = reinterpret_cast<const DrawItemStruct*>(event.lParam);
  if (draw && (draw->ctlType == ODT_LISTBOX || draw->ctlType == ODT_COMBOBOX || draw->ctlType == ODT_BUTTON))
    if (CControl* control = ControlOf(draw->ctlType == ODT_BUTTON ? draw->hwndItem : ChildWithId(hwnd, draw->ctlId)))
      control->DrawOwnerItem(*draw);
  return 1;
}

// The window cannot be made smaller than its minimum, nor kept from its first size.
std::intptr_t CWindow::LimitTrackSize(const CMachineEvent& event) {
  DefaultProc(event);
  auto* info = reinterpret_cast<MinMaxInfo*>(event.lParam);
  Rect outer{0, 0, minWidth, minHeight};
  gWindowSystem->AdjustWindowRectEx(outer, gWindowSystem->GetStyle(hwnd), false, gWindowSystem->GetExStyle(hwnd));
  info->minTrackSize = {outer.Width(), outer.Height()};
  if (initialOuter.right > initialOuter.left) {
    info->maxTrackSize.x = std::max(info->maxTrackSize.x, initialOuter.Width());
    info->maxTrackSize.y = std::max(info->maxTrackSize.y, initialOuter.Height());
  }
  return 0;
}

std::intptr_t CWindow::MouseDown(const CMachineEvent& event) {
  gWindowSystem->SetCapture(hwnd);
  gMouseButtonDown = true;
  gLeftButtonPress = event.message == WM_LBUTTONDOWN;
  Prepare();
  gLatestMouse = event.where;
  DispatchClick(event.where, event);
  gLastMouseDown = event;
  return 0;
}

std::intptr_t CWindow::MouseUp(const CMachineEvent& event) {
  gWindowSystem->ReleaseCapture();
  gLatestMouse = event.where;
  gMouseButtonDown = false;
  if (gLastClickedView) gLastClickedView->DoMouseUp(event);
  gLastMouseUp = event;
  // A right click asks the pane for its context menu once this event is done.
  if (auto* pane = dynamic_cast<CPane*>(gLastClickedView);
      event.message == WM_RBUTTONUP && pane && pane->HasContextMenu() && gApplication)
    gApplication->PostChore(
        new CContextMenuChore(pane, {event.where.x + pane->originH, event.where.y + pane->originV}, event));
  return 0;
}

// This window becomes the active document window.
std::intptr_t CWindow::MDIActivate(const CMachineEvent& event) {
  ActivateContents();
  const std::intptr_t result = DefaultProc(event);
  gDesktop->activeWindow = this;
  gDesktop->normalWindows.MoveToFront(this);
  if (gWindowSystem->GetParent(gWindowSystem->GetFocus()) != hwnd) gWindowSystem->SetFocus(hwnd);
  return result;
}

std::intptr_t CWindow::Paint(const CMachineEvent& event) {
  if (disposing) return DefaultProc(event);
  if (sPainting) return 0;
  sPainting = true;
  Prepare();
  PaintStruct paint;
  CWindowDC* dc = gWindowSystem->BeginPaint(hwnd, paint);
  if (dc && paint.erase) {
    CRegion opaque, excluded;
    CollectErasing(this, opaque, excluded);
    CRegion face;
    face.Add(paint.rcPaint);
    face.XorWith(opaque);
    dc->SetWindowOrg({0, 0});
    dc->RemoveClip();
    dc->FillRegion(opaque, gWindowSystem->GetSysColor(COLOR_WINDOW));
    face.Subtract(excluded);
    dc->FillRegion(face, gWindowSystem->GetSysColor(COLOR_BTNFACE));
  }
  if (ShouldDeferPainting(this) && !deferredRegion) deferredRegion = new CRegion;
  if (AlertsOnScreen != 0 && deferredRegion) {
    // Nothing is drawn behind an alert: the area is painted once the alert goes
    // (FlushInvalidRegions), as BeginPaint has taken it from the update region.
    deferredRegion->Add(paint.region);
    gPlaceholderDrawn = true;
  }
  for (std::int32_t i = 1; dc && AlertsOnScreen == 0 && subviews && i <= subviews->Count(); ++i)
    if (auto* pane = dynamic_cast<CPane*>(static_cast<CView*>(subviews->ItemAt(i)))) pane->DrawSubpane(paint.rcPaint);
  gWindowSystem->EndPaint(hwnd, paint);
  sPainting = false;
  return 0;
}

std::intptr_t CWindow::Wheel(const CMachineEvent& event) {
  Prepare();
  const Point point = gWindowSystem->ScreenToClient(hwnd, gWindowSystem->GetCursorPos());
  gLatestMouse = point;
  MouseMoved(point, nullptr);
  CView* target = this;
  while (CView* inner = target->FindSubviewAt(point, true)) target = inner;
  const auto delta = static_cast<std::int16_t>(HighWord(event.wParam));
  if (wheelAccumulator * delta < 0) wheelAccumulator = delta;
  else wheelAccumulator += delta;
  if (std::abs(wheelAccumulator) >= kWheelDelta) {
    if (gWheelScrollLines < 0) {
      if (wheelAccumulator < 0) target->PageDown();
      else target->PageUp();
    } else {
      target->ScrollWheel(true, -(wheelAccumulator / kWheelDelta) * gWheelScrollLines);
    }
    wheelAccumulator %= kWheelDelta;
  }
  return 1;
}

double UIScaleFactor() {
  int dpi = 96;
  if (gWindowSystem && gApplicationFrame && gWindowSystem->IsWindow(gApplicationFrame))
    dpi = gWindowSystem->GetDpiForWindow(gApplicationFrame);
  return gInterfaceZoom * dpi / 96.0;
}

std::int32_t ScaledUp(double pixels) { return static_cast<std::int32_t>(std::ceil(pixels * UIScaleFactor() - 1e-9)); }

bool ShouldDeferPainting(const CWindow* window) {
  if (AlertsOnScreen != 0) return true;
  return gPaintingWindow != 0 && window && window->hwnd != gPaintingWindow;
}

void FlushInvalidRegions() {
  if (!gPlaceholderDrawn || !gDesktop) {
    gPlaceholderDrawn = false;
    return;
  }
  for (std::int32_t i = 1; i <= gDesktop->normalWindows.Count(); ++i) {
    auto* window = static_cast<CWindow*>(gDesktop->normalWindows.ItemAt(i));
    if (!window->deferredRegion) continue;
    window->Prepare();
    gWindowSystem->InvalidateRgn(window->hwnd, *window->deferredRegion, true);
    delete window->deferredRegion;
    window->deferredRegion = nullptr;
  }
  gPlaceholderDrawn = false;
}

void RegisterFrameworkWindowClasses() {
  const WndProc route = [](CWindowSystem& ws, Hwnd h, std::uint32_t m, WParam wp, LParam lp) -> LResult {
    if (m == WM_NCCREATE) {
      auto* create = reinterpret_cast<CreateStruct*>(lp);
      if (create && create->createParams) ws.SetUserData(h, reinterpret_cast<std::intptr_t>(create->createParams));
    }
    CView* view = ViewOf(h);
    if (!view) return ws.DefWindowProc(h, m, wp, lp);
    if (!view->hwnd) view->hwnd = h;  // messages of the creation come before CreateWindow answers
    Msg msg;
    msg.hwnd = h;
    msg.message = m;
    msg.wParam = wp;
    msg.lParam = lp;
    msg.time = ws.GetMessageTime();
    msg.pt = ws.GetCursorPos();
    return view->HandleMessage(CMachineEvent::From(msg));
  };
  for (const char* name : {"QDRXMDIChild", "QDRXModal", "QDRXTool", "QDRXPane", "BVsl", "FORM", "RCHN", "CREP", "ADF"}) {
    WindowClass windowClass;
    windowClass.name = name;
    windowClass.style = CS_OWNDC;
    windowClass.background = COLOR_BTNFACE + 1;
    windowClass.proc = route;
    gWindowSystem->RegisterClass(windowClass);
  }
}
