/*
 * Repeats a caller's copy step until count is reached, sorting its errors into a short count or a
 * failure.
 */
#include "storage/kernel_copy.h"

#include <cerrno>

#include "foundation/process_state.h"

namespace {

}  // namespace

bool KernelCopyDeclined(int error) {
  return error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL || error == EBADF ||
         error == EPERM || error == ETXTBSY;
}

std::int64_t CopyByKernel(std::uint64_t count, const std::function<ssize_t(std::uint64_t, std::uint64_t)>& copy) {
  std::uint64_t done = 0;
  while (gFastPaths.kernelCopy && done < count) {
    const ssize_t moved = copy(done, count - done);
    if (moved > 0) {
      // A partial move is normal: with count 100 and 60 moved, the next call is copy(60, 40).
      done += std::uint64_t(moved);
    } else if (moved == 0 || KernelCopyDeclined(errno)) {
      // Zero must stop here too, or the loop could spin without progress.
      break;
    } else if (errno != EINTR) {
      return -1;
    }
  }
  return std::int64_t(done);
}
