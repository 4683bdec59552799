// Test helpers for code that takes length-prefixed strings: a Str255 made from a
// std::string, and the text of one.
#pragma once

#include <cstring>
#include <string>

#include "foundation/types.h"

struct P {
  Str255 s{};
  explicit P(const std::string& text) {
    s[0] = static_cast<unsigned char>(text.size() > 255 ? 255 : text.size());
    std::memcpy(s + 1, text.data(), s[0]);
  }
  operator StringPtr() { return s; }
  operator ConstStr255Param() const { return s; }
};

inline std::string Text(ConstStr255Param s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }
