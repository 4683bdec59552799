// Horspool text search over bytes, optionally ignoring ASCII letter case. Find and replace,
// the wildcard match of length-prefixed strings and the XML writer search with it.
#pragma once

#include <cstdint>

// A prepared search. The pattern is not copied: the caller keeps it alive while the
// context is used.
struct TextSearchContext {
  std::int32_t skip[256];  // shift of the window by the data byte under its last position
  std::int32_t patternLength;
  const unsigned char* pattern;
  bool ignoreCase;
};

// Prepares a search for length bytes of pattern.
void InitTextSearch(TextSearchContext* context, const void* pattern, std::int32_t length, bool ignoreCase);

// The 0-based offset of the first occurrence of the pattern in length bytes at data, or -1.
// An empty pattern is found at 0.
std::int32_t FindText(const TextSearchContext* context, const void* data, std::int32_t length);
