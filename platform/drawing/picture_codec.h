// Picture formats the drawing layer reads and writes beside PNG (graphics.h): JPEG through
// libjpeg, the type of encoded picture bytes by their signature, and whether a PNG carries
// transparency. Decoding refuses what passes the image limits of ImageSurface before it
// allocates anything, and a damaged picture decodes to null, never to a crash.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/drawing/graphics.h"

// Picture type codes: four characters, the first in the high byte.
constexpr std::uint32_t kPictureJPEG = 0x4A504547;   // 'JPEG'
constexpr std::uint32_t kPicturePNG = 0x504E4720;    // 'PNG '
constexpr std::uint32_t kPictureGIF = 0x47494620;    // 'GIF '
constexpr std::uint32_t kPictureTIFF = 0x54494646;   // 'TIFF'
constexpr std::uint32_t kPictureOther = 0x3F3F3F3F;  // '????'

// The type of encoded picture bytes by their signature; kPictureOther for anything else.
std::uint32_t PictureTypeOf(std::string_view bytes);
// Whether PNG bytes declare transparency (a colour type with alpha, or a 'tRNS' chunk
// before the image data). False for other bytes.
bool PNGHasAlpha(std::string_view bytes);

// The picture as PNG bytes: without an alpha channel when every pixel is opaque (so that
// the bytes say the picture has no transparency), else with one.
std::string EncodePicturePNG(ImageSurface& image);

// Decodes JPEG bytes (greyscale, RGB or CMYK); null when they are no JPEG, are damaged or
// pass the image limits.
std::unique_ptr<ImageSurface> DecodeJPEG(std::string_view bytes);
// The picture as JPEG bytes at the quality (1-100), transparent parts on white; empty when
// encoding fails.
std::string EncodeJPEG(ImageSurface& image, int quality = 75);
