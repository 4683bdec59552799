#include "script/fast_paths.h"

#include "foundation/process_state.h"

bool gScriptFastPaths = SwitchFromEnvironment("BV_SCRIPT_FAST_PATHS", true);

namespace {

const ProcessStateReset kResetFastPaths([] { gScriptFastPaths = SwitchFromEnvironment("BV_SCRIPT_FAST_PATHS", true); });

}  // namespace
