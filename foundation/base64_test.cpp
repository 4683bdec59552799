#include "foundation/base64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/testing/run_tool.h"

namespace {

std::vector<std::string> RandomBuffers(std::size_t count) {
  std::mt19937 random(20261213);
  std::vector<std::string> buffers;
  for (std::size_t i = 0; i < count; ++i) {
    std::string bytes(random() % 260, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    buffers.push_back(bytes);
  }
  return buffers;
}

std::string WithoutNewlines(std::string text) {
  std::erase(text, '\n');
  return text;
}

TEST(Base64Test, KnownTexts) {
  struct Case {
    const char* bytes;
    const char* text;
  } cases[] = {{"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"abcd", "YWJjZA=="}};
  for (const Case& c : cases) {
    std::string bytes = c.bytes;
    char output[16] = {};
    EXPECT_EQ(Base64EncodeBytes(bytes.data(), bytes.size(), output), std::string(c.text).size());
    EXPECT_STREQ(output, c.text);
    EXPECT_EQ(Base64DecodeString(c.text, std::string(c.text).size()), bytes);
  }
}

// The tool runs once over the buffers joined: buffers whose length is a multiple of three
// encode alike alone and joined. Buffers of other lengths end in padding and run alone.
TEST(Base64Test, MatchesTheBase64ToolAndRoundTrips) {
  if (!HaveTool("base64")) GTEST_SKIP() << "base64 is not installed";
  std::string joinedBytes, joinedText;
  std::vector<std::string> padded;
  for (const std::string& bytes : RandomBuffers(300)) {
    std::string text = Base64EncodeString(bytes);
    ASSERT_EQ(Base64DecodeString(text.data(), text.size()), bytes);
    std::vector<std::uint8_t> decoded(bytes.size());
    ASSERT_EQ(Base64DecodeBytes(text.c_str(), decoded.data(), decoded.size()), bytes.size());
    ASSERT_EQ(std::string(decoded.begin(), decoded.end()), bytes);
    if (bytes.size() % 3 == 0) {
      joinedBytes += bytes;
      joinedText += text;
    } else if (padded.size() < 16) {
      padded.push_back(bytes);
    }
  }
  padded.push_back(joinedBytes);
  for (const std::string& bytes : padded) {
    std::optional<std::string> expected = RunOracle({"base64", "-w0", WriteOracleInput("base64-input", bytes)});
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(Base64EncodeString(bytes), *expected) << bytes.size();
  }
  EXPECT_EQ(joinedText, Base64EncodeString(joinedBytes));
}

TEST(Base64Test, DecodingStopsAtTheFirstByteOutsideTheAlphabet) {
  struct Case {
    const char* text;
    std::string bytes;
  } cases[] = {
      {"YWI=", "ab"},
      {"  \tYWJj", "abc"},      // leading blanks and tabs are skipped
      {"YW Jj", "a"},           // a blank elsewhere ends the text
      {"YWJj\nYWJj", "abc"},    // so does a line break
      {"YWJj\xc3\xa9YWJj", "abc"},
      {"Y", ""},                // a lone final character gives nothing
      {"YWJjZ", "abc"},
      {"=YWJj", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::uint8_t output[16];
    std::size_t written = Base64DecodeBytes(c.text, output, sizeof output);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(output), written), c.bytes) << c.text;
  }
}

TEST(Base64Test, DecodingNeverPassesItsCapacityOrLength) {
  std::uint8_t output[8];
  std::fill(std::begin(output), std::end(output), 0xEE);
  EXPECT_EQ(Base64DecodeBytes("YWJjZGVm", output, 2), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(output), 2), "ab");
  EXPECT_EQ(output[2], 0xEE);
  EXPECT_EQ(Base64DecodeBytes("YWJj", output, 0), 0u);

  // A text without a terminator is read only up to its length.
  std::vector<char> unterminated = {'Y', 'W', 'J', 'j', 'Z', 'G'};
  EXPECT_EQ(Base64DecodeString(unterminated.data(), 4), "abc");
  EXPECT_EQ(Base64DecodeString(unterminated.data(), unterminated.size()), "abcd");
}

TEST(HexTest, KnownTexts) {
  EXPECT_EQ(HexEncodeBytes("\x00\xab\xff", 3), "00abff");
  std::uint8_t output[3];
  HexDecodeBytes("00AbfF", 3, output);
  EXPECT_EQ(output[0], 0x00);
  EXPECT_EQ(output[1], 0xAB);
  EXPECT_EQ(output[2], 0xFF);
  EXPECT_EQ(HexToString("414"), "A");  // an odd last character is ignored
  EXPECT_EQ(HexToString(""), "");
}

TEST(HexTest, CharactersOutsideTheDigitsCountAsZero) {
  EXPECT_EQ(HexToString("zz1g"), std::string("\x00\x10", 2));
  EXPECT_EQ(HexToString("\xc1\xb1"), "\xa1");  // top bit ignored: 'A' and '1'
}

// Hexadecimal does not depend on position: one run of the tool over the buffers joined
// gives each buffer's text at its offset.
TEST(HexTest, MatchesXxdAndRoundTrips) {
  if (!HaveTool("xxd")) GTEST_SKIP() << "xxd is not installed";
  std::vector<std::string> buffers = RandomBuffers(300);
  std::string joined;
  for (const std::string& bytes : buffers) joined += bytes;
  std::optional<std::string> expected = RunOracle({"xxd", "-p", WriteOracleInput("hex-input", joined)});
  ASSERT_TRUE(expected.has_value());
  std::string expectedText = WithoutNewlines(*expected);
  ASSERT_EQ(expectedText.size(), joined.size() * 2);
  std::size_t offset = 0;
  for (const std::string& bytes : buffers) {
    std::string text = HexEncodeBytes(bytes.data(), bytes.size());
    ASSERT_EQ(text, expectedText.substr(offset, text.size()));
    ASSERT_EQ(HexToString(text.c_str()), bytes);
    offset += text.size();
  }
}

}  // namespace
