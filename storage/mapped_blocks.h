// The block cache's moves between its lines and the document through a shared mapping of
// the file: a block the cache misses is copied out of the kernel's page cache by memcpy
// instead of pread(2), and a dirty block written back is copied into it instead of by
// pwrite(2). Each saves a system call and the kernel's look-up of the file's pages, which at
// a million records is most of a lookup's or a delete's time. The bytes land in the same
// pages of the kernel's cache a pwrite fills, so fsync(2) of the descriptor makes them
// durable as before, and a read or write by call sees them at once.
//
// Each move is a fast path that may always decline, the caller then reading or writing as
// before: with the switch off; while the file's writes are deferred (its descriptor will
// come to name another file); at or beyond the length the mapping knows (learnt again from
// the file when a move passes it; a write that lengthens the file is always a call); a
// write through a descriptor open for reading alone, or one the write fault plan
// (io_calls.h) holds a fault for, which the call then meets (a mapped write is counted as a
// write call); and when the copy meets a fault (the file cut short behind the holder's back,
// the device failing, the disk full when the kernel allocates the page: SIGBUS, caught
// around the copy alone), so that the call that follows reports what it reports.
#pragma once

#include <cstdint>
#include <functional>

#include "foundation/checksum.h"
#include "foundation/path_switches.h"
#include "storage/verified_blocks.h"

// On unless the environment says BV_MAPPED_BLOCKS=0 when the process starts or its state
// is reset.

// Sets the switch for the scope and puts the earlier setting back on the way out.
using StMappedBlocks = StPathSwitch<&SFastPaths::mappedBlocks>;

// Whether a block moved through the mapping has its block check taken during the copy
// (ReadChecked, WriteStamped) rather than in a pass of its own. On unless the environment
// says BV_CHECK_DURING_COPY=0 when the process starts or its state is reset.
using StCheckDuringCopy = StPathSwitch<&SFastPaths::checkDuringCopy>;

// Whether a block copied out of the mapping (Read, ReadChecked) is first asked for whole,
// every 64-byte line of it: the copy's loads then wait for them together, where the
// processor's own prefetching follows one 4 KiB page at a time and a block the cache missed
// is mostly memory in no processor cache. The bytes copied are the same either way. On
// unless the environment says BV_PREFETCH_BLOCKS=0 when the process starts or its state is
// reset.
using StPrefetchBlocks = StPathSwitch<&SFastPaths::prefetchBlocks>;

// Whether a walk that reads records in a key's order asks for the data blocks of the
// records a few entries ahead of the one it reads (CLFile::ReadAheadAlongWalk): each block
// the cache does not hold is asked for in the mapping (AskFor), so that the waits for the
// blocks of several records overlap where each read alone would wait for its own. Only a
// hint: the blocks are read into the cache and checked when their records are read, as
// without it. On unless the environment says BV_READ_AHEAD_BLOCKS=0 when the process
// starts or its state is reset.
using StReadAheadBlocks = StPathSwitch<&SFastPaths::readAheadBlocks>;

// Whether a few bytes of a block no cache line holds may be changed in a copy of the block
// taken and checked on the stack and put back into the mapping with the block's new check
// (CBlockFile::ReadUncached, WriteUncached), instead of the block taking a cache line and
// another line's block being written back to make room. The file's bytes are the same
// either way. On unless the environment says BV_EDITS_IN_MAPPING=0 when the process starts
// or its state is reset.
using StEditsInMapping = StPathSwitch<&SFastPaths::editsInMapping>;

// Whether a block the cache does not hold is read where it lies in the mapping instead of
// copied into a cache line (CBlockFile::ViewBlock) once a fill in the session found its
// check sound, until it is written or the mapping changes: after its first read a line is
// filled for it only where it is to be changed. The bytes read are the same either way. On unless
// the environment says BV_BLOCKS_IN_PLACE=0 when the process starts or its state is reset.
using StBlocksInPlace = StPathSwitch<&SFastPaths::blocksInPlace>;

