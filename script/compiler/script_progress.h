// The script progress window: the progress window (platform/progress.h) that the stop test
// of a running script opens once the script has kept the program busy for
// script_progress_threshold_ticks (a setting of the script, 40 ticks when it declares
// none). It shows progress message 76 "A script is running...", or the text the script set
// with SetProgressMessage, and a bar without a maximum advanced at each stop test; its
// Stop button is enabled only for a user who may stop scripts, and pressing it stops the
// script as Escape does (the debugger for a user who may debug, else error 51). A script
// that polls the window itself (the built-in ProgressStopped) marks it handled
// (CProgress::mHandledByScript): the run time then makes no stop test of its own while it
// is open. The window closes when the outermost handler call ends, when its Stop was
// pressed and when the debugger opens; the next busy stretch opens it again.
//
// Busy time is the program's busy cursor's (MScriptBusyCursor, the window framework's,
// which the composition root installs): each stop test advances the cursor, and the window
// opens once the cursor spins (about 40 ticks into a busy period) and the period, begun by
// the script or by the operation that runs it, has lasted the threshold. Nothing opens
// while the program is in the background, and a debugger window left on screen by a run
// that went on closes as the window opens. Without a busy cursor (a program without the
// window framework) the busy stretch begins at the script's first stop test and is
// measured on the script clock. Windowed runs only; main thread only.
#pragma once

#include <cstdint>
#include <string>

class CProgress;

// The program's busy cursor as the stop test uses it. Main thread.
class MScriptBusyCursor {
 public:
  virtual ~MScriptBusyCursor() = default;
  // Advances the cursor; the first call after the program was idle begins a busy period.
  virtual void Spin() = 0;
  // Whether a busy period runs, whether the cursor spins, and the ticks since the period
  // began.
  virtual bool Busy() = 0;
  virtual bool Spinning() = 0;
  virtual std::uint32_t BusyTicks() = 0;
  // Ends the busy period (the arrow again).
  virtual void Stop() = 0;
  // The program is in the background (another program is active).
  virtual bool Suspended() = 0;
  // Whether the spool wait window of a report shows, and a repaint of the screen under it
  // that lets its Cancel through (its PumpPaint).
  virtual bool SpoolWaitShowing() = 0;
  virtual void PumpSpoolWait() = 0;
};
// Installs the busy cursor (null: none).
void SetScriptBusyCursor(MScriptBusyCursor* cursor);

// The progress message the window opens with.
constexpr std::int16_t kScriptRunningMessage = 76;

// While a report's spool wait window shows, a busy script opens no window of its own: its
// stop test repaints the screen under that window, at most every 10 ticks, and answers
// false (the window's Cancel reaches the script as Escape does).
void RepaintUnderSpoolWait();

// The stop test's part: advances the busy cursor; once the busy period has lasted
// thresholdTicks, opens the window (stoppable: Stop enabled; message: shown in place of
// message 76 when not empty) or advances the open one. True when the window has gone away
// or its Stop was pressed (the window is then closed and the busy cursor stopped).
bool PollScriptProgress(std::uint32_t thresholdTicks, bool stoppable, const std::string& message);
// The script's window, null when none is open (or another operation closed it).
CProgress* ScriptProgress();
// Whether the open script progress window is polled by the script itself.
bool ScriptProgressHandledByScript();
// Closes the window when it is open and ends the busy stretch (the busy cursor's period
// too when the script's stop test began it).
void EndScriptProgress();
