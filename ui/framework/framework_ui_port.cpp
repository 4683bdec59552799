#include "ui/framework/framework_ui_port.h"

#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/wait_cursor.h"

void CFrameworkUIPort::ProgressBegin(const std::string&) { SpinBusyCursor(); }

bool CFrameworkUIPort::ProgressUpdate(int, const std::string&) {
  SpinBusyCursor();
  return !UserWantsAbort();
}

void CFrameworkUIPort::ProgressEnd() { StopBusyCursor(); }

bool CFrameworkUIPort::KeyIsDown(int key) {
  if (!gWindowSystem) return HeadlessUIPort::KeyIsDown(key);
  switch (key) {
    case kKeyShift: return gWindowSystem->GetAsyncKeyState(VK_SHIFT) < 0;
    case kKeyControl: return gWindowSystem->GetAsyncKeyState(VK_CONTROL) < 0;
    case kKeyOption: return gWindowSystem->GetAsyncKeyState(VK_MENU) < 0;
    case kKeyMouseButton: return gWindowSystem->GetAsyncKeyState(VK_LBUTTON) < 0;
    default: return false;
  }
}
