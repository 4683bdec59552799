// The block cache's reads through a read-only shared mapping of the document: a block the
// cache misses is copied out of the kernel's page cache by memcpy instead of pread(2), which
// saves the system call and the kernel's look-up of the file's pages on every miss (at a
// million records most of a lookup's or a delete's time). Writes stay pwrite(2); the mapping
// shows them at once, as both are the same pages of the kernel's cache.
//
// A read is a fast path that may always decline, the caller then reading as before: with
// the switch off, while the file's writes are deferred (its descriptor will come to name
// another file), at or beyond the length the mapping knows (learnt again from the file when
// a read passes it), when the file cannot be mapped, or when the copy meets a fault (the
// file cut short behind the holder's back, or the device failing: SIGBUS, caught around
// the copy alone), so that the read that follows reports what pread reports.
#pragma once

#include <cstdint>

#include "foundation/process_switch.h"

// On unless the environment says BV_MAPPED_BLOCK_READS=0 when the process starts or its
// state is reset.
extern bool gMappedBlockReads;

// Sets the switch for the scope and puts the earlier setting back on the way out.
using StMappedBlockReads = StProcessSwitch<gMappedBlockReads>;

// One block file's mapping. Its holder (CBlockFile) tells it when the file it maps is cut
// shorter (SetLength) and forgets it when the descriptor closes or reopens (Unmap). A copy
// of the holder maps nothing until it reads. Belongs to the holder's thread.
class CMappedBlockReads {
 public:
  CMappedBlockReads() = default;
  // A copy starts with no mapping of its own.
  CMappedBlockReads(const CMappedBlockReads&) {}
  CMappedBlockReads& operator=(const CMappedBlockReads&) = delete;
  ~CMappedBlockReads() { Unmap(); }

  // Copies count bytes at offset of the file open as fd into buffer: true when done, false
  // (the buffer's bytes undefined) when declined. mayMap: the descriptor names the file it
  // will name until it closes (its writes are not deferred).
  bool Read(int fd, bool mayMap, std::uint64_t offset, void* buffer, std::uint32_t count);
  // The file is now length bytes long: nothing at or beyond it is read through the mapping
  // until a read learns a larger length from the file.
  void Shorten(std::uint64_t length);
  // Forgets the mapping.
  void Unmap();

  bool Mapped() const { return mBase != nullptr; }

 private:
  bool LearnLength();

  const unsigned char* mBase = nullptr;
  int mHandle = -1;
  std::uint64_t mKnownLength = 0;  // bytes of the file that exist, as last learnt
};
