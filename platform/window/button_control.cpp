// "BUTTON" and "STATIC": push buttons (the default one with a dark rim), check boxes,
// radio buttons (automatic ones clear the others of their group), group boxes and
// owner-drawn buttons; static text. A press captures the pointer; the release inside
// clicks (BN_CLICKED), as Space does.
#include "platform/window/controls_internal.h"
#include "platform/window/mnemonics.h"
#include "platform/window/owner_draw.h"

namespace {

std::uint32_t Kind(CWindowSystem& ws, Hwnd h) { return ws.GetStyle(h) & BS_TYPEMASK; }

// The automatic radio buttons of h's group: its siblings from the WS_GROUP one before it
// to the next WS_GROUP one.
std::vector<Hwnd> RadioGroup(CWindowSystem& ws, Hwnd h) {
  std::vector<Hwnd> siblings = ws.GetChildren(ws.GetParent(h));
  std::sort(siblings.begin(), siblings.end());  // creation order: handles only grow
  std::vector<Hwnd> group;
  bool inGroup = false;
  for (Hwnd s : siblings) {
    // A WS_GROUP sibling of any class starts a new group: before h is met it drops what was
    // collected, after h it ends the search. With radio buttons A (WS_GROUP), B, C (WS_GROUP), D
    // in that order, B gives A and B, while D gives C and D.
    if (ws.GetStyle(s) & WS_GROUP) {
      if (inGroup && s != h) break;
      group.clear();
    }
    if (ws.GetClassName(s) == "BUTTON" && Kind(ws, s) == BS_AUTORADIOBUTTON) group.push_back(s);
    if (s == h) inGroup = true;
  }
  return group;
}

// Changes the check first and tells the parent last, so a BN_CLICKED handler that asks for the
// check gets the new one. BS_CHECKBOX and BS_RADIOBUTTON take the default case: a click only
// notifies, and their check changes by BM_SETCHECK.
void Click(CControls::State& state, Hwnd h) {
  CWindowSystem& ws = state.ws;
  int& flags = state.buttons[h];
  switch (Kind(ws, h)) {
    case BS_AUTOCHECKBOX: flags ^= BST_CHECKED; break;
    case BS_AUTORADIOBUTTON:
      // The group includes h itself, so its own bit is set only after the loop has cleared them
      // all.
      for (Hwnd other : RadioGroup(ws, h)) {
        state.buttons[other] &= ~BST_CHECKED;
        ws.InvalidateRect(other, nullptr, false);
      }
      state.buttons[h] |= BST_CHECKED;
      break;
    default: break;
  }
  ws.InvalidateRect(h, nullptr, false);
  NotifyParent(ws, h, BN_CLICKED);
}

void PaintButton(CControls::State& state, Hwnd h, CWindowDC& dc, const Rect& r) {
  CWindowSystem& ws = state.ws;
  const int flags = state.buttons[h];
  const std::uint32_t kind = Kind(ws, h);
  const std::string text = StripMnemonic(ws.GetWindowText(h));
  const ColourRef ink = ControlTextColour(ws, h);
  if (kind == BS_OWNERDRAW) {
    DrawItemStruct draw;
    draw.ctlType = ODT_BUTTON;
    draw.ctlId = static_cast<std::uint32_t>(ws.GetDlgCtrlID(h));
    draw.itemState = ((flags & BST_PUSHED) ? ODS_SELECTED : 0) | (ws.GetFocus() == h ? ODS_FOCUS : 0) |
                     (ws.IsWindowEnabled(h) ? 0 : ODS_DISABLED);
    draw.hwndItem = h;
    draw.dc = &dc;
    draw.rcItem = r;
    // The parent gets pointers to a local record and to the context being painted, good only
    // during this call. Nothing has been filled yet, so the parent has to paint the whole
    // rectangle.
    ws.SendMessage(ws.GetParent(h), WM_DRAWITEM, draw.ctlId, reinterpret_cast<LParam>(&draw));
    return;
  }
  dc.FillRect(r, ws.GetSysColor(COLOR_BTNFACE));
  dc.SetTextColor(ink);
  const Point extent = dc.GetTextExtent(text);
  if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) {
    Rect face = r;
    if (kind == BS_DEFPUSHBUTTON) {
      dc.FillRegion(CRegion(r), ws.GetSysColor(COLOR_WINDOWFRAME));
      face = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
      dc.FillRect(face, ws.GetSysColor(COLOR_BTNFACE));
    }
    DrawEdge3D(ws, dc, face, !(flags & BST_PUSHED));
    const int shift = (flags & BST_PUSHED) ? 1 : 0;
    dc.TextOut({face.left + (face.Width() - extent.x) / 2 + shift, face.top + (face.Height() - extent.y) / 2 + shift}, text);
    return;
  }
  if (kind == BS_GROUPBOX) {
    // The frame's top line runs through the middle of the caption's height. The caption's patch is
    // filled after the lines, cutting a gap two pixels wider than the text on each side.
    const int mid = extent.y / 2;
    dc.FillRect({r.left, r.top + mid, r.right, r.top + mid + 1}, ws.GetSysColor(COLOR_BTNSHADOW));
    dc.FillRect({r.left, r.top + mid, r.left + 1, r.bottom}, ws.GetSysColor(COLOR_BTNSHADOW));
    dc.FillRect({r.right - 1, r.top + mid, r.right, r.bottom}, ws.GetSysColor(COLOR_BTNSHADOW));
    dc.FillRect({r.left, r.bottom - 1, r.right, r.bottom}, ws.GetSysColor(COLOR_BTNSHADOW));
    dc.FillRect({r.left + 6, r.top, r.left + 10 + extent.x, r.top + extent.y}, ws.GetSysColor(COLOR_BTNFACE));
    dc.TextOut({r.left + 8, r.top}, text);
    return;
  }
  // Check boxes and radio buttons: a 13-pixel mark, then the text.
  const Rect box{r.left, r.top + (r.Height() - 13) / 2, r.left + 13, r.top + (r.Height() - 13) / 2 + 13};
  const bool radio = kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
  PenSpec rim;
  rim.colour = ws.GetSysColor(COLOR_BTNSHADOW);
  const PenSpec old = dc.SelectPen(rim);
  const BrushSpec oldBrush = dc.SelectBrush({false, ws.GetSysColor(COLOR_WINDOW)});
  if (radio) dc.RoundRect(box, 13, 13);
  else dc.Rectangle(box);
  // The context outlives this call and may be one that a WM_PRINTCLIENT sender passed in, so its
  // pen and brush go back as they were.
  dc.SelectPen(old);
  dc.SelectBrush(oldBrush);
  if (flags & BST_CHECKED) {
    if (radio) {
      // Four pixels off each side of the 13 leave a 5-pixel square as the dot.
      dc.FillRect({box.left + 4, box.top + 4, box.right - 4, box.bottom - 4}, ink);
    } else {
      PenSpec tick;
      tick.width = 2;
      tick.colour = ink;
      const PenSpec before = dc.SelectPen(tick);
      dc.Polyline({{box.left + 3, box.top + 6}, {box.left + 5, box.top + 9}, {box.left + 10, box.top + 3}});
      dc.SelectPen(before);
    }
  }
  dc.TextOut({box.right + 5, r.top + (r.Height() - extent.y) / 2}, text);
  // Inverts after the text is drawn, so that letters and background both flip, from two pixels
  // left of the text to two pixels right of it.
  if (ws.GetFocus() == h) dc.InvertRect({box.right + 3, r.top + (r.Height() - extent.y) / 2, box.right + 7 + extent.x, r.top + (r.Height() + extent.y) / 2});
}

