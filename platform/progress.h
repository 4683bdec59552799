// The process-wide progress window: one window however deeply long operations nest, with
// a message from the progress messages, a bar and a Stop button that sets a flag the
// running operation polls. The window is drawn by the progress display the program
// installs (the controls' progress window); without one (headless runs, tests) nothing is
// shown, but the window object still exists so the Stop flag can be tested.
//
// The display is cheap to call for every record: the bar is redrawn at most every 5 ticks
// (25 once a step moves it by less than a pixel), and the window shows only when, after
// half a second (30 ticks), the work is less than half done, or at once for a bar without
// a maximum. While it shows, every redraw lets waiting window messages through, so the
// program stays responsive and Stop can be pressed. Ticks are 1/60 s.
#pragma once

#include <cstdint>
#include <string>

// What draws the progress window. Main thread only.
class ProgressDisplay {
 public:
  virtual ~ProgressDisplay() = default;
  // Builds the window, hidden; false when it cannot be built (headless: always).
  virtual bool Open() = 0;
  // Closes and disposes the window built by Open.
  virtual void Close() = 0;
  virtual void SetMessage(const std::string& text) = 0;
  // Makes the window visible, in front (first show only).
  virtual void Show() = 0;
  // Draws the bar at value of maximum (0: a moving block); stoppable enables Stop.
  virtual void DrawBar(std::int32_t value, std::int32_t maximum, bool stoppable) = 0;
  // Processes a few waiting window messages without running idle chores.
  virtual void Yield() = 0;
  // The bar's width in pixels.
  virtual std::int32_t BarWidth() const = 0;
  // The clock: ticks since the program started.
  virtual std::uint32_t Ticks() = 0;
};

// Installs the display (null: none). The composition root installs the window's.
void SetProgressDisplay(ProgressDisplay* display);
// The installed display (null: none): a window that shows an operation's progress itself
// installs its own for the operation and puts this one back.
ProgressDisplay* InstalledProgressDisplay();

// The open progress window. Owned by StartProgress/EndProgress; main thread only.
class CProgress {
 public:
  // Moves the bar to value (plus mBase); throttled as above, at once when the bar reaches
  // its maximum or redraws are forced.
  void SetValue(std::int32_t value);
  // Changes the range: the value goes back to 0 and the bar is redrawn at once.
  void SetMaximum(std::int32_t maximum);
  // Changes the message (an index into the progress messages) and shows it at once.
  void SetMessage(std::int16_t messageIndex);

  // The message text as shown: the progress-message source's text of mMessage.
  std::string MessageText() const;

  std::int32_t mValue = 0;
  std::int32_t mMaximum = 0;  // 0: no maximum, a moving block
  std::int16_t mMessage = 0;
  std::int32_t mFlag = 0;      // the StartProgress flag: other windows stay usable
  int mNesting = 0;            // StartProgress calls not yet ended, this one included
  bool mStop = false;          // the user pressed Stop (item 1)
  bool mStoppable = false;     // the running operation honours Stop (enables the button)
  bool mForced = false;        // redraw on every value (no maximum)
  bool mShown = false;         // the window has been made visible
  bool mOpen = false;          // the display built its window
  bool mHandledByScript = false;  // a running script polls Stop itself (ProgressStopped)
  std::int32_t mBase = 0;      // added to every value
  std::int32_t mThrottle = 1;  // 5 once steps are smaller than a pixel
  std::uint32_t mStartTick = 0, mLastRedraw = 0;
};

// The open progress window, null when none is open.
extern CProgress* gProgress;

// Opens the progress window with message messageIndex and a bar running to maximum; when
// one is open already, only its nesting level rises (its message and range stay). flag
// is the window's other-windows-usable flag, overwritten by nested starts.
void StartProgress(std::int16_t messageIndex, std::int32_t maximum, std::int32_t flag);
// Opens it without a maximum: a moving block redrawn on every step; nests like
// StartProgress.
void StartIndeterminateProgress(std::int16_t messageIndex);
// Advances the bar by one, only at the outermost level (nothing when no window is open).
void StepProgress();
// Leaves one nesting level; at level 0 the window closes and is disposed.
void EndProgress();

// The text of progress message n (string list 136 with the alert parameters filled in);
// installed by the foundation's resources. Without one the window shows no message.
using ProgressMessageSource = std::string (*)(int index);
void SetProgressMessageSource(ProgressMessageSource source);

// Forgets any window left open, whatever its nesting: the start-up state, which the
// foundation's process-state reset puts back (the installed display stays).
void ResetProgress();

// Presses the open window's Stop button (nothing when none is open): the window's item
// hit and the tests.
void PressProgressStop();
