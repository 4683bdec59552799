/*
 * Checks the search against a table of hand-made cases and against std::string::find on binary
 * data, both through Find, which prepares a fresh context for each search.
 */
#include "foundation/text_search.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::int32_t Find(const std::string& pattern, const std::string& data, bool ignoreCase) {
  // The context keeps a pointer into pattern, which outlives both calls here.
  TextSearchContext context;
  InitTextSearch(&context, pattern.data(), static_cast<std::int32_t>(pattern.size()), ignoreCase);
  return FindText(&context, data.data(), static_cast<std::int32_t>(data.size()));
}

TEST(TextSearch, FindsFirstOccurrence) {
  struct Case {
    const char* pattern;
    const char* data;
    bool ignoreCase;
    std::int32_t expected;
  } cases[] = {
      {"ab", "xaBab", false, 3},
      {"ab", "xaBab", true, 1},
      {"abc", "ab", false, -1},  // data shorter than the pattern
      {"", "anything", false, 0},
      {"", "", true, 0},
      {"needle", "haystack with a needle and another needle", false, 16},
      {"NEEDLE", "haystack with a needle", true, 16},
      {"needle", "haystack with a needl", false, -1},
      {"aab", "aaaaaab", false, 4},      // shifts past partial matches
      {"abcab", "ababcabcab", false, 2},  // repeated pattern letters
      {"x", "x", false, 0},
      {"A-z", "a-Z", true, 0},
      {"[", "{", true, -1},  // only letters fold
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Find(c.pattern, c.data, c.ignoreCase), c.expected) << c.pattern << " in " << c.data;
  }
}

TEST(TextSearch, AgreesWithStdSearchOnBinaryData) {
  std::string data;
  // Bytes from 128 up occur too (i = 4 gives 148), so the skip table has to be indexed by unsigned
  // values.
  for (int i = 0; i < 3000; ++i) data += static_cast<char>((i * 37 + i / 7) % 256);
  for (std::size_t start : {0u, 1u, 500u, 2990u}) {
    for (std::size_t length : {1u, 3u, 10u}) {
      if (start + length > data.size()) continue;
      std::string pattern = data.substr(start, length);
      // The expected offset comes from find, not from start: the data repeat after 1,792 bytes, so
      // a pattern cut at 2990 also occurs earlier.
      EXPECT_EQ(Find(pattern, data, false), static_cast<std::int32_t>(data.find(pattern))) << start << "+" << length;
    }
  }
  // The explicit length keeps the zero byte, at which a plain C string would end.
  EXPECT_EQ(Find(std::string("\x00\xFF", 2), data, false), static_cast<std::int32_t>(data.find(std::string("\x00\xFF", 2))));
}

}  // namespace
