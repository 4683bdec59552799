// The busy cursor and abort polling of long operations that run on the main thread
// without returning to the event loop. They call SpinBusyCursor often: 39 ticks (0.65 s)
// after the first call of a busy period the pointer becomes the first of 11 busy frames
// (cursor resources 512 to 522), and it advances every 8 ticks while the calls go on. It
// stops at StopBusyCursor, or when a view sets the pointer (ResetBusyCursor). They call
// UserWantsAbort to let the user stop with Escape (or the spool-wait window's Cancel),
// read at most every 10 ticks. Headless runs do neither. Ticks are the window layer's.
#pragma once

#include <cstdint>

#include "platform/window/window_types.h"

class CWaitCursor {
 public:
  static constexpr std::int16_t kArmed = 40;    // no busy period
  static constexpr std::int16_t kWaiting = 39;  // started: ticks until the first frame
  static constexpr std::int16_t kAnimating = 8;  // ticks between frames
  static constexpr int kFrames = 11;
  static constexpr Hcursor kFirstFrame = 512;

  std::int16_t state = kArmed;  // doubles as the ticks to wait before the next frame
  std::int16_t frame = 0;
  std::uint32_t lastChange = 0;
  std::uint32_t start = 0;
  bool spinning = false;
  Hcursor frames[kFrames] = {};  // 0 when a frame's resource is missing
  bool stopped = false;          // the user stopped the progress window

  // Frames from the cursor resources 512 to 522.
  CWaitCursor();
};

// The busy cursor of the program; null until the application makes it (headless runs
// have none).
extern CWaitCursor* gWaitCursor;

void SpinBusyCursor();
void StopBusyCursor();
// The pointer was set by a view: back to the arrow wait (no busy period running).
void ResetBusyCursor();
bool UserWantsAbort();

// The Cancel of the window that waits on the job under way (the spool-wait window), set
// while that window is open and cleared as it closes: UserWantsAbort is true once it answers
// true.
void SetJobCancelButton(bool (*pressed)());