// How the holder's descriptor may be mapped.
enum class MappedAccess {
  kNone,       // not at all (its writes are deferred, or a test plans a fault in its reads)
  kRead,       // for reading (open for reading alone)
  kReadWrite,  // for reading and writing
};

// One block file's mapping. Its holder (CBlockFile) tells it the file's length when it
// sets one (SetLength) and forgets it when the descriptor closes or reopens (Unmap). A
// copy of the holder maps nothing until it moves a block. Belongs to the holder's thread.
class CMappedBlocks {
 public:
  CMappedBlocks() = default;
  // A copy starts with no mapping of its own.
  CMappedBlocks(const CMappedBlocks&) {}
  CMappedBlocks& operator=(const CMappedBlocks&) = delete;
  ~CMappedBlocks() { Unmap(); }

  // Copies count bytes at offset of the file open as fd into buffer: true when done, false
  // (the buffer's bytes undefined) when declined.
  bool Read(int fd, MappedAccess access, std::uint64_t offset, void* buffer, std::uint32_t count);
  // Asks for the count bytes at offset of the file open as fd to be brought towards the
  // processor, for a Read of them soon: a hint that reads nothing into a buffer, never
  // faults, and does nothing where Read would decline.
  void AskFor(int fd, MappedAccess access, std::uint64_t offset, std::uint32_t count);
  // Where the block of count bytes at offset lies in the mapping, for reading it there, or
  // null where Read would decline. A pointer given holds while Maps() stays as it was and
  // the file is not cut short before the block's end.
  const unsigned char* InPlace(int fd, MappedAccess access, std::uint64_t offset, std::uint32_t count);
  // How UseInPlace ended.
  enum class InPlaceUse {
    kDone,      // use ran to its end
    kDeclined,  // where Read would decline: use was not run
    kFaulted,   // a bus error in the bytes ended use part-way (the file cut short)
  };
  // Runs use on the count bytes at offset where they lie in the mapping, a bus error in them
  // ending it as it ends a guarded copy. use reads the bytes alone, never writes them, and
  // holds nothing that a jump out of it would leave behind; an exception it raises passes
  // through.
  InPlaceUse UseInPlace(int fd, MappedAccess access, std::uint64_t offset, std::uint32_t count,
                        const std::function<void(const unsigned char*)>& use);
  // Where the block of count bytes at offset lies in the mapping, its block check for that
  // address (ComputeBlockCheck) taken there into check, or null where Read would decline or
  // the bytes fault. A non-null runs receives the runs of the check's sum, and a block whose
  // check verifies is then known, as ReadChecked knows it. The pointer holds as InPlace's.
  const unsigned char* CheckInPlace(int fd, MappedAccess access, std::uint64_t offset, std::uint32_t count,
                                    std::uint32_t& check, SignedAdler32Runs* runs = nullptr);
  // Mappings made or forgotten so far: a count that changes whenever the mapping's address may.
  std::uint64_t Maps() const { return mMaps; }
  // Copies count bytes from bytes into the file open as fd at offset: true when done (and
  // counted as a write call), false when declined (the file's bytes there undefined until
  // the caller writes them by call).
  bool Write(int fd, MappedAccess access, std::uint64_t offset, const void* bytes, std::uint32_t count);
  // Read of the block of count bytes at offset, with its block check for that address
  // (ComputeBlockCheck) taken as it is copied, into check.
  // A non-null runs receives the runs of the check's sum (CopyComputingBlockCheck); a block
  // whose check verifies is then known (verified_blocks.h) unless note is false (a block read
  // for one record, which a change seldom follows: the note would cost every such read).
  bool ReadChecked(int fd, MappedAccess access, std::uint64_t offset, unsigned char* block, std::uint32_t count,
                   std::uint32_t& check, SignedAdler32Runs* runs = nullptr, bool note = true);
  // Write of the block of count bytes at offset with its block check for that address
  // taken as it is copied and then stamped into both the block and the file. Declined, the
  // block is as it was (its check field perhaps stamped). A non-null runs receives the runs
  // of the check's sum, and the block is known.
  bool WriteStamped(int fd, MappedAccess access, std::uint64_t offset, unsigned char* block, std::uint32_t count,
                    SignedAdler32Runs* runs = nullptr);
  // Write of the count bytes of block at from (within the block, which stands at offset)
  // and of the block's check field, a block stamped by the caller whose other bytes the file
  // holds already: one write, as Write counts it. With the runs of the stamped check's sum
  // (of a block of blockSize bytes), the block is known.
  bool WriteChanged(int fd, MappedAccess access, std::uint64_t offset, const unsigned char* block, std::uint32_t from,
                    std::uint32_t count, const SignedAdler32Runs* runs = nullptr, std::uint32_t blockSize = 0);
  // WriteChanged of a block the caller has not stamped, copied by ReadChecked with these
  // runs and changed since in its count bytes at from alone, but for the keptCount bytes at
  // keptFrom among them, left as they were: the check is corrected from the runs and the
  // changed bytes the file holds before they are replaced, and stamped into the block and
  // the file; runs are then the new block's. Declined where the file's check is not the one
  // the block was read with (nothing written, the block and runs as they were), or as
  // WriteChanged declines. Written, the block is known. A non-zero shift says the change was
  // a move down: the count bytes at from are those that followed them by shift (the file's
  // bytes up to from + count + shift are read for the correction; none may be kept).
  bool WriteCorrected(int fd, MappedAccess access, std::uint64_t offset, unsigned char* block, std::uint32_t from,
                      std::uint32_t count, std::uint32_t keptFrom, std::uint32_t keptCount, SignedAdler32Runs& runs,
                      std::uint32_t shift = 0);
  // For a change of the count bytes at from of a known block of blockSize bytes at offset
  // (verified_blocks.h) whose stored check in the file is still the one noted: copies its
  // header and those bytes alone into block (its other bytes left as they were), with no
  // sum, and gives the runs noted for it, from which WriteCorrected corrects its check.
  // False, with nothing to use, for a block not known, a file whose stored check is another,
  // or as Read declines.
  bool ReadKnown(int fd, MappedAccess access, std::uint64_t offset, unsigned char* block, std::uint32_t blockSize,
                 std::uint32_t from, std::uint32_t count, SignedAdler32Runs& runs);
  // The count bytes at offset were written by another way than these moves (a write call):
  // the blocks they meet are no longer known.
  void Forget(std::uint64_t offset, std::uint64_t count) { mKnown.Forget(offset, count); }
  void ForgetAll() { mKnown.Clear(); }
  // The holder is about to set the file's length: nothing at or beyond it is moved
  // through the mapping until SetLength (or a move that learns the length) says more.
  void Shorten(std::uint64_t length);
  // The file is now length bytes long.
  void SetLength(std::uint64_t length);
  // Forgets the mapping, and the one it replaced.
  void Unmap();

  bool Mapped() const { return mBase != nullptr; }

 private:
  unsigned char* Window(int fd, MappedAccess access, std::uint64_t offset, std::uint32_t count);
  bool LearnLength();
  // The mapping gives way to another of a new descriptor or access (the held document's, read
  // until the first write, to the working copy's): it is kept as the one replaced, so that
  // bytes a reader was given where they lay there stay readable (the file's as they were)
  // until the holder unmaps. The one kept before it is unmapped.
  void Replace();
  // Nothing known of a file any more: the mapping's own state, past its address.
  void ForgetFile();

  unsigned char* mBase = nullptr;
  unsigned char* mReplaced = nullptr;
  int mHandle = -1;
  bool mWritable = false;
  std::uint64_t mKnownLength = 0;  // bytes of the file that exist, as last learnt
  std::uint64_t mMaps = 0;
  CVerifiedBlocks mKnown;          // blocks whose bytes in the file are known
};
