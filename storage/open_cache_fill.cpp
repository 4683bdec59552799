#include "storage/open_cache_fill.h"

#include "foundation/process_state.h"

bool gOpenFillsCache = SwitchFromEnvironment("BV_OPEN_FILLS_CACHE", false);

namespace {

const ProcessStateReset kResetOpenFillsCache([] {
  gOpenFillsCache = SwitchFromEnvironment("BV_OPEN_FILLS_CACHE", false);
});

}  // namespace
