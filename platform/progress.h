// The process-wide progress window: one window however deeply long operations nest, with
// a bar, a message from the progress messages and a Stop button that sets a flag the
// running operation polls. It is shown through the UI port, so a headless run shows
// nothing; the window object still exists so the Stop flag can be tested.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// The open progress window. Owned by StartProgress/EndProgress; main thread only.
class CProgress {
 public:
  // Moves the bar to value; the display is updated at most every few ticks, and at
  // once when the bar reaches its maximum.
  void SetValue(std::int32_t value);
  // Change the range and the message (an index into the progress messages) of the
  // open window.
  void SetMaximum(std::int32_t maximum);
  void SetMessage(std::int16_t messageIndex);

  // The message text as shown: the progress-message source's text of mMessage.
  std::string MessageText() const;

  std::int32_t mValue = 0;
  std::int32_t mMaximum = 0;
  std::int16_t mMessage = 0;
  std::int32_t mFlag = 0;  // the StartProgress flag
  int mNesting = 0;        // StartProgress calls not yet ended, this one included
  bool mStop = false;      // the user pressed Stop (item 1)
  bool mStoppable = false; // the running operation honours Stop

 private:
  void Show(bool force);

  std::chrono::steady_clock::time_point mLastShown{};
};

// The open progress window, null when none is open.
extern CProgress* gProgress;

// Opens the progress window with message messageIndex and a bar running to maximum; when
// one is open already, only its nesting level rises.
void StartProgress(std::int16_t messageIndex, std::int32_t maximum, std::int32_t flag);
// Advances the bar by one (nothing when no window is open).
void StepProgress();
// Leaves one nesting level; at level 0 the window closes and is disposed.
void EndProgress();

// The text of progress message n (string list 136 with the alert parameters filled in);
// installed by the foundation's resources. Without one the window shows no message.
using ProgressMessageSource = std::string (*)(int index);
void SetProgressMessageSource(ProgressMessageSource source);

// Forgets any window left open, whatever its nesting: the start-up state, which the
// foundation's process-state reset puts back.
void ResetProgress();

// Test hook: presses the open window's Stop button (nothing when none is open).
void PressProgressStop();
