// FirstDifference: where two byte images first differ, for code that compares a record
// image with a reference one (the packing of records, the import's kept readings). Most of
// such images agree, with differences a few bytes or a few hundred apart: the first 64
// bytes are compared 16 at a time, longer equal stretches a block at a time with memcmp,
// the block that differs 16 bytes at a time, and the last few bytes in the 16 that end at
// `end` (vector compares where the processor has them, else words and bytes).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/byte_order.h"

namespace first_difference {

#if defined(__SSE2__)
// Bit i set when byte i of the 16 bytes at a and b differ.
inline unsigned DifferingBytes(const unsigned char* a, const unsigned char* b) {
  const __m128i equal = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)));
  return ~unsigned(_mm_movemask_epi8(equal)) & 0xFFFFu;
}
#endif

// Where the 16 bytes at a and b first differ (0-15), or 16 when they are equal.
inline unsigned InSixteen(const unsigned char* a, const unsigned char* b) {
#if defined(__SSE2__)
  const unsigned differ = DifferingBytes(a, b);
  return differ != 0 ? unsigned(__builtin_ctz(differ)) : 16;
#else
  // The first differing byte is the lowest set byte of the words' difference, read
  // little-endian.
  for (unsigned at = 0; at < 16; at += 8) {
    const std::uint64_t difference = ReadLittle64(a + at) ^ ReadLittle64(b + at);
    if (difference != 0) return at + unsigned(__builtin_ctzll(difference) / 8);
  }
  return 16;
#endif
}

}  // namespace first_difference

// The first position from `from` on, below end, where a and b differ; end when none. Both
// hold at least end bytes from their start (the last bytes may be compared in the 16 bytes
// that end at end).
inline std::size_t FirstDifference(const unsigned char* a, const unsigned char* b, std::size_t from, std::size_t end) {
  using first_difference::InSixteen;
  constexpr std::size_t kNear = 64, kBlock = 256;
  for (const std::size_t near = std::min(end, from + kNear); from + 16 <= near; from += 16) {
    const unsigned at = InSixteen(a + from, b + from);
    if (at < 16) return from + at;
  }
  while (from + kBlock <= end && std::memcmp(a + from, b + from, kBlock) == 0) from += kBlock;
  for (; from + 16 <= end; from += 16) {
    const unsigned at = InSixteen(a + from, b + from);
    if (at < 16) return from + at;
  }
  if (from >= end) return end;
#if defined(__SSE2__)
  if (end >= 16) {
    // The 16 bytes that end at end, less those before from.
    const unsigned differ = first_difference::DifferingBytes(a + end - 16, b + end - 16) >> (16 - (end - from));
    return differ != 0 ? from + std::size_t(__builtin_ctz(differ)) : end;
  }
#endif
  while (from < end && a[from] == b[from]) ++from;
  return from;
}
