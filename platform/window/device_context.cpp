/*
 * Draws lines, shapes, text and images with cairo and pango onto a surface that mTarget() supplies
 * anew for each operation. Callers' coordinates go through ToDevice to client pixels, and Begin
 * then opens a cairo context moved to the client origin and clipped to DrawableArea. Solid pens
 * and fills end in PaintRects as lists of whole-pixel rectangles, while text goes through a pango
 * layout that is either kept per thread or made for the call. When the target carries a record of
 * drawn texts, text output adds to it and solid fills and images report what they covered. Pen,
 * brush, font, origins and clip live in mState, which SaveDC and RestoreDC stack as a whole.
 */
#include "platform/window/device_context.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/drawing/graphics.h"
#include "platform/platform_paths.h"
#include "platform/window/drawn_texts.h"

namespace {

// The low byte is red and the third byte blue, the reverse of the order Argb has to produce for
// image pixels.
void SetColour(cairo_t* cr, ColourRef c) {
  cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
}

// Swaps red and blue and makes the pixel opaque: 0x00112233 (red 0x33) becomes 0xFF332211.
std::uint32_t Argb(ColourRef c) {
  return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Only extends the current path; the caller decides whether it becomes a fill or a clip.
void AddRects(cairo_t* cr, const std::vector<Rect>& rects) {
  for (const Rect& r : rects) cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
}

}  // namespace

void CWindowDC::SelectClipRect(const Rect& rect) { SelectClipRegion(CRegion(rect)); }

// The region is in client pixels and does not pass through ToDevice, so later origin changes leave
// it where it is. hasClip tells an empty clip, which shuts out all drawing, from having no clip.
void CWindowDC::SelectClipRegion(const CRegion& region) {
  mState.hasClip = true;
  mState.clip = region;
}

void CWindowDC::RemoveClip() {
  mState.hasClip = false;
  mState.clip.Clear();
}

// Keeps the pointer, not a copy, so the region must live until another call replaces it; null
// lifts the limit. It stands outside mState, so RestoreDC cannot undo it.
void CWindowDC::SetPaintClip(const CRegion* region) { mPaintClip = region; }

// Widths below 1 are raised to 1, so a selected pen of width 0 still draws one pixel. The old pen
// is returned for the caller to select back.
PenSpec CWindowDC::SelectPen(const PenSpec& pen) {
  PenSpec old = mState.pen;
  mState.pen = pen;
  if (mState.pen.width < 1) mState.pen.width = 1;
  return old;
}

BrushSpec CWindowDC::SelectBrush(const BrushSpec& brush) {
  BrushSpec old = mState.brush;
  mState.brush = brush;
  return old;
}

// The mapping only shifts and never scales: with the window origin at (-200, -150) and the
// viewport origin at (0, 0), point (0, 0) lands on (200, 150).
Point CWindowDC::ToDevice(Point p) const {
  return {p.x - mState.windowOrg.x + mState.viewportOrg.x, p.y - mState.windowOrg.y + mState.viewportOrg.y};
}

// The visible part of the window, cut by the paint clip and then by the selected clip, all in
// client pixels.
CRegion CWindowDC::DrawableArea(const DcTarget& target) const {
  CRegion clip = target.visible;
  if (mPaintClip != nullptr) clip.IntersectWith(*mPaintClip);
  if (mState.hasClip) clip.IntersectWith(mState.clip);
  return clip;
}

// Takes area in client pixels, keeps only what the clip let through, and shifts it to surface
// coordinates, in which the texts are recorded.
void CWindowDC::CoverTexts(const DcTarget& target, const CRegion& area) const {
  if (target.texts == nullptr) return;
  CRegion covered = area;
  covered.IntersectWith(DrawableArea(target));
  covered.Offset(target.clientOrigin.x, target.clientOrigin.y);
  target.texts->Cover(covered);
}

// Returns null when there is no surface or the clip leaves nothing, and then there is nothing to
// release; otherwise the caller must destroy the context. The translation comes before the clip
// because the clip's rectangles are in client pixels. With antialiasing off, shapes cover whole
// pixels or none.
cairo_t* CWindowDC::Begin(DcTarget& target) {
  if (target.surface == nullptr) return nullptr;
  const CRegion clip = DrawableArea(target);
  if (clip.IsEmpty()) return nullptr;
  cairo_t* cr = cairo_create(target.surface->CairoSurface());
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_translate(cr, target.clientOrigin.x, target.clientOrigin.y);
  AddRects(cr, clip.Rects());
  cairo_clip(cr);
  return cr;
}

// Expects rectangles already mapped by ToDevice; mapping them again here would shift them twice.
void CWindowDC::PaintRects(const std::vector<Rect>& rects, ColourRef colour) {
  DcTarget target = mTarget();
  cairo_t* cr = Begin(target);
  if (cr == nullptr) return;
  SetColour(cr, colour);
  AddRects(cr, rects);
  cairo_fill(cr);
  cairo_destroy(cr);
  if (target.texts != nullptr) {
    CRegion area;
    for (const Rect& r : rects) area.Add(r);
    CoverTexts(target, area);
  }
}

void CWindowDC::PaintPenRects(const std::vector<Rect>& rects) {
  const PenSpec& pen = mState.pen;
  if (pen.style == PS_NULL || rects.empty()) return;
  if (!pen.patterned) {
    PaintRects(rects, pen.colour);
    return;
  }
  DcTarget target = mTarget();
  cairo_t* cr = Begin(target);
  if (cr == nullptr) return;
  // The pattern tile: 0 bits in the text colour, 1 bits in the background colour, repeated
  // from the client origin.
  ImageSurface tile(8, 8);
  std::vector<std::uint32_t> pixels(64);
  // The high bit is the leftmost pixel: a pattern row of 0xF0 gives four pixels of background
  // colour, then four of text colour.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      pixels[y * 8 + x] = Argb((pen.pattern[y] & (0x80 >> x)) ? mState.bkColour : mState.textColour);
  tile.SetPixels(pixels);
  cairo_pattern_t* source = cairo_pattern_create_for_surface(tile.CairoSurface());
  cairo_pattern_set_extend(source, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(source, CAIRO_FILTER_NEAREST);
  cairo_set_source(cr, source);
  AddRects(cr, rects);
  cairo_fill(cr);
  cairo_pattern_destroy(source);
  cairo_destroy(cr);
}

// The pixels a segment covers in device coordinates. Width 1 solid lines are cosmetic:
// one pixel wide, the last pixel left out unless asked for. Wider and patterned pens are
// geometric with square ends: a w x w square centred as the header says at every point.
std::vector<Rect> CWindowDC::SegmentPixels(Point from, Point to, bool lastPixel) const {
  const PenSpec& pen = mState.pen;
  const bool cosmetic = pen.width <= 1 && !pen.patterned;
  const int w = cosmetic ? 1 : pen.width;
  const int h = w / 2;
  std::vector<Rect> out;
  // A straight horizontal or vertical stroke is one rectangle, end squares included. With width 3
  // (h = 1), (10, 5) to (20, 5) gives {9, 4, 22, 7}.
  if (!cosmetic && (from.x == to.x || from.y == to.y)) {
    const int x0 = std::min(from.x, to.x), x1 = std::max(from.x, to.x);
    const int y0 = std::min(from.y, to.y), y1 = std::max(from.y, to.y);
    out.push_back({x0 - h, y0 - h, x1 - h + w, y1 - h + w});
    return out;
  }
  // Bresenham from `from` towards `to`.
  const int dx = std::abs(to.x - from.x), dy = -std::abs(to.y - from.y);
  const int sx = from.x < to.x ? 1 : -1, sy = from.y < to.y ? 1 : -1;
  int err = dx + dy;
  Point p = from;
  int step = 0;
  for (;;) {
    const bool last = p == to;
    // Leaving out the end lets joined segments share a point without painting it twice: (0, 0) to
    // (3, 0) covers x = 0, 1, 2. A segment of no length therefore paints nothing unless lastPixel
    // is set.
    if (last && cosmetic && !lastPixel) break;
    // Steps are counted from the segment's start, so a dotted line begins with a painted pixel and
    // then skips every second one.
    const bool dotGap = pen.style == PS_DOT && (step % 2) == 1;
    if (!dotGap) out.push_back({p.x - h, p.y - h, p.x - h + w, p.y - h + w});
    if (last) break;
    // Taken once before both tests, so that one step can move in x and y together. From (0, 0) to
    // (3, 1), err starts at 2 and the points are (0, 0), (1, 0), (2, 1), (3, 1).
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      p.x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      p.y += sy;
    }
    ++step;
  }
  return out;
}

// The position is stored unmapped, so an origin changed before the next LineTo moves the line's
// start as well.
Point CWindowDC::MoveTo(Point p) {
  const Point old = mState.position;
  mState.position = p;
  return old;
}

// The position advances even when the pen is null or the clip hides the line.
void CWindowDC::LineTo(Point p) {
  PaintPenRects(SegmentPixels(ToDevice(mState.position), ToDevice(p), false));
  mState.position = p;
}

// Neither reads nor moves the current position. Each inner point is painted as the start of the
// next segment; fewer than two points draw nothing.
void CWindowDC::Polyline(const std::vector<Point>& points) {
  std::vector<Rect> rects;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const auto seg = SegmentPixels(ToDevice(points[i - 1]), ToDevice(points[i]), false);
    rects.insert(rects.end(), seg.begin(), seg.end());
  }
  // Overlapping corner squares must paint once for the pattern to stay aligned; a region
  // keeps them disjoint.
  CRegion area;
  for (const Rect& r : rects) area.Add(r);
  PaintPenRects(area.Rects());
}

