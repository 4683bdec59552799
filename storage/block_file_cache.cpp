// The block cache of CBlockFile: lines of whole blocks in 4 MiB chunks, found by a hash of
// the block number and reused least recently used first, blocks read once before blocks in
// steady use (and blocks read again soon after their eviction counted as in use), with the
// block check applied as blocks enter and leave.
#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/os_error.h"
#include "foundation/process_state.h"
#include "platform/thread_annotations.h"
#include "storage/block_file.h"
#include "storage/file.h"
#include "storage/release_thread.h"
#include "storage/slot_manager.h"
#include "storage/storage_fast_paths.h"
#include "storage/superblock.h"

// ---- Building and freeing ----

namespace {

constexpr std::size_t kHugePageBytes = 2097152;

// The chunks of the caches this process has freed, kept for its next caches (a reopening,
// the next document): filling lines that are already mapped spares the kernel zeroing and
// faulting in fresh pages, which costs a first open more than reading its blocks does.
// Their content is given up (MADV_FREE), so the kernel may still take the memory back when
// it runs short; at most kKeptChunks are kept. The release thread gives them up: on huge
// pages each is a flush of every processor's TLB that runs this process, a wait for each.
// A chunk taken again before that is taken as it is (its content is no one's). The last
// chunk kept is the first taken again, wherever it is on its way.
class ChunkPool {
 public:
  unsigned char* Take() EXCLUDES(mutex) {
    CMutexLock lock(mutex);
    if (pending.empty())
      while (givingUp != 0) given.wait(lock.Held());
    std::vector<unsigned char*>& from = pending.empty() ? kept : pending;
    if (from.empty()) return nullptr;
    unsigned char* chunk = from.back();
    from.pop_back();
    return chunk;
  }
  // A child forked while the release thread gave up a chunk has no such thread: that
  // chunk is left out, so that Take does not wait for it. The lock is held across the fork.
  void BeforeFork() ACQUIRE(mutex) { mutex.lock(); }
  void AfterFork(bool child) RELEASE(mutex) {
    if (child) givingUp = 0;
    mutex.unlock();
  }
  std::size_t Count() EXCLUDES(mutex) {
    const CMutexLock lock(mutex);
    return kept.size() + pending.size() + givingUp;
  }
  bool Keep(unsigned char* chunk) EXCLUDES(mutex) {
    {
      const CMutexLock lock(mutex);
      if (kept.size() + pending.size() + givingUp >= kKeptChunks) return false;
      pending.push_back(chunk);
    }
    ReleaseLater([this] { GiveUpPending(); });
    return true;
  }

 private:
  // On the release thread: the chunks still pending are given up oldest first, each then
  // kept (or unmapped when the kernel refuses), so that kept and pending stay in the order
  // the chunks came.
  void GiveUpPending() EXCLUDES(mutex) {
    CMutexLock lock(mutex);
    while (!pending.empty()) {
      unsigned char* chunk = pending.front();
      pending.erase(pending.begin());
      ++givingUp;
      lock.Unlock();
      const bool givenUp = madvise(chunk, kCacheChunkBytes, MADV_FREE) == 0;
      if (!givenUp) munmap(chunk, kCacheChunkBytes);
      lock.Lock();
      --givingUp;
      if (givenUp) kept.push_back(chunk);
      given.notify_all();
    }
  }

  static constexpr std::size_t kKeptChunks = 16;  // 64 MiB
  CMutex mutex;
  std::condition_variable given;                          // Take: no chunk is being given up
  std::vector<unsigned char*> kept GUARDED_BY(mutex);     // given up
  std::vector<unsigned char*> pending GUARDED_BY(mutex);  // still to be given up
  std::size_t givingUp GUARDED_BY(mutex) = 0;             // being given up by the release thread
};

ChunkPool& Pool() {
  static ChunkPool* pool = [] {
    auto* made = new ChunkPool;  // lives as long as the process
    // Taken in one handler and let go in another, which the lock analysis cannot follow.
    pthread_atfork([]() NO_THREAD_SAFETY_ANALYSIS { Pool().BeforeFork(); },
                   []() NO_THREAD_SAFETY_ANALYSIS { Pool().AfterFork(false); },
                   []() NO_THREAD_SAFETY_ANALYSIS { Pool().AfterFork(true); });
    return made;
  }();
  return *pool;
}

// A chunk of cache lines: a kept one, or one mapped on a huge-page boundary and marked for
// huge pages, so that the lines, first touched as the open fills them, take one fault per
// 2 MiB where 4 KiB pages take 512. Null when the memory cannot be had.
unsigned char* MapCacheChunk() {
  if (unsigned char* chunk = Pool().Take()) return chunk;
  const std::size_t span = kCacheChunkBytes + kHugePageBytes;
  void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePageBytes - 1) & ~std::uintptr_t(kHugePageBytes - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  const std::uintptr_t end = aligned + kCacheChunkBytes;
  if (start + span > end) munmap(reinterpret_cast<void*>(end), start + span - end);
  auto* chunk = reinterpret_cast<unsigned char*>(aligned);
  madvise(chunk, kCacheChunkBytes, MADV_HUGEPAGE);
  return chunk;
}

void UnmapCacheChunk(unsigned char* chunk) {
  if (!chunk || (gFastPaths.endingReleasesInline && ProcessEnding())) return;
  if (!Pool().Keep(chunk)) munmap(chunk, kCacheChunkBytes);
}

}  // namespace

std::size_t PooledCacheChunks() { return Pool().Count(); }

void CBlockFile::AdviseCacheFor(std::uint32_t fileLength) {
  if (chunkCount == 0 || !chunks[0]) return;
  const bool small = gFastPaths.storage && fileLength < kHugePageBytes;
  madvise(chunks[0], kHugePageBytes, small ? MADV_NOHUGEPAGE : MADV_HUGEPAGE);
}

