// The clock of a script's busy time: the stop test reads it when its step count has gone
// round (once in 256 steps) to see whether 10 ticks have passed since its last question to
// the user, and the script progress window opens once a busy stretch has lasted the
// script's threshold by it. The composition root installs the real clock (the monotonic
// ticks of foundation/dates.h), which is also what is read before anything is installed.
// A program driven on a virtual clock installs one that runs with it. Main thread only.
#pragma once

#include <cstdint>

class MScriptClock {
 public:
  virtual ~MScriptClock() = default;
  // Ticks (1/60 s); differences wrap in unsigned 32-bit arithmetic.
  virtual std::uint32_t Ticks() = 0;
};

// The monotonic clock of the machine.
class CRealScriptClock final : public MScriptClock {
 public:
  std::uint32_t Ticks() override;
};
CRealScriptClock& TheRealScriptClock();

// Installs the clock (null: the real one again).
void SetScriptClockSource(MScriptClock* clock);
MScriptClock& ScriptClock();
// The installed clock's ticks, and whether n of them have passed since stamp (across the
// wrap of the count).
inline std::uint32_t ScriptTicks() { return ScriptClock().Ticks(); }
bool ScriptTicksElapsed(std::uint32_t stamp, std::uint32_t n);
