/*
 * Recognises encoded pictures by their leading bytes and converts between JPEG or PNG bytes and
 * ImageSurface pixels. The libjpeg work sits in DecodeRows and EncodeRows, which handle plain
 * component rows in malloc'd memory; DecodeJPEG and EncodeJPEG around them do the colour
 * arithmetic and free those buffers. This split matters because libjpeg errors leave by longjmp,
 * which must not cross C++ objects with destructors. PNG output goes through cairo instead.
 */
#include "platform/drawing/picture_codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <cairo.h>
#include <jpeglib.h>

namespace {

std::uint32_t BigEndian(const unsigned char* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// libjpeg reports a fatal error through error_exit, which must not return: it jumps back.
struct JpegErrors {
  // Must stay the first member: FailJpeg gets a pointer to the manager and casts it to the whole
  // struct to find the jump target.
  jpeg_error_mgr manager;
  std::jmp_buf back;
};

void FailJpeg(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->back, 1); }
// Recoverable damage is reported here as a warning, and libjpeg then carries on; only error_exit
// ends the work.
void QuietJpeg(j_common_ptr, int) {}
void NoJpegMessage(j_common_ptr) {}

// jpeg_std_error fills in the whole table, so the replacements have to follow it. Callers run this
// before creating the libjpeg object, since creation can already report an error.
void UseErrors(JpegErrors& errors) {
  jpeg_std_error(&errors.manager);
  errors.manager.error_exit = FailJpeg;
  errors.manager.emit_message = QuietJpeg;
  errors.manager.output_message = NoJpegMessage;
}

// Each side is compared first, and the product is taken in 64 bits so that it cannot wrap below
// the limit.
bool WithinLimits(std::uint32_t width, std::uint32_t height) {
  return width > 0 && height > 0 && width <= ImageSurface::kMaxImageSide && height <= ImageSurface::kMaxImageSide &&
         std::int64_t(width) * height <= ImageSurface::kMaxImagePixels;
}

std::uint8_t Channel(std::uint32_t argb, int shift) { return std::uint8_t(argb >> shift); }

}  // namespace