void CBlockFile::CacheInit(std::uint32_t wanted) {
  FreeCacheMemory();
  ownerThread = std::this_thread::get_id();
  std::uint32_t n = wanted ? wanted : 1;
  while (!BuildCache(n)) {
    if (n == 1) BV_FAIL("insufficient memory");
    n -= n > 32 ? n / 32 : 1;
  }
}

// One attempt at n lines; false (everything freed) when memory is short.
bool CBlockFile::BuildCache(std::uint32_t n) {
  bucketCount = n;
  linesPerChunk = kCacheChunkBytes / blockSize;
  std::uint64_t wantedChunks = (std::uint64_t(n) * blockSize + kCacheChunkBytes - 1) / kCacheChunkBytes;
  if (wantedChunks > kMaxCacheChunks) wantedChunks = kMaxCacheChunks;
  for (chunkCount = 0; chunkCount < wantedChunks; ++chunkCount) {
    chunks[chunkCount] = MapCacheChunk();
    if (!chunks[chunkCount]) {
      LogMessage("[ERROR] BlockFile cache: could not allocate %u", chunkCount * kCacheChunkBytes);
      FreeCacheMemory();
      return false;
    }
  }
  lineCount = chunkCount * linesPerChunk;
  // The lines, their runs and the ring of evicted blocks are left unmade, so that their
  // memory is touched as the lines are first taken (a small document uses a few of them).
  // The runs of a line are written by its fill before anything reads them.
  lines = static_cast<CacheLine*>(::operator new[](sizeof(CacheLine) * lineCount, std::nothrow));
  if (gFastPaths.storage && blockSize <= kPackedBlockSize) {
    lineRuns = static_cast<SignedAdler32Runs*>(::operator new[](sizeof(SignedAdler32Runs) * lineCount, std::nothrow));
  }
  if (!lines) {
    FreeCacheMemory();
    return false;
  }
  buckets = new (std::nothrow) std::int32_t[bucketCount];
  // Half the lines: a loop of blocks that comes back to each after more evictions than that
  // is longer than the kept list holds, and admitting it would only flush the kept blocks.
  evicted.size = lineCount > 1 ? lineCount / 2 : 1;
  evicted.entries = static_cast<EvictedBlock*>(::operator new[](sizeof(EvictedBlock) * evicted.size, std::nothrow));
  evicted.buckets = new (std::nothrow) std::int32_t[bucketCount];
  if (!buckets || !evicted.entries || !evicted.buckets) BV_FAIL("hashtable");
  for (std::uint32_t b = 0; b < bucketCount; ++b) buckets[b] = evicted.buckets[b] = kNoLine;
  evicted.next = evicted.made = 0;
  // Every line empty, the trial list to run from line 0 (least recent) to the last line
  // (most recent), the kept list empty: the lines not made are that list's oldest.
  madeLines = 0;
  trial = keptLines = passingLines = {};
  if (!gFastPaths.linesAtFirstUse) {
    while (madeLines < lineCount) Append(trial, MakeLine());
  }
  fills = 0;
  uses = 0;
  return true;
}

void CBlockFile::FreeCacheMemory() {
  // The last chunk first, so that a cache made next takes the kept chunks in their order.
  for (std::uint32_t c = kMaxCacheChunks; c-- > 0;) {
    UnmapCacheChunk(chunks[c]);
    chunks[c] = nullptr;
  }
  ::operator delete[](lines);
  ::operator delete[](lineRuns);
  delete[] buckets;
  ::operator delete[](evicted.entries);
  delete[] evicted.buckets;
  lines = nullptr;
  std::fill(std::begin(bufferLines), std::end(bufferLines), kNoLine);
  lineRuns = nullptr;
  buckets = nullptr;
  evicted = {};
  chunkCount = lineCount = bucketCount = madeLines = 0;
  trial = keptLines = passingLines = {};
}

void CBlockFile::CacheDispose() { FreeCacheMemory(); }

void CBlockFile::SetBlockSize(std::uint32_t size) {
  if (size == blockSize) return;
  if (!lineCount) {
    blockSize = size;
    return;
  }
  // Keep the cache's memory, laid out for the new size.
  FlushCache();
  std::uint64_t bytes = std::uint64_t(lineCount) * blockSize;
  FreeCacheMemory();
  blockSize = size;
  std::uint64_t lines = bytes / size;
  CacheInit(lines ? std::uint32_t(lines) : 1);
}

unsigned char* CBlockFile::GetBlockBuffer(std::uint32_t line) {
  if (line >= lineCount || line / linesPerChunk >= chunkCount) BV_FAIL("block buffer request out of range");
  return chunks[line / linesPerChunk] + std::size_t(line % linesPerChunk) * blockSize;
}

// ---- Hash chains and the LRU list ----

std::uint32_t CBlockFile::BucketOf(std::uint32_t address) const {
  return ((address & 0x7FFFFFFFu) / blockSize) % bucketCount;
}

std::int32_t CBlockFile::FindLine(std::uint32_t address, std::uint32_t bucket) const {
  std::uint32_t steps = 0;
  for (std::int32_t line = buckets[bucket]; line != kNoLine; line = lines[line].hashNext) {
    if (line < 0 || std::uint32_t(line) >= madeLines || ++steps > lineCount) BV_FAIL("hash failure");
    if (lines[line].address == address) return line;
  }
  return kNoLine;
}

void CBlockFile::UnlinkHash(std::int32_t line) {
  CacheLine& l = lines[line];
  if (l.hashPrev != kNoLine) {
    lines[l.hashPrev].hashNext = l.hashNext;
  } else if (buckets[l.bucket] == line) {
    buckets[l.bucket] = l.hashNext;
  }  // else in no chain: a line just made
  if (l.hashNext != kNoLine) lines[l.hashNext].hashPrev = l.hashPrev;
  l.hashNext = l.hashPrev = kNoLine;
}

