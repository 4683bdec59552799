// The drawing layer on cairo and pango. Pango lays out and measures text with the font
// fontconfig chooses; hinting is off and metrics are unhinted so that widths, line breaks
// and pixels are the same on every machine with the same fonts.
#include "platform/drawing/graphics.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <strings.h>
#include <vector>

#include "platform/drawing/fontconfig_start.h"
#include "platform/drawing/picture_codec.h"
#include "platform/startup_code.h"
#include "platform/thread_annotations.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Shifts one byte of the colour down and maps 0..255 to cairo's 0..1: for 0xFF804020 a shift of 16
// gives 0x80, that is 128 / 255 = 0.502.
double Channel(std::uint32_t argb, int shift) { return double((argb >> shift) & 0xFF) / 255.0; }

// Cairo hands over a PNG in several pieces, so each call appends to the string that EncodePNG
// passes as closure.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Carries the read position from one ReadBytes call to the next. It only views the bytes, so they
// must outlive the decoding.
struct ReadCursor {
  std::string_view bytes;
  std::size_t at = 0;
};

cairo_status_t ReadBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* cursor = static_cast<ReadCursor*>(closure);
  // The position never passes the end, so the subtraction cannot wrap. Bytes that stop short
  // become a read error, which DecodeImage finds in the surface's status.
  if (cursor->bytes.size() - cursor->at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, cursor->bytes.data() + cursor->at, length);
  cursor->at += length;
  return CAIRO_STATUS_SUCCESS;
}

// PNG stores numbers with the high byte first, whatever the machine's own order: 00 00 01 00 is
// 256. Widening before the shift keeps a top byte of 0x80 or more out of the sign bit of an int.
std::uint32_t BigEndian32(const unsigned char* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

void ApplyFontOptions(cairo_t* cairo, bool antialias) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  // Cairo takes its own copy of the options, so they are destroyed here at once.
  cairo_set_font_options(cairo, options);
  cairo_font_options_destroy(options);
}

// A length in points as pango units, held within pango's int range (a box as wide as a
// far-off coordinate allows is wider than any text in it anyway).
int PangoUnits(double points) {
  // The integer division rounds down to 2097151 points, and 2097151 * 1024 = 2147482624 still fits
  // an int. An ordinary length such as 12.5 points becomes 12800.
  constexpr double kLargest = double(std::numeric_limits<int>::max() / PANGO_SCALE);
  return int(std::lround(std::clamp(points, -kLargest, kLargest) * PANGO_SCALE));
}

// Pango keeps its font sets and shaping caches in the default font map for the life of
// the thread; they are released when the program ends. Fontconfig's configuration stays:
// FcFini at exit aborts while cairo's font cache still holds its patterns.
void ReleaseFontMap() { pango_cairo_font_map_set_default(nullptr); }

}  // namespace

PangoLayout* NewTextLayout(cairo_t* cairo) {
  // A function's static is initialised once, even with several threads, so the release is
  // registered a single time however many layouts are made. The caller owns the layout returned
  // and gives it back with g_object_unref.
  static const int releaseAtExit = std::atexit(ReleaseFontMap);
  (void)releaseAtExit;
  return pango_cairo_create_layout(cairo);
}

ImageSurface::ImageSurface(int width, int height)
    : mSurface(nullptr), mWidth(std::max(width, 1)), mHeight(std::max(height, 1)) {
  mSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, mWidth, mHeight);
  // A size cairo cannot make (too large for it or for memory) gives a one-pixel surface, so
  // that every use of the pixels stays within pixels that exist.
  if (cairo_surface_status(mSurface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(mSurface);
    // The stored size must follow the surface really made, because Pixel, Pixels and SetPixels
    // check and index by it.
    mWidth = mHeight = 1;
    mSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  }
}

ImageSurface::~ImageSurface() { cairo_surface_destroy(mSurface); }

// A scale below 1 counts as 1. Both axes get the same value, which is why DeviceScale can return x
// alone. With scale 2, a rectangle 10 units wide covers 20 pixels.
void ImageSurface::SetDeviceScale(int scale) { cairo_surface_set_device_scale(mSurface, std::max(scale, 1), std::max(scale, 1)); }

