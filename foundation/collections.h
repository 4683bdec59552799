// CCollection: the root of the growable containers (lists, arrays, key tables). It holds
// the item count and the one sizing rule they share: storage sizes are computed in 64 bits
// and a size that a 32-bit count or byte size cannot hold is refused, never attempted.
#pragma once

#include <cstdint>

#include "foundation/object.h"
#include "foundation/types.h"

// The largest storage a container keeps: sizes are signed 32-bit byte counts.
constexpr std::int64_t kMaxCollectionBytes = INT32_MAX;

// Resizes a container's storage handle to elements × width bytes, making the handle when
// storage is null. A size above kMaxCollectionBytes (or a negative one) is a broken
// invariant; a size the heap refuses ends the process through FatalOSError with MemError.
void ResizeCollectionStorage(Handle& storage, std::int64_t elements, std::int64_t width);

// A new handle of elements × width bytes, under the same rules.
Handle NewCollectionStorage(std::int64_t elements, std::int64_t width);

// Replaces *storage by its own copy of the bytes (a null handle stays null); ends the
// process when the heap refuses.
void CopyCollectionStorage(Handle* storage);

// Never made on its own. Not locked: one thread at a time.
class CCollection : public CObject {
 public:
  std::int32_t Count() const { return mCount; }

 protected:
  CCollection() = default;

  std::int32_t mCount = 0;  // number of items
};
