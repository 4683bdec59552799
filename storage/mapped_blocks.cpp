#include "storage/mapped_blocks.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "foundation/process_state.h"
#include "storage/block_header.h"
#include "storage/io_calls.h"

namespace {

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

// Runs the copy, answering false where the pages of either side fault. An exception it
// raises passes through, the guard taken down first.
template <class Copy>
bool Guarded(Copy copy) {
  sigjmp_buf guard;
  if (sigsetjmp(guard, 0) != 0) {
    tCopyGuard = nullptr;
    return false;
  }
  // The fences keep the compiler from moving the guard's stores across the copy (or
  // dropping the first as overwritten).
  tCopyGuard = &guard;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  try {
    copy();
  } catch (...) {
    tCopyGuard = nullptr;
    throw;
  }
  std::atomic_signal_fence(std::memory_order_seq_cst);
  tCopyGuard = nullptr;
  return true;
}

bool GuardedCopy(void* to, const void* from, std::size_t count) {
  return Guarded([&] { std::memcpy(to, from, count); });
}

constexpr std::uint32_t kBlockCheckEnd = kBlockCheckOffset + kBlockCheckBytes;

// Asks for the 64-byte lines of a block about to be copied out of the mapping: a prefetch
// is a hint that never faults, so lines of pages that are not there are skipped.
constexpr std::uint32_t kLineBytes = 64;

void AskForLines(const unsigned char* at, std::uint32_t count) {
  for (std::uint32_t offset = 0; offset < count; offset += kLineBytes) __builtin_prefetch(at + offset, 0, 1);
}

void PrefetchBlock(const unsigned char* at, std::uint32_t count) {
  if (gFastPaths.prefetchBlocks) AskForLines(at, count);
}

}  // namespace

unsigned char* CMappedBlocks::Window(int fd, MappedAccess access, std::uint64_t offset, std::uint32_t count) {
  if (!gFastPaths.mappedBlocks || access == MappedAccess::kNone || fd < 0) return nullptr;
  if (offset + count > kMappedBytes) return nullptr;
  const bool writable = access == MappedAccess::kReadWrite;
  if (mBase && (fd != mHandle || writable != mWritable)) Replace();
  if (!mBase) {
    if (!InstallBusErrorGuard()) return nullptr;
    void* base = mmap(nullptr, kMappedBytes, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED) return nullptr;
    mBase = static_cast<unsigned char*>(base);
    ++mMaps;
    mHandle = fd;
    mWritable = writable;
    if (!LearnLength()) return nullptr;
  }
  if (offset + count > mKnownLength && (!LearnLength() || offset + count > mKnownLength)) return nullptr;
  return mBase + offset;
}

bool CMappedBlocks::Read(int fd, MappedAccess access, std::uint64_t offset, void* buffer, std::uint32_t count) {
  const unsigned char* at = Window(fd, access, offset, count);
  if (!at) return false;
  PrefetchBlock(at, count);
  return GuardedCopy(buffer, at, count);
}

const unsigned char* CMappedBlocks::InPlace(int fd, MappedAccess access, std::uint64_t offset, std::uint32_t count) {
  return Window(fd, access, offset, count);
}

CMappedBlocks::InPlaceUse CMappedBlocks::UseInPlace(int fd, MappedAccess access, std::uint64_t offset,
                                                    std::uint32_t count,
                                                    const std::function<void(const unsigned char*)>& use) {
  const unsigned char* at = Window(fd, access, offset, count);
  if (!at) return InPlaceUse::kDeclined;
  return Guarded([&] { use(at); }) ? InPlaceUse::kDone : InPlaceUse::kFaulted;
}

void CMappedBlocks::AskFor(int fd, MappedAccess access, std::uint64_t offset, std::uint32_t count) {
  if (const unsigned char* at = Window(fd, access, offset, count)) AskForLines(at, count);
}