void CBlockFile::LinkHash(std::int32_t line, std::uint32_t bucket) {
  lines[line].bucket = bucket;
  std::int32_t last = buckets[bucket];
  if (last == kNoLine) {
    buckets[bucket] = line;
    return;
  }
  while (lines[last].hashNext != kNoLine) last = lines[last].hashNext;
  lines[last].hashNext = line;
  lines[line].hashPrev = last;
}

void CBlockFile::Unlink(LineList& list, std::int32_t line) {
  CacheLine& l = lines[line];
  if (l.lruPrev != kNoLine) {
    lines[l.lruPrev].lruNext = l.lruNext;
  } else {
    list.oldest = l.lruNext;
  }
  if (l.lruNext != kNoLine) {
    lines[l.lruNext].lruPrev = l.lruPrev;
  } else {
    list.newest = l.lruPrev;
  }
  l.lruNext = l.lruPrev = kNoLine;
  --list.count;
}

void CBlockFile::Append(LineList& list, std::int32_t line) {
  CacheLine& l = lines[line];
  l.lruPrev = list.newest;
  l.lruNext = kNoLine;
  if (list.newest != kNoLine) {
    lines[list.newest].lruNext = line;
  } else {
    list.oldest = line;
  }
  list.newest = line;
  ++list.count;
}

// The line to reuse: the least recent passing line once the passing list is full, else the
// least recent trial line, or the least recent kept line when every line is kept. It leaves
// its list; the caller fills it and places it (PlaceFilledLine).
std::int32_t CBlockFile::TakeOldestLine() {
  if (passingLines.count >= kPassingLines) {
    const std::int32_t line = passingLines.oldest;
    Unlink(passingLines, line);
    lines[line].passing = false;
    RememberEvicted(lines[line].address, lines[line].usedAt);
    return line;
  }
  if (madeLines < lineCount) return MakeLine();
  LineList& list = trial.oldest != kNoLine ? trial : keptLines;
  const std::int32_t line = list.oldest;
  if (line == kNoLine) BV_FAIL("no avail");
  Unlink(list, line);
  if (&list == &trial && lines[line].address != kFreeCacheLine) RememberEvicted(lines[line].address, lines[line].usedAt);
  lines[line].kept = false;
  return line;
}

std::int32_t CBlockFile::MakeLine() {
  const auto line = std::int32_t(madeLines++);
  new (&lines[line]) CacheLine{};
  return line;
}

bool CBlockFile::OldestLineHoldsBlock() const {
  if (passingLines.count < kPassingLines && madeLines < lineCount) return false;
  const std::int32_t line = passingLines.count >= kPassingLines ? passingLines.oldest
                            : trial.oldest != kNoLine       ? trial.oldest
                                                            : keptLines.oldest;
  return line != kNoLine && lines[line].address != kFreeCacheLine;
}

namespace {
// A trial line used again only after this many other blocks were filled counts as in use:
// a scan comes back to the block it is reading (a record after another) without that.
constexpr std::uint32_t kReuseDistance = 8;
}  // namespace

void CBlockFile::TouchLine(std::int32_t line) {
  CacheLine& l = lines[line];
  if (l.kept) {
    if (line == keptLines.newest) return;
    Unlink(keptLines, line);
    Append(keptLines, line);
    return;
  }
  if (line == trial.newest && fills - l.filledAt <= kReuseDistance) return;
  Unlink(l.passing ? passingLines : trial, line);
  l.passing = false;
  if (fills - l.filledAt <= kReuseDistance) {
    Append(trial, line);
    return;
  }
  Keep(line);
}

void CBlockFile::Keep(std::int32_t line) {
  lines[line].kept = true;
  Append(keptLines, line);
  if (keptLines.count > KeptLimit()) {
    // The kept list is full: its least recent line goes back on trial.
    const std::int32_t demoted = keptLines.oldest;
    Unlink(keptLines, demoted);
    lines[demoted].kept = false;
    lines[demoted].filledAt = fills;
    Append(trial, demoted);
  }
}

void CBlockFile::PlaceFilledLine(std::int32_t line, std::uint32_t address) {
  lines[line].filledAt = ++fills;
  lines[line].usedAt = ++uses;
  // A block that was last used before every kept block is not worth one of them: a loop
  // over more blocks than the kept list holds leaves the part of it that is kept in place.
  std::uint64_t lastUse = 0;
  const bool remembered = ForgetEvicted(address, &lastUse);
  if (remembered && (keptLines.count < KeptLimit() || lines[keptLines.oldest].usedAt < lastUse)) {
    Keep(line);
  } else if (fillPasses && !remembered && gFastPaths.passingBlocks) {
    lines[line].passing = true;
    Append(passingLines, line);
  } else {
    Append(trial, line);
  }
}

// ---- The blocks lately evicted ----

void CBlockFile::RememberEvicted(std::uint32_t address, std::uint64_t usedAt) {
  const auto entry = std::int32_t(evicted.next);
  evicted.next = evicted.next + 1 < evicted.size ? evicted.next + 1 : 0;
  if (std::uint32_t(entry) == evicted.made) {
    new (&evicted.entries[entry]) EvictedBlock{};
    ++evicted.made;
  }
  EvictedBlock& e = evicted.entries[entry];
  if (e.address != kFreeCacheLine) UnlinkEvicted(entry);
  // New entries go first in their chain: the one looked up next is most often recent.
  const std::uint32_t bucket = BucketOf(address);
  e.address = address;
  e.usedAt = usedAt;
  e.hashPrev = kNoLine;
  e.hashNext = evicted.buckets[bucket];
  if (e.hashNext != kNoLine) evicted.entries[e.hashNext].hashPrev = entry;
  evicted.buckets[bucket] = entry;
}

