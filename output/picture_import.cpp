#include "output/picture_import.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/drawing/graphics.h"
#include "platform/drawing/picture_codec.h"

const FourCharCode kImportablePictureTypes[] = {MakeFourCharCode("PNG "), MakeFourCharCode("JPEG"),
                                                MakeFourCharCode("GIF "), MakeFourCharCode("TIFF"),
                                                MakeFourCharCode("BMP ")};
const int kImportablePictureTypeCount = int(sizeof kImportablePictureTypes / sizeof kImportablePictureTypes[0]);

namespace {

// The gdk-pixbuf loader of the bytes' own type, told by signature only (never by guessing).
const char* LoaderTypeOf(std::string_view bytes) {
  const auto starts = [bytes](std::string_view head) { return bytes.substr(0, head.size()) == head; };
  if (starts("GIF87a") || starts("GIF89a")) return "gif";
  if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4))) return "tiff";
  if (starts("BM") && bytes.size() >= 26) return "bmp";
  return nullptr;
}

bool WithinLimits(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= ImageSurface::kMaxImageSide && height <= ImageSurface::kMaxImageSide &&
         width * height <= ImageSurface::kMaxImagePixels;
}

std::int64_t Little16(std::string_view b, std::size_t at) {
  return std::int64_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}

std::int64_t Little32(std::string_view b, std::size_t at) {
  return std::int64_t(std::int32_t(std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
                                   std::uint32_t(std::uint8_t(b[at + 2])) << 16 |
                                   std::uint32_t(std::uint8_t(b[at + 3])) << 24));
}

// The size a GIF's screen or a BMP's header declares is checked before the decoder
// allocates for it (a TIFF's, deep in its directory, when gdk-pixbuf reports it).
bool HeaderWithinLimits(std::string_view bytes, const char* type) {
  if (std::string_view(type) == "gif") return bytes.size() >= 10 && WithinLimits(Little16(bytes, 6), Little16(bytes, 8));
  if (std::string_view(type) == "bmp") {
    // The info header is one of the format's sizes and the palette at most 256 colours: the
    // decoder grows its buffer to the sizes the file declares before it looks at them (and
    // counts the palette's bytes in 32 bits). The 12-byte core header has 16-bit sides.
    const std::int64_t header = Little32(bytes, 14);
    if (header == 12) return WithinLimits(Little16(bytes, 18), Little16(bytes, 20));
    if (header != 16 && header != 40 && header != 52 && header != 56 && header != 64 && header != 108 &&
        header != 124)
      return false;
    constexpr std::size_t kColoursUsedAt = 46;
    constexpr std::uint32_t kMostColours = 256;
    if (header >= 40 && (bytes.size() < kColoursUsedAt + 4 ||
                         std::uint32_t(Little32(bytes, kColoursUsedAt)) > kMostColours))
      return false;
    const std::int64_t height = Little32(bytes, 22);
    return WithinLimits(Little32(bytes, 18), height < 0 ? -height : height);
  }
  return true;
}

// Marks a picture whose declared size is past the limits, and asks for no more than a pixel.
void CheckDeclaredSize(GdkPixbufLoader* loader, int width, int height, gpointer refused) {
  if (!WithinLimits(width, height)) {
    *static_cast<bool*>(refused) = true;
    gdk_pixbuf_loader_set_size(loader, 1, 1);
  }
}

struct LoaderDeleter {
  void operator()(GdkPixbufLoader* loader) const { g_object_unref(loader); }
};

// The picture of a GIF, TIFF or BMP as PNG bytes; empty when it cannot be decoded.
std::string DecodedAsPNG(std::string_view bytes, const char* type) {
  if (!HeaderWithinLimits(bytes, type)) return {};
  std::unique_ptr<GdkPixbufLoader, LoaderDeleter> loader(gdk_pixbuf_loader_new_with_type(type, nullptr));
  if (!loader) return {};
  bool refused = false;
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(CheckDeclaredSize), &refused);
  const bool written = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data()),
                                               bytes.size(), nullptr);
  const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!written || !closed || refused || !pixbuf) return {};
  const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
  if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || (channels != 3 && channels != 4) || width <= 0 || height <= 0)
    return {};
  const guchar* rows = gdk_pixbuf_read_pixels(pixbuf);
  std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
  for (int y = 0; y < height; ++y) {
    const guchar* p = rows + std::size_t(y) * std::size_t(stride);
    for (int x = 0; x < width; ++x, p += channels) {
      const std::uint32_t alpha = channels == 4 ? p[3] : 0xFF;
      pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
          alpha << 24 | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    }
  }
  ImageSurface image(width, height);
  image.SetPixels(pixels);
  return EncodePicturePNG(image);
}

}  // namespace

std::string ImportedPictureBytes(std::string_view bytes) {
  const std::uint32_t type = PictureTypeOf(bytes);
  if (type == kPicturePNG || type == kPictureJPEG) {
    std::unique_ptr<ImageSurface> decoded = DecodeImage(bytes);
    return decoded ? std::string(bytes) : std::string();
  }
  const char* loader = LoaderTypeOf(bytes);
  return loader ? DecodedAsPNG(bytes, loader) : std::string();
}

std::string EncodeBMP(ImageSurface& image) {
  const int width = image.Width(), height = image.Height();
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  if (!pixbuf) return {};
  const std::vector<std::uint32_t> pixels = image.Pixels();
  guchar* rows = gdk_pixbuf_get_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < height; ++y) {
    guchar* p = rows + std::size_t(y) * std::size_t(stride);
    for (int x = 0; x < width; ++x, p += 3) {
      const std::uint32_t argb = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
      p[0] = guchar(argb >> 16);
      p[1] = guchar(argb >> 8);
      p[2] = guchar(argb);
    }
  }
  gchar* buffer = nullptr;
  gsize size = 0;
  const bool saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "bmp", nullptr, nullptr);
  g_object_unref(pixbuf);
  std::string bytes = saved && buffer ? std::string(buffer, size) : std::string();
  g_free(buffer);
  return bytes;
}