int ImageSurface::DeviceScale() const {
  double x = 1, y = 1;
  cairo_surface_get_device_scale(mSurface, &x, &y);
  return static_cast<int>(x);
}

namespace {

// Divides the alpha back out, adding a / 2 to round to nearest: in 0x80400000 red is (64 * 255 +
// 64) / 128 = 128, giving 0x80800000. Alpha 0 returns early, as it would divide by zero and holds
// no colour to recover. The cap at 255 handles a channel larger than its alpha.
std::uint32_t Unpremultiply(std::uint32_t p) {
  const std::uint32_t a = p >> 24;
  if (a == 0) return 0;
  auto channel = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
  return (a << 24) | (channel((p >> 16) & 0xFF) << 16) | (channel((p >> 8) & 0xFF) << 8) | channel(p & 0xFF);
}

// The inverse of Unpremultiply, with rounding: 0x80800000 has red (128 * 128 + 127) / 255 = 64,
// giving 0x80400000. At low alpha several plain colours share one stored value, so SetPixels
// followed by Pixels may return slightly different colours.
std::uint32_t Premultiply(std::uint32_t p) {
  const std::uint32_t a = p >> 24;
  auto channel = [a](std::uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (channel((p >> 16) & 0xFF) << 16) | (channel((p >> 8) & 0xFF) << 8) | channel(p & 0xFF);
}

}  // namespace

std::uint32_t ImageSurface::Pixel(int x, int y) {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return 0;
  // Cairo may still hold drawing back; the flush brings it into memory before the pixels are read
  // directly.
  cairo_surface_flush(mSurface);
  const unsigned char* row = cairo_image_surface_get_data(mSurface) + y * cairo_image_surface_get_stride(mSurface);
  std::uint32_t p;
  // Cairo keeps an ARGB32 pixel as one 32-bit number in the machine's byte order, so copying it
  // whole leaves alpha in the top byte on any machine.
  std::memcpy(&p, row + 4 * x, 4);
  return Unpremultiply(p);
}

std::vector<std::uint32_t> ImageSurface::Pixels() {
  cairo_surface_flush(mSurface);
  std::vector<std::uint32_t> pixels(std::size_t(mWidth) * std::size_t(mHeight));
  const unsigned char* data = cairo_image_surface_get_data(mSurface);
  const int stride = cairo_image_surface_get_stride(mSurface);
  for (int y = 0; y < mHeight; ++y) {
    // Rows are copied one at a time because the stride, cairo's distance between rows, may be
    // larger than the width times 4.
    std::memcpy(&pixels[std::size_t(y) * std::size_t(mWidth)], data + y * stride, std::size_t(mWidth) * 4);
  }
  for (std::uint32_t& p : pixels) p = Unpremultiply(p);
  return pixels;
}

void ImageSurface::SetPixels(const std::vector<std::uint32_t>& pixels) {
  // A list of the wrong length leaves the picture as it was.
  if (pixels.size() != std::size_t(mWidth) * std::size_t(mHeight)) return;
  cairo_surface_flush(mSurface);
  unsigned char* data = cairo_image_surface_get_data(mSurface);
  const int stride = cairo_image_surface_get_stride(mSurface);
  for (int y = 0; y < mHeight; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < mWidth; ++x) row[x] = Premultiply(pixels[std::size_t(y) * std::size_t(mWidth) + std::size_t(x)]);
  }
  // Cairo does not see writes made straight to memory; this tells it that anything it derived from
  // the old pixels is out of date.
  cairo_surface_mark_dirty(mSurface);
}

std::string ImageSurface::EncodePNG() {
  std::string bytes;
  cairo_surface_write_to_png_stream(mSurface, AppendBytes, &bytes);
  return bytes;
}