bool CBlockFile::ForgetEvicted(std::uint32_t address, std::uint64_t* usedAt) {
  std::uint32_t steps = 0;
  for (std::int32_t entry = evicted.buckets[BucketOf(address)]; entry != kNoLine;
       entry = evicted.entries[entry].hashNext) {
    if (entry < 0 || std::uint32_t(entry) >= evicted.size || ++steps > evicted.size) BV_FAIL("hash failure");
    if (evicted.entries[entry].address == address) {
      *usedAt = evicted.entries[entry].usedAt;
      UnlinkEvicted(entry);
      return true;
    }
  }
  return false;
}

void CBlockFile::UnlinkEvicted(std::int32_t entry) {
  EvictedBlock& e = evicted.entries[entry];
  if (e.hashPrev != kNoLine) {
    evicted.entries[e.hashPrev].hashNext = e.hashNext;
  } else {
    evicted.buckets[BucketOf(e.address)] = e.hashNext;
  }
  if (e.hashNext != kNoLine) evicted.entries[e.hashNext].hashPrev = e.hashPrev;
  e = {};
}

// ---- Moving blocks between the cache and the file ----

void CBlockFile::WriteBackLine(std::int32_t line) {
  std::uint32_t address = lines[line].address;
  if (address == kFreeCacheLine) BV_FAIL("bad cache line");
  // A block Alloc made takes those made after it along: they are written back next.
  std::int32_t run[kMaxFreshRunBlocks];
  if (const std::uint32_t count = FreshRunFrom(line, run); count > 1) {
    WriteLinesByCall(run, count, true);
    return;
  }
  ForgetInPlace(address);
  // A block copied into the mapping has its check stamped as it is copied.
  const bool stampInCopy = blockCheck && gFastPaths.checkDuringCopy && !encryptOnWrite;
  if (stampInCopy) {
    blockCheck->CheckHome(address, std::uint32_t(line));
  } else if (blockCheck) {
    blockCheck->Stamp(address, std::uint32_t(line));
  }
  // A plain file is written at the block's place in one call (the mark stays where a
  // reader of the file left it); an encrypted one through the encrypting write at the mark.
  unsigned char* buffer = GetBlockBuffer(std::uint32_t(line));
  if (encryptOnWrite) {
    OSErr result = SetMark(address, kMarkFromStart);
    if (result == noErr) result = WriteSome(buffer, blockSize);
    if (result != noErr) Abort(result);
    lines[line].dirty = false;
    lines[line].fresh = false;
    return;
  }
  // Into the mapping where it takes the block, but for a block Alloc made (see
  // freshBlocksByCall).
  if (!lines[line].fresh) {
    // The runs of the check stamped in the copy stay the line's, which the file now holds.
    SignedAdler32Runs* runs = lineRuns && gFastPaths.storage ? &lineRuns[line] : nullptr;
    const MappedAccess access = WriteMappingAccess();
    const bool mapped = stampInCopy ? mappedBlocks.WriteStamped(GetHandle(), access, address, buffer, blockSize, runs)
                                    : mappedBlocks.Write(GetHandle(), access, address, buffer, blockSize);
    if (mapped) {
      lines[line].runsKept = stampInCopy && runs;
      NoteWrittenBack(address + blockSize);
      lines[line].dirty = false;
      return;
    }
  }
  WriteLinesByCall(&line, 1, stampInCopy);
}

void CBlockFile::NoteWrittenBack(std::uint32_t end) {
  NoteWrittenTo(end);
  if (growAhead && end > logicalEOF) logicalEOF = end;
  if (lengthKnown && end > logicalEOF) lengthKnown = false;
}

std::uint32_t CBlockFile::FreshRunFrom(std::int32_t line, std::int32_t* run) const {
  if (encryptOnWrite || !lines[line].dirty || !lines[line].fresh) return 0;
  const std::uint32_t address = lines[line].address;
  run[0] = line;
  std::uint32_t count = 1;
  for (; count < kMaxFreshRunBlocks; ++count) {
    const std::uint64_t next = address + std::uint64_t(count) * blockSize;
    if (next > 0xFFFFFFFFull) break;
    const std::int32_t held = FindLine(std::uint32_t(next), BucketOf(std::uint32_t(next)));
    if (held == kNoLine || !lines[held].dirty || !lines[held].fresh) break;
    run[count] = held;
  }
  return count;
}

void CBlockFile::WriteLinesByCall(const std::int32_t* run, std::uint32_t count, bool stamp) {
  const std::uint32_t address = lines[run[0]].address;
  struct iovec parts[kMaxFreshRunBlocks];
  for (std::uint32_t i = 0; i < count; ++i) {
    ForgetInPlace(lines[run[i]].address);
    if (stamp && blockCheck) blockCheck->Stamp(lines[run[i]].address, std::uint32_t(run[i]));
    parts[i] = {GetBlockBuffer(std::uint32_t(run[i])), blockSize};
  }
  mappedBlocks.Forget(address, std::uint64_t(count) * blockSize);
  const OSErr result =
      count == 1 ? WriteSomeAt(address, parts[0].iov_base, blockSize) : WritePartsAt(address, parts, int(count));
  if (result != noErr) Abort(result);
  NoteWrittenBack(address + count * blockSize);
  for (std::uint32_t i = 0; i < count; ++i) {
    lines[run[i]].dirty = false;
    lines[run[i]].fresh = false;
    lines[run[i]].runsKept = false;
  }
}

bool CBlockFile::EditsGoThroughMapping() const {
  if (!gFastPaths.editsInMapping || !lineCount || !blockCheck || !gFastPaths.checkDuringCopy || blockSize > kPackedBlockSize) return false;
  if (encryptOnWrite || decryptOnRead || newBlockMode || zeroFillMode || quietCheck) return false;
  if (gFileFaults.readErrno != 0 || std::this_thread::get_id() != ownerThread) return false;
  // A block that cannot be put back through the mapping waits in the cache as ever.
  return MappingAccess() == MappedAccess::kReadWrite;
}

