// FirstDifference: where two byte images first differ, for code that compares a record
// image with a reference one (the packing of records, the import's kept readings). Most of
// such images agree: equal blocks are passed with memcmp, then words, then bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "foundation/byte_order.h"

// The first position from `from` on, below end, where a and b differ; end when none.
inline std::size_t FirstDifference(const unsigned char* a, const unsigned char* b, std::size_t from, std::size_t end) {
  constexpr std::size_t kBlock = 256;
  while (from < end) {
    const std::size_t block = std::min(kBlock, end - from);
    if (std::memcmp(a + from, b + from, block) != 0) break;
    from += block;
  }
  // Within the block, a word at a time: the first differing byte is the lowest set byte of
  // the words' difference, read little-endian.
  for (; from + 8 <= end; from += 8) {
    const std::uint64_t difference = ReadLittle64(a + from) ^ ReadLittle64(b + from);
    if (difference != 0) return from + std::size_t(__builtin_ctzll(difference) / 8);
  }
  while (from < end && a[from] == b[from]) ++from;
  return from;
}
