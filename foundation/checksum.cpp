#include "foundation/checksum.h"

namespace {
constexpr std::uint32_t kModulus = 65521;
// The most bytes whose sums cannot overflow 32 bits before a reduction.
constexpr std::uint32_t kBytesPerReduction = 5552;
}  // namespace

std::uint32_t SignedAdler32(std::uint32_t start, const void* data, std::uint32_t length) {
  if (!data) return 1;
  auto remaining = static_cast<std::uint16_t>(length);
  if (remaining == 0) return start;
  std::uint32_t a = start & 0xFFFF;
  std::uint32_t b = start >> 16;
  auto bytes = static_cast<const signed char*>(data);
  while (remaining > 0) {
    std::uint32_t run = remaining < kBytesPerReduction ? remaining : kBytesPerReduction;
    remaining = static_cast<std::uint16_t>(remaining - run);
    for (std::uint32_t i = 0; i < run; ++i) {
      a += static_cast<std::uint32_t>(static_cast<std::int32_t>(bytes[i]));
      b += a;
    }
    bytes += run;
    a %= kModulus;
    b %= kModulus;
  }
  return (b << 16) | a;
}
