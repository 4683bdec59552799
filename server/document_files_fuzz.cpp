// Fuzz target of the chunks of server downloads: the first byte picks the op (spooled
// output, compressed and Base64-encoded, or any other, hexadecimal) and the count asked
// for; the rest is the reply's "file_data" text.
#include <cstdint>
#include <string>

#include "server/document_files.h"
#include "server/server_op_code.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::int32_t op = (data[0] & 1) ? kServerOpDownloadSpooledFile : kServerOpDownloadResourceFile;
  const std::int64_t count = data[0] >> 1;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string bytes;
  if (DecodeFileChunk(text, op, count, bytes) && std::int64_t(bytes.size()) != count) __builtin_trap();
  return 0;
}
