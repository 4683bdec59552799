// The drawing layer: pens, brushes, fonts and text measuring, images, clipping and
// transforms on cairo and pango (fonts through fontconfig and FreeType). Every canvas of
// the output and window code draws through Graphics; what it draws on is a DrawingSurface.
//
// Hosts. A DrawingSurface is the pixels a Graphics paints: an ARGB image today
// (ImageSurface: offscreen canvases, thumbnails, tests, pictures saved as PNG). The window
// host comes with the window framework: it implements DrawingSurface over the one ARGB
// backing image of each top-level window (headless: kept in memory; X11: copied to the
// window after painting), so panes and previews draw with this same code and produce the
// same pixels on both hosts. A PDF host (printer pages) will implement it over a cairo PDF
// surface. Nothing here knows which host it paints.
//
// Units: one unit is one device pixel of the surface before any transform; font sizes are
// in points at the surface's resolution (96 dpi for images, so 12 points are 16 pixels).
// Colours are ARGB with alpha in the top byte. One thread draws on a Graphics at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _PangoLayout PangoLayout;

constexpr double kScreenDpi = 96.0;

// A text layout on cairo from pango's default font map (pango_cairo_create_layout); the
// first one arranges the font map's release at exit, so a run that lays out no text never
// loads pango.
PangoLayout* NewTextLayout(cairo_t* cairo);

enum class DashStyle { kSolid, kDot, kDash };
enum class LineCap { kFlat, kRound, kSquare };

struct Pen {
  std::uint32_t argb = 0xFF000000;
  double width = 1.0;
  DashStyle dash = DashStyle::kSolid;
  LineCap cap = LineCap::kFlat;       // ends of the line
  LineCap dashCap = LineCap::kFlat;   // ends of each dash
};

// A solid brush.
struct Brush {
  std::uint32_t argb = 0xFF000000;
};

// Font style bits.
constexpr std::uint16_t kFontBold = 1;
constexpr std::uint16_t kFontItalic = 2;
constexpr std::uint16_t kFontUnderline = 4;

struct FontSpec {
  std::string family;
  double points = 10.0;
  std::uint16_t style = 0;
};

// What a surface must give the layer.
class DrawingSurface {
 public:
  virtual ~DrawingSurface() = default;
  virtual cairo_surface_t* CairoSurface() = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual double Dpi() const { return kScreenDpi; }
};

// A 32-bit premultiplied ARGB picture in memory: the image host, and the decoded form of
// every picture the layer draws.
class ImageSurface : public DrawingSurface {
 public:
  // Transparent. Sizes below 1 become 1; sizes above kMaxImageSide are refused by the
  // factory functions below, never by this constructor's callers in the layer.
  ImageSurface(int width, int height);
  ~ImageSurface() override;
  ImageSurface(const ImageSurface&) = delete;
  ImageSurface& operator=(const ImageSurface&) = delete;

  cairo_surface_t* CairoSurface() override { return mSurface; }
  int Width() const override { return mWidth; }
  int Height() const override { return mHeight; }
  // Drawing units per pixel: an image of a window on a monitor of scale 2 has twice the
  // window's pixels each way and takes drawing in the window's units (Width and Height stay
  // in pixels). 1 unless set.
  void SetDeviceScale(int scale);
  int DeviceScale() const;

  // The pixel at (x, y), un-premultiplied ARGB; 0 outside the image.
  std::uint32_t Pixel(int x, int y);
  // All pixels, row by row, un-premultiplied ARGB; and replacing them all (same layout).
  std::vector<std::uint32_t> Pixels();
  void SetPixels(const std::vector<std::uint32_t>& pixels);
  // PNG bytes of the picture.
  std::string EncodePNG();

  static constexpr int kMaxImageSide = 16384;
  static constexpr std::int64_t kMaxImagePixels = 64LL * 1024 * 1024;

 private:
  cairo_surface_t* mSurface;
  int mWidth;
  int mHeight;
};

// Decodes PNG or JPEG bytes into a picture (picture_codec.h); null for other formats,
// damaged bytes or a size past the limits above.
std::unique_ptr<ImageSurface> DecodeImage(std::string_view bytes);

// A copy of the picture with red, green and blue multiplied by the factors (0 to 1).
std::unique_ptr<ImageSurface> ScaledColourCopy(ImageSurface& image, double red, double green, double blue);

