#include "script/compiler/script_progress.h"

#include "foundation/process_state.h"
#include "platform/progress.h"
#include "script/compiler/script_clock.h"

namespace {

CProgress* sProgress = nullptr;  // the window the stop test opened
bool sBusy = false;
std::uint32_t sBusySince = 0;

const ProcessStateReset kReset([] {
  sProgress = nullptr;
  sBusy = false;
  sBusySince = 0;
});

}  // namespace

CProgress* ScriptProgress() { return sProgress && gProgress == sProgress ? sProgress : nullptr; }

bool ScriptProgressHandledByScript() {
  const CProgress* progress = ScriptProgress();
  return progress && progress->mHandledByScript;
}

bool PollScriptProgress(std::uint32_t thresholdTicks, bool stoppable, const std::string& message) {
  if (!sBusy) {
    sBusy = true;
    sBusySince = ScriptTicks();
  }
  if (!sProgress) {
    if (!ScriptTicksElapsed(sBusySince, thresholdTicks)) return false;
    // Inside another operation's window the script shows nothing of its own.
    if (gProgress) return false;
    StartProgress(kScriptRunningMessage, 0, 0);
    sProgress = gProgress;
    sProgress->mForced = true;
    sProgress->mStoppable = stoppable;
    if (!message.empty() && sProgress->mOpen)
      if (ProgressDisplay* display = InstalledProgressDisplay()) display->SetMessage(message);
  }
  if (CProgress* progress = ScriptProgress()) progress->SetValue(progress->mValue + 1);
  CProgress* progress = ScriptProgress();  // the bar let Stop and closing clicks through
  if (progress && !progress->mStop) return false;
  EndScriptProgress();
  return true;
}

void EndScriptProgress() {
  if (ScriptProgress()) EndProgress();
  sProgress = nullptr;
  sBusy = false;
}
