/*
 * Holds the posting count in one process-wide variable, which the registered process-state reset
 * sets to zero.
 */
#include "accounting/last_posting_time.h"

#include "foundation/process_state.h"

namespace {

std::int64_t gLastPostingTime = 0;
const ProcessStateReset kResetLastPostingTime([] { gLastPostingTime = 0; });

}  // namespace

std::int64_t GetLastPostingTime() { return gLastPostingTime; }

void TouchLastPostingTime() { ++gLastPostingTime; }
