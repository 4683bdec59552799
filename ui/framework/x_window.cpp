/*
 * Makes a form's window from its header and keeps its size within limits and on a grid of rows.
 * CreateXWindow sets the object's fields, adds it to the desktop and then creates the layer window
 * in one of four ways. Afterwards the sizing methods share the limits, rowHeight and rowOffset: a
 * height is on the grid when it is rowOffset plus whole rows, and SetRowHeight and
 * SetMinSizeFromFrame snap the limits to the same grid. Zoom sizes through SetBounds, so a zoomed
 * window keeps to the grid too.
 */
#include "ui/framework/x_window.h"

#include "foundation/process_state.h"
#include "foundation/spelling.h"
#include "foundation/pstring.h"
#include "platform/window/menus.h"
#include "platform/window/window_system.h"
#include "ui/framework/desktop.h"
#include "ui/framework/director.h"
#include "ui/framework/framework_layer.h"

bool gCompositedWindows = true;

namespace {

const ProcessStateReset kReset([] { gCompositedWindows = true; });

// CreateXWindow treats these forms as modal even when their director does not run modally, and
// clears their system menu style.
bool IsDebuggerForm(std::int16_t id) { return id == 3024 || id == 3025 || id == 3026; }

const char* MdiClassFor(const CDirector* director) {
  switch (director->GetFormID()) {
    case 3006:
      return director->GetWindowClassKind() ? "BVsl" : "QDRXMDIChild";
    case 3113:
    case 3115:
      return "FORM";
    case 19252:
      return "RCHN";
    case 25799:
      return "CREP";
    case 32266:
      return "ADF";
    default:
      return "QDRXMDIChild";
  }
}

std::string Localised(const std::string& text) {
  Str255 p;
  StringToPStr(text, p);
  LocaliseSpelling(p);
  return PStrToString(p);
}

}  // namespace

