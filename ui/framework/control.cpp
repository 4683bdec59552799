/*
 * Keeps a built-in child window in step with the pane that wraps it. MakeControlWindow creates the
 * child and makes hwnd the control's own; from then on NativeWindow answers it, and showing,
 * enabling, scrolling and sizing act on pane and child together. While ownsWindow is false, hwnd
 * may belong to another window, so the methods ask NativeWindow before they touch the child.
 */
#include "ui/framework/control.h"

#include <cctype>
#include <memory>

#include "foundation/pstring.h"
#include "platform/window/controls.h"
#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/toolkit_books.h"
#include "ui/framework/window.h"

// The child may already have gone with its parent window, hence IsWindow. The user data is cleared
// first, so that messages sent during the destruction find no pointer to this pane.
void CControl::Dispose() {
  if (ownsWindow && hwnd && gWindowSystem->IsWindow(hwnd)) {
    gWindowSystem->SetUserData(hwnd, 0);
    gWindowSystem->DestroyWindow(hwnd);
  }
  ownsWindow = false;
  CPane::Dispose();
}

Hwnd CControl::MakeControlWindow(const char* className, const std::string& title, std::uint32_t style, std::intptr_t id) {
  if (!gControls || !enclosure) return 0;
  const Hwnd parent = enclosure->hwnd;
  // The origin is the negated position in the parent: originH -20, originV -30, width 80 and
  // height 20 give the rectangle 20, 30, 100, 50.
  const Rect place{-originH, -originV, -originH + width, -originV + height};
  const Hwnd native = gControls->Create(className, title, style | WS_CHILD | (shown ? WS_VISIBLE : 0u), place, parent, id);
  if (!native) return 0;
  if (!shown) gWindowSystem->ShowWindow(native, SW_HIDE);
  // The address is stored as that of the CView part, so a reader must take it back as a CView*
  // before casting further down.
  gWindowSystem->SetUserData(native, reinterpret_cast<std::intptr_t>(static_cast<CView*>(this)));
  hwnd = native;
  ownsWindow = true;
  gWindowSystem->EnableWindow(native, active);
  return native;
}

void CControl::ForwardFormKeys(bool mnemonics) {
  const Hwnd native = NativeWindow();
  if (!native) return;
  // The previous procedure is known only once SetWindowProc returns, after the handler was made,
  // so both share one slot that is filled then.
  auto previous = std::make_shared<WndProc>();
  *previous = gWindowSystem->SetWindowProc(
      native, [this, previous, mnemonics](CWindowSystem& ws, Hwnd h, std::uint32_t m, WParam wp, LParam lp) -> LResult {
        const bool formKey = wp == static_cast<WParam>(VK_RETURN) || wp == static_cast<WParam>(VK_ESCAPE) ||
                             wp == static_cast<WParam>(VK_TAB);
        // Letters and digits are the buttons' mnemonics: the form matches them.
        const bool mnemonic = mnemonics && m == WM_CHAR && wp < 128 && std::isalnum(static_cast<int>(wp));
        // The key down of these keys has already gone to DoKeyDown; the rest of the stroke is
        // swallowed so that the native control does not see half a key.
        if ((m == WM_CHAR || m == WM_KEYUP) && formKey) return 0;
        if ((m != WM_KEYDOWN || !formKey) && !mnemonic) return ws.CallWindowProc(*previous, h, m, wp, lp);
        Msg msg;
        msg.hwnd = h;
        msg.message = m;
        msg.wParam = wp;
        msg.lParam = lp;
        msg.time = ws.GetMessageTime();
        msg.pt = ws.GetCursorPos();
        DoKeyDown(static_cast<std::int16_t>(wp), CMachineEvent::From(msg));
        return 0;
      });
}

void CControl::PlaceNativeWindow(bool repaint) {
  if (NativeWindow()) gWindowSystem->MoveWindow(hwnd, -originH, -originV, width, height, repaint);
}

void CControl::Show() {
  if (shown) return;
  Prepare();
  if (NativeWindow()) {
    gWindowSystem->ShowWindow(hwnd, SW_SHOWNORMAL);
    gWindowSystem->EnableWindow(hwnd, active);
  }
  CPane::Show();
}

void CControl::Hide() {
  if (!shown) return;
  Prepare();
  if (NativeWindow()) gWindowSystem->ShowWindow(hwnd, SW_HIDE);
  CPane::Hide();
}

void CControl::EnableAll() {
  if (active) return;
  active = true;
  // The flag is already changed here, so a hidden control that is made again or shown later passes
  // the right state to EnableWindow.
  if (gActivating || !shown) return;
  Prepare();
  if (NativeWindow() && (!enclosure || hwnd != enclosure->hwnd)) gWindowSystem->EnableWindow(hwnd, true);
  if (drawsOwnBackground) Refresh();
  else DrawAll(visibleRect);
}