unsigned char* CBlockFile::CleanLineForEdit(std::uint32_t blockAddress, std::int32_t* line) {
  if (!EditsGoThroughMapping() || blockAddress % blockSize != 0) return nullptr;
  const std::int32_t held = FindLine(blockAddress, BucketOf(blockAddress));
  if (held == kNoLine || lines[held].dirty || lines[held].fresh) return nullptr;
  ForgetInPlace(blockAddress);  // the holder changes the line before it puts the change through
  *line = held;
  return GetBlockBuffer(std::uint32_t(held));
}

void CBlockFile::PutLineThrough(std::int32_t line, std::uint32_t from, std::uint32_t count, std::uint32_t shift) {
  NoteStoredBytesChange();
  lines[line].version = ++lastVersion;
  const std::uint32_t address = lines[line].address;
  ForgetInPlace(address);
  unsigned char* buffer = GetBlockBuffer(std::uint32_t(line));
  // As WriteUncached corrects a copy's check; the runs stay the block's.
  if (gFastPaths.storage && lines[line].runsKept && (shift != 0 || count < blockSize / 2) &&
      mappedBlocks.WriteCorrected(GetHandle(), WriteMappingAccess(), address, buffer, from, count, 0, 0,
                                  lineRuns[line], shift)) {
    return;
  }
  // Summed whole, the block's runs are taken anew.
  SignedAdler32Runs* runs = lineRuns && gFastPaths.storage ? &lineRuns[line] : nullptr;
  StampBlockCheck(buffer, blockSize, address, runs);
  lines[line].runsKept = runs != nullptr;
  if (!mappedBlocks.WriteChanged(GetHandle(), WriteMappingAccess(), address, buffer, from, count, runs, blockSize)) {
    lines[line].dirty = true;
    lines[line].runsKept = false;
  }
}

bool CBlockFile::ReadUncached(std::uint32_t blockAddress, UncachedBlock& block, std::uint32_t from,
                              std::uint32_t count) {
  block.checkRuns.length = 0;
  block.partial = false;
  if (!EditsGoThroughMapping()) return false;
  if (blockAddress % blockSize != 0 || FindLine(blockAddress, BucketOf(blockAddress)) != kNoLine) return false;
  if (gFastPaths.storage && std::uint64_t(from) + count < blockSize &&
      mappedBlocks.ReadKnown(GetHandle(), MappedAccess::kReadWrite, blockAddress, block.bytes, blockSize, from, count,
                             block.checkRuns)) {
    block.partial = true;
    return true;
  }
  std::uint32_t check = 0;
  SignedAdler32Runs* runs = gFastPaths.storage ? &block.checkRuns : nullptr;
  return mappedBlocks.ReadChecked(GetHandle(), MappedAccess::kReadWrite, blockAddress, block.bytes, blockSize, check,
                                  runs) &&
         check == StoredBlockCheck(block.bytes);
}

void CBlockFile::WriteUncached(std::uint32_t blockAddress, UncachedBlock& block, std::uint32_t from,
                               std::uint32_t count, std::uint32_t keptFrom, std::uint32_t keptCount,
                               std::uint32_t shift) {
  NoteStoredBytesChange();
  ForgetInPlace(blockAddress);
  // The correction sums the changed bytes twice, as they were and as they are (a move down
  // once, and the shift's ends); a partial copy has no other bytes to sum.
  const bool correct = block.partial || shift != 0 || count - std::min(keptCount, count) < blockSize / 2;
  if (block.checkRuns.length == blockSize && correct &&
      mappedBlocks.WriteCorrected(GetHandle(), WriteMappingAccess(), blockAddress, block.bytes, from, count, keptFrom,
                                  keptCount, block.checkRuns, shift)) {
    return;
  }
  if (block.partial) CompleteUncached(blockAddress, block, from, count);
  StampBlockCheck(block.bytes, blockSize, blockAddress);
  OSErr result = noErr;
  if (!mappedBlocks.WriteChanged(GetHandle(), WriteMappingAccess(), blockAddress, block.bytes, from, count)) {
    mappedBlocks.Forget(blockAddress, blockSize);
    result = WriteSomeAt(blockAddress, block.bytes, blockSize);
  }
  if (result != noErr) Abort(result);
}

// The bytes a partial copy lacks are the file's: the block is read by call and the changed
// bytes laid over it.
void CBlockFile::CompleteUncached(std::uint32_t blockAddress, UncachedBlock& block, std::uint32_t from,
                                  std::uint32_t count) {
  auto whole = std::make_unique<unsigned char[]>(blockSize);
  const OSErr result = ReadSomeAt(blockAddress, whole.get(), blockSize);
  if (result != noErr) Abort(result);
  std::memcpy(whole.get() + from, block.bytes + from, count);
  std::memcpy(block.bytes, whole.get(), blockSize);
  block.partial = false;
}

OSErr CBlockFile::FlushCache() {
  for (std::uint32_t i = 0; i < madeLines; ++i) {
    if (lines[i].dirty) WriteBackLine(std::int32_t(i));
  }
  return SettleLength();
}

// A descriptor whose writes are deferred will come to name another file. Until then it is
// the document's, open for reading alone, and is read through its mapping where the open
// kept the one its check made (gFastPaths.openKeepsCheckedFile); the first write makes it
// writable, and the mapping asked for writable access then is made anew, of the working
// copy. Nothing is read in place meanwhile (ReadsInPlace needs kReadWrite), so no pointer
// into the old mapping outlives it.
MappedAccess CBlockFile::MappingAccess() const {
  if (WritesDeferred()) return gFastPaths.openKeepsCheckedFile ? MappedAccess::kRead : MappedAccess::kNone;
  return IsWritable() ? MappedAccess::kReadWrite : MappedAccess::kRead;
}

