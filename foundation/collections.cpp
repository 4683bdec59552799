/*
 * Makes, resizes and copies the heap blocks behind the containers. Creation and resizing both go
 * through one 64-bit size check before the heap is asked, and a heap refusal goes to FatalOSError,
 * so callers have no error result to test.
 */
#include "foundation/collections.h"

#include "foundation/failure.h"
#include "foundation/memory.h"
#include "foundation/os_error.h"

namespace {

std::uint64_t CheckedBytes(std::int64_t elements, std::int64_t width) {
  if (elements < 0 || width < 0) BV_FAIL("bad collection size");
  // Both factors are at most 32-bit here, so the product cannot overflow 64 bits.
  if (elements > kMaxCollectionBytes || width > kMaxCollectionBytes) BV_FAIL("collection too large");
  std::int64_t bytes = elements * width;
  if (bytes > kMaxCollectionBytes) BV_FAIL("collection too large");
  return static_cast<std::uint64_t>(bytes);
}

}  // namespace

void ResizeCollectionStorage(Handle& storage, std::int64_t elements, std::int64_t width) {
  std::uint64_t bytes = CheckedBytes(elements, width);
  if (!storage) {
    storage = NewCollectionStorage(elements, width);
    return;
  }
  SetHandleSize(storage, bytes);
  if (!*storage) FatalOSError(MemError());
}

Handle NewCollectionStorage(std::int64_t elements, std::int64_t width) {
  Handle storage = NewHandle(CheckedBytes(elements, width));
  if (!storage || !*storage) FatalOSError(MemError());
  return storage;
}

void CopyCollectionStorage(Handle* storage) {
  if (!*storage) return;
  // The old handle is kept for comparison: HandToHand overwrites *storage with the copy, and an
  // unchanged handle would leave two containers sharing one block.
  Handle original = *storage;
  if (HandToHand(storage) != noErr || *storage == original || !**storage) FatalOSError(MemError());
}
