#include "foundation/checksum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/run_tool.h"

namespace {

TEST(SignedAdler32, KnownValues) {
  const unsigned char ff = 0xFF;
  struct Case {
    std::uint32_t start;
    std::string data;
    std::uint32_t expected;
  } cases[] = {
      {0, "abc", 0x024A0126},
      {1, "abc", 0x024D0127},  // RFC 1950 Adler-32 of abc
      {0, std::string(1, static_cast<char>(ff)), 0x00E000E0},  // the byte adds -1
      {0x12345678, "", 0x12345678},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SignedAdler32(c.start, c.data.data(), static_cast<std::uint32_t>(c.data.size())), c.expected)
        << c.data;
  }
}

TEST(SignedAdler32, NullDataAndSixteenBitLength) {
  EXPECT_EQ(SignedAdler32(77, nullptr, 10), 1u);
  std::vector<char> data(65536 + 3, 'a');
  EXPECT_EQ(SignedAdler32(77, data.data(), 65536), 77u);
  EXPECT_EQ(SignedAdler32(1, data.data(), 65536 + 3), SignedAdler32(1, data.data(), 3));
}

TEST(SignedAdler32, ContinuesAcrossPieces) {
  std::string text(20000, 'x');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7);
  std::uint32_t whole = SignedAdler32(0, text.data(), 20000);
  std::uint32_t first = SignedAdler32(0, text.data(), 12345);
  EXPECT_EQ(SignedAdler32(first, text.data() + 12345, 20000 - 12345), whole);
}

// The sum taken in wide steps must give the bits of the byte-at-a-time definition, also
// where runs of negative bytes wrap the 32-bit sums before a reduction, at any alignment
// and from any start.
TEST(SignedAdler32, EqualsTheByteAtATimeSum) {
  const auto byByte = [](std::uint32_t start, const unsigned char* bytes, std::uint32_t length) {
    std::uint32_t a = start & 0xFFFF, b = start >> 16;
    for (std::uint32_t i = 0; i < length; ++i) {
      a += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(bytes[i])));
      b += a;
      if ((i + 1) % 5552 == 0 || i + 1 == length) a %= 65521, b %= 65521;
    }
    return (b << 16) | a;
  };
  std::mt19937 random(32);
  std::vector<unsigned char> data(65600);
  for (int round = 0; round < 300; ++round) {
    const int kind = round % 3;  // all 0xFF, high bytes only, anything
    for (unsigned char& c : data) c = kind == 0 ? 0xFF : static_cast<unsigned char>(kind == 1 ? 0x80 | random() : random());
    const std::uint32_t start = random(), offset = random() % 17, length = random() % 65535;
    ASSERT_EQ(SignedAdler32(start, data.data() + offset, length), byByte(start, data.data() + offset, length))
        << "round " << round << " length " << length;
  }
}

// Python's zlib.adler32 is the oracle for ASCII text from start 1, across the 5,552-byte
// reduction boundary and up to the 16-bit length limit.
TEST(SignedAdler32, EqualsZlibAdler32ForAsciiFromOne) {
  std::mt19937 random(1950);
  std::vector<std::string> texts;
  for (std::size_t length : {1u, 5551u, 5552u, 5553u, 11104u, 40000u, 65535u}) {
    std::string text(length, ' ');
    for (char& c : text) c = static_cast<char>(0x20 + random() % 0x5F);
    texts.push_back(text);
  }
  std::string input;
  for (const std::string& text : texts) input += text + "\n";
  std::optional<std::string> output = RunOracle(
      {"python3", "-c", "import sys,zlib\nfor line in open(sys.argv[1],'rb'): print(zlib.adler32(line[:-1]))",
       WriteOracleInput("adler_input", input)});
  if (!output) GTEST_SKIP() << "python3 is not available";
  std::vector<std::uint32_t> expected;
  std::istringstream lines(*output);
  for (unsigned long value; lines >> value;) expected.push_back(static_cast<std::uint32_t>(value));
  ASSERT_EQ(expected.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(SignedAdler32(1, texts[i].data(), static_cast<std::uint32_t>(texts[i].size())), expected[i])
        << texts[i].size();
  }
}

