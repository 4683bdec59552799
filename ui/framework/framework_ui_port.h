// The UI port of the windowed program: alerts and questions show as alert boxes owned by
// the front window (alert_box.h); long operations that report progress spin the busy
// cursor and can be stopped with Escape; key states are the window layer's. Password
// requests are still answered as a headless run answers them until the password window
// comes.
#pragma once

#include "platform/ui_port.h"

class CFrameworkUIPort : public HeadlessUIPort {
 public:
  int Alert(const AlertRequest& request) override;
  // The answers as the buttons of an alert (at most three); the default answer when no
  // box can be shown.
  int Question(const std::string& text, const std::vector<std::string>& answers, int defaultAnswer) override;
  void ProgressBegin(const std::string& title) override;
  // Spins the busy cursor; false when the user pressed Escape.
  bool ProgressUpdate(int percent, const std::string& text) override;
  void ProgressEnd() override;
  bool KeyIsDown(int key) override;
  // Escape pressed (UserWantsAbort).
  bool StopRequested() override;
};
