/*
 * Passes writes and syncs on to the kernel after giving each a number, the sum of both counters,
 * and comparing it with the plan. Writes go through PlannedWrite and syncs through Sync; both ask
 * Planned, which ends the process at killAt or marks the fault as met. Plan, counters and mark are
 * shared by the whole process.
 */
#include "storage/io_calls.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "foundation/process_state.h"

namespace {

IOFaultPlan sPlan;
IOCallCounts sCounts;
bool sMet = false;
const ProcessStateReset kResetIOFaults(&ResetIOFaults);

// True when the call just counted is the planned one; the process ends at the planned kill.
bool Planned(std::uint64_t number) {
  if (sPlan.kind == IOFaultPlan::kNone) return false;
  // Tested before the planned call, so the kill wins when both name the same number.
  if (sPlan.killAt != 0 && number == sPlan.killAt) kill(getpid(), SIGKILL);
  if (number != sPlan.call) return false;
  sMet = true;
  return true;
}

int Sync(int fd, int (*call)(int)) {
  // The number includes this call: after one write and one sync, the next sync is 3. A planned
  // sync of a kind other than kFail is marked as met and still made.
  if (Planned(++sCounts.syncs + sCounts.writes) && sPlan.kind == IOFaultPlan::kFail) {
    errno = sPlan.error;
    return -1;
  }
  return call(fd);
}

// Counts a write of count bytes and applies the plan to it: false, with errno set, when the
// call fails; count is halved by a short write.
bool PlannedWrite(std::size_t& count) {
  if (!Planned(++sCounts.writes + sCounts.syncs)) return true;
  switch (sPlan.kind) {
    case IOFaultPlan::kFail:
      errno = sPlan.error;
      return false;
    case IOFaultPlan::kShort:
      // 4 bytes become 2 and 5 become 2, but a single byte stays, so a short write still makes
      // progress.
      if (count > 1) count /= 2;
      break;
    case IOFaultPlan::kKill:
      kill(getpid(), SIGKILL);
      break;
    case IOFaultPlan::kNone:
      break;
  }
  return true;
}

}  // namespace

ssize_t StorageWrite(int fd, const void* bytes, std::size_t count, std::int64_t offset) {
  if (!PlannedWrite(count)) return -1;
  return offset < 0 ? write(fd, bytes, count) : pwrite(fd, bytes, count, off_t(offset));
}

ssize_t StorageWriteParts(int fd, const struct iovec* parts, int count, std::int64_t offset, std::size_t limit) {
  std::size_t whole = 0;
  for (int i = 0; i < count; ++i) whole += parts[i].iov_len;
  // The limit applies before the plan, so a short write halves what the limit left: 6 bytes
  // limited to 5 become 2.
  std::size_t bytes = std::min(whole, limit);
  if (!PlannedWrite(bytes)) return -1;
  if (bytes == whole) return pwritev(fd, parts, count, off_t(offset));
  // The parts cut to the first bytes.
  std::vector<struct iovec> cut;
  // Parts of 2 and 4 bytes cut to 5 become 2 and 3; cut to 2, the second part is dropped.
  for (int i = 0; i < count && bytes > 0; ++i) {
    const std::size_t take = std::min(bytes, parts[i].iov_len);
    cut.push_back({parts[i].iov_base, take});
    bytes -= take;
  }
  return pwritev(fd, cut.data(), int(cut.size()), off_t(offset));
}

bool StorageWriteByCopy() {
  if (sPlan.kind != IOFaultPlan::kNone) {
    // Looks at the next number without taking it, so the StorageWrite that follows a false gets
    // that same number and meets the fault.
    const std::uint64_t number = sCounts.writes + sCounts.syncs + 1;
    if (number == sPlan.call || number == sPlan.killAt) return false;
  }
  ++sCounts.writes;
  return true;
}

ssize_t StorageCopyRange(int from, std::int64_t fromOffset, int to, std::size_t count) {
  if (!PlannedWrite(count)) return -1;
  loff_t at = fromOffset;
  // The source is read at a local offset, so its descriptor's position stays; the null offset
  // makes the target's position advance.
  return copy_file_range(from, &at, to, nullptr, count, 0);
}

int StorageSync(int fd) { return Sync(fd, fsync); }

int StorageDataSync(int fd) { return Sync(fd, fdatasync); }

std::string FolderHolding(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

void SyncFolderOf(const std::string& path) {
  const int fd = open(FolderHolding(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  StorageSync(fd);
  close(fd);
}

void SetIOFaultPlan(const IOFaultPlan& plan) {
  // The counts stay, so the plan's numbers run on from the last reset: after one write, the next
  // call is 2.
  sPlan = plan;
  sMet = false;
}

IOCallCounts IOCalls() { return sCounts; }

bool IOFaultMet() { return sMet; }

void ResetIOFaults() {
  sPlan = IOFaultPlan();
  sCounts = IOCallCounts();
  sMet = false;
}
