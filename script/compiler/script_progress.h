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
// pressed and when the debugger opens; the next busy stretch opens it again. Windowed runs
// only; main thread only.
#pragma once

#include <cstdint>
#include <string>

class CProgress;

// The progress message the window opens with.
constexpr std::int16_t kScriptRunningMessage = 76;

// The stop test's part: notes the start of the busy stretch at its first call; once it
// has lasted thresholdTicks, opens the window (stoppable: Stop enabled; message: shown in
// place of message 76 when not empty) or advances the open one. True when the window has
// gone away or its Stop was pressed (the window is then closed).
bool PollScriptProgress(std::uint32_t thresholdTicks, bool stoppable, const std::string& message);
// The script's window, null when none is open (or another operation closed it).
CProgress* ScriptProgress();
// Whether the open script progress window is polled by the script itself.
bool ScriptProgressHandledByScript();
// Closes the window when it is open and ends the busy stretch.
void EndScriptProgress();
