/*
 * Runs the event loop of the windowed program: ProcessOneEvent takes one message through
 * GetNextEvent and then runs the ready chores. Between messages an idle timer calls Idle, and each
 * pass arms the timer again for the ticks it asked for, while input brings it forward through
 * WakeIdle. Other threads may post chores, so the queue is used under mChoresLock; the timer's
 * state has no lock and belongs to the main thread.
 */
#include "ui/framework/application.h"

#include <algorithm>

#include "foundation/process_state.h"
#include "platform/window/menus.h"
#include "platform/window/window_system.h"
#include "ui/framework/desktop.h"
#include "ui/framework/director.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/item_help.h"

CApplication* gApplication = nullptr;
bool gInBackground = false;

namespace {
const ProcessStateReset kReset([] {
  gApplication = nullptr;
  gInBackground = false;
});
}  // namespace

CApplication::CApplication() {
  directors.Init();
  mChores.Init();
}

// Chores still queued are disposed without being performed.
CApplication::~CApplication() {
  const CMutexLock hold(mChoresLock);
  mChores.DisposeItems();
}

void CApplication::PostChore(CChore* chore) {
  {
    const CMutexLock hold(mChoresLock);
    if (chore) mChores.Append(chore);
  }
  // A loop waiting for input takes the chore on its next round.
  if (frame && gWindowSystem) gWindowSystem->PostMessage(frame, WM_NULL, 0, 0);
}

std::uint32_t CApplication::DawdleAlongTargetChain() {
  if (!gGopher) gGopher = this;
  std::uint32_t wanted = kIdleWantsNothing;
  bool applicationDawdled = false;
  // A chain never loops; the bound only guards against a broken one.
  CBureaucrat* at = gGopher;
  for (int depth = 0; at && depth < 64; ++depth) {
    // Both are read before Dawdle, which may close the window of at; the walk does not read at
    // again afterwards.
    CBureaucrat* const next = at->supervisor;
    CBureaucrat* const target = gGopher;
    applicationDawdled = applicationDawdled || at == this;
    at->Dawdle(wanted);
    if (gGopher != target) {
      wanted = 0;  // the chain changed under the walk: the new target dawdles next tick
      break;
    }
    at = next;
  }
  if (!applicationDawdled) Dawdle(wanted);
  return wanted;
}

void CApplication::StartIdleTimer() {
  if (!frame || !gWindowSystem) return;
  mIdleTimerRunning = true;
  mLastPassMs = gWindowSystem->Milliseconds();
  ArmIdleTimer(kIdleTimerMs);
}

void CApplication::StopIdleTimer() {
  if (!mIdleTimerRunning) return;
  mIdleTimerRunning = false;
  if (gWindowSystem && gWindowSystem->IsWindow(frame)) gWindowSystem->KillTimer(frame, kIdleTimer);
}

void CApplication::ArmIdleTimer(std::uint32_t ms) {
  mIdleDueMs = gWindowSystem->Milliseconds() + ms;
  gWindowSystem->SetTimer(frame, kIdleTimer, ms,
                          [this](CWindowSystem&, Hwnd, std::uintptr_t, std::uint32_t) { RunIdlePass(); });
}

void CApplication::RunIdlePass() {
  mWokenDuringPass = false;
  // Taken before Idle, so the ticks WakeIdle counts start with the pass, however long it takes.
  mLastPassMs = gWindowSystem->Milliseconds();
  const std::uint32_t wanted = Idle();
  // The pass may have ended the loop and its frame.
  if (!mIdleTimerRunning || !gWindowSystem->IsWindow(frame)) return;
  // A message that came during the pass (a window the pass opened) wants the next tick.
  idleWait = mWokenDuringPass ? 0 : wanted;
  // A tick is taken as 17 ms: 40 wanted ticks wait 680 ms, and 0 waits the least time, 33 ms.
  ArmIdleTimer(std::max<std::uint32_t>(kIdleTimerMs, idleWait * 17));
}

