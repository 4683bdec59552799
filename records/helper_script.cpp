#include "records/helper_script.h"

#include "foundation/process_state.h"

MHelperScript* gHelperScript = nullptr;

namespace {
const ProcessStateReset kResetHelperScript([] { gHelperScript = nullptr; });
}  // namespace