// A test's planned write fault is met in the write call, not in the mapping.
MappedAccess CBlockFile::WriteMappingAccess() const {
  const bool plannedFault = gFileFaults.writeErrno != 0 || gFileFaults.maxWriteChunk != 0;
  return plannedFault ? MappedAccess::kNone : MappingAccess();
}

bool CBlockFile::VerifyBlock(const unsigned char* block, std::uint32_t address, const std::uint32_t* computed) {
  if (computed ? *computed == StoredBlockCheck(block) : VerifyBlockCheck(block, blockSize, address)) return true;
  if (quietCheck) {
    checkFailed = true;
    return false;
  }
  char text[200];
  std::snprintf(text, sizeof text, "CRC check failed on page %u signature = %x\n", address / blockSize,
                unsigned(BlockTag(block)));
  ReportFileSystemCorruption(text);
  return false;
}

void CBlockFile::FillLine(std::int32_t line, std::uint32_t address, const unsigned char* given) {
  // The line holds no block until it is filled and checked, so that a fill that fails
  // leaves nothing half-made under the address.
  lines[line].address = kFreeCacheLine;
  unsigned char* buffer = GetBlockBuffer(std::uint32_t(line));
  bool zeroFilled = false;
  // A block copied out of the mapping has its check taken as it is copied, with the runs of
  // its sum where the line keeps them.
  const bool checkInCopy = blockCheck && !newBlockMode && gFastPaths.checkDuringCopy;
  SignedAdler32Runs* runs = lineRuns && gFastPaths.storage ? &lineRuns[line] : nullptr;
  bool checkedInCopy = false;
  std::uint32_t check = 0;
  if (given) {
    ForgetInPlace(address);  // the line may hold other bytes than the file
    std::memcpy(buffer, given, blockSize);
  } else if (zeroFillMode) {
    std::memset(buffer, 0, blockSize);
    zeroFilled = true;
  } else {
    // A plain file is copied out of its mapping or, where that declines, read at the block's
    // place in one call; an encrypted one through the decrypting read at the mark. A read
    // fault a test planned is met where it is planned, in the read call.
    OSErr result = decryptOnRead ? SetMark(address, kMarkFromStart) : noErr;
    if (result == noErr) {
      const MappedAccess access = gFileFaults.readErrno == 0 ? MappingAccess() : MappedAccess::kNone;
      if (decryptOnRead) {
        result = ReadSome(buffer, blockSize);
      } else if (checkInCopy &&
                 mappedBlocks.ReadChecked(GetHandle(), access, address, buffer, blockSize, check, runs,
                                          !fillPasses)) {
        checkedInCopy = true;
      } else if (checkInCopy || !mappedBlocks.Read(GetHandle(), access, address, buffer, blockSize)) {
        result = ReadSomeAt(address, buffer, blockSize);
      }
    }
    if (result != noErr) Abort(result);
  }
  const bool sound =
      !zeroFilled && !newBlockMode && blockCheck && VerifyBlock(buffer, address, checkedInCopy ? &check : nullptr);
  const bool converted = SettleLine(line, address);
  lines[line].fresh = zeroFilled && freshBlocksByCall;
  lines[line].runsKept = checkedInCopy && runs && !converted && check == StoredBlockCheck(buffer);
  // The file holds what the line holds, checked: the block may be read there from now on.
  if (sound && !given && !converted) NoteVerified(line);
}

bool CBlockFile::SettleLine(std::int32_t line, std::uint32_t address) {
  bool converted = false;
  if (gSwapBlockByteOrder) {
    // In newBlockMode only a big-endian index page block is converted.
    unsigned char* buffer = GetBlockBuffer(std::uint32_t(line));
    bool bigEndianIndexPage = buffer[0] == 0xAB && buffer[1] == 0xC2;
    if (!newBlockMode || bigEndianIndexPage) converted = gSwapBlockByteOrder(this, buffer);
  }
  lines[line].address = address;
  lines[line].dirty = false;
  lines[line].fresh = false;
  lines[line].version = ++lastVersion;
  lines[line].runsKept = false;
  return converted;
}

std::int32_t CBlockFile::TakeLineForRun(std::uint32_t address) {
  if (std::this_thread::get_id() != ownerThread) BV_FAIL("block cache used from another thread");
  if (FindLine(address, BucketOf(address)) != kNoLine) return kNoLine;
  const std::int32_t line = TakeOldestLine();
  if (lines[line].dirty) WriteBackLine(line);
  UnlinkHash(line);
  lines[line].address = kFreeCacheLine;
  return line;
}

bool CBlockFile::IsResident(std::uint32_t address) const { return FindLine(address, BucketOf(address)) != kNoLine; }

void CBlockFile::SettleRunLine(std::int32_t line, std::uint32_t address) {
  LinkHash(line, BucketOf(address));
  SettleLine(line, address);
  PlaceFilledLine(line, address);
}

void CBlockFile::ReleaseRunLine(std::int32_t line) {
  LinkHash(line, BucketOf(kFreeCacheLine));
  Append(trial, line);
}

// A whole block handed in: packed blocks build their table's slot and free maps.
bool CBlockFile::PackedBlockOfNoTable(const unsigned char* block) const {
  if (BlockTag(block) != kPackedDataBlockTag) return false;
  std::int16_t table = std::int16_t(ReadLittle16(block + 2));
  std::int16_t limit = kMaxPackedTables;
  if (superBlock && superBlock->schema && superBlock->schema->tableCount < limit) {
    limit = superBlock->schema->tableCount;
  }
  return table < 0 || table >= limit;
}

void CBlockFile::TakeInPackedBlock(const unsigned char* block, std::uint32_t address) {
  if (BlockTag(block) != kPackedDataBlockTag) return;
  if (CPackMan* manager = packedManagers[ReadLittle16(block + 2)]) {
    manager->TakeInPackedBlock(block, address, 0, takeInLength);
  }
}

