/*
 * Registers the control classes and gives them one common window procedure, which deals with
 * destruction, erasing, printing and repainting before it hands a message to the class's own
 * handler. The handlers share one State, kept alive by every registered procedure. They paint
 * through PaintControl, which chooses between the window and a print target, and report to the
 * parent through the two notify helpers.
 */
#include "platform/window/controls.h"

#include "platform/window/controls_internal.h"

CControls::CControls(CWindowSystem& ws, MClipboard& clipboard)
    : mWs(ws), mState(std::make_shared<State>(ws, clipboard)) {
  RegisterButtonClasses(mState);
  RegisterEditClass(mState);
  RegisterListClasses(mState);
  RegisterRangeClasses(mState);
  RegisterTabClass(mState);
  RegisterCalendarClass(mState);
}

CControls::~CControls() = default;

MClipboard& CControls::Clipboard() { return mState->clipboard; }

Hwnd CControls::Create(const char* className, std::string_view text, std::uint32_t style, const Rect& rect,
                       Hwnd parent, std::intptr_t id) {
  CreateParams p;
  p.className = className;
  p.title = std::string(text);
  p.style = style | WS_CHILD | WS_VISIBLE;
  p.x = rect.left;
  p.y = rect.top;
  p.cx = rect.Width();
  p.cy = rect.Height();
  p.parent = parent;
  p.id = id;
  return mWs.CreateWindowEx(p);
}

namespace {

// The context a WM_PRINTCLIENT paints into while the control's own painting runs.
CWindowDC* gPrintTarget = nullptr;

}  // namespace

void RegisterControlClass(const std::shared_ptr<CControls::State>& shared, const char* name, ControlHandler handler) {
  WindowClass c;
  c.name = name;
  c.style = CS_OWNDC;
  c.background = COLOR_BTNFACE + 1;
  c.proc = [shared, handler](CWindowSystem& ws, Hwnd h, std::uint32_t m, WParam wp, LParam lp) -> LResult {
    CControls::State& state = *shared;
    // Erases h from every map, since this procedure doesn't know which kind of control it serves;
    // erasing an absent key does nothing. The handler is passed over because its own lookup could
    // create the entry again.
    if (m == WM_NCDESTROY) {
      state.edits.erase(h);
      state.lists.erase(h);
      state.ranges.erase(h);
      state.tabs.erase(h);
      state.calendars.erase(h);
      state.buttons.erase(h);
      return ws.DefWindowProc(h, m, wp, lp);
    }
    if (m == WM_ERASEBKGND) return 1;  // controls paint every pixel
    // Reuses the handler's WM_PAINT code: PaintControl sees gPrintTarget and draws there. The
    // former target is put back afterwards, so a print started inside another one doesn't end the
    // outer one. A null context paints nothing.
    if (m == WM_PRINTCLIENT) {
      CWindowDC* const before = gPrintTarget;
      gPrintTarget = reinterpret_cast<CWindowDC*>(wp);
      if (gPrintTarget) handler(state, h, WM_PAINT, 0, 0);
      gPrintTarget = before;
      return 0;
    }
    if (m == WM_SETFOCUS || m == WM_KILLFOCUS || m == WM_ENABLE) ws.InvalidateRect(h, nullptr, false);
    return handler(state, h, m, wp, lp);
  };
  shared->ws.RegisterClass(c);
}

void NotifyParent(CWindowSystem& ws, Hwnd control, int code) {
  const Hwnd parent = ws.GetParent(control);
  if (parent == 0) return;
  ws.SendMessage(parent, WM_COMMAND, MakeWParam(static_cast<int>(ws.GetDlgCtrlID(control)), code),
                 static_cast<LParam>(control));
}

// The address of header goes out as lParam, so when it is the first member of a larger record,
// such as NmSelChange, the parent can reach the rest of it. Returns the parent's answer, or 0
// without a parent, which for TCN_SELCHANGING lets the tab change.
LResult NotifyParentByHeader(CWindowSystem& ws, Hwnd control, NotifyHeader& header, int code) {
  header.hwndFrom = control;
  header.idFrom = ws.GetDlgCtrlID(control);
  header.code = code;
  const Hwnd parent = ws.GetParent(control);
  if (parent == 0) return 0;
  return ws.SendMessage(parent, WM_NOTIFY, static_cast<WParam>(header.idFrom), reinterpret_cast<LParam>(&header));
}

// Draws a full one-pixel ring, then half of a second ring inside it: bottom and right when raised,
// top and left when sunken. The bottom and right lines come later and so own the corners they
// share with the others.
void DrawEdge3D(CWindowSystem& ws, CWindowDC& dc, const Rect& r, bool raised) {
  const ColourRef light = ws.GetSysColor(COLOR_BTNHIGHLIGHT), dark = ws.GetSysColor(COLOR_BTNSHADOW);
  const ColourRef topLeft = raised ? light : dark, bottomRight = raised ? dark : light;
  dc.FillRect({r.left, r.top, r.right, r.top + 1}, topLeft);
  dc.FillRect({r.left, r.top, r.left + 1, r.bottom}, topLeft);
  dc.FillRect({r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  dc.FillRect({r.right - 1, r.top, r.right, r.bottom}, bottomRight);
  const Rect in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  const ColourRef innerDark = ws.GetSysColor(COLOR_3DDKSHADOW);
  if (raised) {
    dc.FillRect({in.left, in.bottom - 1, in.right, in.bottom}, dark);
    dc.FillRect({in.right - 1, in.top, in.right, in.bottom}, dark);
  } else {
    dc.FillRect({in.left, in.top, in.right, in.top + 1}, innerDark);
    dc.FillRect({in.left, in.top, in.left + 1, in.bottom}, innerDark);
  }
}

void PaintControl(CWindowSystem& ws, Hwnd h, const std::function<void(CWindowDC&, const Rect&)>& paint) {
  if (gPrintTarget) {  // WM_PRINTCLIENT: into the caller's context, the update region untouched
    paint(*gPrintTarget, ws.GetClientRect(h));
    return;
  }
  PaintStruct ps;
  // EndPaint runs even when BeginPaint gives no context, so the two calls stay paired.
  if (CWindowDC* dc = ws.BeginPaint(h, ps)) paint(*dc, ws.GetClientRect(h));
  ws.EndPaint(h, ps);
}

ColourRef ControlTextColour(CWindowSystem& ws, Hwnd h) {
  return ws.GetSysColor(ws.IsWindowEnabled(h) ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
}
