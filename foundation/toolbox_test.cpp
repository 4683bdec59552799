/*
 * Runs MungeHandle, StringToNum, Button and ExitToShell on small inputs; the handle tests build
 * their blocks with HandleOf, read them back with Contents and dispose of them themselves.
 */
#include "foundation/toolbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/failure.h"
#include "foundation/memory.h"
#include "platform/ui_port.h"

namespace {

Handle HandleOf(const std::string& bytes) {
  Handle h = NewHandle(bytes.size());
  std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

// The length comes from the handle, since its bytes have no terminating zero.
std::string Contents(Handle h) { return std::string(*h, GetHandleSize(h)); }

TEST(MungeHandle, FindsAndReplaces) {
  struct Case {
    std::string data;
    int offset;
    const char* find;
    int findLength;
    const char* replacement;
    int replacementLength;
    int expected;
    std::string after;
  };
  // In the first row the match is at 4 and the replacement is one byte long, so the result is 5,
  // the offset just after it.
  const Case cases[] = {
      {"one two two", 0, "two", 3, "2", 1, 5, "one 2 two"},
      {"one two two", 5, "two", 3, "2", 1, 9, "one two 2"},           // search starts at the offset
      {"one two two", 0, "six", 3, "2", 1, -1, "one two two"},         // not found: unchanged
      {"one two two", 0, "two", 0, "2", 1, -1, "one two two"},         // empty find
      {"abc", 1, nullptr, 0, "XY", 2, 3, "aXYbc"},                     // null find inserts
      {"abcdef", 1, nullptr, 2, "", 0, 1, "adef"},                     // null find, empty replacement deletes
      {"abc", 0, "b", 1, nullptr, 7, 8, "abc"},                        // null replacement changes nothing
      {"abc", 0, "bc", 2, "longer", 6, 7, "alonger"},                  // match at the very end
      {"abc", 2, nullptr, 5, "x", 1, -1, "abc"},                       // target past the data
  };
  for (const Case& c : cases) {
    Handle h = HandleOf(c.data);
    EXPECT_EQ(MungeHandle(h, c.offset, c.find, c.findLength, c.replacement, c.replacementLength), c.expected)
        << c.data << " / " << (c.find ? c.find : "(null)");
    // Checked for the failing rows too: a result of -1 has to leave the data as they were.
    EXPECT_EQ(Contents(h), c.after);
    DisposeHandle(h);
  }
}

TEST(MungeHandle, ReplacementFromInsideTheHandle) {
  Handle h = HandleOf("abcdef");
  // The source is "def" at offset 3 of the same block, which grows from 6 to 8 bytes; the result
  // is 1 + 3.
  EXPECT_EQ(MungeHandle(h, 0, "b", 1, *h + 3, 3), 4);
  EXPECT_EQ(Contents(h), "adefcdef");
  DisposeHandle(h);
}

TEST(StringToNum, ReadsDecimalOrLeavesTheResult) {
  struct Case {
    const char* text;
    int expected;
  };
  for (const Case& c : {Case{"42", 42}, Case{"  -17 apples", -17}, Case{"abc", 99}, Case{"", 99},
                        Case{"99999999999", 99}, Case{"2147483647", 2147483647}}) {
    // Bytes after the text stay unset, so only the length byte tells where it ends.
    unsigned char s[256];
    s[0] = static_cast<unsigned char>(std::strlen(c.text));
    std::memcpy(s + 1, c.text, s[0]);
    // 99 shows whether the result was left alone, as none of the readable texts gives it.
    std::int32_t result = 99;
    StringToNum(s, &result);
    EXPECT_EQ(result, c.expected) << c.text;
  }
}

TEST(Button, FollowsTheMouseButtonOfTheUIPort) {
  EXPECT_FALSE(Button());
  TheHeadlessUIPort().SetKeyDown(kKeyMouseButton, true);
  EXPECT_TRUE(Button());
  // The port outlives this test, so the button is released again.
  TheHeadlessUIPort().SetKeyDown(kKeyMouseButton, false);
  EXPECT_FALSE(Button());
}

TEST(ExitToShell, ErrorExitIsNonZeroAndNormalExitIsZero) {
  try {
    // With a non-zero status the call ends in a FatalExit, which can be caught here; returning
    // normally fails the test.
    ExitToShell(3);
    FAIL() << "returned";
  } catch (const FatalExit& exit) {
    EXPECT_EQ(exit.Status(), 3);
  }
  // A status of 0 really ends the process, so this call runs in a child process.
  EXPECT_EXIT(ExitToShell(), testing::ExitedWithCode(0), "");
}

}  // namespace
