/*
 * Recognises a picture by its first bytes and passes the data to a check for that kind, which
 * reads the size, tests completeness, or does both. PictureDataExtension makes the choice for both
 * GetPictureSize and IsWholePicture, so they agree on the kind. The PNG and JPEG walkers collect
 * size and completeness in one pass and return what they have at the first damage, so a size can
 * be known for a picture that is not whole. No state is kept between calls.
 */
#include "documents/picture_data.h"

#include <zlib.h>


#include "foundation/byte_order.h"
#include "platform/drawing/metafile.h"

namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

const unsigned char* Bytes(std::string_view data, std::size_t at = 0) {
  return reinterpret_cast<const unsigned char*>(data.data()) + at;
}

// Data shorter than the prefix gives a shorter substr and so compares unequal, without a length
// check by the caller.
bool StartsWith(std::string_view data, std::string_view prefix) { return data.substr(0, prefix.size()) == prefix; }

// ---- PNG ----

struct PngWalk {
  PictureSize size;
  bool whole = false;
};

// Walks the chunks; the size comes from IHDR even when a later chunk is damaged.
PngWalk WalkPng(std::string_view data) {
  PngWalk walk;
  if (!StartsWith(data, kPngSignature)) return walk;
  std::size_t at = kPngSignature.size();
  bool first = true;
  // A chunk takes at least 12 bytes: length, type and CRC of 4 each. at never passes data.size(),
  // so the subtraction cannot wrap.
  while (data.size() - at >= 12) {
    const std::uint32_t length = ReadBig32(Bytes(data, at));
    // The length is compared with the room left instead of being added to at, so a huge value
    // cannot overflow.
    if (length > data.size() - at - 12) return walk;
    const std::string_view type = data.substr(at + 4, 4);
    // The CRC covers type and data but not the length field, hence length + 4 bytes from at + 4.
    const uLong crc = crc32(crc32(0L, nullptr, 0), Bytes(data, at + 4), uInt(length + 4));
    if (crc != ReadBig32(Bytes(data, at + 8 + length))) return walk;
    if (first) {
      if (type != "IHDR" || length != 13) return walk;
      walk.size = {ReadBig32(Bytes(data, at + 8)), ReadBig32(Bytes(data, at + 12))};
      if (walk.size.IsEmpty()) return walk;
      first = false;
    }
    if (type == "IEND") {
      walk.whole = true;
      return walk;
    }
    // For IHDR at 8 with length 13, the CRC lies at 29 and the next chunk starts at 33.
    at += 12 + std::size_t(length);
  }
  return walk;
}

// ---- JPEG ----

struct JpegWalk {
  PictureSize size;
  bool whole = false;
};