bool CBlockFile::TakeInGivenBlock(unsigned char* block, std::uint32_t address) {
  if (PackedBlockOfNoTable(block)) {
    LogMessage("[ERROR] bad block hdr");
    WriteLittle16(block, kIndexPageBlockTag);  // left alone from now on
    return true;
  }
  TakeInPackedBlock(block, address);
  return false;
}

unsigned char* CBlockFile::LoadBlockCached(std::uint32_t address, bool dirty, const unsigned char* given,
                                           std::uint64_t* version, std::int32_t* holder) {
  if (!lineCount) BV_FAIL("no cache");
  // The cache takes no lock: it belongs to the thread that runs the open document.
  if (std::this_thread::get_id() != ownerThread) BV_FAIL("block cache used from another thread");
  std::uint32_t blockAddress = address - address % blockSize;
  std::uint32_t bucket = BucketOf(blockAddress);
  std::int32_t line = FindLine(blockAddress, bucket);
  if (line == kNoLine) {
    line = FillMissingLine(blockAddress, bucket, given);
  } else {
    lines[line].usedAt = ++uses;
    TouchLine(line);
  }
  if (dirty) MarkLineChanged(line);  // the holder may change the block
  unsigned char* buffer = GetBlockBuffer(std::uint32_t(line));
  if (given) TakeInGivenBlock(buffer, blockAddress);
  if (version) *version = lines[line].version;
  if (holder) *holder = line;
  return buffer;
}

std::int32_t CBlockFile::FillMissingLine(std::uint32_t blockAddress, std::uint32_t bucket, const unsigned char* given) {
  const std::int32_t line = TakeOldestLine();
  UnlinkHash(line);
  LinkHash(line, bucket);
  if (lines[line].dirty) WriteBackLine(line);
  FillLine(line, blockAddress, given);
  PlaceFilledLine(line, blockAddress);
  return line;
}

const unsigned char* CBlockFile::ViewBlock(std::uint32_t address, std::uint64_t* version, std::int32_t* holder) {
  return ViewBlockOf(address, version, holder, false);
}

const unsigned char* CBlockFile::ViewBlockOf(std::uint32_t address, std::uint64_t* version, std::int32_t* holder,
                                             bool anyKind) {
  if (!lineCount) BV_FAIL("no cache");
  if (std::this_thread::get_id() != ownerThread) BV_FAIL("block cache used from another thread");
  const std::uint32_t blockAddress = address - address % blockSize;
  const std::uint32_t bucket = BucketOf(blockAddress);
  std::int32_t line = FindLine(blockAddress, bucket);
  if (line != kNoLine) {
    lines[line].usedAt = ++uses;
    TouchLine(line);
  } else if (const unsigned char* block = ReadInPlace(blockAddress, version, anyKind)) {
    if (holder) *holder = kInPlaceLine;
    return block;
  } else {
    line = FillMissingLine(blockAddress, bucket, nullptr);
  }
  if (version) *version = lines[line].version;
  if (holder) *holder = line;
  return GetBlockBuffer(std::uint32_t(line));
}

// Not for an encrypted file, one the open is taking in or checking quietly, one whose
// blocks read as zeros, nor a mapping only for reading that another holder may change
// beneath it. A mapping only for reading stays as it is for the held document while its
// writes are deferred (nobody else may write it, and the first write makes the working
// copy, a mapping of its own), and for a file open for reading alone under its read lock
// (CFile::HoldsReadLock: no holder here writes its bytes until it closes, and a save
// puts a new file in its place, leaving this one's bytes as they were).
bool CBlockFile::ReadsInPlace() const {
  if (!gFastPaths.blocksInPlace || !blockCheck || encryptOnWrite || decryptOnRead || newBlockMode || zeroFillMode || quietCheck)
    return false;
  if (gFileFaults.readErrno != 0) return false;
  const MappedAccess access = MappingAccess();
  if (access == MappedAccess::kReadWrite) return true;
  if (access != MappedAccess::kRead) return false;
  return WritesDeferred() ? gFastPaths.firstReadsInPlace : gFastPaths.lockedReadsInPlace && HoldsReadLock();
}

// The kinds a read in place may give (the rest are filled as ever), in the current byte order.
bool CBlockFile::ReadableInPlace(const unsigned char* block, bool anyKind) const {
  const std::uint16_t tag = BlockTag(block);
  if (anyKind ? !IsPlainBlockTag(tag) : tag != kPackedDataBlockTag && tag != kIndexPageBlockTag) return false;
  return !gSwapBlockByteOrder ||
         (gBlocksLeftInOrder.converter == gSwapBlockByteOrder && gBlocksLeftInOrder.leaves && gBlocksLeftInOrder.leaves(block));
}

void CBlockFile::NoteInPlace(std::uint32_t blockAddress, std::uint64_t version) {
  InPlaceEntriesHold();
  const std::uint32_t number = blockAddress / blockSize;
  if (number >= inPlaceVersions.size()) {
    // Sized once for the file's blocks where the superblock knows them.
    const std::size_t blocks = superBlock && superBlock->blockCount > number ? superBlock->blockCount : 0;
    inPlaceVersions.resize(std::max<std::size_t>(blocks, std::size_t(number) + 1 + number / 8));
  }
  inPlaceVersions[number] = version;
}

bool CBlockFile::InPlaceEntriesHold() {
  if (inPlaceMaps == mappedBlocks.Maps()) return true;
  inPlaceVersions.clear();
  inPlaceMaps = mappedBlocks.Maps();
  return false;
}

void CBlockFile::NoteVerified(std::int32_t line) {
  const unsigned char* buffer = GetBlockBuffer(std::uint32_t(line));
  if (BlockTag(buffer) != kPackedDataBlockTag && BlockTag(buffer) != kIndexPageBlockTag) return;
  if (!ReadsInPlace()) return;
  NoteInPlace(lines[line].address, lines[line].version);
}

