#include "storage/early_writeback.h"

#include <fcntl.h>

#include "foundation/process_state.h"

bool gEarlyWriteback = SwitchFromEnvironment("BV_EARLY_WRITEBACK", true);

namespace {

const ProcessStateReset kResetEarlyWriteback([] { gEarlyWriteback = SwitchFromEnvironment("BV_EARLY_WRITEBACK", true); });

}  // namespace

void StartWriteback(int fd, std::uint64_t offset, std::uint64_t length) {
  if (!gEarlyWriteback || fd < 0 || length == 0) return;
  // Made by the caller, on its own descriptor: a descriptor kept for another thread would
  // hold the file's lock past the caller's close. SYNC_FILE_RANGE_WRITE alone: the wait
  // flags would take (and so hide from the sync that follows) the error of a failed
  // writeback.
  sync_file_range(fd, off64_t(offset), off64_t(length), SYNC_FILE_RANGE_WRITE);
}
