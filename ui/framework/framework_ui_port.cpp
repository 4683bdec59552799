/*
 * Sends alerts and questions to alert boxes when a window system is installed and HeadlessFlag is
 * off, and otherwise to the HeadlessUIPort base. Progress calls drive the busy cursor, and both
 * ProgressUpdate and StopRequested ask UserWantsAbort whether to stop.
 */
#include "ui/framework/framework_ui_port.h"

#include "foundation/app_flags.h"
#include "ui/framework/alert_box.h"

#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/wait_cursor.h"

int CFrameworkUIPort::Alert(const AlertRequest& request) {
  if (HeadlessFlag || !gWindowSystem) return HeadlessUIPort::Alert(request);
  return ShowAlertBox(request);
}

int CFrameworkUIPort::Question(const std::string& text, const std::vector<std::string>& answers, int defaultAnswer) {
  // An empty list or more than three answers also takes the headless path.
  if (HeadlessFlag || !gWindowSystem || answers.empty() || answers.size() > 3)
    return HeadlessUIPort::Question(text, answers, defaultAnswer);
  AlertRequest request;
  request.message = text;
  request.kind = 1;
  request.buttons = answers;
  const int answer = ShowAlertBox(request);
  // Answers count from 1. With two answers, a result of 0 or 3 falls outside 1 to 2 and gives
  // defaultAnswer.
  return answer >= 1 && answer <= static_cast<int>(answers.size()) ? answer : defaultAnswer;
}

void CFrameworkUIPort::ProgressBegin(const std::string&) { SpinBusyCursor(); }

bool CFrameworkUIPort::ProgressUpdate(int, const std::string&) {
  SpinBusyCursor();
  return !UserWantsAbort();
}

void CFrameworkUIPort::ProgressEnd() { StopBusyCursor(); }

bool CFrameworkUIPort::StopRequested() { return UserWantsAbort(); }

bool CFrameworkUIPort::KeyIsDown(int key) {
  if (!gWindowSystem) return HeadlessUIPort::KeyIsDown(key);
  // GetAsyncKeyState sets the top bit of its signed result while a key is down, hence the tests
  // for a negative value.
  switch (key) {
    case kKeyShift: return gWindowSystem->GetAsyncKeyState(VK_SHIFT) < 0;
    case kKeyControl: return gWindowSystem->GetAsyncKeyState(VK_CONTROL) < 0;
    case kKeyOption: return gWindowSystem->GetAsyncKeyState(VK_MENU) < 0;
    case kKeyMouseButton: return gWindowSystem->GetAsyncKeyState(VK_LBUTTON) < 0;
    default: return false;
  }
}
