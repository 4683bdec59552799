#include "foundation/compression.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <limits>

#include "foundation/exceptions.h"
#include "foundation/failure.h"

namespace {

constexpr int kDecompressionFailed = 44;
constexpr std::size_t kStepSize = 4096;

// Runs step (deflate or inflate, told whether all input has been handed over) over the
// input, appending each 4096-byte step's output to result, until a step answers other
// than Z_OK. zlib counts input in unsigned ints, so longer input goes in slices. Output
// that would pass maxSize stops the run with Z_MEM_ERROR. Returns the last status.
template <class Step>
int RunStream(z_stream& stream, const void* bytes, std::size_t length, std::size_t maxSize, std::string& result,
              Step step) {
  const auto* next = static_cast<const unsigned char*>(bytes);
  std::size_t left = length;
  unsigned char output[kStepSize];
  int status;
  do {
    if (stream.avail_in == 0 && left != 0) {
      std::size_t slice = std::min<std::size_t>(left, UINT_MAX);
      stream.next_in = const_cast<unsigned char*>(next);
      stream.avail_in = static_cast<uInt>(slice);
      next += slice;
      left -= slice;
    }
    stream.next_out = output;
    stream.avail_out = kStepSize;
    status = step(left == 0);
    std::size_t produced = kStepSize - stream.avail_out;
    if (produced > maxSize - result.size()) return Z_MEM_ERROR;
    result.append(reinterpret_cast<const char*>(output), produced);
  } while (status == Z_OK);
  return status;
}

}  // namespace

std::string compress_bytes_to_string(const void* bytes, std::size_t length) {
  z_stream stream{};
  if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK) BV_FAIL("string compression failed");
  std::string result;
  result.reserve(length / 3);  // the expected size of compressed text
  int status = RunStream(stream, bytes, length, std::numeric_limits<std::size_t>::max(), result,
                         [&](bool allGiven) { return deflate(&stream, allGiven ? Z_FINISH : Z_NO_FLUSH); });
  deflateEnd(&stream);
  if (status != Z_STREAM_END) BV_FAIL("string compression failed");
  return result;
}

std::string compress_string(const std::string& text) { return compress_bytes_to_string(text.data(), text.size()); }

std::string decompress_string(const std::string& compressed, std::size_t maxSize) {
  z_stream stream{};
  int status = inflateInit(&stream);
  std::string result;
  if (status == Z_OK) {
    status = RunStream(stream, compressed.data(), compressed.size(), maxSize, result,
                       [&](bool) { return inflate(&stream, Z_NO_FLUSH); });
    inflateEnd(&stream);
  }
  // Truncated or corrupt data, a foreign header, a bad checksum or output past the cap.
  if (status != Z_STREAM_END) throw Exception(kDecompressionFailed, "string decompression failed");
  return result;
}
