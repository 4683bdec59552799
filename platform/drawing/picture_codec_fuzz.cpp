// Fuzz target of picture decoding (PNG and JPEG): any bytes decode or are refused without
// reading outside them; a decoded picture encodes as PNG and JPEG, and both decode again
// to its size.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/drawing/picture_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  PictureTypeOf(bytes);
  PNGHasAlpha(bytes);
  std::unique_ptr<ImageSurface> image = DecodeImage(bytes);
  if (!image) return 0;
  if (image->Width() * image->Height() > 1 << 20) return 0;  // encoding large pictures is slow
  for (const std::string& again : {EncodePicturePNG(*image), EncodeJPEG(*image)}) {
    std::unique_ptr<ImageSurface> back = DecodeImage(again);
    if (!back || back->Width() != image->Width() || back->Height() != image->Height()) std::abort();
  }
  return 0;
}