bool CMappedBlocks::Write(int fd, MappedAccess access, std::uint64_t offset, const void* bytes,
                          std::uint32_t count) {
  mKnown.Forget(offset, count);
  if (access != MappedAccess::kReadWrite) return false;
  unsigned char* at = Window(fd, access, offset, count);
  return at && StorageWriteByCopy() && GuardedCopy(at, bytes, count);
}

bool CMappedBlocks::ReadChecked(int fd, MappedAccess access, std::uint64_t offset, unsigned char* block,
                                std::uint32_t count, std::uint32_t& check, SignedAdler32Runs* runs, bool note) {
  const unsigned char* at = Window(fd, access, offset, count);
  if (!at) return false;
  PrefetchBlock(at, count);
  if (!Guarded([&] { check = CopyComputingBlockCheck(block, at, count, std::uint32_t(offset), runs); })) return false;
  // A block not noted keeps what was noted of it: a read changes nothing in the file.
  if (runs && check == StoredBlockCheck(block)) {
    if (note) mKnown.Note(offset, count, check, *runs);
  } else {
    mKnown.Forget(offset, count);
  }
  return true;
}

const unsigned char* CMappedBlocks::CheckInPlace(int fd, MappedAccess access, std::uint64_t offset,
                                                 std::uint32_t count, std::uint32_t& check, SignedAdler32Runs* runs) {
  const unsigned char* at = Window(fd, access, offset, count);
  std::uint32_t stored = 0;
  if (!at || !Guarded([&] {
        check = ComputeBlockCheck(at, count, std::uint32_t(offset), runs);
        stored = StoredBlockCheck(at);
      })) {
    return nullptr;
  }
  if (runs && check == stored) {
    mKnown.Note(offset, count, check, *runs);
  } else if (runs) {
    mKnown.Forget(offset, count);
  }
  return at;
}

bool CMappedBlocks::ReadKnown(int fd, MappedAccess access, std::uint64_t offset, unsigned char* block,
                              std::uint32_t blockSize, std::uint32_t from, std::uint32_t count,
                              SignedAdler32Runs& runs) {
  std::uint32_t check = 0;
  if (from > blockSize || count > blockSize - from || !mKnown.Find(offset, blockSize, &check, &runs)) return false;
  const unsigned char* at = Window(fd, access, offset, blockSize);
  if (!at) return false;
  bool sound = false;
  return Guarded([&] {
           sound = ReadBig32(at + kBlockCheckOffset) == check;
           if (!sound) return;
           std::memcpy(block, at, kBlockHeaderSize);
           std::memcpy(block + from, at + from, count);
         }) &&
         sound;
}

bool CMappedBlocks::WriteStamped(int fd, MappedAccess access, std::uint64_t offset, unsigned char* block,
                                 std::uint32_t count, SignedAdler32Runs* runs) {
  mKnown.Forget(offset, count);
  if (access != MappedAccess::kReadWrite) return false;
  unsigned char* at = Window(fd, access, offset, count);
  std::uint32_t check = 0;
  if (!at || !StorageWriteByCopy() || !Guarded([&] {
        check = CopyComputingBlockCheck(at, block, count, std::uint32_t(offset), runs);
        WriteBig32(block + 8, check);
        WriteBig32(at + 8, check);
      })) {
    return false;
  }
  if (runs) mKnown.Note(offset, count, check, *runs);
  return true;
}

bool CMappedBlocks::WriteChanged(int fd, MappedAccess access, std::uint64_t offset, const unsigned char* block,
                                 std::uint32_t from, std::uint32_t count, const SignedAdler32Runs* runs,
                                 std::uint32_t blockSize) {
  mKnown.Forget(offset, from + count > kBlockCheckEnd ? from + count : kBlockCheckEnd);
  if (access != MappedAccess::kReadWrite) return false;
  unsigned char* at = Window(fd, access, offset, from + count > kBlockCheckEnd ? from + count : kBlockCheckEnd);
  if (!at || !StorageWriteByCopy() || !Guarded([&] {
        std::memcpy(at + from, block + from, count);
        std::memcpy(at + kBlockCheckOffset, block + kBlockCheckOffset, kBlockCheckBytes);
      })) {
    return false;
  }
  if (runs) mKnown.Note(offset, blockSize, StoredBlockCheck(block), *runs);
  return true;
}

