#include "script/text_handle_pool.h"

#include "foundation/failure.h"
#include "foundation/memory.h"
#include "foundation/process_state.h"
#include "script/fast_paths.h"

namespace {

// Sizes up to kLargest bytes, by classes of kClassBytes: a handle resized within its class
// stays in its block.
constexpr std::uint64_t kClassBytes = 16;
constexpr std::uint64_t kLargest = 256;
constexpr std::uint32_t kClasses = kLargest / kClassBytes;
// Under AddressSanitizer nothing is kept, so that a handle used after its value released it
// is still found.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint32_t kPerClass = 0;
#else
constexpr std::uint32_t kPerClass = 8;
#endif

// Whether handles of size bytes are taken from and given back to the pool.
bool Pooled(std::uint64_t size) { return kPerClass > 0 && size > 0 && size <= kLargest && gFastPaths.script; }

std::uint32_t ClassOf(std::uint64_t size) { return std::uint32_t((size + kClassBytes - 1) / kClassBytes) - 1; }

struct Pool {
  Handle kept[kClasses][kPerClass > 0 ? kPerClass : 1];
  std::uint32_t count[kClasses];
};

// Trivially destructible, so that values released while the thread ends find it closed
// rather than gone.
thread_local Pool tPool = {};
thread_local bool tClosed = false;

void Empty() {
  for (std::uint32_t c = 0; c < kClasses; ++c)
    while (tPool.count[c] > 0) DisposeHandle(tPool.kept[c][--tPool.count[c]]);
}

// Empties the thread's pool when the thread ends and closes it.
struct Closer {
  ~Closer() {
    Empty();
    tClosed = true;
  }
};
thread_local Closer tCloser;

const ProcessStateReset kResetPool([] { Empty(); });

}  // namespace

Handle TakeTextHandle(std::uint64_t size) {
  if (Pooled(size) && !tClosed) {
    const std::uint32_t c = ClassOf(size);
    if (tPool.count[c] > 0) {
      Handle h = tPool.kept[c][--tPool.count[c]];
      SetHandleSize(h, size);
      if (*h) return h;
      DisposeHandle(h);
    }
  }
  Handle h = NewHandle(size);
  if (!h || !*h) BV_FAIL("memory error");
  return h;
}

void GiveBackTextHandle(Handle h) {
  if (!h) return;
  const std::uint64_t size = *h ? GetHandleSize(h) : 0;
  if (Pooled(size) && !tClosed) {
    (void)&tCloser;  // the closer of this thread is made with its first kept handle
    const std::uint32_t c = ClassOf(size);
    if (tPool.count[c] < kPerClass) {
      tPool.kept[c][tPool.count[c]++] = h;
      return;
    }
  }
  DisposeHandle(h);
}

std::uint32_t KeptTextHandleCount() {
  std::uint32_t total = 0;
  for (std::uint32_t c = 0; c < kClasses; ++c) total += tPool.count[c];
  return total;
}
