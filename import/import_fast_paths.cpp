/*
 * Holds one switch, read from the environment at start and again at each state reset.
 */
#include "import/import_fast_paths.h"

#include "foundation/process_state.h"

bool gImportFastPaths = SwitchFromEnvironment("BV_IMPORT_FAST_PATHS", true);

namespace {

const ProcessStateReset kResetImportFastPaths([] { gImportFastPaths = SwitchFromEnvironment("BV_IMPORT_FAST_PATHS", true); });

}  // namespace
