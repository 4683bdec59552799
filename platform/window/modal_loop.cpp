#include "platform/window/modal_loop.h"

#include "platform/window/window_system.h"

bool GetModalMessage(CWindowSystem& ws, Msg& msg) {
  const int got = ws.GetMessage(msg);
  if (got > 0) return true;
  if (got == 0) ws.PostQuitMessage(static_cast<int>(msg.wParam));
  return false;
}
