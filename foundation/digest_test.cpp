/*
 * Checks MD5Hex against fixed digests and against the md5sum tool, when that is installed.
 */
#include "foundation/digest.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/run_tool.h"

namespace {

using namespace std::string_literals;

TEST(Digest, MD5HexGivesTheRfc1321Digests) {
  const struct {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) EXPECT_EQ(MD5Hex(c.text), c.digest) << c.text;
}

TEST(Digest, MD5HexEqualsMd5sumOfTheSameBytes) {
  if (!HaveTool("md5sum")) GTEST_SKIP() << "md5sum not installed";
  // The s suffix makes a std::string of the whole literal; a plain C string would end at the
  // embedded nul.
  std::string bytes = "nul\0and high \xff\x80 bytes"s;
  // As 7 is odd, i * 7 runs through all 256 byte values.
  for (int i = 0; i < 100000; ++i) bytes += static_cast<char>(i * 7);
  std::optional<std::string> line = RunOracle({"md5sum", WriteOracleInput("digest-input", bytes)});
  ASSERT_TRUE(line);
  // The line from md5sum starts with the 32 digits, and the file name follows.
  EXPECT_EQ(MD5Hex(bytes), line->substr(0, 32));
}

}  // namespace
