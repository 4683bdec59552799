// The UI port of the windowed program as far as the framework has it: long operations
// that report progress spin the busy cursor and can be stopped with Escape, and key
// states are the window layer's. Alerts, questions and passwords are still answered as a
// headless run answers them until the alert windows come.
#pragma once

#include "platform/ui_port.h"

class CFrameworkUIPort : public HeadlessUIPort {
 public:
  void ProgressBegin(const std::string& title) override;
  // Spins the busy cursor; false when the user pressed Escape.
  bool ProgressUpdate(int percent, const std::string& text) override;
  void ProgressEnd() override;
  bool KeyIsDown(int key) override;
};
