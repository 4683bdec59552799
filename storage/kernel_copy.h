// The switch of the kernel's file-to-file copy: a whole-file copy (CXDataFile::CopyTo, and so
// the working copy an open makes) hands the runs whose bytes it leaves as they are on disk to
// copy_file_range(2), so that they never pass through this process. Where the kernel declines
// (another file system, no support) the bytes read are written as before; with the switch
// off they always are, so tests can run both ways and compare.
#pragma once

#include "foundation/process_switch.h"

// On unless the environment says BV_KERNEL_COPY=0 when the process starts or its state is
// reset.
extern bool gKernelCopy;

// Sets the switch for the scope and puts the earlier setting back on the way out.
using StKernelCopy = StProcessSwitch<gKernelCopy>;

// Errors of copy_file_range that say the kernel will not copy between these two files (so the
// bytes are written instead), as against a failure the write would meet too.
bool KernelCopyDeclined(int error);
