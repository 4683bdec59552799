#include "storage/open_cache_fill.h"

#include <cstdlib>
#include <cstring>

#include "foundation/process_state.h"

namespace {

bool OpenFillsCacheFromEnvironment() {
  const char* setting = std::getenv("BV_OPEN_FILLS_CACHE");
  return setting && std::strcmp(setting, "1") == 0;
}

}  // namespace

bool gOpenFillsCache = OpenFillsCacheFromEnvironment();

namespace {

const ProcessStateReset kResetOpenFillsCache([] { gOpenFillsCache = OpenFillsCacheFromEnvironment(); });

}  // namespace