void CreateXWindow(CXWindow* window, bool floating, CDirector* director, FormHeader& header) {
  window->minWidth = window->minHeight = 0;
  window->savedLeft = window->savedTop = 0;
  window->subviews = nullptr;
  window->shown = window->active = window->wantsClicks = false;
  window->enclosure = gDesktop;
  window->maxWidth = 7680;
  window->maxHeight = 4800;
  window->supervisor = director;
  window->floating = floating;
  const bool debugger = IsDebuggerForm(director->GetFormID());
  const bool modal = director->RunsModally() || debugger;
  if (header.kind == 2053) header.kind = 5;
  window->kind = header.kind;
  window->minIsDesignSize = (header.flags & 0x40) != 0;
  // Bit 0x40 alone is enough: a window whose minimum is its design size can be resized. Flags of
  // 13 (1 + 4 + 8) give a closable, resizable window without that minimum.
  window->resizable = (header.flags & 0x04) || (header.flags & 0x40);
  window->closable = (header.flags & 0x01) != 0;

  std::uint32_t style = header.kind == 2 ? WS_BORDER : header.kind == 5 ? 0x00C40000u : 0x00CD0000u;
  if (modal || floating) style &= ~(WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  if (!window->resizable) style &= ~(WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  if (!window->closable || debugger) style &= ~WS_SYSMENU;
  std::uint32_t exStyle = modal ? WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CONTROLPARENT
                                : (gCompositedWindows ? WS_EX_COMPOSITED : 0u);

  // The header gives the content's size, so the frame is added to it. Floating windows work out
  // their own rectangle further down.
  Rect outer{header.bounds.left, header.bounds.top, header.bounds.right, header.bounds.bottom};
  // A modal window is a top-level pop-up (whose frame a desktop may draw), a document window a child.
  if (!floating) gWindowSystem->AdjustWindowRectEx(outer, modal ? style | WS_POPUP : style | WS_CHILD, false, exStyle);
  // The object keeps the title as written; only the layer window shows the localised spelling.
  window->title = header.title;
  const std::string shownTitle = Localised(header.title);

  window->wantsClicks = true;
  gDesktop->AddWindow(window);
  window->rowHeight = 1;
  window->rowOffset = 0;
  if (!floating) window->minWidth = window->minHeight = 33;
  gLastCreatedWindow = window;

  CreateParams params;
  params.title = shownTitle;
  params.param = window;
  params.style = style;
  params.exStyle = exStyle;
  params.cx = outer.Width();
  params.cy = outer.Height();
  if (!modal && !floating) {
    window->mdiChild = true;
    params.className = MdiClassFor(director);
    params.parent = gDesktop->mdiClient;
    window->hwnd = gWindowSystem->CreateMDIWindow(params);
    window->initialOuter = gWindowSystem->GetWindowRect(window->hwnd);
  } else if (!floating) {
    params.className = "QDRXModal";
    params.style |= WS_POPUP;
    params.parent = gApplicationFrame;
    window->hwnd = gWindowSystem->CreateWindowEx(params);
  } else if (header.kind == 2) {
    params.className = "QDRXTool";
    params.style = WS_POPUP | WS_BORDER;
    params.exStyle = WS_EX_TOPMOST;
    params.x = header.bounds.left;
    params.y = header.bounds.top;
    params.cx = header.bounds.right - header.bounds.left;
    params.cy = header.bounds.bottom - header.bounds.top;
    params.parent = gApplicationFrame;
    window->hwnd = gWindowSystem->CreateWindowEx(params);
  } else {
    params.className = "QDRXTool";
    // The caption and system menu come back whatever was cleared above; the SetStyle call at the
    // end takes the system menu off again when the window is not closable. The rectangle is
    // adjusted with these final styles.
    params.style = style | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    params.exStyle = WS_EX_OVERLAPPEDWINDOW | (gModalRunning ? WS_EX_TOPMOST : 0u);
    Rect tool{header.bounds.left, header.bounds.top, header.bounds.right, header.bounds.bottom};
    gWindowSystem->AdjustWindowRectEx(tool, params.style, false, params.exStyle);
    params.x = tool.left;
    params.y = tool.top;
    params.cx = tool.Width();
    params.cy = tool.Height();
    params.parent = gApplicationFrame;
    window->hwnd = gWindowSystem->CreateWindowEx(params);
  }
  if (!window->closable) gWindowSystem->SetStyle(window->hwnd, gWindowSystem->GetStyle(window->hwnd) & ~WS_SYSMENU);
  window->InitDrawingState();
}

void CXWindow::SnapLimitsToRows() {
  // Division drops the partial row: with rows of 16 and an offset of 4, a minimum of 110 becomes 6
  // * 16 + 4 = 100. rowHeight must not be 0, which SetRowHeight sees to.
  minHeight = minHeight / rowHeight * rowHeight + rowOffset;
  maxHeight = maxHeight / rowHeight * rowHeight + rowOffset;
}

void CXWindow::SetSizeRect(std::int32_t minW, std::int32_t minH, std::int32_t maxW, std::int32_t maxH) {
  if (!minIsDesignSize) {
    CWindow::SetSizeRect(minW, minH, maxW, maxH);
    return;
  }
  // Callers can raise the design minimum but not lower it.
  minWidth = std::max(minW, minWidth);
  minHeight = std::max(minH, minHeight) / rowHeight * rowHeight + rowOffset;
  maxHeight = maxHeight / rowHeight * rowHeight + rowOffset;
  maxWidth = maxW;
}

void CXWindow::Resize() {
  if (resizable) CWindow::Resize();
}

void CXWindow::SetBounds(std::int32_t width, std::int32_t height) {
  // With rows of 16 and an offset of 8, a height of 215 gives 13 rows and so 216. The minimum wins
  // if the limits cross.
  const std::int32_t rows = std::max(minHeight, std::min(height, maxHeight)) / rowHeight;
  CWindow::SetBounds(width, rows * rowHeight + rowOffset);
}

void CXWindow::SetRowHeight(CXWindow* window, std::int16_t n) {
  const std::int16_t old = window->rowHeight;
  window->rowHeight = std::max<std::int16_t>(n, 1);
  Rect frame;
  window->GetFrame(frame);
  // The first real row height takes the present height as lying on the grid: 200 with rows of 16
  // gives an offset of 200 % 16 = 8, and 12 * 16 + 8 is 200 again. Later changes keep the offset
  // and resize the window instead.
  if (old == 1) window->rowOffset = static_cast<std::int16_t>(frame.Height() % window->rowHeight);
  else window->SetBounds(frame.Width(), frame.Height());
  window->SnapLimitsToRows();
}

void CXWindow::SetMinSizeFromFrame(CXWindow* window, Point delta, bool keepLarger) {
  if (window->minIsDesignSize) return;
  Rect frame;
  window->GetFrame(frame);
  // A frame of 300 by 200 less a delta of (20, 10) asks for 280 by 190; with keepLarger, each side
  // can only be raised.
  const std::int32_t w = frame.Width() - delta.x, h = frame.Height() - delta.y;
  if (!keepLarger || w > window->minWidth) window->minWidth = w;
  if (!keepLarger || h > window->minHeight) window->minHeight = h;
  window->SnapLimitsToRows();
}

void CXWindow::Zoom() {
  // A maximised or minimised document window is restored first, also when the zoom is then left to
  // the director.
  if (mdiChild && (gWindowSystem->IsZoomed(hwnd) || gWindowSystem->IsIconic(hwnd)))
    gWindowSystem->SendMessage(gDesktop->mdiClient, WM_MDIRESTORE, hwnd, 0);
  if (zoomByCommand) {
    if (Director()) Director()->DoCommand(kZoomByCommand);
    return;
  }
  if (!resizable) return;
  Prepare();
  const Rect clientArea = gWindowSystem->GetClientRect(gDesktop->mdiClient);
  Rect wanted{0, 0, 5000, 5000};
  if (idealSize) {
    idealSize(this, wanted);
    if (wanted.top == -1) wanted.top = 0;
  }
  WindowPlacement placement;
  gWindowSystem->GetWindowPlacement(hwnd, placement);
  AdjustOuterRect(wanted);
  // Adding the frame moved the corner, so the outer rectangle is put back at the window's normal
  // top left.
  wanted = wanted.Offset(placement.normalPosition.left - wanted.left, placement.normalPosition.top - wanted.top);
  // Moved inside the client area, then cut to it: a window zoomed to its ideal size (5000
  // pixels square without one) fills the client area and never reaches past it.
  if (wanted.right > clientArea.right) wanted = wanted.Offset(clientArea.right - wanted.right, 0);
  if (wanted.bottom > clientArea.bottom) wanted = wanted.Offset(0, clientArea.bottom - wanted.bottom);
  if (wanted.left < clientArea.left) wanted = wanted.Offset(clientArea.left - wanted.left, 0);
  if (wanted.top < clientArea.top) wanted = wanted.Offset(0, clientArea.top - wanted.top);
  wanted = wanted.Intersect(clientArea);
  // The frame's own size, taken off because SetBounds wants the content's: if it adds 16 by 39, an
  // outer 1000 by 700 gives 984 by 661, before the height snaps to rows.
  Rect inner{0, 0, 0, 0};
  AdjustOuterRect(inner);
  SetBounds(wanted.Width() - inner.Width(), wanted.Height() - inner.Height());
  gWindowSystem->SetWindowPos(hwnd, 0, wanted.left, wanted.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (floating) gDesktop->SelectWindow(this);
}
