// FirstDifference against the byte-by-byte search, at the edges of its words, vectors and
// steps.
#include "foundation/first_difference.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::size_t ByteByByte(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, std::size_t from) {
  while (from < a.size() && a[from] == b[from]) ++from;
  return from;
}

TEST(FirstDifferenceTest, FindsTheFirstDifferingByteFromAnyStart) {
  for (const std::size_t n : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 64u, 65u, 127u, 129u, 255u, 256u, 257u, 600u}) {
    const std::vector<unsigned char> a(n, 0x20);
    for (std::size_t at = 0; at <= n; ++at) {
      std::vector<unsigned char> b = a;
      if (at < n) b[at] = 0x21;
      if (at + 3 < n) b[at + 3] = 0;  // a second difference after the first
      for (const std::size_t from : {std::size_t(0), at / 2, at, at + 1}) {
        if (from > n) continue;
        ASSERT_EQ(FirstDifference(a.data(), b.data(), from, n), ByteByByte(a, b, from))
            << "n " << n << " at " << at << " from " << from;
      }
    }
  }
}

}  // namespace
