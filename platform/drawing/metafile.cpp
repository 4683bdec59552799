/*
 * Both public entry points go through one walk over the bytes: ReadMetafile keeps only its verdict
 * and the frame, while RenderMetafile walks again by itself, so it needs no earlier call. The
 * walk's result is a byte length, which then bounds what the converter is given. From there data
 * passes from the record bytes to SVG text to cairo drawing, and a failure at each stage sets a
 * reason and returns null. No state is kept between calls.
 */
#include "platform/drawing/metafile.h"

#include <cairo.h>
#include <emf2svg.h>
#include <librsvg/rsvg.h>
#include <uemf_safe.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kHeaderRecord = 1;
constexpr std::uint32_t kEndRecord = 14;
constexpr std::uint32_t kLastRecordType = 122;  // EMR_COLORMATCHTOTARGETW
constexpr std::uint32_t kSignature = 0x464D4520;  // " EMF"
constexpr std::size_t kHeaderBytes = 88;

// Assembles the value byte by byte, so neither alignment nor the machine's byte order matters. It
// checks no bounds: the caller must know that at + 4 lies inside bits.
std::uint32_t Little32(std::string_view bits, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bits.data() + at);
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Returns false so that a check can refuse in one statement. In WalkMetafile that false converts
// to the length 0, which no accepted metafile can have, since its header alone takes 88 bytes.
bool Refuse(std::string* error, const char* reason) {
  if (error) *error = reason;
  return false;
}

}  // namespace

// The size test must come first: it is what allows the reads at 0 and 40 here, and those up to
// byte 88 in WalkMetafile.
bool LooksLikeMetafile(std::string_view bits) {
  return bits.size() >= kHeaderBytes && Little32(bits, 0) == kHeaderRecord && Little32(bits, 40) == kSignature;
}

namespace {

// The checks of ReadMetafile; the length of the records up to and including the end record,
// 0 when refused.
std::size_t WalkMetafile(std::string_view bits, MetafileFrame* frame, std::string* error) {
  if (!LooksLikeMetafile(bits)) return Refuse(error, "the data is no enhanced metafile");
  if (bits.size() > kMaxMetafileBytes) return Refuse(error, "the metafile is too large");
  const std::uint32_t headerSize = Little32(bits, 4);
  const std::uint32_t declared = Little32(bits, 48);
  // Data may be longer than the declared count; the surplus is ignored. Past this point declared,
  // not bits.size(), is the limit for the walk.
  if (headerSize < kHeaderBytes || headerSize > declared || declared > bits.size())
    return Refuse(error, "the metafile is damaged: its header does not fit its data");
  if (Little32(bits, 52) > kMaxMetafileRecords) return Refuse(error, "the metafile holds too many records");
  // The description (UTF-16 text) and, in longer headers, the pixel format lie inside the
  // header: the converter reads them where the header says, and a description of no length
  // is read up to a terminator.
  const std::uint32_t descriptionLength = Little32(bits, 60), descriptionAt = Little32(bits, 64);
  // The length is held to half the header before it is doubled, so neither the product nor the
  // subtraction can wrap. With a header of 108 bytes and 4 characters, the description may start
  // at 88 to 100.
  if ((descriptionAt != 0 || descriptionLength != 0) &&
      (descriptionLength == 0 || descriptionAt < kHeaderBytes || descriptionLength > headerSize / 2 ||
       descriptionAt > headerSize - 2 * descriptionLength))
    return Refuse(error, "the metafile is damaged: its description lies outside its header");
  // These two fields occupy bytes 88 to 95, which belong to the header only when it is long
  // enough; in an 88-byte header the next record starts there.
  if (headerSize >= kHeaderBytes + 12) {
    const std::uint32_t formatLength = Little32(bits, 88), formatAt = Little32(bits, 92);
    if ((formatAt != 0 || formatLength != 0) &&
        (formatAt < kHeaderBytes || formatLength > headerSize || formatAt > headerSize - formatLength))
      return Refuse(error, "the metafile is damaged: its pixel format lies outside its header");
  }
  MetafileFrame f;
  f.left = std::int32_t(Little32(bits, 24));
  f.top = std::int32_t(Little32(bits, 28));
  f.right = std::int32_t(Little32(bits, 32));
  f.bottom = std::int32_t(Little32(bits, 36));
  // Widened before subtracting, because two 32-bit edges can lie further apart than 32 bits hold,
  // such as 2147483647 and -1.
  const std::int64_t width = std::int64_t(f.right) - f.left, height = std::int64_t(f.bottom) - f.top;
  if (width <= 0 || height <= 0 || width > kMaxMetafileFrame || height > kMaxMetafileFrame)
    return Refuse(error, "the metafile's frame is empty or too large");
  std::size_t at = 0;
  // The header counts as record 1 and is walked like the others. At the top of each round at is no
  // greater than declared, so declared - at cannot wrap. Running out of records without an end
  // record leaves 0 bytes and is refused by the test for 8.
  for (std::uint32_t records = 1;; ++records) {
    if (records > kMaxMetafileRecords) return Refuse(error, "the metafile holds too many records");
    if (declared - at < 8) return Refuse(error, "the metafile is damaged: it ends inside a record");
    const std::uint32_t type = Little32(bits, at), size = Little32(bits, at + 4);
    // A size of at least 8 guarantees that the walk advances. This test has to precede
    // U_emf_record_safe, which is handed only a pointer and no count of the bytes behind it.
    if (size < 8 || size % 4 != 0 || size > declared - at)
      return Refuse(error, "the metafile is damaged: a record does not fit its data");
    if (at > 0 && type == kHeaderRecord) return Refuse(error, "the metafile is damaged: a second header");
    if (type < kHeaderRecord || type > kLastRecordType) return Refuse(error, "the metafile is damaged: an unknown record");
    // Each record's own counts and offsets against its size (libuemf's record checks).
    if (!U_emf_record_safe(bits.data() + at))
      return Refuse(error, "the metafile is damaged: a record's contents do not fit it");
    at += size;
    if (type == kEndRecord) break;
  }
  // Written only after the end record was reached, so a refused metafile leaves the caller's frame
  // untouched.
  if (frame) *frame = f;
  return at;
}

}  // namespace

