#include "script/fast_paths.h"

#include <cstdlib>
#include <cstring>

#include "foundation/process_state.h"

namespace {

bool FastPathsFromEnvironment() {
  const char* setting = std::getenv("BV_SCRIPT_FAST_PATHS");
  return !setting || std::strcmp(setting, "0") != 0;
}

}  // namespace

bool gScriptFastPaths = FastPathsFromEnvironment();

namespace {

const ProcessStateReset kResetFastPaths([] { gScriptFastPaths = FastPathsFromEnvironment(); });

}  // namespace
