#include "selection/search_fast_paths.h"

#include <cstdlib>
#include <cstring>

#include "foundation/process_state.h"

namespace {

bool SearchFastPathsFromEnvironment() {
  const char* setting = std::getenv("BV_SEARCH_FAST_PATHS");
  return !setting || std::strcmp(setting, "0") != 0;
}

}  // namespace

bool gSearchFastPaths = SearchFastPathsFromEnvironment();

namespace {

const ProcessStateReset kResetSearchFastPaths([] { gSearchFastPaths = SearchFastPathsFromEnvironment(); });

}  // namespace
