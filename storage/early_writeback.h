// Early writeback: as a journal's or a working copy's bytes are written, the kernel is asked
// to start writing them to the device (sync_file_range with SYNC_FILE_RANGE_WRITE), so that
// the sync that makes them durable finds little left to wait for; and inside a long
// transaction the session journal syncs what it has written once enough has gathered, so
// that the bytes it keeps for a failed write to be written again stay a few mebibytes
// (CSession). With BV_EARLY_WRITEBACK=0 neither is done: the kernel writes back when it
// chooses and a transaction's bytes are kept until its end's sync. Either way the same
// bytes reach the file and the same syncs make them durable at the same points.
#pragma once

#include <cstdint>

#include "foundation/path_switches.h"

// On unless the environment says BV_EARLY_WRITEBACK=0 when the process starts or its state
// is reset.
using StEarlyWriteback = StPathSwitch<&SPathSettings::earlyWriteback>;

// Asks the kernel to start writing back length bytes of fd from offset, on the release
// thread (under the switch; nothing else). Only a hint: it waits for no write, makes
// nothing durable, and takes no error, so that a failed writeback is still reported to
// the descriptor's next sync.
void StartWriteback(int fd, std::uint64_t offset, std::uint64_t length);

// The writebacks asked so far in this process (each handed to the release thread).
std::uint64_t WritebacksAsked();
