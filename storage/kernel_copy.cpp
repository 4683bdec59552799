#include "storage/kernel_copy.h"

#include <cstdlib>
#include <cstring>

#include "foundation/process_state.h"

namespace {

bool KernelCopyFromEnvironment() {
  const char* setting = std::getenv("BV_KERNEL_COPY");
  return !setting || std::strcmp(setting, "0") != 0;
}

}  // namespace

bool gKernelCopy = KernelCopyFromEnvironment();

namespace {

const ProcessStateReset kResetKernelCopy([] { gKernelCopy = KernelCopyFromEnvironment(); });

}  // namespace
