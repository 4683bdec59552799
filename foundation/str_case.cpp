/*
 * Compares and searches text byte by byte with ASCII case folded, independent of the locale. The C
 * string comparisons share one loop, and the search tries StrCaseEqual at each start.
 */
#include "foundation/str_case.h"

unsigned char AsciiLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c; }

int StrNCaseCompare(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    int x = AsciiUpper(static_cast<unsigned char>(a[i]));
    int y = AsciiUpper(static_cast<unsigned char>(b[i]));
    if (x != y) return x - y;
    // Both strings end here, so nothing past the terminators is read.
    if (x == 0) return 0;
  }
  return 0;
}

// The -1 becomes the largest size_t, so both strings must be null-terminated.
int StrCaseCompare(const char* a, const char* b) { return StrNCaseCompare(a, b, static_cast<std::size_t>(-1)); }

bool StrCaseEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(static_cast<unsigned char>(a[i])) != AsciiUpper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool StrCaseContains(std::string_view text, std::string_view part) {
  if (part.size() > text.size()) return false;
  // An empty part matches at start 0, even in an empty text.
  for (std::size_t start = 0; start + part.size() <= text.size(); ++start) {
    if (StrCaseEqual(text.substr(start, part.size()), part)) return true;
  }
  return false;
}