// Reading a word in place of the data's gives the sum of a copy with the word written in:
// at the start, inside a run, across the 5,552-byte reduction boundary and at the end, with
// bytes that wrap the sums; a word beyond the length replaces nothing.
TEST(SignedAdler32, ReplacingAWordEqualsSummingACopy) {
  std::mt19937 random(8);
  std::vector<unsigned char> data(8192);
  for (unsigned char& c : data) c = static_cast<unsigned char>(0x80 | random());
  const unsigned char word[4] = {0xDE, 0x01, 0xFF, 0x7F};
  for (std::uint32_t offset : {0u, 8u, 5549u, 5550u, 5551u, 5552u, 8188u}) {
    std::vector<unsigned char> copy = data;
    std::copy(word, word + 4, copy.begin() + offset);
    EXPECT_EQ(SignedAdler32Replacing(9, data.data(), 8192, offset, word), SignedAdler32(9, copy.data(), 8192))
        << offset;
  }
  EXPECT_EQ(SignedAdler32Replacing(9, data.data(), 100, 98, word), SignedAdler32(9, data.data(), 100));
  EXPECT_EQ(SignedAdler32Replacing(9, data.data(), 100, 0, nullptr), SignedAdler32(9, data.data(), 100));
}

// A sum taken while copying equals the sum of the source taken apart and copies every byte
// exactly, over lengths on either side of the 64-byte steps and the reduction, from and to
// unaligned places, and beyond the 16-bit summed length (copied, not summed).
TEST(SignedAdler32, CopyingGivesTheSeparateSumAndAnExactCopy) {
  std::mt19937 random(11);
  std::vector<unsigned char> data(70000);
  for (unsigned char& c : data) c = static_cast<unsigned char>(random());
  const unsigned char word[4] = {0x80, 0x7F, 0x00, 0xFF};
  for (std::uint32_t length : {0u, 1u, 63u, 64u, 65u, 100u, 5552u, 5553u, 8192u, 65535u, 65536u, 65600u}) {
    for (std::uint32_t shift : {0u, 3u}) {
      const unsigned char* from = data.data() + shift;
      std::vector<unsigned char> to(length + 8, 0xA5);
      const std::uint32_t sum = SignedAdler32Copying(5, to.data() + 1, from, length, 8, word);
      EXPECT_EQ(sum, SignedAdler32Replacing(5, from, length, 8, word)) << length << " " << shift;
      EXPECT_TRUE(std::equal(from, from + length, to.begin() + 1)) << length << " " << shift;
      EXPECT_EQ(to[0], 0xA5);
      EXPECT_EQ(to[length + 1], 0xA5);
    }
  }
  unsigned char untouched = 0x5A;
  EXPECT_EQ(SignedAdler32Copying(5, &untouched, nullptr, 1, 0, nullptr), 1u);
  EXPECT_EQ(untouched, 0x5A);
}

// A sum's runs, changed in a range and continued over more bytes, give the sum of the
// changed data taken anew: from any start, at lengths that end a run or cut one short, up to
// the 16-bit length (beyond which bytes are in no run), with the replaced word in place.
TEST(SignedAdler32, RunsCorrectedForAChangeGiveTheSumTakenAnew) {
  std::mt19937 random(5552);
  std::vector<unsigned char> data(70000), copy(70000);
  const unsigned char word[4] = {0x80, 0xFF, 0x01, 0x7F};
  const unsigned char then[3] = {0xF0, 0x0F, 0x80};
  for (const std::uint32_t length : {1u, 63u, 5552u, 5553u, 11104u, 40000u, 65535u, 65536u + 100}) {
    for (unsigned char& byte : data) byte = static_cast<unsigned char>(random() | (length % 2 ? 0x80 : 0));
    const std::uint32_t start = random();
    SignedAdler32Runs runs;
    SignedAdler32Copying(start, copy.data(), data.data(), length, 4, word, &runs);
    const std::uint32_t summed = length & 0xFFFF;
    for (int change = 0; change < 5; ++change) {
      const std::uint32_t from = summed ? 8 + random() % summed : 0;
      const std::uint32_t count = std::min<std::uint32_t>(1 + random() % 9000, std::uint32_t(data.size()) - from);
      std::vector<unsigned char> before(copy.begin() + from, copy.begin() + from + count);
      for (std::uint32_t i = 0; i < count; ++i) copy[from + i] = static_cast<unsigned char>(random());
      ChangeSignedAdler32Runs(runs, from, before.data(), copy.data() + from, count);
    }
    const std::uint32_t fresh = SignedAdler32Replacing(start, copy.data(), length, 4, word);
    EXPECT_EQ(SignedAdler32OfRuns(runs), fresh) << length;
    EXPECT_EQ(SignedAdler32OfRuns(runs, then, 3), SignedAdler32(fresh, then, 3)) << length;
  }
}

}  // namespace
