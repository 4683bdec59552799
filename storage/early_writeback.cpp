#include "storage/early_writeback.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "foundation/process_state.h"
#include "storage/release_thread.h"

namespace {

std::atomic<std::uint64_t> sAsked{0};

// SYNC_FILE_RANGE_WRITE alone: the wait flags would take (and so hide from the sync that
// follows) the error of a failed writeback.
void Submit(int fd, std::uint64_t offset, std::uint64_t length) {
  sync_file_range(fd, off64_t(offset), off64_t(length), SYNC_FILE_RANGE_WRITE);
}

}  // namespace

void StartWriteback(int fd, std::uint64_t offset, std::uint64_t length) {
  if (!gPathSettings.earlyWriteback || fd < 0 || length == 0) return;
  sAsked.fetch_add(1, std::memory_order_relaxed);
  // The kernel builds and submits the writes in the time of the thread that asks: the
  // release thread asks, through an open file description of its own. A copy of the
  // caller's descriptor would share the caller's, and with it the file's locks, past the
  // caller's close.
  char name[32];
  std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
  const int own = open(name, O_RDONLY | O_CLOEXEC);
  if (own < 0) return Submit(fd, offset, length);
  ReleaseLater([own, offset, length] {
    Submit(own, offset, length);
    close(own);
  });
}

std::uint64_t WritebacksAsked() { return sAsked.load(std::memory_order_relaxed); }
