// Fuzz target of the metafile player: any bytes are checked and, when accepted, drawn onto a
// small picture without reading outside them; what the check refuses is never drawn.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/drawing/metafile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bits(reinterpret_cast<const char*>(data), size);
  MetafileFrame frame;
  const bool accepted = ReadMetafile(bits, &frame);
  if (accepted && (frame.right <= frame.left || frame.bottom <= frame.top)) std::abort();
  std::unique_ptr<ImageSurface> image = RenderMetafile(bits, 64, 32);
  if (image && (!accepted || image->Width() != 64 || image->Height() != 32)) std::abort();
  return 0;
}
