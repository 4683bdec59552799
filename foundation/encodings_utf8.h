// Reading and writing single UTF-8 characters through ICU, shared by the conversions and
// the case changes of the text encodings. Internal to encodings*.cpp.
#pragma once

#include <unicode/utf8.h>

#include <cstddef>
#include <cstdint>
#include <string>

// One character of a UTF-8 range: its code point and byte count, or (code -1, length 1) for
// a byte that does not begin a well-formed character (malformed, overlong or a surrogate).
struct UTF8Character {
  UChar32 code;
  std::size_t length;
};

inline UTF8Character NextUTF8Character(const unsigned char* p, std::size_t remaining) {
  UChar32 code = 0;
  std::int32_t at = 0;
  auto limit = static_cast<std::int32_t>(remaining < 4 ? remaining : 4);
  U8_NEXT(p, at, limit, code);
  if (code < 0) return {-1, 1};
  return {code, static_cast<std::size_t>(at)};
}

// Appends the UTF-8 form of a Unicode scalar value.
inline void AppendUTF8Character(std::string& out, UChar32 code) {
  unsigned char buffer[4];
  std::size_t length = 0;
  U8_APPEND_UNSAFE(buffer, length, code);
  out.append(reinterpret_cast<const char*>(buffer), length);
}
