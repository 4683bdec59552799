// Comparisons of zero-terminated and standard strings that ignore ASCII letter case. Only
// the letters a to z fold (to upper case); every other byte compares as itself, so the
// results do not depend on the process locale.
#pragma once

#include <cstddef>
#include <string_view>

// The byte with a to z made upper case (inline: the caseless comparisons of texts and of
// stored fields run it on every byte).
inline unsigned char AsciiUpper(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}
// The byte with A to Z made lower case.
unsigned char AsciiLower(unsigned char c);

// 0 when a and b are equal ignoring case up to and including the terminator; otherwise the
// upper-cased byte of a minus that of b at the first difference.
int StrCaseCompare(const char* a, const char* b);
// As StrCaseCompare over at most n bytes.
int StrNCaseCompare(const char* a, const char* b, std::size_t n);
// True when the two texts have the same length and are equal ignoring case.
bool StrCaseEqual(std::string_view a, std::string_view b);
// True when text contains part ignoring case (an empty part is contained in every text).
bool StrCaseContains(std::string_view text, std::string_view part);
