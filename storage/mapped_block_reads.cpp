#include "storage/mapped_block_reads.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "foundation/process_state.h"

bool gMappedBlockReads = SwitchFromEnvironment("BV_MAPPED_BLOCK_READS", true);

namespace {

const ProcessStateReset kResetMappedBlockReads([] {
  gMappedBlockReads = SwitchFromEnvironment("BV_MAPPED_BLOCK_READS", true);
});

// Block addresses are 32-bit: one mapping of 4 GiB covers any file the holder can grow to,
// so a file that grows is never mapped again (pages past the end exist once it reaches them).
constexpr std::uint64_t kMappedBytes = std::uint64_t(1) << 32;

// The copy in progress on this thread, to which a bus error in it jumps.
thread_local sigjmp_buf* volatile tCopyGuard = nullptr;
struct sigaction sEarlierBusAction {};

// A bus error inside a guarded copy ends the copy; any other goes where it went before.
void OnBusError(int signal, siginfo_t* info, void* context) {
  if (tCopyGuard) siglongjmp(*tCopyGuard, 1);
  if ((sEarlierBusAction.sa_flags & SA_SIGINFO) && sEarlierBusAction.sa_sigaction) {
    sEarlierBusAction.sa_sigaction(signal, info, context);
    return;
  }
  if (!(sEarlierBusAction.sa_flags & SA_SIGINFO) && sEarlierBusAction.sa_handler != SIG_DFL &&
      sEarlierBusAction.sa_handler != SIG_IGN) {
    sEarlierBusAction.sa_handler(signal);
    return;
  }
  // The earlier disposition back; the faulting access runs again and meets it.
  sigaction(SIGBUS, &sEarlierBusAction, nullptr);
}

// The handler is not blocked while it runs (SA_NODEFER), so the jump out of it needs no
// signal mask saved and restored around each copy.
bool InstallBusErrorGuard() {
  static std::once_flag once;
  static bool installed = false;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    installed = sigaction(SIGBUS, &action, &sEarlierBusAction) == 0;
  });
  return installed;
}

// memcpy that answers false where the source's pages fault.
bool GuardedCopy(void* to, const void* from, std::size_t count) {
  sigjmp_buf guard;
  if (sigsetjmp(guard, 0) != 0) {
    tCopyGuard = nullptr;
    return false;
  }
  // The fences keep the compiler from moving the guard's stores across the copy (or
  // dropping the first as overwritten).
  tCopyGuard = &guard;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(to, from, count);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  tCopyGuard = nullptr;
  return true;
}

}  // namespace

bool CMappedBlockReads::Read(int fd, bool mayMap, std::uint64_t offset, void* buffer, std::uint32_t count) {
  if (!gMappedBlockReads || !mayMap || fd < 0) return false;
  if (offset + count > kMappedBytes) return false;
  if (mBase && fd != mHandle) Unmap();
  if (!mBase) {
    if (!InstallBusErrorGuard()) return false;
    void* base = mmap(nullptr, kMappedBytes, PROT_READ, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED) return false;
    mBase = static_cast<const unsigned char*>(base);
    mHandle = fd;
    if (!LearnLength()) return false;
  }
  if (offset + count > mKnownLength && (!LearnLength() || offset + count > mKnownLength)) return false;
  return GuardedCopy(buffer, mBase + offset, count);
}

bool CMappedBlockReads::LearnLength() {
  struct stat info {};
  if (fstat(mHandle, &info) != 0) {
    Unmap();
    return false;
  }
  mKnownLength = std::uint64_t(info.st_size);
  return true;
}

void CMappedBlockReads::Shorten(std::uint64_t length) {
  if (length < mKnownLength) mKnownLength = length;
}

void CMappedBlockReads::Unmap() {
  if (mBase) munmap(const_cast<unsigned char*>(mBase), kMappedBytes);
  mBase = nullptr;
  mHandle = -1;
  mKnownLength = 0;
}
