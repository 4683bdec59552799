#include "foundation/short_move.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

TEST(MoveShortBytes, MovesAsMemmoveDoesAndTouchesNothingElse) {
  // Every length across the width steps (and past the 32 bytes done in line), with the
  // source before, on, after and apart from the destination: memmove is the oracle.
  std::array<unsigned char, 200> base;  // room for the farthest source and longest move
  for (std::size_t i = 0; i < base.size(); ++i) base[i] = static_cast<unsigned char>(i * 7 + 1);
  for (std::size_t n = 0; n <= 70; ++n) {
    for (const int shift : {-9, -3, -1, 0, 1, 3, 9, 80}) {
      auto got = base, want = base;
      const std::size_t to = 40, from = std::size_t(int(to) + shift);
      MoveShortBytes(got.data() + to, got.data() + from, n);
      std::memmove(want.data() + to, want.data() + from, n);
      ASSERT_EQ(got, want) << "length " << n << ", source at " << shift;
    }
  }
}

}  // namespace
