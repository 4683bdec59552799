/*
 * Fills the buffer by repeated getrandom calls, since one call may deliver fewer bytes than asked.
 */
#include "foundation/random_bytes.h"

#include <sys/random.h>

#include <cerrno>

#include "foundation/failure.h"

void FillRandomBytes(void* bytes, std::size_t count) {
  auto* out = static_cast<unsigned char*>(bytes);
  std::size_t filled = 0;
  while (filled < count) {
    const ssize_t got = getrandom(out + filled, count - filled, 0);
    if (got < 0) {
      // A signal interrupted the call before any byte arrived; filled is unchanged.
      if (errno == EINTR) continue;
      BV_FAIL("getrandom failed");
    }
    filled += std::size_t(got);
  }
}