void CWindowDC::FillRect(const Rect& rect, ColourRef colour) {
  if (rect.IsEmpty()) return;
  const Point a = ToDevice({rect.left, rect.top});
  PaintRects({Rect{a.x, a.y, a.x + rect.Width(), a.y + rect.Height()}}, colour);
}

void CWindowDC::FillRegion(const CRegion& region, ColourRef colour) {
  CRegion device = region;
  // As the mapping is a pure shift, the image of (0, 0) is the offset for the whole region.
  const Point shift = ToDevice({0, 0});
  device.Offset(shift.x, shift.y);
  PaintRects(device.Rects(), colour);
}

void CWindowDC::InvertRect(const Rect& rect) {
  if (rect.IsEmpty()) return;
  DcTarget target = mTarget();
  cairo_t* cr = Begin(target);
  if (cr == nullptr) return;
  const Point a = ToDevice({rect.left, rect.top});
  // Difference with white turns each channel v into 255 - v, so inverting the same area twice
  // restores it.
  cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, a.x, a.y, rect.Width(), rect.Height());
  cairo_fill(cr);
  cairo_destroy(cr);
}

// Keeps the border inside the rectangle. For {0, 0, 10, 8} and a pen 3 wide, the fill is {3, 3, 7,
// 5} and the corner centres run from (1, 1) to (8, 6), whose squares end exactly at 10 and 8. A
// null pen counts as width 0, so the fill takes the whole rectangle.
void CWindowDC::Rectangle(const Rect& rect) {
  if (rect.IsEmpty()) return;
  const int w = mState.pen.style == PS_NULL ? 0 : mState.pen.width;
  if (!mState.brush.hollow) {
    const Rect inner{rect.left + w, rect.top + w, rect.right - w, rect.bottom - w};
    FillRect(inner, mState.brush.colour);
  }
  if (w == 0) return;
  const int h = w / 2;
  const Point a{rect.left + h, rect.top + h}, b{rect.right + h - w, rect.top + h},
      c{rect.right + h - w, rect.bottom + h - w}, d{rect.left + h, rect.bottom + h - w};
  // Returning to a closes the outline: each side leaves out its last pixel with a thin pen, and
  // the next side starts there.
  Polyline({a, b, c, d, a});
}

