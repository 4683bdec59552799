#include "foundation/process_state.h"

#include <vector>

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
  for (void (*reset)() : Resets()) reset();
}