// Each signature is compared only after its own length test, so empty or very short input falls
// through to kPictureOther.
std::uint32_t PictureTypeOf(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  if (n >= 8 && std::memcmp(p, "\x89PNG\r\n\x1A\n", 8) == 0) return kPicturePNG;
  if (n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return kPictureJPEG;
  if (n >= 6 && (std::memcmp(p, "GIF87a", 6) == 0 || std::memcmp(p, "GIF89a", 6) == 0)) return kPictureGIF;
  // The byte order marks II and MM are followed by the number 42 ('*') in that order, hence the
  // zero byte on different sides; memcmp is needed because of that zero.
  if (n >= 4 && (std::memcmp(p, "II*\0", 4) == 0 || std::memcmp(p, "MM\0*", 4) == 0)) return kPictureTIFF;
  return kPictureOther;
}

bool PNGHasAlpha(std::string_view bytes) {
  // 33 bytes are the signature (8) plus the complete IHDR chunk (4 length, 4 type, 13 data, 4
  // checksum).
  if (PictureTypeOf(bytes) != kPicturePNG || bytes.size() < 33) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  // The colour type follows the signature (8), the chunk's length and type (8), width and height
  // (8) and the bit depth (1), which makes offset 25.
  const std::uint8_t colourType = p[25];
  if (colourType == 4 || colourType == 6) return true;
  // Walk the chunks up to the image data for a transparency chunk.
  for (std::size_t at = 8; at + 8 <= bytes.size();) {
    const std::uint32_t length = BigEndian(p + at);
    if (std::memcmp(p + at + 4, "tRNS", 4) == 0) return true;
    if (std::memcmp(p + at + 4, "IDAT", 4) == 0) return false;
    // The data and its 4-byte checksum must both fit. The tests subtract from what is left rather
    // than add to at, so a huge length cannot wrap.
    if (length > bytes.size() - at - 8 || bytes.size() - at - 8 - length < 4) return false;
    // 12 is the length, type and checksum around the data: IHDR at 8 with 13 bytes of data leads
    // to the next chunk at 33.
    at += 12 + std::size_t(length);
  }
  return false;
}

namespace {

// The decoded picture as rows of 8-bit components, in malloc'd memory.
struct DecodedRows {
  unsigned char* data = nullptr;
  int width = 0, height = 0, components = 0;
  bool cmyk = false;
};

// libjpeg's calls between setjmp and a jump back hold no C++ objects, so that the jump
// skips no destructor. True with out filled (out.data the caller's to free).
bool DecodeRows(const unsigned char* bytes, unsigned long size, DecodedRows& out) {
  jpeg_decompress_struct info{};
  JpegErrors errors;
  info.err = &errors.manager;
  UseErrors(errors);
  // setjmp returns 0 at first and 1 when FailJpeg jumps back, so this block is the single exit for
  // every libjpeg error below. Before the allocation out.data is still null, and freeing it does
  // nothing.
  if (setjmp(errors.back)) {
    jpeg_destroy_decompress(&info);
    std::free(out.data);
    out.data = nullptr;
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes, size);
  jpeg_read_header(&info, TRUE);
  // The header alone gives the size, so an oversized picture is turned away before decompression
  // starts and before the rows are allocated.
  if (!WithinLimits(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // libjpeg turns YCCK into CMYK but not CMYK into RGB, so four-component pictures are delivered
  // as CMYK and DecodeJPEG finishes the conversion.
  out.cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = out.cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&info);
  out.width = int(info.output_width);
  out.height = int(info.output_height);
  out.components = info.output_components;
  const std::size_t stride = std::size_t(out.width) * std::size_t(out.components);
  out.data = static_cast<unsigned char*>(std::calloc(stride * std::size_t(out.height), 1));
  if (!out.data) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  while (info.output_scanline < info.output_height) {
    unsigned char* rows[1] = {out.data + stride * info.output_scanline};
    // Leaving early does not yield a partial picture: jpeg_finish_decompress raises an error when
    // rows are still unread, and the jump above frees the data.
    if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

// Compresses width x height RGB rows; true with *buffer (malloc'd, the caller's) and size.
bool EncodeRows(const unsigned char* rgb, int width, int height, int quality, unsigned char** buffer,
                unsigned long* size) {
  jpeg_compress_struct info{};
  JpegErrors errors;
  info.err = &errors.manager;
  UseErrors(errors);
  if (setjmp(errors.back)) {
    jpeg_destroy_compress(&info);
    std::free(*buffer);
    *buffer = nullptr;
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, buffer, size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  for (int y = 0; y < height; ++y) {
    // libjpeg's row type is not const, but compression only reads the row.
    auto* row = const_cast<unsigned char*>(rgb + std::size_t(y) * std::size_t(width) * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

std::string EncodePicturePNG(ImageSurface& image) {
  // One pixel that is not fully opaque is enough to keep the alpha channel.
  const std::vector<std::uint32_t> pixels = image.Pixels();
  for (std::uint32_t argb : pixels)
    if (Channel(argb, 24) != 0xFF) return image.EncodePNG();
  // cairo writes an RGB24 surface as a PNG without alpha, so the picture is copied onto one first.
  cairo_surface_t* opaque = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.Width(), image.Height());
  cairo_t* cairo = cairo_create(opaque);
  cairo_set_source_surface(cairo, image.CairoSurface(), 0, 0);
  cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cairo);
  cairo_destroy(cairo);
  std::string bytes;
  cairo_surface_write_to_png_stream(
      opaque,
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  cairo_surface_destroy(opaque);
  return bytes;
}

std::unique_ptr<ImageSurface> DecodeJPEG(std::string_view bytes) {
  if (PictureTypeOf(bytes) != kPictureJPEG) return nullptr;
  DecodedRows rows;
  if (!DecodeRows(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()), rows))
    return nullptr;
  std::vector<std::uint32_t> pixels(std::size_t(rows.width) * std::size_t(rows.height));
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const unsigned char* s = rows.data + i * std::size_t(rows.components);
    std::uint32_t r = s[0], g = s[rows.components > 1 ? 1 : 0], b = s[rows.components > 2 ? 2 : 0];
    if (rows.cmyk) {  // Adobe's inverted CMYK: each channel times the key
      // The stored values are inverted, so 255 means no ink: 200 with a key of 128 gives 200 * 128
      // / 255 = 100, and a key of 0 gives black.
      r = s[0] * s[3] / 255;
      g = s[1] * s[3] / 255;
      b = s[2] * s[3] / 255;
    }
    pixels[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
  }
  std::free(rows.data);
  auto image = std::make_unique<ImageSurface>(rows.width, rows.height);
  image->SetPixels(pixels);
  return image;
}

std::string EncodeJPEG(ImageSurface& image, int quality) {
  const std::vector<std::uint32_t> pixels = image.Pixels();
  const int width = image.Width(), height = image.Height();
  std::vector<unsigned char> rgb(pixels.size() * 3);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const unsigned alpha = Channel(pixels[i], 24);
    for (int c = 0; c < 3; ++c) {  // over white
      const unsigned value = Channel(pixels[i], 16 - 8 * c);
      // Blends with white in proportion to alpha: black at alpha 128 becomes 255 * 127 / 255 =
      // 127, and at alpha 0 every colour becomes 255.
      rgb[i * 3 + std::size_t(c)] = std::uint8_t((value * alpha + 255 * (255 - alpha)) / 255);
    }
  }
  // A null buffer makes jpeg_mem_dest allocate and grow the output itself; it is freed here once
  // copied.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // The quality is clamped rather than refused: 0 becomes 1 and 150 becomes 100.
  if (!EncodeRows(rgb.data(), width, height, quality < 1 ? 1 : quality > 100 ? 100 : quality, &buffer, &size))
    return {};
  std::string bytes(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return bytes;
}