const unsigned char* CBlockFile::ReadInPlace(std::uint32_t blockAddress, std::uint64_t* version, bool anyKind) {
  const std::uint32_t number = blockAddress / blockSize;
  if (!ReadsInPlace()) return nullptr;
  if (number >= inPlaceVersions.size() || inPlaceVersions[number] == 0 || !InPlaceEntriesHold())
    return CheckInPlace(blockAddress, version, anyKind);
  const unsigned char* at = mappedBlocks.InPlace(GetHandle(), MappingAccess(), blockAddress, blockSize);
  // A block of another kind noted by a read that copied it out is filled for a view.
  if (!at || !InPlaceEntriesHold() || (!anyKind && !ReadableInPlace(at, false))) return nullptr;
  if (version) *version = inPlaceVersions[number];
  return at;
}

// A block's first read in place: its check verified where it lies, a block that fails (or
// faults) left to the fill, which reports it as ever. The runs of its sum are noted for a
// change put back through the mapping (ReadUncached), as a fill's copy notes them, where the
// mapping is one that change may use.
const unsigned char* CBlockFile::CheckInPlace(std::uint32_t blockAddress, std::uint64_t* version, bool anyKind) {
  if (!gFastPaths.firstReadsInPlace) return nullptr;
  const MappedAccess access = MappingAccess();
  SignedAdler32Runs runs;
  const bool noteRuns = access == MappedAccess::kReadWrite && !fillPasses && gFastPaths.storage && lineRuns;
  std::uint32_t check = 0;
  const unsigned char* at =
      mappedBlocks.CheckInPlace(GetHandle(), access, blockAddress, blockSize, check, noteRuns ? &runs : nullptr);
  if (!at || check != StoredBlockCheck(at) || !ReadableInPlace(at, anyKind)) return nullptr;
  NoteInPlace(blockAddress, ++lastVersion);  // under the mapping there is now
  if (version) *version = lastVersion;
  return at;
}

void CBlockFile::ForgetInPlaceFrom(std::uint32_t from) {
  const std::size_t first = from / blockSize;
  if (first < inPlaceVersions.size()) inPlaceVersions.resize(first);
}

unsigned char* CBlockFile::GetCacheBufferPtr(std::uint32_t address, bool dirty) {
  if (!lineCount) BV_FAIL("no cache");
  // The blocks asked for last are mostly asked for again (records of a few tables appended
  // to each table's last block in turn): while a line given still holds its block, that is
  // the line the look-up would find.
  const std::uint32_t blockAddress = address - address % blockSize;
  if (gFastPaths.storage && std::this_thread::get_id() == ownerThread) {
    for (const std::int32_t held : bufferLines) {
      if (std::uint32_t(held) >= madeLines || lines[held].address != blockAddress) continue;
      lines[held].usedAt = ++uses;
      TouchLine(held);
      if (dirty) MarkLineChanged(held);
      return GetBlockBuffer(std::uint32_t(held));
    }
  }
  std::int32_t line = kNoLine;
  unsigned char* buffer = LoadBlockCached(address, dirty, nullptr, nullptr, &line);
  bufferLines[nextBufferLine] = line;
  nextBufferLine = (nextBufferLine + 1) % kBufferLines;
  return buffer;
}

const unsigned char* CBlockFile::GetCachedBlock(std::uint32_t address, std::uint64_t* version, std::int32_t* line) {
  if (!lineCount) BV_FAIL("no cache");
  return LoadBlockCached(address, false, nullptr, version, line);
}

const unsigned char* CBlockFile::CachedBlockInLine(std::int32_t line, std::uint32_t blockAddress,
                                                   std::uint64_t* version) {
  // A line holds an address only while it is linked under it (FillLine, TakeLineForRun), so
  // this is the line the look-up would find.
  if (std::uint32_t(line) >= madeLines || lines[line].address != blockAddress || blockAddress == kFreeCacheLine)
    return nullptr;
  lines[line].usedAt = ++uses;
  TouchLine(line);
  *version = lines[line].version;
  return GetBlockBuffer(std::uint32_t(line));
}

bool CBlockFile::ReadAhead(std::uint32_t address) {
  if (!gFastPaths.readAheadBlocks || !lineCount || address == 0 || decryptOnRead || gFileFaults.readErrno != 0) return false;
  const std::uint32_t blockAddress = address - address % blockSize;
  if (IsResident(blockAddress)) return false;
  mappedBlocks.AskFor(GetHandle(), MappingAccess(), blockAddress, blockSize);
  return true;
}

const unsigned char* CBlockFile::GetBlockForOneRead(std::uint32_t address, std::uint64_t* version,
                                                   std::int32_t* line) {
  fillPasses = true;
  const unsigned char* block = ViewBlock(address, version, line);
  fillPasses = false;
  return block;
}

void CBlockFile::NoteLineUsed(std::int32_t line) {
  if (std::this_thread::get_id() != ownerThread) BV_FAIL("block cache used from another thread");
  lines[line].usedAt = ++uses;
  TouchLine(line);
}

unsigned char* CBlockFile::EditLine(std::int32_t line) {
  MarkLineChanged(line);
  return GetBlockBuffer(std::uint32_t(line));
}

void CBlockFile::MarkLineChanged(std::int32_t line) {
  NoteStoredBytesChange();
  ForgetInPlace(lines[line].address);
  lines[line].dirty = true;
  lines[line].runsKept = false;
  lines[line].version = ++lastVersion;
}

// ---- The block check ----

void CCRC::CheckHome(std::uint32_t address, std::uint32_t line) {
  if (line >= blockFile->madeLines || blockFile->lines[line].address != address) {
    ReportFileSystemCorruption("Sanity check failure: Incorrect page home address");
  }
}

void CCRC::Stamp(std::uint32_t address, std::uint32_t line) {
  CheckHome(address, line);
  StampBlockCheck(blockFile->GetBlockBuffer(line), blockFile->blockSize, address);
}
