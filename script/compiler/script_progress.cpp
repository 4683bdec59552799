#include "script/compiler/script_progress.h"

#include "foundation/process_state.h"
#include "platform/progress.h"
#include "platform/startup_code.h"
#include "script/compiler/script_clock.h"
#include "script/compiler/script_debugging.h"

namespace {

CProgress* sProgress = nullptr;  // the window the stop test opened
MScriptBusyCursor* sCursor = nullptr;
bool sBusy = false;
std::uint32_t sBusySince = 0;   // on the script clock, without a busy cursor
bool sOwnsBusyPeriod = false;   // the busy cursor's period began at the script's stop test
bool sPumped = false;           // the screen under the spool wait window was repainted
std::uint32_t sLastPump = 0;    // then, on the script clock
constexpr std::uint32_t kSpoolWaitPumpTicks = 10;

const ProcessStateReset kReset([] {
  sProgress = nullptr;
  sCursor = nullptr;
  sBusy = false;
  sBusySince = 0;
  sOwnsBusyPeriod = false;
  sPumped = false;
  sLastPump = 0;
});

bool SpoolWaitShowing() { return sCursor && sCursor->SpoolWaitShowing(); }

// The busy stretch has lasted thresholdTicks: by the busy cursor (which must spin), else
// from the first stop test by the script clock.
bool BusyLongEnough(std::uint32_t thresholdTicks) {
  if (sCursor) return (sCursor->Spinning() || ScriptProgress()) && sCursor->BusyTicks() >= thresholdTicks;
  return ScriptTicksElapsed(sBusySince, thresholdTicks);
}

}  // namespace

BV_STARTUP_CODE void SetScriptBusyCursor(MScriptBusyCursor* cursor) { sCursor = cursor; }

void RepaintUnderSpoolWait() {
  if (!SpoolWaitShowing()) return;
  if (sPumped && !ScriptTicksElapsed(sLastPump, kSpoolWaitPumpTicks)) return;
  sPumped = true;
  sLastPump = ScriptTicks();
  sCursor->PumpSpoolWait();
}

CProgress* ScriptProgress() { return sProgress && gProgress == sProgress ? sProgress : nullptr; }

bool ScriptProgressHandledByScript() {
  const CProgress* progress = ScriptProgress();
  return progress && progress->mHandledByScript;
}

bool PollScriptProgress(std::uint32_t thresholdTicks, bool stoppable, const std::string& message) {
  if (!sBusy) {
    sBusy = true;
    sBusySince = ScriptTicks();
    sOwnsBusyPeriod = sCursor && !sCursor->Busy();
  }
  if (sCursor) sCursor->Spin();
  if (!sProgress) {
    if (SpoolWaitShowing()) {
      RepaintUnderSpoolWait();
      return false;
    }
    if (!BusyLongEnough(thresholdTicks)) return false;
    // Inside another operation's window the script shows nothing of its own, nor while the
    // program is in the background.
    if (gProgress || (sCursor && sCursor->Suspended())) return false;
    if (MScriptDebugger* debugger = ScriptDebugger()) debugger->CloseIdle();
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
  if (sCursor) sCursor->Stop();
  return true;
}

void EndScriptProgress() {
  if (ScriptProgress()) EndProgress();
  sProgress = nullptr;
  if (sBusy && sOwnsBusyPeriod && sCursor) sCursor->Stop();
  sBusy = false;
  sOwnsBusyPeriod = false;
}
