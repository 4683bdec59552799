// Text handles kept for reuse: a script makes short texts and releases them again and
// again (a field read, a joined key, a converted number), and each new handle costs two
// allocations and each disposal two frees. Released values give their handles back here
// and new texts take one of about their size. One pool per thread, so that values made on
// any thread stay safe; a thread's kept handles go when it ends, and the process state
// reset empties the calling thread's. With the fast paths off (script/fast_paths.h) or
// under AddressSanitizer every handle is new and every one given back is disposed.
#pragma once

#include <cstdint>

#include "foundation/types.h"

// A handle of size bytes (contents undefined): a kept one of a near size when there is
// one, else a new one. Out of memory is fatal.
Handle TakeTextHandle(std::uint64_t size);
// Disposes h, or keeps it for TakeTextHandle when it is short and the pool has room. h
// must be a handle of the memory layer that nothing else refers to; null is ignored.
void GiveBackTextHandle(Handle h);
// The handles the calling thread keeps.
std::uint32_t KeptTextHandleCount();
