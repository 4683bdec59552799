#include "ui/framework/inert_controls.h"

#include "platform/window/device_context.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "ui/framework/control.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/window.h"

namespace {

InertControlMaker gInertMaker = nullptr;

}  // namespace

void SetInertControlMaker(InertControlMaker maker) { gInertMaker = maker; }

CPane* MakeInertControl(CView* parent, CForm& form, const CTemplate& item, const Rect& place) {
  return gInertMaker ? gInertMaker(parent, form, item, place) : nullptr;
}

void DrawInertControl(CPane& control) {
  CWindow* top = control.TopWindow();
  CWindowDC* dc = top ? top->GetDC() : nullptr;
  if (!dc) return;
  const int saved = dc->SaveDC();
  control.Prepare();
  control.Draw(control.frame);
  auto* native = dynamic_cast<CControl*>(&control);
  if (native && native->NativeWindow()) {
    // The native control paints its client area from (0, 0): there is where it stands in
    // the window (a popup's box right of its label), inside the thin frame of a bordered
    // control (an edit text's), which the window draws round it.
    const Hwnd own = native->NativeWindow();
    const Rect box = gWindowSystem->GetWindowRect(own);
    const Point outer = gWindowSystem->ScreenToClient(top->hwnd, {box.left, box.top});
    const Point inner = gWindowSystem->ScreenToClient(top->hwnd, gWindowSystem->ClientToScreen(own, {0, 0}));
    if (outer.x != inner.x || outer.y != inner.y) {
      dc->SetWindowOrg({0, 0});
      dc->FillRect({outer.x, outer.y, outer.x + box.Width(), outer.y + box.Height()},
                   gWindowSystem->GetSysColor(COLOR_WINDOWFRAME));
    }
    dc->SetWindowOrg({-inner.x, -inner.y});
    gWindowSystem->SendMessage(own, WM_PRINTCLIENT, reinterpret_cast<WParam>(dc), 0);
  }
  dc->RestoreDC(saved);
}
