// The small text helpers the transaction grid's cells (detail_grid.cpp) and its item lines
// (detail_grid_items.cpp) share.
#pragma once

#include <cctype>
#include <cstddef>
#include <string>

#include "foundation/pstring.h"

namespace detail_grid_text {

// The text cut to at most bytes, never inside a UTF-8 character.
inline std::string Cut(const std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t keep = bytes;
  while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  return text.substr(0, keep);
}

// The account part of a line's account code (before the first "-").
inline std::string AccountPart(const std::string& code) { return code.substr(0, code.find('-')); }

inline bool SameCode(const std::string& a, const std::string& b) { return SameCaseless(a, b); }

inline std::string UpperCase(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace detail_grid_text