// Runs behind the common procedure of RegisterControlClass, which keeps WM_NCDESTROY away from it:
// the lookup of flags creates a missing entry and would bring back the one just erased.
LResult ButtonProc(CControls::State& state, Hwnd h, std::uint32_t m, WParam wp, LParam lp) {
  CWindowSystem& ws = state.ws;
  int& flags = state.buttons[h];
  switch (m) {
    case WM_PAINT: PaintControl(ws, h, [&](CWindowDC& dc, const Rect& r) { PaintButton(state, h, dc, r); }); return 0;
    case BM_GETCHECK: return flags & BST_CHECKED;
    case BM_SETCHECK:
      // Only the exact value BST_CHECKED checks; any other clears. Unlike Click, this neither
      // clears the rest of a radio group nor notifies the parent.
      flags = (flags & ~BST_CHECKED) | (wp == static_cast<WParam>(BST_CHECKED) ? BST_CHECKED : 0);
      ws.InvalidateRect(h, nullptr, false);
      return 0;
    // A checked, pushed button with the focus answers 1 + 4 + 8 = 13.
    case BM_GETSTATE: return flags | (ws.GetFocus() == h ? 8 : 0);
    case BM_SETSTATE:
      flags = (flags & ~BST_PUSHED) | (wp ? BST_PUSHED : 0);
      ws.InvalidateRect(h, nullptr, false);
      return 0;
    case BM_CLICK: Click(state, h); return 0;
    case WM_LBUTTONDOWN:
      if (Kind(ws, h) == BS_GROUPBOX) return 0;
      ws.SetFocus(h);
      ws.SetCapture(h);
      flags |= BST_PUSHED;
      ws.InvalidateRect(h, nullptr, false);
      return 0;
    case WM_LBUTTONUP: {
      // A release counts only while h holds the capture that its own press took.
      if (ws.GetCapture() != h) return 0;
      ws.ReleaseCapture();
      const bool inside = ws.GetClientRect(h).Contains({XFromLParam(lp), YFromLParam(lp)});
      flags &= ~BST_PUSHED;
      ws.InvalidateRect(h, nullptr, false);
      // Click comes last: the parent may destroy the button while handling BN_CLICKED, and flags
      // would then refer to an erased entry.
      if (inside) Click(state, h);
      return 0;
    }
    case WM_KEYDOWN:
      if (wp == static_cast<WParam>(VK_SPACE)) Click(state, h);
      return 0;
    default: return ws.DefWindowProc(h, m, wp, lp);
  }
}

