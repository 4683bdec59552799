// The storage's write and sync system calls in one place: every write and every sync of a
// document, its journal, its working copy and its backups goes through here, so that tests
// can count them and make any one of them fail, come up short or end the process.
#pragma once

#include <sys/types.h>
#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <string>

// write(2), or pwrite(2) at offset when offset is 0 or above, with the planned fault when
// this call is the chosen one.
ssize_t StorageWrite(int fd, const void* bytes, std::size_t count, std::int64_t offset = -1);
// pwritev(2) of the count parts at offset, at most limit bytes of them, counted and faulted
// as one write (a short write puts down the first half of the bytes).
ssize_t StorageWriteParts(int fd, const struct iovec* parts, int count, std::int64_t offset,
                          std::size_t limit = SIZE_MAX);
// copy_file_range(2) of count bytes of `from` at fromOffset to `to` at its mark (the kernel
// copies them, file to file), counted and faulted as a write.
ssize_t StorageCopyRange(int from, std::int64_t fromOffset, int to, std::size_t count);
// A write made by a copy into a shared mapping of the file rather than by a call: counted
// as a write call and true; false, counting nothing, when the plan holds a fault or the kill
// for this call, which the caller then makes by StorageWrite so that it meets it.
bool StorageWriteByCopy();
// fsync(2) and fdatasync(2): 0 or -1 with errno, as the calls answer.
int StorageSync(int fd);
int StorageDataSync(int fd);
// The folder holding path's last name: "." for a bare name, "/" for a name at the root.
std::string FolderHolding(const std::string& path);
// Makes the entries of the folder holding path durable (a rename, creation or removal in
// it); errors are ignored, as a folder sync is a best effort.
void SyncFolderOf(const std::string& path);

// The fault a sweep plants at one call. Calls are numbered from 1 over writes and syncs
// together, in the order the process makes them.
struct IOFaultPlan {
  enum Kind : std::uint8_t {
    kNone,
    kFail,   // the call fails with error (a sync or a write)
    kShort,  // a write puts down half its bytes (at least one); a sync passes
    kKill,   // the process ends by SIGKILL before a write is made
  };
  Kind kind = kNone;
  std::uint64_t call = 0;
  int error = 0;
  // With kFail or kShort: the process also ends by SIGKILL at this later call (0: never),
  // as a crash after the fault would end it.
  std::uint64_t killAt = 0;
};

// Calls made so far in this process (counted whether or not a plan is set).
struct IOCallCounts {
  std::uint64_t writes = 0;
  std::uint64_t syncs = 0;
  std::uint64_t Total() const { return writes + syncs; }
};

void SetIOFaultPlan(const IOFaultPlan& plan);
IOCallCounts IOCalls();
// Whether the planned fault has been met.
bool IOFaultMet();
// Counts back to zero and no plan.
void ResetIOFaults();
