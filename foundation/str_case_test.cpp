#include "foundation/str_case.h"

#include <gtest/gtest.h>

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(StrCase, CompareIgnoresOnlyAsciiLetterCase) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"abc", "ABC", 0},
      {"abc", "abd", -1},
      {"", "", 0},
      {"ab", "abc", -'C'},          // the terminator differs
      {"Z", "a", 'Z' - 'A'},        // compared upper-cased
      {"[", "{", '[' - '{'},        // punctuation does not fold
      {"\xE9", "\xC9", 0xE9 - 0xC9},  // nor do bytes above 0x7F
  };
  for (const Case& c : cases) EXPECT_EQ(StrCaseCompare(c.a, c.b), c.expected) << c.a << " / " << c.b;
  EXPECT_EQ(StrNCaseCompare("abcX", "ABCy", 3), 0);
  EXPECT_EQ(Sign(StrNCaseCompare("abcX", "ABCy", 4)), -1);
  EXPECT_EQ(StrNCaseCompare("ab", "AB", 10), 0);  // stops at the terminator
}

TEST(StrCase, EqualAndContains) {
  EXPECT_TRUE(StrCaseEqual("DocPass", "docpass"));
  EXPECT_FALSE(StrCaseEqual("pass", "passw"));
  EXPECT_TRUE(StrCaseContains("NewPassword", "PASS"));
  EXPECT_TRUE(StrCaseContains("x", ""));
  EXPECT_FALSE(StrCaseContains("pas", "pass"));
  EXPECT_FALSE(StrCaseContains("token", "tokens"));
}

}  // namespace
