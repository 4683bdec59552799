// The switch of the kernel's file-to-file copy: a whole-file copy (CXDataFile::CopyTo, and so
// the working copy an open makes) hands the runs whose bytes it leaves as they are on disk to
// copy_file_range(2), so that they never pass through this process. Where the kernel declines
// (another file system, no support) the bytes read are written as before; with the switch
// off they always are, so tests can run both ways and compare.
#pragma once

#include <cstdint>
#include <functional>

#include <sys/types.h>

#include "foundation/path_switches.h"

// On unless the environment says BV_KERNEL_COPY=0 when the process starts or its state is
// reset.

// Sets the switch for the scope and puts the earlier setting back on the way out.
using StKernelCopy = StPathSwitch<&SFastPaths::kernelCopy>;

// Errors of copy_file_range that say the kernel will not copy between these two files (so the
// bytes are written instead), as against a failure the write would meet too.
bool KernelCopyDeclined(int error);

// Copies up to count bytes by the kernel while the switch is on and the kernel will:
// copy(done, left) makes one copy_file_range call for the bytes after the done first (its
// answer and errno), retried on EINTR and stopped where the kernel declines. The bytes
// copied (the caller writes the rest), or -1 with errno for a failure a write would meet too.
std::int64_t CopyByKernel(std::uint64_t count, const std::function<ssize_t(std::uint64_t, std::uint64_t)>& copy);
