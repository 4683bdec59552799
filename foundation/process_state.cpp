#include "foundation/process_state.h"

#include <vector>

#include "platform/progress.h"
#include "platform/ui_port.h"

namespace {

// Built on first use, so registrations from any translation unit's static initialisers
// find it ready.
std::vector<void (*)()>& Resets() {
  static std::vector<void (*)()> resets;
  return resets;
}

}  // namespace

void RegisterProcessStateReset(void (*reset)()) {
  if (reset) Resets().push_back(reset);
}

void ResetProcessState() {
  // The platform's own state, below every registered unit.
  ResetUIPortState();
  ResetProgress();
  for (void (*reset)() : Resets()) reset();
}
