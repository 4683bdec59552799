// The switches of the open's read and check. The whole-file copy an open makes of a
// document (CXDataFile::CopyTo in newBlockMode) checks every block and takes the packed
// ones in. With the cache fill on it also keeps every block in a line of the block cache,
// so that the document is in memory when the open ends; off (the default), it reads the
// runs through the copy's two buffers and leaves the cache to the blocks the work then
// reads. A new process's cache lines are fresh memory the kernel must zero and map (2 MiB
// at a time when it has huge pages to give, 4 KiB when it has not), which costs an open
// more than reading and copying the document does, for blocks a short run never reads.
#pragma once

#include "foundation/path_switches.h"

// Off unless the environment says BV_OPEN_FILLS_CACHE=1 when the process starts or its
// state is reset.

// Sets the switch for the scope and puts the earlier setting back on the way out.
using StOpenFillsCache = StPathSwitch<&SPathSettings::openFillsCache>;

// Whether the open's check of a document it does not copy (a read-only open, a writing
// open with its working copy deferred) reads each run of blocks where it lies in the
// file's mapping instead of copying it out by pread(2): the runs' blocks are verified and
// taken in there, with no copy of the document made. A run the mapping declines, one with
// a damaged block, one whose blocks the open would change (another byte order, a packed
// block of no table) and one with a block the cache holds already is read by call as
// before, so that damage is reported as it always was. On unless the environment says
// BV_OPEN_CHECKS_IN_PLACE=0 when the process starts or its state is reset.
using StOpenChecksInPlace = StPathSwitch<&SFastPaths::openChecksInPlace>;
