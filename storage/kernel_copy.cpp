#include "storage/kernel_copy.h"

#include <cerrno>

#include "foundation/process_state.h"

bool gKernelCopy = SwitchFromEnvironment("BV_KERNEL_COPY", true);

namespace {

const ProcessStateReset kResetKernelCopy([] { gKernelCopy = SwitchFromEnvironment("BV_KERNEL_COPY", true); });

}  // namespace

bool KernelCopyDeclined(int error) {
  return error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL || error == EBADF ||
         error == EPERM || error == ETXTBSY;
}