std::unique_ptr<ImageSurface> DecodeImage(std::string_view bytes) {
  // JPEG goes to its own decoder; whatever else arrives must pass the PNG checks below.
  if (PictureTypeOf(bytes) == kPictureJPEG) return DecodeJPEG(bytes);
  // Check the signature and the header's size before cairo allocates anything.
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The signature takes 8 bytes and the header chunk 25 (length 4, type 4, data 13, checksum 4),
  // 33 in all. With that many present, the reads at offsets 12, 16 and 20 stay inside the bytes.
  if (bytes.size() < 33 || std::memcmp(bytes.data(), kSignature, 8) != 0) return nullptr;
  const auto* header = reinterpret_cast<const unsigned char*>(bytes.data());
  if (std::memcmp(header + 12, "IHDR", 4) != 0) return nullptr;
  const std::uint32_t width = BigEndian32(header + 16);
  const std::uint32_t height = BigEndian32(header + 20);
  // Both limits are needed: 16384 by 16384 passes the side limit but has 268435456 pixels, four
  // times the allowed 67108864, while 16384 by 4096 just fits. The product is taken in 64 bits so
  // that it cannot overflow.
  if (width == 0 || height == 0 || width > ImageSurface::kMaxImageSide || height > ImageSurface::kMaxImageSide ||
      std::int64_t(width) * height > ImageSurface::kMaxImagePixels) {
    return nullptr;
  }
  ReadCursor cursor{bytes};
  cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(ReadBytes, &cursor);
  if (cairo_surface_status(decoded) != CAIRO_STATUS_SUCCESS) {
    // Even a failed read returns a surface object, so it is destroyed on this path too.
    cairo_surface_destroy(decoded);
    return nullptr;
  }
  auto image = std::make_unique<ImageSurface>(cairo_image_surface_get_width(decoded),
                                              cairo_image_surface_get_height(decoded));
  cairo_t* cairo = cairo_create(image->CairoSurface());
  cairo_set_source_surface(cairo, decoded, 0, 0);
  // Cairo may decode an opaque PNG to a format without alpha. Painting it into an ImageSurface
  // gives every decoded picture the ARGB32 layout that the pixel functions expect, and the source
  // operator copies alpha instead of blending it.
  cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cairo);
  cairo_destroy(cairo);
  cairo_surface_destroy(decoded);
  return image;
}