void CApplication::WakeIdle() {
  idleWait = 0;
  mWokenDuringPass = true;
  if (!mIdleTimerRunning || !gWindowSystem || !gWindowSystem->IsWindow(frame)) return;
  // Only ever earlier: a stream of input must not keep pushing the pass away.
  const std::uint32_t now = gWindowSystem->Milliseconds();
  // With the last pass at 1000 ms and now 1050, 50 % 33 is 17, so 16 ms remain to the tick at
  // 1066. The result is 1 to 33, never 0.
  const std::uint32_t toNextTick = kIdleTimerMs - (now - mLastPassMs) % kIdleTimerMs;
  // The signed difference stays right when the millisecond clock wraps, and an overdue pass comes
  // out negative and is left alone.
  if (static_cast<std::int32_t>(mIdleDueMs - now) > static_cast<std::int32_t>(toNextTick)) ArmIdleTimer(toNextTick);
}

int CApplication::RunChores() {
  int ran = 0;
  for (;;) {
    CChore* next = nullptr;
    {
      const CMutexLock hold(mChoresLock);
      for (std::int32_t i = 1; i <= mChores.Count() && !next; ++i) {
        auto* chore = static_cast<CChore*>(mChores.ItemAt(i));
        if (chore->IsReady()) next = chore;
      }
      if (!next) return ran;
      // Removed under the lock but performed after its release, so a chore may itself post or
      // cancel chores. The search then starts again from the first item, as the queue may have
      // changed.
      mChores.Remove(next);
    }
    next->Perform();
    next->Dispose();
    ++ran;
  }
}

bool CApplication::ForEachQueuedChore(bool (*visit)(CChore* chore)) {
  const CMutexLock hold(mChoresLock);
  for (std::int32_t i = 1; i <= mChores.Count(); ++i)
    if (!visit(static_cast<CChore*>(mChores.ItemAt(i)))) return false;
  return true;
}

void CApplication::CancelChores(std::int32_t kind) {
  const CMutexLock hold(mChoresLock);
  // Backwards, so that a removal shifts only items already looked at.
  for (std::int32_t i = mChores.Count(); i >= 1; --i) {
    auto* chore = static_cast<CChore*>(mChores.ItemAt(i));
    if (chore->kind != kind) continue;
    mChores.Remove(chore);
    chore->Dispose();
  }
}

bool CApplication::GetNextEvent() {
  Msg msg;
  if (gWindowSystem->GetMessage(msg) <= 0) return false;
  const bool idleTick = msg.message == WM_TIMER && msg.hwnd == frame && msg.wParam == kIdleTimer;
  // The timer's own tick must not count as input, or each pass would pull the next one forward and
  // the program would never sleep.
  if (!idleTick && msg.message != WM_PAINT) WakeIdle();
  CloseTipsForInput(msg.message, static_cast<std::uintptr_t>(msg.wParam));
  const bool targetFirst = msg.message == WM_KEYDOWN && gGopher && gGopher->TakesKeyFirst(std::uint32_t(msg.wParam));
  if (frame && !accelerators.empty() && gMenus && !targetFirst && gMenus->TranslateAccelerator(frame, accelerators, msg))
    return true;
  if ((msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_TIMER) && gDesktop)
    gDesktop->MouseMoved(gWindowSystem->GetCursorPos(), nullptr);
  gWindowSystem->TranslateMessage(msg);
  gWindowSystem->DispatchMessage(msg);
  return true;
}

bool CApplication::ProcessOneEvent() {
  ++eventDepth;
  const bool more = GetNextEvent();
  if (more) RunChores();
  --eventDepth;
  return more;
}

void CApplication::Suspend() {
  for (std::int32_t i = 1; i <= directors.Count(); ++i) static_cast<CDirector*>(directors.ItemAt(i))->Suspend();
  // Set after the directors have heard, and cleared in Resume before they do, so in both calls
  // they find it false.
  gInBackground = true;
}

void CApplication::Resume() {
  gInBackground = false;
  for (std::int32_t i = 1; i <= directors.Count(); ++i) static_cast<CDirector*>(directors.ItemAt(i))->Resume();
}
