/*
 * Reads BV_POSTING_FAST_PATHS into gPostingFastPaths at start and on each process-state reset,
 * with on as default.
 */
#include "accounting/posting_fast_paths.h"

#include "foundation/process_state.h"

bool gPostingFastPaths = SwitchFromEnvironment("BV_POSTING_FAST_PATHS", true);

namespace {

const ProcessStateReset kResetPostingFastPaths([] {
  gPostingFastPaths = SwitchFromEnvironment("BV_POSTING_FAST_PATHS", true);
});

}  // namespace