LResult StaticProc(CControls::State& state, Hwnd h, std::uint32_t m, WParam wp, LParam lp) {
  CWindowSystem& ws = state.ws;
  if (m != WM_PAINT) return ws.DefWindowProc(h, m, wp, lp);
  PaintControl(ws, h, [&](CWindowDC& dc, const Rect& r) {
    dc.FillRect(r, ws.GetSysColor(COLOR_BTNFACE));
    dc.SetTextColor(ControlTextColour(ws, h));
    const std::string text = ws.GetWindowText(h);
    int y = 0;
    std::size_t start = 0;
    // The test is <= so that an empty text or one ending in a newline still gets its last, empty
    // line. For "ab\nc" (size 4) the lines are 0 to 2 and 3 to 4; start then becomes 5 and the
    // loop ends.
    while (start <= text.size()) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      const std::string line = text.substr(start, end - start);
      const Point extent = dc.GetTextExtent(line);
      const std::uint32_t align = ws.GetStyle(h) & 3;
      const int x = align == SS_CENTER ? (r.Width() - extent.x) / 2 : align == SS_RIGHT ? r.Width() - extent.x : 0;
      dc.TextOut({x, y}, line);
      y += extent.y;
      start = end + 1;
    }
  });
  return 0;
}

}  // namespace

void RegisterButtonClasses(const SharedControlState& state) {
  RegisterControlClass(state, "BUTTON", ButtonProc);
  RegisterControlClass(state, "STATIC", StaticProc);
}
