#include "storage/kernel_copy.h"

#include "foundation/process_state.h"

bool gKernelCopy = SwitchFromEnvironment("BV_KERNEL_COPY", true);

namespace {

const ProcessStateReset kResetKernelCopy([] { gKernelCopy = SwitchFromEnvironment("BV_KERNEL_COPY", true); });

}  // namespace
