// Plays arbitrary bytes as a spool document onto a small picture, collecting links and
// job directives: a damaged spool must be refused or drawn safely, never crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "output/canvas.h"
#include "output/spool_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto canvas = MakeOffscreenCanvas(64, 64, true);
  std::vector<CHotRect> hot;
  std::string job;
  std::string error;
  PlaySpoolDocument(std::string_view(reinterpret_cast<const char*>(data), size),
                    SpoolPlayback{canvas.get(), 0, &hot, &job}, &error);
  return 0;
}
