/*
 * Places a native size grip at its enclosure's bottom-right corner and keeps it lowest in the
 * z-order. Create and ScrollBy both end in SendToBottom, so neither leaves the grip above its
 * siblings.
 */
#include "ui/framework/size_box.h"

#include "platform/window/controls.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"

void CSizeBox::Create(CView* newEnclosure, CBureaucrat* newSupervisor) {
  if (!newEnclosure || !gWindowSystem) return;
  const Rect client = gWindowSystem->GetClientRect(newEnclosure->hwnd);
  // With client.right 300 and w 17, the left edge is 284 and the right edge 301.
  const std::int32_t w = GetSysMetricValue(SM_CXVSCROLL), h = GetSysMetricValue(SM_CYHSCROLL);
  // Its right edge one pixel past the corner, its bottom on it.
  InitPane(newEnclosure, newSupervisor, static_cast<std::int16_t>(w), static_cast<std::int16_t>(h),
           client.right - w + 1, client.bottom - h, FIXEDRIGHT, FIXEDBOTTOM);
  shown = active = activeLook = true;
  MakeControlWindow("SCROLLBAR", "", SBS_SIZEGRIP, 1);
  SendToBottom();
}

void CSizeBox::ScrollBy(std::int32_t dh, std::int32_t dv, bool redraw) {
  CControl::ScrollBy(dh, dv, redraw);
  SendToBottom();
}

void CSizeBox::SendToBottom() {
  // Skipped while there is no native window; the flags make the zero position and size ignored.
  if (NativeWindow())
    gWindowSystem->SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
}
