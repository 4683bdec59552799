// MoveShortBytes: the move of a few bytes (a code, a name, a stored number) in line, for the
// record's field reads and the length-prefixed copies that take one at every call. A call
// into the library's memmove costs more than the move itself at these lengths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Moves n bytes from from to to as memmove does (the ranges may overlap): up to 32 bytes by
// loads of fixed width that all come before the stores and touch no byte outside the n,
// longer ones through memmove. (Inlined where a caller's buffer is smaller than a branch
// not taken for it would touch, the compiler sees that branch's reach: no fault, so not said.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
inline void MoveShortBytes(void* to, const void* from, std::size_t n) {
  auto* out = static_cast<unsigned char*>(to);
  const auto* in = static_cast<const unsigned char*>(from);
  const auto word = [](const unsigned char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
  };
  const auto put = [](unsigned char* p, std::uint64_t w) { std::memcpy(p, &w, sizeof w); };
  if (n > 32) {
    std::memmove(out, in, n);
  } else if (n > 16) {
    const std::uint64_t a = word(in), b = word(in + 8), c = word(in + n - 16), d = word(in + n - 8);
    put(out, a);
    put(out + 8, b);
    put(out + n - 16, c);
    put(out + n - 8, d);
  } else if (n >= 8) {
    const std::uint64_t a = word(in), b = word(in + n - 8);
    put(out, a);
    put(out + n - 8, b);
  } else if (n >= 4) {
    std::uint32_t a, b;
    std::memcpy(&a, in, 4);
    std::memcpy(&b, in + n - 4, 4);
    std::memcpy(out, &a, 4);
    std::memcpy(out + n - 4, &b, 4);
  } else if (n > 0) {
    const unsigned char first = in[0];
    std::uint16_t last = 0;
    if (n > 1) std::memcpy(&last, in + n - 2, 2);
    out[0] = first;
    if (n > 1) std::memcpy(out + n - 2, &last, 2);
  }
}
#pragma GCC diagnostic pop