// Image drawing options: opacity multiplies the picture's alpha; dim halves red, green and
// blue; smooth chooses bilinear filtering (else nearest neighbour).
struct ImageDrawOptions {
  double opacity = 1.0;
  bool dim = false;
  bool smooth = true;
};

// Font metrics in units: ascent, descent and their sum, the line spacing.
struct FontMetrics {
  double ascent = 0;
  double descent = 0;
  double height = 0;
};

// Paints on one surface. Made on a surface that outlives it; draws only through calls.
class Graphics {
 public:
  explicit Graphics(DrawingSurface& surface);
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  DrawingSurface& Surface() { return mSurface; }
  double Dpi() const { return mSurface.Dpi(); }

  // Anti-aliasing of shapes and text (on at start).
  void SetAntialias(bool on);

  // Told of every text line drawn: its text, its colour and its line box in the surface's
  // pixels (left, top, right, bottom), so that a reader of the picture finds its words
  // where they show. None at start.
  std::function<void(std::string_view text, std::uint32_t argb, double left, double top, double right, double bottom)>
      onTextDrawn;

  // Transforms: translation and scale of the user space; M11 is the x scale in force.
  void Translate(double dx, double dy);
  void Scale(double sx, double sy);
  void ResetTransform();
  double M11() const;

  // Clipping to a rectangle (replacing any clip), and removing it.
  void SetClip(double x, double y, double width, double height);
  void ResetClip();

  // Whole-surface operations.
  void Clear(std::uint32_t argb);

  // Rectangles.
  void FillRectangle(const Brush& brush, double x, double y, double width, double height);
  void StrokeRectangle(const Pen& pen, double x, double y, double width, double height);
  void StrokeLine(const Pen& pen, double x1, double y1, double x2, double y2);

  // Paths: built with the calls below, then filled or stroked (which empties them).
  // Arcs are of the ellipse in the box (x, y, width, height), angles in degrees clockwise
  // from three o'clock, as GDI+ gives them.
  void BeginPath();
  void PathMoveTo(double x, double y);
  void PathLineTo(double x, double y);
  void PathArc(double x, double y, double width, double height, double startDegrees, double sweepDegrees);
  void ClosePath();
  void FillPath(const Brush& brush);
  void StrokePath(const Pen& pen);

  // Fonts and text (UTF-8). SetFont selects the font for the calls below.
  void SetFont(const FontSpec& font);
  const FontSpec& Font() const { return mFont; }
  FontMetrics Metrics();
  // Width of a single line of text as measured in an unlimited box, with the text
  // measuring padding of the layer (one sixth of the em on each side) included.
  double MeasureText(std::string_view text);
  // Width of the ink advance alone, no padding.
  double TextAdvance(std::string_view text);
  // One line at (x, y) (top of the line box), no wrapping. With a box width above 0 the
  // text is placed near (left) or far (right-aligned) in [x, x + boxWidth] and ends with
  // an ellipsis where it does not fit.
  void DrawTextLine(std::string_view text, double x, double y, double boxWidth, bool farAligned, std::uint32_t argb);

  // Pictures scaled into the box.
  void DrawImage(ImageSurface& image, double x, double y, double width, double height,
                 const ImageDrawOptions& options = {});

  cairo_t* Cairo() { return mCairo; }

  // The layer's measuring padding on each side of a text, as a fraction of the em.
  static constexpr double kMeasurePaddingEm = 1.0 / 6.0;

 private:
  PangoLayout* Layout(std::string_view text);
  void SetSource(std::uint32_t argb);
  void ApplyPen(const Pen& pen);

  DrawingSurface& mSurface;
  cairo_t* mCairo;
  PangoLayout* mLayout;
  FontSpec mFont;
  bool mAntialias = true;
};

// True when fontconfig has a font of this family itself (not a substitute). Aliases
// that fontconfig binds as metric-compatible ("Arial" to Liberation Sans) count as found.
bool FontFamilyInstalled(std::string_view family);

// The file of the font fontconfig draws for the family and style bits (bold, italic): the
// family itself, a metric-compatible alias or the closest substitute. Empty when none.
std::string FontFilePath(std::string_view family, std::uint16_t style);

// Start-up of the drawing layer. Fontconfig reads the configuration of the system (or
// $FONTCONFIG_FILE) when a font is first asked for, not at start-up: loading it costs more
// than the rest of a short run. At that first request the layer checks that one font is
// found and, when fontconfig has none at all, calls noFonts (drawing then shows boxes for
// text).
void InstallDrawingLayer(void (*noFonts)());
