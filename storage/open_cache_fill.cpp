#include "storage/open_cache_fill.h"

#include "foundation/process_state.h"

bool gOpenFillsCache = SwitchFromEnvironment("BV_OPEN_FILLS_CACHE", false);
bool gOpenChecksInPlace = SwitchFromEnvironment("BV_OPEN_CHECKS_IN_PLACE", true);

namespace {

const ProcessStateReset kResetOpenFillsCache([] {
  gOpenFillsCache = SwitchFromEnvironment("BV_OPEN_FILLS_CACHE", false);
  gOpenChecksInPlace = SwitchFromEnvironment("BV_OPEN_CHECKS_IN_PLACE", true);
});

}  // namespace