bool IsFrameHeader(unsigned char marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the marker segments up to the first scan, then looks for EOI after it.
JpegWalk WalkJpeg(std::string_view data) {
  JpegWalk walk;
  if (!StartsWith(data, "\xFF\xD8")) return walk;
  std::size_t at = 2;
  while (at < data.size()) {
    if (Bytes(data)[at] != 0xFF) return walk;
    while (at < data.size() && Bytes(data)[at] == 0xFF) ++at;  // fill bytes
    if (at >= data.size()) return walk;
    const unsigned char marker = Bytes(data)[at++];
    if (marker == 0xD9) return walk;  // EOI before any scan
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (data.size() - at < 2) return walk;
    const std::uint16_t length = ReadBig16(Bytes(data, at));
    // The length counts its own two bytes, so less than 2 is invalid, and adding it to at lands on
    // the next marker.
    if (length < 2 || length > data.size() - at) return walk;
    if (IsFrameHeader(marker)) {
      // Seven bytes reach to the end of the width: length 2, precision 1, height 2, width 2.
      // Height is stored before width.
      if (length < 7) return walk;
      walk.size = {ReadBig16(Bytes(data, at + 5)), ReadBig16(Bytes(data, at + 3))};
    }
    at += length;
    if (marker == 0xDA) {
      // Only the width is tested, so a frame height of 0 still passes. EOI may be followed by
      // other bytes.
      walk.whole = walk.size.width != 0 && data.find("\xFF\xD9", at) != std::string_view::npos;
      return walk;
    }
  }
  return walk;
}

// ---- The others ----

bool WholePdf(std::string_view data) {
  if (!StartsWith(data, "%PDF-")) return false;
  // A file of 5,000 bytes is searched from 3,976; one of up to 1,024 bytes is searched from its
  // start.
  const std::size_t tail = data.size() > 1024 ? data.size() - 1024 : 0;
  return data.find("%%EOF", tail) != std::string_view::npos;
}

PictureSize GifSize(std::string_view data) {
  if ((!StartsWith(data, "GIF87a") && !StartsWith(data, "GIF89a")) || data.size() < 13) return {};
  return {ReadLittle16(Bytes(data, 6)), ReadLittle16(Bytes(data, 8))};
}

PictureSize BmpSize(std::string_view data) {
  if (!StartsWith(data, "BM") || data.size() < 26) return {};
  const std::uint32_t declared = ReadLittle32(Bytes(data, 2));
  if (declared > data.size()) return {};
  const auto height = std::int32_t(ReadLittle32(Bytes(data, 22)));
  // A negative height marks rows stored top-down, so -48 gives 48. Negating as unsigned keeps the
  // lowest 32-bit value from overflowing.
  return {ReadLittle32(Bytes(data, 18)), height < 0 ? std::uint32_t(0) - std::uint32_t(height) : std::uint32_t(height)};
}

bool WholeTiff(std::string_view data) {
  // The explicit lengths keep the NUL bytes in the prefixes; a plain literal would end at the NUL,
  // leaving "MM" to match on its own.
  return data.size() >= 8 && (StartsWith(data, std::string_view("II*\0", 4)) || StartsWith(data, std::string_view("MM\0*", 4)));
}

}  // namespace

// These prefixes are shorter than those of the full checks: data starting "GIF8" is named gif
// here, yet GifSize gives it no size.
std::string PictureDataExtension(std::string_view data) {
  if (StartsWith(data, "%PDF")) return "pdf";
  if (StartsWith(data, "\xFF\xD8")) return "jpg";
  if (StartsWith(data, "\x89PNG")) return "png";
  if (StartsWith(data, "GIF")) return "gif";
  if (StartsWith(data, "II") || StartsWith(data, "MM")) return "tif";
  if (StartsWith(data, "BM")) return "bmp";
  if (StartsWith(data, "8BPS")) return "psd";
  if (LooksLikeMetafile(data)) return "emf";
  return "";
}

FourCharCode ExchangedPictureType(std::string_view data) {
  if (StartsWith(data, "\xFF\xD8")) return MakeFourCharCode("JPEG");
  if (StartsWith(data, "\x89PNG")) return MakeFourCharCode("PNG ");
  if (StartsWith(data, "%PDF")) return MakeFourCharCode("PDF ");
  return 0;
}

PictureSize GetPictureSize(std::string_view data) {
  const std::string extension = PictureDataExtension(data);
  if (extension == "png") return WalkPng(data).size;
  if (extension == "jpg") return WalkJpeg(data).size;
  if (extension == "gif") return GifSize(data);
  if (extension == "bmp") return BmpSize(data);
  return {};
}

bool IsWholePicture(std::string_view data) {
  const std::string extension = PictureDataExtension(data);
  if (extension == "png") return WalkPng(data).whole;
  if (extension == "jpg") return WalkJpeg(data).whole;
  if (extension == "pdf") return WholePdf(data);
  if (extension == "gif") return !GifSize(data).IsEmpty();
  if (extension == "bmp") return !BmpSize(data).IsEmpty();
  if (extension == "tif") return WholeTiff(data);
  if (extension == "emf") return ReadMetafile(data, nullptr);
  return false;
}
