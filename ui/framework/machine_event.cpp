#include "ui/framework/machine_event.h"

CMachineEvent CMachineEvent::From(const Msg& msg) {
  CMachineEvent event;
  event.hwnd = msg.hwnd;
  event.message = msg.message;
  event.wParam = msg.wParam;
  event.lParam = msg.lParam;
  event.time = msg.time;
  event.where = msg.pt;
  if (msg.message == WM_KEYDOWN || msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
    event.kind = kKey;
  } else if (msg.message >= WM_MOUSEMOVE && msg.message <= 521) {
    event.kind = kMouse;
    event.where = {XFromLParam(msg.lParam), YFromLParam(msg.lParam)};
  }
  return event;
}