void CWindowDC::RoundRect(const Rect& rect, int cornerWidth, int cornerHeight) {
  if (rect.IsEmpty()) return;
  DcTarget target = mTarget();
  cairo_t* cr = Begin(target);
  if (cr == nullptr) return;
  const Point a = ToDevice({rect.left, rect.top});
  // A double, so that w / 2 is 0.5 for a pen one pixel wide and the path runs through pixel
  // centres.
  const double w = mState.pen.style == PS_NULL ? 0 : mState.pen.width;
  // The path runs through the pen's centre, inside the rectangle.
  const double x = a.x + w / 2, y = a.y + w / 2, width = rect.Width() - w, height = rect.Height() - w;
  // The corner sizes are whole ellipse diameters, hence the halving; the cap keeps opposite
  // corners from overlapping in a small rectangle.
  const double rx = std::min(cornerWidth / 2.0, width / 2), ry = std::min(cornerHeight / 2.0, height / 2);
  cairo_new_path(cr);
  // A zero radius must not reach cairo_scale, which would put the context into an error state and
  // stop all further drawing on it.
  if (rx > 0 && ry > 0) {
    // Draws a quarter of a unit circle stretched to the corner's ellipse. The restore undoes the
    // stretch but keeps the path, so the stroke below has an even width; cairo_arc itself adds the
    // straight side from the previous corner.
    auto corner = [&](double cx, double cy, double from) {
      cairo_save(cr);
      cairo_translate(cr, cx, cy);
      cairo_scale(cr, rx, ry);
      cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
      cairo_restore(cr);
    };
    corner(x + width - rx, y + ry, -M_PI / 2);
    corner(x + width - rx, y + height - ry, 0);
    corner(x + rx, y + height - ry, M_PI / 2);
    corner(x + rx, y + ry, M_PI);
    cairo_close_path(cr);
  } else {
    cairo_rectangle(cr, x, y, width, height);
  }
  if (!mState.brush.hollow) {
    SetColour(cr, mState.brush.colour);
    // Keeps the path for the stroke, which comes second so that the border lies over the fill's
    // edge.
    cairo_fill_preserve(cr);
  }
  if (w > 0) {
    SetColour(cr, mState.pen.colour);
    cairo_set_line_width(cr, w);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
}

// Moves the pixels and returns, in the caller's coordinates, the part of the area that got no
// copied pixels and needs painting. Scrolling a fully visible area 100 high by dy = -10 returns
// its bottom 10 rows. Without a surface the whole area comes back.
CRegion CWindowDC::ScrollDC(int dx, int dy, const Rect& scroll, const Rect& clip) {
  const Point shift = ToDevice({0, 0});
  const Rect area = scroll.Intersect(clip).Offset(shift.x, shift.y);
  CRegion uncovered(area);
  DcTarget target = mTarget();
  if (target.surface != nullptr && !area.IsEmpty()) {
    CRegion source(area);
    // Only visible pixels may serve as source; places that would have received hidden ones stay in
    // the uncovered region.
    source.IntersectWith(target.visible);
    CRegion moved = source;
    moved.Offset(dx, dy);
    moved.IntersectWith(area);
    moved.IntersectWith(target.visible);
    if (!moved.IsEmpty()) {
      // Copy the area aside first: source and destination overlap.
      const Point o = target.clientOrigin;
      const int scale = target.surface->DeviceScale();  // the copy keeps the image's pixels
      ImageSurface copy(area.Width() * scale, area.Height() * scale);
      copy.SetDeviceScale(scale);
      cairo_t* cr = cairo_create(copy.CairoSurface());
      // The negative offset brings the area's top left corner to (0, 0) of the copy.
      cairo_set_source_surface(cr, target.surface->CairoSurface(), -(o.x + area.left), -(o.y + area.top));
      // Replaces the pixels, alpha included, instead of blending with what is there.
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_paint(cr);
      cairo_destroy(cr);
      cr = cairo_create(target.surface->CairoSurface());
      cairo_translate(cr, o.x, o.y);
      AddRects(cr, moved.Rects());
      cairo_clip(cr);
      cairo_set_source_surface(cr, copy.CairoSurface(), area.left + dx, area.top + dy);
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_paint(cr);
      cairo_destroy(cr);
      uncovered.Subtract(moved);
      if (target.texts != nullptr) target.texts->Scroll(area.Offset(o.x, o.y), dx, dy);
    }
  }
  uncovered.Offset(-shift.x, -shift.y);
  return uncovered;
}

// Returns the new depth, counted from 1, which RestoreDC accepts as its level.
int CWindowDC::SaveDC() {
  mSaved.push_back(mState);
  return static_cast<int>(mSaved.size());
}

bool CWindowDC::RestoreDC(int level) {
  // Negative levels count back from the newest: with three saved, -1 means 3 and -3 means 1, while
  // -4 becomes 0 and is refused.
  if (level < 0) level = static_cast<int>(mSaved.size()) + 1 + level;
  if (level < 1 || level > static_cast<int>(mSaved.size())) return false;
  // Copied before the resize, which destroys this entry along with every level saved after it.
  mState = mSaved[level - 1];
  mSaved.resize(level - 1);
  return true;
}

namespace {

// The layer's fixed font options and resolution on a pango context.
void SetTextOptions(PangoContext* context) {
  cairo_font_options_t* options = cairo_font_options_create();
  // Without hinting of shapes or metrics, glyph advances are not rounded to the pixel grid, so a
  // text measured on the scratch surface keeps its size when drawn elsewhere.
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context, options);
  pango_cairo_context_set_resolution(context, kScreenDpi);
  cairo_font_options_destroy(options);
}

void SetFont(PangoLayout* layout, const FontSpec& font) {
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, font.family.c_str());
  // Pango takes 1024ths of a point, so 9.5 points become 9728; the context's resolution turns them
  // into pixels.
  pango_font_description_set_size(description, static_cast<int>(font.points * PANGO_SCALE));
  pango_font_description_set_weight(description, (font.style & kFontBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(description, (font.style & kFontItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
  // Attributes are set only for underlined fonts and never cleared, so SetFont needs a fresh
  // layout, as both callers give it.
  if (font.style & kFontUnderline) {
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
  }
}

// The general path: a new context and layout of one line of text in the font, on cr, with
// the layer's font options. The caller unrefs it.
PangoLayout* NewLayout(cairo_t* cr, const FontSpec& font, std::string_view text) {
  PangoLayout* layout = NewTextLayout(cr);
  SetTextOptions(pango_layout_get_context(layout));
  // The layout was created before the options were set on its context and has to be told of the
  // change.
  pango_layout_context_changed(layout);
  SetFont(layout, font);
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  return layout;
}

// The layouts of a thread's texts (gPlatformPaths.textLayouts): one pango context made once
// with the layer's options, brought to each cairo context's transformation as it draws, a
// layout a font for the last few fonts, and a one-pixel surface to measure on.
class CKeptLayouts {
 public:
  ~CKeptLayouts() {
    for (Kept& kept : mKept) g_object_unref(kept.layout);
    if (mContext) g_object_unref(mContext);
    if (mMeasure) cairo_destroy(mMeasure);
  }
  // The layout of text in font, for drawing on cr (null: on the measuring surface). Kept:
  // the caller does not unref it, and it serves until the next call.
  PangoLayout* Layout(cairo_t* cr, const FontSpec& font, std::string_view text) {
    if (!cr) {
      if (!mMeasure) {
        cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        mMeasure = cairo_create(scratch);
        // The cairo context holds its own reference, so the surface lives on with it.
        cairo_surface_destroy(scratch);
      }
      cr = mMeasure;
    }
    if (!mContext) {
      PangoLayout* first = NewTextLayout(cr);
      mContext = pango_layout_get_context(first);
      // pango_layout_get_context gives no reference; without this one the context would go away
      // with the first layout.
      g_object_ref(mContext);
      g_object_unref(first);
      SetTextOptions(mContext);
    } else {
      pango_cairo_update_context(cr, mContext);  // a no-op unless the transformation differs
    }
    auto found = std::find_if(mKept.begin(), mKept.end(), [&](const Kept& k) {
      return k.font.points == font.points && k.font.style == font.style && k.font.family == font.family;
    });
    if (found == mKept.end()) {
      // The list is full at kFonts entries, and the last one is the font unused for longest.
      if (mKept.size() == kFonts) {
        g_object_unref(mKept.back().layout);
        mKept.pop_back();
      }
      PangoLayout* layout = pango_layout_new(mContext);
      SetFont(layout, font);
      mKept.insert(mKept.begin(), Kept{font, layout});
      found = mKept.begin();
    } else if (found != mKept.begin()) {
      // Moves the entry to the front and keeps the others in order: using C in A, B, C, D gives C,
      // A, B, D. The iterator must then be set again, since its place now holds another font.
      std::rotate(mKept.begin(), found, found + 1);
      found = mKept.begin();
    }
    // A reused layout may still hold lines computed for an earlier transformation.
    pango_layout_context_changed(found->layout);
    pango_layout_set_text(found->layout, text.data(), static_cast<int>(text.size()));
    return found->layout;
  }

 private:
  static constexpr std::size_t kFonts = 8;
  struct Kept {
    FontSpec font;
    PangoLayout* layout;
  };
  std::vector<Kept> mKept;  // the font used last first
  PangoContext* mContext = nullptr;
  cairo_t* mMeasure = nullptr;
};

// A text's layout on cr (null: for measuring) by the kept layouts or, on the general path,
// made for it; the guard gives back what was made.
class StTextLayout {
 public:
  StTextLayout(cairo_t* cr, const FontSpec& font, std::string_view text) {
    if (gPlatformPaths.textLayouts) {
      // One set per thread, so no lock is needed. The layout stays owned by the set, and mMade
      // remains false to keep the destructor from releasing it.
      thread_local CKeptLayouts kept;
      mLayout = kept.Layout(cr, font, text);
      return;
    }
    if (!cr) {
      cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
      mScratch = cairo_create(scratch);
      cairo_surface_destroy(scratch);
      cr = mScratch;
    }
    mLayout = NewLayout(cr, font, text);
    mMade = true;
  }
  ~StTextLayout() {
    if (mMade) g_object_unref(mLayout);
    if (mScratch) cairo_destroy(mScratch);
  }
  // A copy would release the same layout and scratch context a second time.
  StTextLayout(const StTextLayout&) = delete;
  StTextLayout& operator=(const StTextLayout&) = delete;
  PangoLayout* get() const { return mLayout; }

 private:
  PangoLayout* mLayout = nullptr;
  bool mMade = false;
  cairo_t* mScratch = nullptr;
};

}  // namespace

// p is the top left corner of the text, not its baseline. Only the glyphs are painted; the
// background stays as it was.
void CWindowDC::TextOut(Point p, std::string_view text) {
  DcTarget target = mTarget();
  cairo_t* cr = Begin(target);
  if (cr == nullptr) return;
  const Point device = ToDevice(p);
  const StTextLayout laidOut(cr, mState.font, text);
  PangoLayout* layout = laidOut.get();
  SetColour(cr, mState.textColour);
  cairo_move_to(cr, device.x, device.y);
  pango_cairo_show_layout(cr, layout);
  if (target.texts != nullptr) {
    // A line drawn with its line end (a multi-line field's "\r") shows as the line alone.
    std::string_view line = text;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    int width = 0, height = 0;
    if (line.size() == text.size()) {
      pango_layout_get_pixel_size(layout, &width, &height);
    } else {
      // With kept layouts this measures on the very layout drawn above and replaces its text, so
      // layout must not be relied on after this call.
      const Point extent = GetTextExtent(line);
      width = extent.x;
      height = extent.y;
    }
    CRegion shown = DrawableArea(target);
    shown.Offset(target.clientOrigin.x, target.clientOrigin.y);
    const Point at{device.x + target.clientOrigin.x, device.y + target.clientOrigin.y};
    // The rectangle is that of the whole line even where the clip cuts it; shown carries the part
    // that drawing could reach.
    target.texts->Add(line, Rect{at.x, at.y, at.x + width, at.y + height}, shown, mState.textColour);
  }
  cairo_destroy(cr);
}

Point CWindowDC::GetTextExtent(std::string_view text) const {
  const StTextLayout laidOut(nullptr, mState.font, text);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(laidOut.get(), &width, &height);
  return {width, height};
}

void CWindowDC::DrawImage(ImageSurface& image, Point p, const CDrawnTexts& imageTexts) {
  // The picture goes first because drawing it reports its area as covered; texts added before it
  // would be reported covered too.
  DrawImage(image, p);
  DcTarget target = mTarget();
  if (target.texts == nullptr || target.surface == nullptr) return;
  const Point device = ToDevice(p);
  const Point at{device.x + target.clientOrigin.x, device.y + target.clientOrigin.y};
  CRegion shown = DrawableArea(target);
  shown.Offset(target.clientOrigin.x, target.clientOrigin.y);
  // Texts that reach beyond the picture's edge show only inside it.
  shown.IntersectWith(CRegion(Rect{at.x, at.y, at.x + image.Width(), at.y + image.Height()}));
  for (const DrawnText& text : imageTexts.Texts())
    target.texts->Add(text.text, text.rect.Offset(at.x, at.y), shown, text.colour);
}

void CWindowDC::DrawImage(ImageSurface& image, Point p) {
  DcTarget target = mTarget();
  cairo_t* cr = Begin(target);
  if (cr == nullptr) return;
  const Point device = ToDevice(p);
  cairo_set_source_surface(cr, image.CairoSurface(), device.x, device.y);
  // Paints over what is there, so transparent pixels of the image let the old content through.
  cairo_paint(cr);
  cairo_destroy(cr);
  CoverTexts(target, CRegion(Rect{device.x, device.y, device.x + image.Width(), device.y + image.Height()}));
}
