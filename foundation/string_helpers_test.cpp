#include "foundation/string_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

TEST(StringHelpers, ReplaceAllNeverSearchesItsReplacements) {
  const struct {
    const char* text;
    const char* find;
    const char* replacement;
    const char* expected;
  } cases[] = {
      {"aaa", "a", "aa", "aaaaaa"},
      {"abc", "", "x", "abc"},
      {"a-b-c", "-", "+", "a+b+c"},
      {"aaaa", "aa", "b", "bb"},
      {"abab", "ab", "", ""},
      {"xyz", "q", "r", "xyz"},
      {"", "a", "b", ""},
      {"%s%s", "%s", "%s%s", "%s%s%s%s"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    ReplaceAll(text, c.find, c.replacement);
    EXPECT_EQ(text, c.expected) << c.text << " / " << c.find;
  }
}

TEST(StringHelpers, ReplaceAllCopyLeavesItsArgumentAlone) {
  const std::string original = "one two one";
  EXPECT_EQ(ReplaceAllCopy(original, "one", "1"), "1 two 1");
  EXPECT_EQ(original, "one two one");
}

TEST(StringHelpers, ReplaceFirstCopyReplacesOnlyTheFirstMark) {
  EXPECT_EQ(ReplaceFirstCopy("^0 of ^0", "^0", "3"), "3 of ^0");
  EXPECT_EQ(ReplaceFirstCopy("no mark", "^0", "3"), "no mark");
  EXPECT_EQ(ReplaceFirstCopy("^0", "", "3"), "^0");
  EXPECT_EQ(ReplaceFirstCopy("^0^1", "^1", ""), "^0");
}

TEST(StringHelpers, DuplicateCStringMakesAnIndependentCopy) {
  const char* text = "caf\xc3\xa9";
  std::unique_ptr<char[]> copy(DuplicateCString(text));
  ASSERT_NE(copy.get(), text);
  EXPECT_STREQ(copy.get(), text);
  std::unique_ptr<char[]> empty(DuplicateCString(""));
  EXPECT_STREQ(empty.get(), "");
  EXPECT_EQ(DuplicateCString(nullptr), nullptr);
}

}  // namespace