void CControl::DisableAll() {
  if (!active) return;
  active = false;
  if (gActivating || !shown) return;
  Prepare();
  // A handle equal to the enclosure's is left alone, since disabling it would cut off input to
  // everything inside.
  if (NativeWindow() && (!enclosure || hwnd != enclosure->hwnd)) gWindowSystem->EnableWindow(hwnd, false);
  if (drawsOwnBackground) Refresh();
  else DrawAll(visibleRect);
}

void CControl::Activate() {
  // Set before EnableAll, which may draw at once.
  activeLook = true;
  EnableAll();
}

void CControl::Deactivate() {
  activeLook = false;
  DisableAll();
}

void CControl::ScrollBy(std::int32_t dh, std::int32_t dv, bool redraw) {
  CPane::ScrollBy(dh, dv, redraw);
  PlaceNativeWindow(true);
  InvalidateRect(frame);
}

void CControl::ChangeSize(const Rect& delta, bool redraw) {
  CPane::ChangeSize(delta, redraw);
  PlaceNativeWindow(false);
}

// With enclosure origin 0, interior 0 to 200, originH -20, frame.left 0 and width 80, the shifted
// interior is -20 to 180: moveH is -20 and growH is 180 - 80 + 20 = 120, making the width 200.
void CControl::FitToEnclosure(bool horizontal, bool vertical) {
  if (!enclosure) return;
  Rect interior;
  enclosure->GetInterior(interior);
  std::int32_t h = 0, v = 0;
  enclosure->GetOrigin(h, v);
  interior = interior.Offset(originH - h, originV - v);
  AdjustFitRect(interior);
  const std::int32_t moveH = horizontal ? interior.left - frame.left : 0;
  const std::int32_t moveV = vertical ? interior.top - frame.top : 0;
  const std::int32_t growH = horizontal ? interior.right - width - interior.left : 0;
  const std::int32_t growV = vertical ? interior.bottom - height - interior.top : 0;
  // The CPane versions are called directly, so the native window moves once, at the end, and not
  // after each step.
  CPane::ScrollBy(moveH, moveV, false);
  CPane::ChangeSize({0, 0, growH, growV}, false);
  PlaceNativeWindow(false);
}

void CControl::Draw(const Rect&) {
  if (ToolkitBooks().WindowsCompositing() || !selfDrawn || !NativeWindow()) return;
  // RDW_UPDATENOW paints before RedrawWindow returns. With the flag down, a DrawAll that arrives
  // meanwhile ends in the test above and does not start another redraw.
  selfDrawn = false;
  gWindowSystem->RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_INVALIDATE);
  selfDrawn = true;
}

void CControl::DrawAll(const Rect& r) {
  Prepare();
  if (selfDrawn) DrawInTopWindow(r);
  else Draw(r);
}

void CControl::DrawInTopWindow(const Rect& r) {
  CWindow* top = TopWindow();
  if (!top) return;
  const Hwnd own = hwnd;
  const bool owns = ownsWindow;
  // With hwnd borrowed and ownsWindow false, NativeWindow answers 0 during Draw, so drawing code
  // cannot mistake the top window for the control's own. Both must be restored afterwards, or
  // Dispose would miss the child.
  hwnd = top->hwnd;
  ownsWindow = false;
  Prepare();
  Draw(r);
  hwnd = own;
  ownsWindow = owns;
}

void CControl::SetValue(std::int16_t value) {
  if (NativeWindow()) gWindowSystem->SendMessage(hwnd, BM_SETSTATE, static_cast<WParam>(value), 0);
}

std::int16_t CControl::GetValue() {
  if (!NativeWindow()) return 0;
  return static_cast<std::int16_t>(gWindowSystem->SendMessage(hwnd, BM_GETSTATE, 0, 0));
}

void CControl::SetTitle(const std::string& title) {
  if (NativeWindow()) gWindowSystem->SetWindowText(hwnd, title);
}

void CControl::SetTitleC(const char* title) {
  Str255 p;
  CToPStr(title ? title : "", p, 255);
  SetTitle(PStrToString(p));
}

void CControl::ControlCommand(int code) {
  switch (code) {
    case BN_CLICKED:
      Hit(true);
      break;
    case 3:  // CBN_SETFOCUS
    // Code 6 is also BN_SETFOCUS, so a button that reports its focus becomes the target here too.
    case 6:  // CBN_EDITUPDATE
      BecomeTarget();
      break;
    default:
      break;
  }
}
