#include "script/fast_paths.h"

#include "foundation/process_state.h"
#include "script/identifier.h"

bool gScriptFastPaths = SwitchFromEnvironment("BV_SCRIPT_FAST_PATHS", true);

StScriptFastPaths::StScriptFastPaths(bool on) : mSwitch(on) { ++gHandlerGeneration; }
StScriptFastPaths::~StScriptFastPaths() { ++gHandlerGeneration; }

namespace {

const ProcessStateReset kResetFastPaths([] {
  gScriptFastPaths = SwitchFromEnvironment("BV_SCRIPT_FAST_PATHS", true);
  ++gHandlerGeneration;
});

}  // namespace
