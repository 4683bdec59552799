/*
 * Checks the trims side by side on the same inputs, the splitting with its empty fields, and the
 * behaviour of AppendLimited at the end of its buffer.
 */
#include "foundation/text_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(TrimTest, EachTrimRemovesItsOwnSet) {
  struct Case {
    // One input and the expected result of each of the four trims that share the whitespace set.
    std::string text, left, right, both, token;
  };
  const Case cases[] = {
      {"  a b \t", "a b \t", "  a b", "a b", "a b"},
      {"\f\va\tb\n\v\f", "a\tb\n\v\f", "\f\va\tb", "a\tb", "a_b"},
      {"x\v\n", "x\v\n", "x", "x", "x"},
      {" \r\n\t\f\v", "", "", "", ""},
      {"", "", "", "", ""},
      {"a\vb\nc d", "a\vb\nc d", "a\vb\nc d", "a\vb\nc d", "a_b_c d"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimLeftWhitespace(c.text), c.left);
    EXPECT_EQ(TrimRightWhitespace(c.text), c.right);
    EXPECT_EQ(TrimWhitespace(c.text), c.both);
    EXPECT_EQ(TrimToToken(c.text), c.token);
  }
  EXPECT_EQ(TrimTrailingWhitespace("a b \t\r\n"), "a b");
  EXPECT_EQ(TrimTrailingWhitespace("a\f"), "a\f");
  // The line feed goes, then the scan stops at the vertical tab, which is not in the set of this
  // trim.
  EXPECT_EQ(TrimTrailingWhitespace("a\v\n"), "a\v");
  EXPECT_EQ(TrimTrailingWhitespace(" \t"), "");
}

TEST(SplitStringTest, KeepsEmptyFields) {
  using Fields = std::vector<std::string>;
  // A delimiter at the very end still opens one more field, which is empty.
  EXPECT_EQ(SplitString("a,,b,", ","), (Fields{"a", "", "b", ""}));
  EXPECT_EQ(SplitString("a;b,c", ",;"), (Fields{"a", "b", "c"}));
  EXPECT_EQ(SplitString(",", ","), (Fields{"", ""}));
  EXPECT_EQ(SplitString("abc", ","), (Fields{"abc"}));
  // An empty delimiter set matches nothing, so the text stays one field.
  EXPECT_EQ(SplitString("abc", ""), (Fields{"abc"}));
  EXPECT_EQ(SplitString("", ","), Fields{});
}

TEST(AppendLimitedTest, NeverPassesTheLastByte) {
  char buffer[kAppendLimitedSize] = "start";
  AppendLimited(buffer, "-more");
  EXPECT_STREQ(buffer, "start-more");

  std::string longText(2000, 'x');
  // "start-more" takes 10 of the 999 usable bytes, so 989 of the 2,000 fit.
  AppendLimited(buffer, longText.c_str());
  EXPECT_EQ(std::strlen(buffer), kAppendLimitedSize - 1);
  EXPECT_EQ(buffer[kAppendLimitedSize - 1], 0);
  AppendLimited(buffer, "y");  // full: nothing more
  EXPECT_EQ(std::strlen(buffer), kAppendLimitedSize - 1);

  // A character that does not fit whole is left out.
  char almost[kAppendLimitedSize];
  std::memset(almost, 'a', sizeof almost);
  almost[kAppendLimitedSize - 2] = 0;  // room for one byte
  // Only the lead byte would fit, and half a character is not kept, so the length stays 998.
  AppendLimited(almost, "\xC3\xA9");   // two-byte character
  EXPECT_EQ(std::strlen(almost), kAppendLimitedSize - 2);

  // A buffer without a terminator counts as full and gets one.
  char garbage[kAppendLimitedSize];
  std::memset(garbage, 'g', sizeof garbage);
  AppendLimited(garbage, "z");
  EXPECT_EQ(std::strlen(garbage), kAppendLimitedSize - 1);
  // Only the last byte was overwritten, by the zero; the 'z' found no room.
  EXPECT_EQ(garbage[kAppendLimitedSize - 2], 'g');
}

}  // namespace
