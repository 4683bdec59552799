/*
 * Builds pop-ups from a screen rectangle and turns one GetMessage result into go on or stop for a
 * nested loop.
 */
#include "platform/window/modal_loop.h"

#include "platform/window/window_system.h"

Hwnd CreateTrackedPopup(CWindowSystem& ws, const char* className, const Rect& screen, Hwnd owner) {
  CreateParams p;
  p.className = className;
  p.style = WS_POPUP | WS_BORDER;
  p.exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
  p.x = screen.left;
  p.y = screen.top;
  p.cx = screen.Width();
  p.cy = screen.Height();
  p.parent = owner;
  return ws.CreateWindowEx(p);
}

void AllowAnySize(LParam minMaxInfo) { reinterpret_cast<MinMaxInfo*>(minMaxInfo)->minTrackSize = {1, 1}; }

bool GetModalMessage(CWindowSystem& ws, Msg& msg) {
  const int got = ws.GetMessage(msg);
  if (got > 0) return true;
  // wParam carries the exit code of WM_QUIT, so the outer loop ends with the same code.
  if (got == 0) ws.PostQuitMessage(static_cast<int>(msg.wParam));
  return false;
}
