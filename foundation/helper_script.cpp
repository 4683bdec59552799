/*
 * Keeps the process-wide script host, event name and window queries; a built-in object with empty
 * answers stands in while no queries are installed, and a process-state reset puts all three
 * pointers back.
 */
#include "foundation/helper_script.h"

#include "foundation/process_state.h"

MHelperScript* gHelperScript = nullptr;
const char* gEventInProgress = nullptr;

namespace {
MWindowEventQueries sNoWindowQueries;
MWindowEventQueries* sWindowQueries = &sNoWindowQueries;
const ProcessStateReset kResetHelperScript([] {
  gHelperScript = nullptr;
  gEventInProgress = nullptr;
  sWindowQueries = &sNoWindowQueries;
});
}  // namespace

void SetHelperScript(MHelperScript* host) { gHelperScript = host; }

MWindowEventQueries& WindowEventQueries() { return *sWindowQueries; }
void SetWindowEventQueries(MWindowEventQueries* queries) { sWindowQueries = queries ? queries : &sNoWindowQueries; }