bool ReadMetafile(std::string_view bits, MetafileFrame* frame, std::string* error) {
  return WalkMetafile(bits, frame, error) != 0;
}

std::unique_ptr<ImageSurface> RenderMetafile(std::string_view bits, int width, int height, std::string* error) {
  const std::size_t length = WalkMetafile(bits, nullptr, error);
  if (length == 0) return nullptr;
  // The product is taken in 64 bits. This runs before the conversion, so an oversized request
  // costs only the walk.
  if (width < 1 || height < 1 || width > ImageSurface::kMaxImageSide || height > ImageSurface::kMaxImageSide ||
      std::int64_t(width) * height > ImageSurface::kMaxImagePixels) {
    Refuse(error, "the metafile's picture would be too large");
    return nullptr;
  }
  // The converter takes its input as writable bytes: it gets a copy of the checked records,
  // nothing after the end record.
  std::vector<char> contents(bits.begin(), bits.begin() + std::ptrdiff_t(length));
  generatorOptions options{};
  char noNamespace[] = "";
  options.nameSpace = noNamespace;
  options.svgDelimiter = true;
  options.emfplus = false;  // the plain records only: drawings that carry both have them
  options.imgWidth = width;
  options.imgHeight = height;
  char* svg = nullptr;
  std::size_t svgLength = 0;
  const int converted = emf2svg(contents.data(), contents.size(), &svg, &svgLength, &options);
  // Takes ownership before the result is judged, so text left by a failed conversion is released
  // as well.
  std::unique_ptr<char, decltype(&std::free)> svgOwner(svg, &std::free);
  if (converted != 1 || !svg || svgLength == 0) {
    Refuse(error, "the metafile could not be read");
    return nullptr;
  }
  GError* failure = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg), svgLength, &failure);
  if (!handle) {
    if (failure) g_error_free(failure);
    Refuse(error, "the metafile could not be drawn");
    return nullptr;
  }
  auto image = std::make_unique<ImageSurface>(width, height);
  cairo_t* cairo = cairo_create(image->CairoSurface());
  // Stretched to fill the picture, as a metafile drawn into a rectangle is.
  double svgWidth = 0, svgHeight = 0;
  // Without a usable size of its own the drawing is taken to be as large as the picture, which
  // makes both scales 1 and avoids dividing by zero.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &svgWidth, &svgHeight) || svgWidth <= 0 || svgHeight <= 0)
    svgWidth = width, svgHeight = height;
  // Each axis has its own scale, so proportions may change: a 200 x 100 drawing in a 400 x 400
  // picture is scaled by 2 across and 4 down.
  cairo_scale(cairo, width / svgWidth, height / svgHeight);
  const RsvgRectangle viewport{0, 0, svgWidth, svgHeight};
  const bool drawn = rsvg_handle_render_document(handle, cairo, &viewport, &failure);
  // The context, the handle and the error are released before drawn is tested, so success and
  // failure share one cleanup.
  cairo_destroy(cairo);
  g_object_unref(handle);
  if (failure) g_error_free(failure);
  if (!drawn) {
    Refuse(error, "the metafile could not be drawn");
    return nullptr;
  }
  cairo_surface_mark_dirty(image->CairoSurface());
  return image;
}
