// Fnv1a32: the 32-bit FNV-1a hash of a few bytes, for the small hash tables keyed by a
// code's text that hash a view of its bytes in place.
#pragma once

#include <cstdint>
#include <string_view>

inline std::uint32_t Fnv1a32(std::string_view bytes) {
  std::uint32_t hash = 2166136261u;
  for (const char byte : bytes) hash = (hash ^ std::uint8_t(byte)) * 16777619u;
  return hash;
}