// Paints an exact copy first and then scales the copy's pixels in place, so the picture passed in
// keeps its colours.
std::unique_ptr<ImageSurface> ScaledColourCopy(ImageSurface& image, double red, double green, double blue) {
  auto copy = std::make_unique<ImageSurface>(image.Width(), image.Height());
  cairo_t* cairo = cairo_create(copy->CairoSurface());
  cairo_set_source_surface(cairo, image.CairoSurface(), 0, 0);
  cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cairo);
  cairo_destroy(cairo);
  cairo_surface_t* surface = copy->CairoSurface();
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // Premultiplied channels scale the same way as plain ones.
  for (int row = 0; row < copy->Height(); ++row) {
    auto* pixels = reinterpret_cast<std::uint32_t*>(data + row * stride);
    for (int column = 0; column < copy->Width(); ++column) {
      const std::uint32_t p = pixels[column];
      // The fraction is cut off: 255 at factor 0.5 becomes 127. Factors from 0 to 1 keep a channel
      // no larger than its alpha; a larger factor could spill into the neighbouring channel's
      // bits.
      const auto r = std::uint32_t(((p >> 16) & 0xFF) * red);
      const auto g = std::uint32_t(((p >> 8) & 0xFF) * green);
      const auto b = std::uint32_t((p & 0xFF) * blue);
      pixels[column] = (p & 0xFF000000) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(surface);
  return copy;
}

Graphics::Graphics(DrawingSurface& surface) : mSurface(surface) {
  mCairo = cairo_create(surface.CairoSurface());
  ApplyFontOptions(mCairo, true);
  mLayout = NewTextLayout(mCairo);
  // Fixes how points turn into units for this surface, and so must come before any text is
  // measured or drawn.
  pango_cairo_context_set_resolution(pango_layout_get_context(mLayout), surface.Dpi());
  // A new Graphics already has a font, Sans at FontSpec's default of 10 points, so text calls work
  // before the first SetFont.
  mFont.family = "Sans";
  SetFont(mFont);
}

// The cairo context and the layout belong to this object; the surface is only referred to and
// stays with its owner.
Graphics::~Graphics() {
  g_object_unref(mLayout);
  cairo_destroy(mCairo);
}

// Cairo keeps anti-aliasing of shapes apart from that of glyphs, which is a font option, so both
// are set; the layout is then updated to match the changed context.
void Graphics::SetAntialias(bool on) {
  mAntialias = on;
  cairo_set_antialias(mCairo, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  ApplyFontOptions(mCairo, on);
  pango_cairo_update_layout(mCairo, mLayout);
}

// Transforms add up, the latest applying first to a point. After Translate(10, 0) and Scale(2, 2),
// x = 5 lands at 10 + 2 * 5 = 20; in the other order it lands at 2 * (5 + 10) = 30.
void Graphics::Translate(double dx, double dy) { cairo_translate(mCairo, dx, dy); }
void Graphics::Scale(double sx, double sy) { cairo_scale(mCairo, sx, sy); }
void Graphics::ResetTransform() { cairo_identity_matrix(mCairo); }

// Reads the user transform alone; a device scale set on the surface is not part of it.
double Graphics::M11() const {
  cairo_matrix_t matrix;
  cairo_get_matrix(mCairo, &matrix);
  return matrix.xx;
}

void Graphics::SetClip(double x, double y, double width, double height) {
  // Cairo can only narrow a clip, so the old one is dropped before the new one is set. The
  // rectangle is taken in the transform in force now; later transforms do not move it.
  cairo_reset_clip(mCairo);
  cairo_rectangle(mCairo, x, y, width, height);
  cairo_clip(mCairo);
}

void Graphics::ResetClip() { cairo_reset_clip(mCairo); }

void Graphics::Clear(std::uint32_t argb) {
  cairo_save(mCairo);
  // The source operator replaces pixels, alpha included: Clear(0) makes them transparent, where
  // normal blending would change nothing. The restore brings back the usual operator. A clip in
  // force still limits the paint.
  cairo_set_operator(mCairo, CAIRO_OPERATOR_SOURCE);
  SetSource(argb);
  cairo_paint(mCairo);
  cairo_restore(mCairo);
}

void Graphics::SetSource(std::uint32_t argb) {
  cairo_set_source_rgba(mCairo, Channel(argb, 16), Channel(argb, 8), Channel(argb, 0), Channel(argb, 24));
}

// Sets every stroke property on each call, so nothing carries over from the pen used before.
void Graphics::ApplyPen(const Pen& pen) {
  SetSource(pen.argb);
  cairo_set_line_width(mCairo, pen.width);
  cairo_set_line_join(mCairo, CAIRO_LINE_JOIN_MITER);
  // A dashed line takes its dash caps; cairo has one cap for line ends and dashes alike.
  const LineCap cap = pen.dash == DashStyle::kSolid ? pen.cap : pen.dashCap;
  cairo_set_line_cap(mCairo, cap == LineCap::kRound    ? CAIRO_LINE_CAP_ROUND
                             : cap == LineCap::kSquare ? CAIRO_LINE_CAP_SQUARE
                                                       : CAIRO_LINE_CAP_BUTT);
  // Cairo puts the context in an error state when all dash lengths are 0, so a pen of width 0 gets
  // dashes as if 0.1 wide. Dashes grow with the pen: at width 2, kDash draws 6 units and skips 2.
  const double w = std::max(pen.width, 0.1);
  if (pen.dash == DashStyle::kDot) {
    const double dashes[2] = {w, w};
    cairo_set_dash(mCairo, dashes, 2, 0);
  } else if (pen.dash == DashStyle::kDash) {
    const double dashes[2] = {3 * w, w};
    cairo_set_dash(mCairo, dashes, 2, 0);
  } else {
    cairo_set_dash(mCairo, nullptr, 0, 0);
  }
}

// Cairo has one current path, shared with BeginPath and the Path calls. Starting a new one keeps
// leftovers out of the fill, but it also discards a path being built, so finish that path first.
void Graphics::FillRectangle(const Brush& brush, double x, double y, double width, double height) {
  cairo_new_path(mCairo);
  cairo_rectangle(mCairo, x, y, width, height);
  SetSource(brush.argb);
  cairo_fill(mCairo);
}

// The stroke is centred on the edge: a pen 1 wide on whole coordinates covers half a pixel on each
// side, while coordinates ending in .5 fill whole pixels.
void Graphics::StrokeRectangle(const Pen& pen, double x, double y, double width, double height) {
  cairo_new_path(mCairo);
  cairo_rectangle(mCairo, x, y, width, height);
  ApplyPen(pen);
  cairo_stroke(mCairo);
}

void Graphics::StrokeLine(const Pen& pen, double x1, double y1, double x2, double y2) {
  cairo_new_path(mCairo);
  cairo_move_to(mCairo, x1, y1);
  cairo_line_to(mCairo, x2, y2);
  ApplyPen(pen);
  cairo_stroke(mCairo);
}

void Graphics::BeginPath() { cairo_new_path(mCairo); }
void Graphics::PathMoveTo(double x, double y) { cairo_move_to(mCairo, x, y); }
void Graphics::PathLineTo(double x, double y) { cairo_line_to(mCairo, x, y); }

void Graphics::PathArc(double x, double y, double width, double height, double startDegrees, double sweepDegrees) {
  // Written as a negated test so that NaN sizes are refused too. A size of 0 would give a scale
  // with no inverse, which puts the cairo context in an error state.
  if (!(width > 0 && height > 0) || !std::isfinite(startDegrees) || !std::isfinite(sweepDegrees)) return;
  // A sweep past a whole turn draws the whole turn, and a start far round is the same angle
  // within one turn: cairo would otherwise lay the arc's path out turn by turn.
  startDegrees = std::fmod(startDegrees, 360);
  sweepDegrees = std::clamp(sweepDegrees, -360.0, 360.0);
  cairo_save(mCairo);
  // A unit circle is stretched to the ellipse of the box. Points are transformed as they are added
  // and the path is not part of the saved state, so the arc survives the restore and the pen used
  // later is not stretched. If the path has a current point, cairo joins it to the arc's start
  // with a line.
  cairo_translate(mCairo, x + width / 2, y + height / 2);
  cairo_scale(mCairo, width / 2, height / 2);
  const double a1 = startDegrees * kPi / 180;
  const double a2 = (startDegrees + sweepDegrees) * kPi / 180;
  // cairo_arc raises the end angle until it is past the start, so from 0 with a sweep of -90 it
  // would draw 270 degrees the wrong way round; negative sweeps need the other call.
  if (sweepDegrees >= 0) {
    cairo_arc(mCairo, 0, 0, 1, a1, a2);
  } else {
    cairo_arc_negative(mCairo, 0, 0, 1, a1, a2);
  }
  cairo_restore(mCairo);
}

void Graphics::ClosePath() { cairo_close_path(mCairo); }

void Graphics::FillPath(const Brush& brush) {
  SetSource(brush.argb);
  cairo_fill(mCairo);
}

void Graphics::StrokePath(const Pen& pen) {
  ApplyPen(pen);
  cairo_stroke(mCairo);
}

void Graphics::SetFont(const FontSpec& font) {
  mFont = font;
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, font.family.c_str());
  // Within what a renderer can scale: beyond some thousand points FreeType refuses the size
  // and the cairo font made in error is never freed. No page holds a larger letter.
  constexpr double kSmallest = 0.1, kLargest = 1000.0;
  // Only NaN differs from itself; it gets the smallest size, as clamp would let it through. Font()
  // still returns the size as asked for, not the clamped one.
  const double points = font.points == font.points ? std::clamp(font.points, kSmallest, kLargest) : kSmallest;
  pango_font_description_set_size(description, PangoUnits(points));
  pango_font_description_set_weight(description, (font.style & kFontBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(description, (font.style & kFontItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // The layout keeps its own copy of the description, so ours is freed straight after.
  pango_layout_set_font_description(mLayout, description);
  pango_font_description_free(description);
  // A new list replaces the old one even when it is empty; otherwise the underline of an earlier
  // font would stay. The list takes over the attribute, and the layout holds its own reference to
  // the list.
  PangoAttrList* attributes = pango_attr_list_new();
  if (font.style & kFontUnderline) pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  pango_layout_set_attributes(mLayout, attributes);
  pango_attr_list_unref(attributes);
}

FontMetrics Graphics::Metrics() {
  PangoContext* context = pango_layout_get_context(mLayout);
  // These figures belong to the font, not to a text, so line spacing does not vary with the words
  // drawn. They come in pango units, hence the division by PANGO_SCALE.
  PangoFontMetrics* metrics =
      pango_context_get_metrics(context, pango_layout_get_font_description(mLayout), nullptr);
  FontMetrics result;
  result.ascent = double(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
  result.descent = double(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
  result.height = result.ascent + result.descent;
  pango_font_metrics_unref(metrics);
  return result;
}

// The single layout is reused for measuring and drawing, so the box, ellipsis and alignment left
// by an earlier DrawTextLine are undone first. Single paragraph mode keeps a line break in the
// text from starting a second line. The result is mLayout itself, valid with this text until the
// next call.
PangoLayout* Graphics::Layout(std::string_view text) {
  pango_layout_set_width(mLayout, -1);
  pango_layout_set_ellipsize(mLayout, PANGO_ELLIPSIZE_NONE);
  pango_layout_set_alignment(mLayout, PANGO_ALIGN_LEFT);
  pango_layout_set_single_paragraph_mode(mLayout, TRUE);
  pango_layout_set_text(mLayout, text.data(), int(text.size()));
  return mLayout;
}

double Graphics::TextAdvance(std::string_view text) {
  if (text.empty()) return 0;
  PangoRectangle logical;
  // The logical rectangle counts the advance of spaces at the ends, which the ink rectangle would
  // leave out.
  pango_layout_get_extents(Layout(text), nullptr, &logical);
  return double(logical.width) / PANGO_SCALE;
}

double Graphics::MeasureText(std::string_view text) {
  if (text.empty()) return 0;
  // At 96 dpi a 12 point font has an em of 16 units, so the padding adds 2 * 16 / 6 = 5.33 to the
  // advance. Empty text measures 0, without padding.
  const double em = mFont.points * Dpi() / 72.0;
  return TextAdvance(text) + 2 * kMeasurePaddingEm * em;
}

void Graphics::DrawTextLine(std::string_view text, double x, double y, double boxWidth, bool farAligned,
                            std::uint32_t argb) {
  if (text.empty()) return;
  PangoLayout* layout = Layout(text);
  double left = x;
  // Pango needs a width both to shorten the text and to align it. Without a box the line simply
  // starts at x and farAligned has no effect.
  if (boxWidth > 0) {
    pango_layout_set_width(layout, PangoUnits(boxWidth));
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    pango_layout_set_alignment(layout, farAligned ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
  }
  cairo_save(mCairo);
  SetSource(argb);
  cairo_move_to(mCairo, left, y);
  pango_cairo_show_layout(mCairo, layout);
  cairo_restore(mCairo);
  // The extents are worked out only when someone listens.
  if (!onTextDrawn) return;
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  // logical.x is where the line starts inside the box, so right-aligned text is reported where it
  // shows and not at the box's left edge.
  double x0 = left + logical.x, y0 = y + logical.y, x1 = x0 + logical.width, y1 = y0 + logical.height;
  cairo_user_to_device(mCairo, &x0, &y0);
  cairo_user_to_device(mCairo, &x1, &y1);
  // A negative scale swaps the corners; ordering them keeps left below right and top below bottom.
  onTextDrawn(text, argb, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
}

void Graphics::DrawImage(ImageSurface& image, double x, double y, double width, double height,
                         const ImageDrawOptions& options) {
  if (width <= 0 || height <= 0) return;
  cairo_surface_t* source = image.CairoSurface();
  std::unique_ptr<ImageSurface> dimmed;
  if (options.dim) {
    // Halves the colours in a temporary copy, which stays alive until the painting below is done.
    dimmed = ScaledColourCopy(image, 0.5, 0.5, 0.5);
    source = dimmed->CairoSurface();
  }
  cairo_save(mCairo);
  cairo_translate(mCairo, x, y);
  // One picture pixel becomes one user unit: a picture 100 pixels wide in a box of 50 is scaled by
  // 0.5. An ImageSurface is at least 1 by 1, so the division is never by zero.
  cairo_scale(mCairo, width / image.Width(), height / image.Height());
  cairo_set_source_surface(mCairo, source, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(mCairo), options.smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
  // Repeating the edge pixels keeps smooth filtering from blending the border with transparency.
  // The source then has no end, so the clip below confines it to the box. Filter and extend belong
  // to the pattern that set_source_surface just made, so they must follow it.
  cairo_pattern_set_extend(cairo_get_source(mCairo), CAIRO_EXTEND_PAD);
  cairo_rectangle(mCairo, 0, 0, image.Width(), image.Height());
  cairo_clip(mCairo);
  cairo_paint_with_alpha(mCairo, std::clamp(options.opacity, 0.0, 1.0));
  cairo_restore(mCairo);
}

namespace {
// Told when the first font request finds no fonts at all.
void (*sNoFonts)() = nullptr;

// The first font request: fontconfig loads its configuration and fonts, and one is found.
void CheckFontsOnce() {
  // FontFamilyInstalled and FontFilePath both pass here before they use fontconfig. Threads
  // arriving during the check wait until it is done.
  static std::once_flag checked;
  std::call_once(checked, [] {
    bool any = false;
    if (StartFontconfig()) {
      // An empty pattern matches every font, so the list is empty only when fontconfig knows none.
      FcPattern* pattern = FcPatternCreate();
      FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
      FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
      any = fonts && fonts->nfont > 0;
      if (fonts) FcFontSetDestroy(fonts);
      FcObjectSetDestroy(objects);
      FcPatternDestroy(pattern);
    }
    if (!any && sNoFonts) sNoFonts();
  });
}
}  // namespace

namespace {
// Whether fontconfig has the family itself (or a metric-compatible alias) rather than a
// fallback; asked once per family, since every font a report line draws with asks again.
bool FamilyBoundByFontconfig(const std::string& name) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  // FcFontMatch gives correct results only after both substitutions, in this order: the
  // configuration's rules first, then defaults for whatever is still unset.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  // The families the request binds strongly: the name itself and its metric-compatible
  // aliases; the generic fallbacks fontconfig appends are weak.
  std::vector<std::string> bound;
  FcValue value;
  FcValueBinding binding;
  for (int i = 0; FcPatternGetWithBinding(pattern, FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i) {
    if (binding != FcValueBindingWeak && value.type == FcTypeString) {
      // The strings belong to the pattern, so they are copied.
      bound.emplace_back(reinterpret_cast<const char*>(value.u.s));
    }
  }
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  bool found = false;
  FcChar8* matched = nullptr;
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch) {
    for (const std::string& candidate : bound) {
      // The match counts when its family is one of the strongly bound names, whatever the case of
      // the letters. An unknown family ends at a weakly bound fallback, which is not in the list,
      // and gives false.
      if (strcasecmp(candidate.c_str(), reinterpret_cast<const char*>(matched)) == 0) found = true;
    }
  }
  // matched points into this pattern, so it is released only after the comparison.
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return found;
}
}  // namespace

bool FontFamilyInstalled(std::string_view family) {
  if (family.empty()) return false;
  CheckFontsOnce();
  static CMutex lock;
  static std::map<std::string, bool, std::less<>> known;
  // Held during the lookup as well, so two threads do not ask fontconfig about the same family
  // twice. Answers last as long as the process: a font installed later does not change one already
  // given.
  const CMutexLock guard(lock);
  // The map's transparent comparison finds a string_view directly; a string is built only for a
  // new family.
  auto at = known.find(family);
  if (at == known.end()) {
    const std::string name(family);
    at = known.emplace(name, FamilyBoundByFontconfig(name)).first;
  }
  return at->second;
}

std::string FontFilePath(std::string_view family, std::uint16_t style) {
  CheckFontsOnce();
  const std::string name(family);
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  // Only bold and italic choose a file; the underline bit is ignored because SetFont draws
  // underlines as a text attribute.
  FcPatternAddInteger(pattern, FC_WEIGHT, (style & kFontBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, (style & kFontItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string path;
  FcChar8* file = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    // The path is copied before the match that owns it is destroyed.
    path = reinterpret_cast<const char*>(file);
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return path;
}

// Only stores the pointer, so call it before the first font request: the check runs once and reads
// the pointer then. Null means nobody is told. noFonts runs inside that check and must not ask for
// fonts through this layer, or it would wait for itself.
BV_STARTUP_CODE void InstallDrawingLayer(void (*noFonts)()) { sNoFonts = noFonts; }
