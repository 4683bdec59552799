// Memory blocks and handles: plain blocks with a hidden size word, relocatable blocks
// reached through a master pointer, the process-wide result MemError, and the helpers that
// reach the resources compiled into the executable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/types.h"
#include "platform/embedded_resources.h"

// The largest single NewPtr request; a larger one is a broken invariant.
constexpr std::uint64_t kMaxPtrRequest = 4000000000ULL;
// SetHandleSize logs a request above this size (and still attempts it).
constexpr std::uint64_t kHandleSizeWarning = 4294967296ULL;
// The size word of a block that has been disposed.
constexpr std::uint64_t kFreedBlockMark = 0xDEADBEEFULL;

// A block of size bytes preceded by its 8-byte size word; null with MemError -108 when the
// heap refuses. The data are not initialised.
Ptr NewPtr(std::uint64_t size);
// NewPtr with the data zero-filled.
Ptr NewPtrClear(std::uint64_t size);
// Marks and frees a block; null is ignored.
void DisposePtr(Ptr p);

// A master-pointer block whose master pointer is a block of size bytes. When the data block
// cannot be had, the handle comes back with a null master pointer and MemError -108; when
// even the master-pointer block cannot be had, null.
Handle NewHandle(std::uint64_t size);
Handle NewHandleClear(std::uint64_t size);
// Frees the data block, then the master-pointer block; null is ignored.
void DisposeHandle(Handle h);
// Resizes the data block, which may move (the master pointer is updated; the handle is
// not). Resizing to the current size changes nothing; new bytes are not initialised. When
// the heap refuses, the data block is freed, the master pointer becomes null and MemError
// -108, which callers test. A handle without data gets a new data block.
void SetHandleSize(Handle h, std::uint64_t size);
// The bytes of a block's size word, just before its data.
constexpr std::size_t kBlockSizeWordBytes = 8;
// The size word of the block whose data starts at p.
inline std::uint64_t ReadSizeWord(Ptr p) {
  std::uint64_t size;
  std::memcpy(&size, p - kBlockSizeWordBytes, sizeof size);
  return size;
}
// The size of the data block; 0 for a null handle or one without data. Inline: every read
// of a text asks it.
inline std::uint64_t GetHandleSize(Handle h) { return h && *h ? ReadSizeWord(*h) : 0; }
// Replaces *h by a new handle holding a copy of its data (the old handle is left as it
// was); a null *h stays null. 0, or -108 (with *h unchanged) when the heap refuses.
OSErr HandToHand(Handle* h);
// Stores in *h a new handle holding a copy of size bytes from src. 0, or -108 (with *h
// null) when the heap refuses. A negative size is a broken invariant.
OSErr PtrToHand(const void* src, Handle* h, std::int32_t size);

// The result of the last memory call of the process: 0 or -108.
OSErr MemError();

// The text under which resources of a type are stored: the four characters of the code with
// a last '#' made 'x' and a last blank made '_' (STR# gives STRx). One static buffer that
// the next call overwrites.
const char16_t* ResTypeToText(FourCharCode code);

// Releases a found resource; null or the all-ones value is a broken invariant.
void ReleaseResource(HRSRC resource);

// The chart-of-accounts template ("COAT") of that name, with '-' made '0' and blanks '_'
// (Retail - General is stored as Retail_0_General); null when there is none.
HRSRC FindCOATResource(ConstStr255Param name);
