// Following a held mouse button for a pane: while the button stays down, a timer of the
// pane's window hands the pointer's place (in the pane's coordinates) to the owner every
// 34 ms; the release, or Stop, ends it. Main thread only.
#pragma once

#include <functional>

#include "platform/geometry.h"
#include "platform/window/window_types.h"

class CPane;

class PressTracker {
 public:
  using Follow = std::function<void(Point pointer)>;
  ~PressTracker() { Stop(); }

  // Starts following for the pane; follow runs at each look while the button is down.
  void Start(CPane& pane, Follow follow);
  void Stop();
  bool Active() const { return mPane != nullptr; }
  // Where the pointer is now, in the pane's coordinates.
  static Point Pointer(const CPane& pane);

 private:
  void Look();
  CPane* mPane = nullptr;
  Hwnd mWindow = 0;
  Follow mFollow;
};
