// Imports arbitrary bytes as a picture file: a damaged or oversized GIF, TIFF or BMP must
// be refused or stored as a PNG that decodes, never crash or allocate past the limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "output/picture_import.h"
#include "platform/drawing/graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string stored = ImportedPictureBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!stored.empty() && !DecodeImage(stored)) std::abort();
  return 0;
}
