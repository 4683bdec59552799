// Little- and big-endian codecs of 16-, 32- and 64-bit unsigned numbers: every stored or
// received format reads and writes its numbers through these, never by casting a struct
// over the bytes. Pointers need no alignment.
#pragma once

#include <cstdint>

// The bytes promote to int, so the shift cannot overflow: 34 12 in hex reads as 0x1234.
inline std::uint16_t ReadLittle16(const unsigned char* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

inline std::uint32_t ReadLittle32(const unsigned char* p) {
  // Each byte is widened before its shift; as a promoted int, a top byte of 0x80 or more would not
  // fit once shifted by 24.
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

inline std::uint64_t ReadLittle64(const unsigned char* p) {
  // The low half lies first. The high half is widened before the shift, since shifting a 32-bit
  // value by 32 is undefined.
  return std::uint64_t(ReadLittle32(p)) | (std::uint64_t(ReadLittle32(p + 4)) << 32);
}

inline void WriteLittle16(unsigned char* p, std::uint16_t value) {
  p[0] = static_cast<unsigned char>(value);
  p[1] = static_cast<unsigned char>(value >> 8);
}

inline void WriteLittle32(unsigned char* p, std::uint32_t value) {
  // The cast keeps the low eight bits of each shift, so 0x89ABCDEF is stored as EF CD AB 89.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline void WriteLittle64(unsigned char* p, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline std::uint16_t ReadBig16(const unsigned char* p) { return std::uint16_t((p[0] << 8) | p[1]); }

inline std::uint32_t ReadBig32(const unsigned char* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

inline std::uint64_t ReadBig64(const unsigned char* p) {
  // The half at p is the high one here, the reverse of ReadLittle64.
  return (std::uint64_t(ReadBig32(p)) << 32) | std::uint64_t(ReadBig32(p + 4));
}

inline void WriteBig16(unsigned char* p, std::uint16_t value) {
  p[0] = static_cast<unsigned char>(value >> 8);
  p[1] = static_cast<unsigned char>(value);
}

inline void WriteBig32(unsigned char* p, std::uint32_t value) {
  // The shifts run 24, 16, 8, 0, so the top byte lands at p[0].
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

inline void WriteBig64(unsigned char* p, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(value >> (56 - 8 * i));
}
