#include "script/fast_paths.h"

#include "foundation/process_state.h"
#include "script/identifier.h"

StScriptFastPaths::StScriptFastPaths(bool on) : mSwitch(on) { ++gHandlerGeneration; }
StScriptFastPaths::~StScriptFastPaths() { ++gHandlerGeneration; }

namespace {

// The reset reads the switch again (foundation/path_switches.cpp): compiled call sites
// test it afresh.
const ProcessStateReset kResetFastPaths([] { ++gHandlerGeneration; });

}  // namespace
