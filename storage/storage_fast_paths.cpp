/*
 * Holds the one global switch and rereads the environment for it whenever process state is reset.
 */
#include "storage/storage_fast_paths.h"

#include "foundation/process_state.h"

bool gStorageFastPaths = SwitchFromEnvironment("BV_STORAGE_FAST_PATHS", true);

namespace {

const ProcessStateReset kResetStorageFastPaths([] {
  gStorageFastPaths = SwitchFromEnvironment("BV_STORAGE_FAST_PATHS", true);
});

}  // namespace
