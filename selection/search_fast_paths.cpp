/*
 * Keeps a switch, on by default, read from the environment at start-up and on reset.
 */
#include "selection/search_fast_paths.h"

#include "foundation/process_state.h"

bool gSearchFastPaths = SwitchFromEnvironment("BV_SEARCH_FAST_PATHS", true);

namespace {

const ProcessStateReset kResetSearchFastPaths([] { gSearchFastPaths = SwitchFromEnvironment("BV_SEARCH_FAST_PATHS", true); });

}  // namespace
