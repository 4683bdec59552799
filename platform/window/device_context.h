// The device context of a window: the one persistent drawing state each window keeps for
// its whole life (origin, clip, pen, brush, colours, current position, saved states), and
// the GDI drawing rules on the pixels of the window's top-level image. Every shape is
// aliased and pixel-exact, so the pixel rules the framework relies on hold on every host:
// a pen of width w centred on coordinate c covers pixels c - w/2 .. c - w/2 + w - 1; a
// width-1 solid line leaves out its last pixel; a pattern pen paints 0 bits of its 8 x 8
// pattern in the text colour and 1 bits in the background colour, aligned to the client
// origin. Colours are ColourRef values (0x00BBGGRR).
//
// The window system owns each context and tells it, through its target function, where
// the window's client area lies in the top-level image and which part of it is visible;
// while a paint runs it also narrows the clip to the update region (SetPaintClip).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/drawing/graphics.h"
#include "platform/window/region.h"
#include "platform/window/window_types.h"

typedef struct _cairo cairo_t;

constexpr int PS_SOLID = 0, PS_DOT = 2, PS_NULL = 5;

// A pen: solid, dotted, none, or patterned (pattern rows, top row first, high bit leftmost).
struct PenSpec {
  int style = PS_SOLID;
  int width = 1;
  ColourRef colour = 0;
  bool patterned = false;
  std::array<std::uint8_t, 8> pattern{};
};

// A brush: solid colour or hollow.
struct BrushSpec {
  bool hollow = false;
  ColourRef colour = 0xFFFFFF;
};

class CDrawnTexts;

// Where the window's client area is drawn: the top-level image, the client origin in it
// and the visible part of the client area (client coordinates); and the record of the
// texts drawn on the image, when one is kept.
struct DcTarget {
  ImageSurface* surface = nullptr;
  Point clientOrigin;
  CRegion visible;
  CDrawnTexts* texts = nullptr;
};

class CWindowDC {
 public:
  using TargetFunction = std::function<DcTarget()>;
  explicit CWindowDC(TargetFunction target) : mTarget(std::move(target)) {}

  // Logical coordinates: device = logical - window origin + viewport origin.
  void SetWindowOrg(Point org) { mState.windowOrg = org; }
  Point GetWindowOrg() const { return mState.windowOrg; }
  void SetViewportOrg(Point org) { mState.viewportOrg = org; }

  // The clip region in client (device) coordinates; none clips to the visible area only.
  void SelectClipRect(const Rect& rect);
  void SelectClipRegion(const CRegion& region);
  void RemoveClip();
  bool HasClip() const { return mState.hasClip; }
  // The window system's paint clip (the update region during a paint), client coordinates.
  void SetPaintClip(const CRegion* region);

  void SetTextColor(ColourRef c) { mState.textColour = c; }
  ColourRef GetTextColor() const { return mState.textColour; }
  void SetBkColor(ColourRef c) { mState.bkColour = c; }
  ColourRef GetBkColor() const { return mState.bkColour; }
  // The colour the device shows for c: every colour on 32-bit images.
  ColourRef GetNearestColor(ColourRef c) const { return c & 0xFFFFFF; }

  // Selecting answers the previous pen or brush.
  PenSpec SelectPen(const PenSpec& pen);
  const PenSpec& Pen() const { return mState.pen; }
  BrushSpec SelectBrush(const BrushSpec& brush);
  const BrushSpec& Brush() const { return mState.brush; }

  // Lines with the pen: MoveTo sets the current position; LineTo draws to the point and
  // makes it current; Polyline draws through the points without touching it.
  Point MoveTo(Point p);
  void LineTo(Point p);
  void Polyline(const std::vector<Point>& points);

  // Areas: FillRect paints the rectangle in a colour (no pen); Rectangle fills with the
  // brush and outlines with the pen inside the rectangle; RoundRect likewise with corner
  // ellipses of cornerWidth x cornerHeight.
  void FillRect(const Rect& rect, ColourRef colour);
  void FillRegion(const CRegion& region, ColourRef colour);  // region in logical coordinates
  void InvertRect(const Rect& rect);
  void Rectangle(const Rect& rect);
  void RoundRect(const Rect& rect, int cornerWidth, int cornerHeight);

  // Moves the pixels of scroll (logical) by (dx, dy), inside clip: only pixels that were
  // on screen move, and only into clip. Answers the part of scroll and clip that no
  // pixel moved into (logical coordinates), for the caller to invalidate.
  CRegion ScrollDC(int dx, int dy, const Rect& scroll, const Rect& clip);

  // Text (UTF-8, one line) in the selected font and the text colour, the point being the
  // top left of the line box; the background stays. Glyphs are grey-scale anti-aliased
  // with metrics unhinted, so every host draws the same pixels.
  void SelectFont(const FontSpec& font) { mState.font = font; }
  const FontSpec& Font() const { return mState.font; }
  void TextOut(Point p, std::string_view text);
  // Width and height of the line box of the text in the selected font.
  Point GetTextExtent(std::string_view text) const;
  // A picture at its own size, its alpha blended over what is there.
  void DrawImage(ImageSurface& image, Point p);
  // The same with the texts drawn on the picture (rectangles in its pixels): they show here
  // where their pixels land, as an offscreen bitmap's texts do once it is copied.
  void DrawImage(ImageSurface& image, Point p, const CDrawnTexts& imageTexts);

  // Saved states (SaveDC answers the level; RestoreDC(-1) the last one).
  int SaveDC();
  bool RestoreDC(int level);

 private:
  struct State {
    Point windowOrg;
    Point viewportOrg;
    bool hasClip = false;
    CRegion clip;
    ColourRef textColour = 0;
    ColourRef bkColour = 0xFFFFFF;
    PenSpec pen;
    BrushSpec brush;
    Point position;
    FontSpec font{"DejaVu Sans", 9.0, 0};
  };

  // A cairo context on the target, clipped and with device pixels as units; null when the
  // window has no pixels now. The caller destroys it.
  cairo_t* Begin(DcTarget& target);
  // Where drawing shows now (client device coordinates): the visible part, the paint clip
  // and the selected clip.
  CRegion DrawableArea(const DcTarget& target) const;
  // Drawing covered area (client device coordinates) of the target's kept texts.
  void CoverTexts(const DcTarget& target, const CRegion& area) const;
  Point ToDevice(Point logical) const;
  // Paints pixel rectangles (device client coordinates) in the pen's colours.
  void PaintPenRects(const std::vector<Rect>& rects);
  void PaintRects(const std::vector<Rect>& rects, ColourRef colour);
  std::vector<Rect> SegmentPixels(Point from, Point to, bool lastPixel) const;

  TargetFunction mTarget;
  State mState;
  std::vector<State> mSaved;
  const CRegion* mPaintClip = nullptr;
};