bool CMappedBlocks::WriteCorrected(int fd, MappedAccess access, std::uint64_t offset, unsigned char* block,
                                   std::uint32_t from, std::uint32_t count, std::uint32_t keptFrom,
                                   std::uint32_t keptCount, SignedAdler32Runs& runs, std::uint32_t shift) {
  if (access != MappedAccess::kReadWrite) return false;
  const std::uint32_t read = from + count + shift;
  unsigned char* at = Window(fd, access, offset, read > kBlockCheckEnd ? read : kBlockCheckEnd);
  if (!at) return false;
  // The file holds the block the runs were taken from (its check still the copy's, which
  // the runs gave when it was read), but for the changed bytes: the correction reads their
  // old values there.
  const auto address = std::uint32_t(offset);
  const std::uint32_t end = from + count;
  if (keptCount == 0 || keptFrom < from || keptFrom + keptCount > end) keptFrom = keptCount = 0;
  if (keptCount) shift = 0;  // a move down keeps nothing
  // Known again only once written whole.
  mKnown.Forget(offset, runs.length);
  const std::uint32_t firstEnd = keptCount ? keptFrom : end;
  const std::uint32_t secondFrom = keptCount ? keptFrom + keptCount : end;
  SignedAdler32Runs corrected = runs;
  bool sound = false;
  if (!Guarded([&] {
        sound = std::memcmp(at + kBlockCheckOffset, block + kBlockCheckOffset, kBlockCheckBytes) == 0;
        if (!sound) return;
        if (shift) {
          ShiftBlockCheckRuns(corrected, from, at + from, block + from, count, shift);
          return;
        }
        CorrectBlockCheckRuns(corrected, from, at + from, block + from, firstEnd - from);
        CorrectBlockCheckRuns(corrected, secondFrom, at + secondFrom, block + secondFrom, end - secondFrom);
      }) ||
      !sound || !StorageWriteByCopy()) {
    return false;
  }
  const std::uint32_t check = BlockCheckOfRuns(corrected, address);
  WriteBig32(block + kBlockCheckOffset, check);
  if (!Guarded([&] {
        std::memcpy(at + from, block + from, count);
        WriteBig32(at + kBlockCheckOffset, check);
      })) {
    return false;
  }
  runs = corrected;
  mKnown.Note(offset, runs.length, check, runs);
  return true;
}

bool CMappedBlocks::LearnLength() {
  struct stat info {};
  if (fstat(mHandle, &info) != 0) {
    Unmap();
    return false;
  }
  mKnownLength = std::uint64_t(info.st_size);
  return true;
}

void CMappedBlocks::Shorten(std::uint64_t length) {
  if (length < mKnownLength) mKnownLength = length;
  mKnown.ForgetFrom(length);
}

void CMappedBlocks::SetLength(std::uint64_t length) {
  if (mBase) mKnownLength = length;
}

void CMappedBlocks::Replace() {
  if (mReplaced) munmap(mReplaced, kMappedBytes);
  mReplaced = mBase;
  mBase = nullptr;
  ++mMaps;
  ForgetFile();
}

void CMappedBlocks::Unmap() {
  if (mBase) {
    munmap(mBase, kMappedBytes);
    ++mMaps;
  }
  if (mReplaced) munmap(mReplaced, kMappedBytes);
  mBase = mReplaced = nullptr;
  ForgetFile();
}

void CMappedBlocks::ForgetFile() {
  mHandle = -1;
  mWritable = false;
  mKnownLength = 0;
  mKnown.Clear();
}
