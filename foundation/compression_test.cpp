/*
 * Checks string compression by round trips, by exchanging streams with Python's zlib in both
 * directions, by feeding in damaged streams and by capping the inflated size. The first two tests
 * share one set of sample inputs. The failing cases go through a helper that turns the thrown
 * Exception into its code, so a test can compare plain numbers.
 */
#include "foundation/compression.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/run_tool.h"
#include "foundation/exceptions.h"

namespace {

using namespace std::string_literals;

// A xorshift generator: the fixed seed gives the same bytes on every run, and it must not be 0,
// because a zero state stays zero and the output would compress very well.
std::string Incompressible(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 2463534242u;
  for (char& byte : bytes) {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    byte = static_cast<char>(state);
  }
  return bytes;
}

// Inputs from empty to many 4096-byte output steps, compressible or not.
std::vector<std::string> SampleInputs() {
  std::string text;
  // Adds up to 368,890 bytes, so inflating it takes more than 90 output steps of 4096 bytes.
  for (int i = 0; i < 20000; ++i) text += "Invoice " + std::to_string(i) + " paid\n";
  return {"", "a", "nul\0inside\xff\x80"s, text, Incompressible(100000)};
}

// Returns 0 when nothing is thrown, so a stream accepted by mistake shows up as 0 against the
// expected 44. An exception of another type is not caught here and fails the test.
int DecompressionCode(const std::string& compressed, std::size_t cap = kDefaultDecompressLimit) {
  try {
    decompress_string(compressed, cap);
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "string decompression failed");
    return e.Code();
  }
  return 0;
}

TEST(Compression, RoundTripsBareLevelNineZlibStreams) {
  for (const std::string& input : SampleInputs()) {
    SCOPED_TRACE(input.size());
    std::string compressed = compress_string(input);
    ASSERT_GE(compressed.size(), 6u);  // header and Adler-32 trailer at least
    // The zlib header: 0x78 is deflate with a 32 KB window, and 0xDA carries the flag for the
    // strongest compression level.
    EXPECT_EQ(compressed.substr(0, 2), "\x78\xDA");
    EXPECT_EQ(compress_bytes_to_string(input.data(), input.size()), compressed);
    EXPECT_EQ(decompress_string(compressed), input);
  }
}

TEST(Compression, StreamsAreInterchangeableWithPythonZlib) {
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 not installed";
  // For each input i: prints whether Python inflates ours<i>.z to plain<i>, and writes
  // its own level-9 stream of plain<i> to theirs<i>.z.
  const char* script =
      "import sys,zlib,os\n"
      "d,n=sys.argv[1],int(sys.argv[2])\n"
      "for i in range(n):\n"
      "  plain=open(os.path.join(d,'plain%d'%i),'rb').read()\n"
      "  ours=open(os.path.join(d,'ours%d.z'%i),'rb').read()\n"
      "  print('same' if zlib.decompress(ours)==plain else 'differ')\n"
      "  open(os.path.join(d,'theirs%d.z'%i),'wb').write(zlib.compress(plain,9))\n";
  std::vector<std::string> inputs = SampleInputs();
  std::string folder;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    WriteOracleInput("ours" + std::to_string(i) + ".z", compress_string(inputs[i]));
    // The script gets a single folder, so this relies on every input file being written to the
    // same one.
    folder = std::filesystem::path(WriteOracleInput("plain" + std::to_string(i), inputs[i])).parent_path();
  }
  std::optional<std::string> verdicts = RunOracle({"python3", "-c", script, folder, std::to_string(inputs.size())});
  ASSERT_TRUE(verdicts);
  std::string allSame;
  for (std::size_t i = 0; i < inputs.size(); ++i) allSame += "same\n";
  EXPECT_EQ(*verdicts, allSame);
  // Has to follow RunOracle, since the script writes these files while it runs.
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    std::ifstream theirs(folder + "/theirs" + std::to_string(i) + ".z", std::ios::binary);
    std::string stream((std::istreambuf_iterator<char>(theirs)), std::istreambuf_iterator<char>());
    EXPECT_EQ(decompress_string(stream), inputs[i]) << "input " << i;
  }
}

TEST(Compression, BadStreamsThrowCode44) {
  std::string good = compress_string("a line of text that compresses");
  std::string badChecksum = good;
  // Flips one bit of the Adler-32 trailer. The deflate data stays intact, so only the checksum
  // comparison can reject this stream.
  badChecksum.back() ^= 1;
  std::string rawDeflate = good.substr(2);  // raw deflate data without the zlib header
  const std::string cases[] = {"", good.substr(0, good.size() - 1), "not a zlib stream", badChecksum, rawDeflate};
  for (const std::string& compressed : cases) {
    SCOPED_TRACE(compressed.size());
    EXPECT_EQ(DecompressionCode(compressed), 44);
  }
}

TEST(Compression, SizeCapStopsInflateBombs) {
  std::string zeros(4 * 1024 * 1024, '\0');
  std::string bomb = compress_string(zeros);
  ASSERT_LT(bomb.size(), 8192u);
  EXPECT_EQ(DecompressionCode(bomb, 1024 * 1024), 44);
  // The boundary: a cap one byte below the real size must throw, while the next line passes with
  // the exact size.
  EXPECT_EQ(DecompressionCode(bomb, zeros.size() - 1), 44);
  EXPECT_EQ(decompress_string(bomb, zeros.size()), zeros);
  EXPECT_EQ(decompress_string(compress_string(""), 0), "");
  // With a cap of 0 an empty result still fits, as 0 bytes produced is not more than the 0 bytes
  // left.
  EXPECT_EQ(decompress_string(compress_bytes_to_string(nullptr, 0), 0), "");
}

}  // namespace
