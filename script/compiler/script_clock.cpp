/*
 * Routes tick reads through a replaceable clock pointer, looked up at each read, and measures
 * elapsed ticks across the 32-bit wrap.
 */
#include "script/compiler/script_clock.h"

#include "foundation/dates.h"
#include "foundation/process_state.h"
#include "platform/startup_code.h"

namespace {

// Not owned: an installed clock must stay alive until it is replaced.
MScriptClock* sClock = nullptr;

const ProcessStateReset kReset([] { sClock = nullptr; });

}  // namespace

std::uint32_t CRealScriptClock::Ticks() { return ::Ticks(); }

CRealScriptClock& TheRealScriptClock() {
  static CRealScriptClock clock;
  return clock;
}

BV_STARTUP_CODE void SetScriptClockSource(MScriptClock* clock) { sClock = clock; }

MScriptClock& ScriptClock() { return sClock ? *sClock : TheRealScriptClock(); }

bool ScriptTicksElapsed(std::uint32_t stamp, std::uint32_t n) {
  const std::uint32_t now = ScriptTicks();
  std::uint32_t elapsed = now - stamp;
  // With stamp 0xFFFFFFFE and now 3, the difference of 5 is counted as 4.
  if (now < stamp) elapsed -= 1;  // as foundation's TicksElapsed counts the wrap
  return elapsed >= n;
}
