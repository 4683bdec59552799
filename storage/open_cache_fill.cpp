#include "storage/open_cache_fill.h"

#include "foundation/process_state.h"

namespace {

}  // namespace
