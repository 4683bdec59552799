/*
 * Draws lines, frames, fills, text and icons on a device context, with the pen taken from a
 * GdiDrawingState that the caller keeps. Frames and lines go through SelectPendingPen first, which
 * builds the pen only while the state is marked dirty and then leaves it selected. Fills must
 * therefore put back whatever they select, or the next frame would use a wrong pen that the state
 * takes for current. Text is measured, cut to its box and then aligned in it; icons are loaded
 * afresh for each call.
 */
#include "ui/framework/gdi_drawing.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/drawing/graphics.h"
#include "platform/window/device_context.h"
#include "platform/window/resources.h"

namespace {

// Patterns 2 to 8 are the ones the program uses; the rest repeat them.
constexpr std::array<std::array<std::uint8_t, 8>, 7> kPatterns{{
    {0x22, 0x00, 0x88, 0x00, 0x22, 0x00, 0x88, 0x00},  // 2 sparse dots
    {0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88},  // 3
    {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA},  // 4 half tone
    {0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00},  // 5
    {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55},  // 6
    {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88},  // 7 diagonal
    {0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77},  // 8
}};

constexpr std::string_view kEllipsis = "\u2026";

// The text as it fits a box of the width: whole, or the longest start of it (cut between
// characters) followed by an ellipsis; empty where not even the ellipsis fits.
std::string FitToWidth(const CWindowDC& dc, std::string_view text, int width) {
  // The whole text is tried first, so the search below deals only with cut texts and never has to
  // consider the full length.
  if (dc.GetTextExtent(text).x <= width) return std::string(text);
  std::vector<std::size_t> cuts{0};
  // Bytes of the form 10xxxxxx continue a UTF-8 character. Only the other positions become cuts,
  // so a character of several bytes is kept or dropped whole.
  for (std::size_t i = 1; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) cuts.push_back(i);
  auto fits = [&](std::size_t n) {
    return dc.GetTextExtent(std::string(text.substr(0, cuts[n])) + std::string(kEllipsis)).x <= width;
  };
  if (!fits(0)) return {};
  // The middle is rounded up because lo = mid must make progress: with lo 0 and hi 1, rounding
  // down would give 0 again and loop forever. With four cuts of which only 0 and 1 fit, mid 2
  // fails and sets hi to 1, then mid 1 fits and ends the search.
  std::size_t lo = 0, hi = cuts.size() - 1;  // fits(lo) holds
  while (lo < hi) {
    const std::size_t mid = (lo + hi + 1) / 2;
    if (fits(mid)) lo = mid; else hi = mid - 1;
  }
  return std::string(text.substr(0, cuts[lo])) + std::string(kEllipsis);
}

}  // namespace

std::array<std::uint8_t, 8> PenPatternRows(std::int32_t n) {
  if (n < 2 || n > kPenPatternCount) return {0, 0, 0, 0, 0, 0, 0, 0};
  // The seven rows repeat over the whole range: pattern 9 gives index 0, the same as pattern 2,
  // and pattern 39 gives 37 % 7 = 2, the same as pattern 4.
  return kPatterns[static_cast<std::size_t>((n - 2) % 7)];
}

void SelectPendingPen(CWindowDC& dc, GdiDrawingState& state) {
  if (!state.penDirty) return;
  PenSpec pen;
  pen.width = state.penWidth;
  pen.colour = state.fore;
  if (state.penPattern != 1) {
    pen.patterned = true;
    pen.pattern = PenPatternRows(state.penPattern);
    // A pattern pen paints its 1 bits in the background colour.
    dc.SetTextColor(state.fore);
    dc.SetBkColor(state.back);
  }
  dc.SelectPen(pen);
  state.penDirty = false;
}

void GdiFillRect(CWindowDC& dc, ColourRef colour, const Rect& r) { dc.FillRect(r, colour); }

void GdiFrameRect(CWindowDC& dc, GdiDrawingState& state, const Rect& r) {
  if (r.left == r.right || r.top == r.bottom) return;
  SelectPendingPen(dc, state);
  // The line is centred on its path, so the path is moved inwards by half the pen. For left 10,
  // right 50 and width 3 it runs from x 11 to 48, and the ink covers 10 to 49.
  const std::int32_t w = state.penWidth, b = w / 2;
  dc.Polyline({{r.left + b, r.top + b},
               {r.right + b - w, r.top + b},
               {r.right + b - w, r.bottom + b - w},
               {r.left + b, r.bottom + b - w},
               {r.left + b, r.top + b}});
}

void GdiFillRoundRect(CWindowDC& dc, ColourRef colour, const Rect& r, int diameter) {
  // The null pen keeps the shape from getting an outline in the pen of the last frame. Both old
  // objects are selected again at the end.
  PenSpec none;
  none.style = PS_NULL;
  const PenSpec oldPen = dc.SelectPen(none);
  BrushSpec brush;
  brush.colour = colour;
  const BrushSpec oldBrush = dc.SelectBrush(brush);
  dc.RoundRect(r, diameter, diameter);
  dc.SelectBrush(oldBrush);
  dc.SelectPen(oldPen);
}

void GdiFrameRoundRect(CWindowDC& dc, GdiDrawingState& state, const Rect& r, int diameter) {
  SelectPendingPen(dc, state);
  BrushSpec hollow;
  hollow.hollow = true;
  const BrushSpec old = dc.SelectBrush(hollow);
  dc.RoundRect(r, diameter, diameter);
  dc.SelectBrush(old);
}

void GdiLineTo(CWindowDC& dc, GdiDrawingState& state, std::int32_t h, std::int32_t v) {
  SelectPendingPen(dc, state);
  dc.LineTo({h, v});
}

const FontSpec& StandardFont() {
  static const FontSpec font{"Liberation Sans", 8.25, 0};  // 11 pixels at 96 dpi
  return font;
}

const FontSpec& SmallStandardFont() {
  static const FontSpec font{"Liberation Sans", 7.5, 0};  // 10 pixels
  return font;
}

int CDcDrawContext::MeasureText(std::string_view text) { return mDc.GetTextExtent(text).x; }

void CDcDrawContext::DrawTextLine(std::string_view text, const Rect& r, Align align) {
  // Text stays inside its box (a list cell keeps out of the next one): a line too long is cut.
  const std::string fitted = r.Width() > 0 ? FitToWidth(mDc, text, r.Width()) : std::string(text);
  if (fitted.empty()) return;
  const Point extent = mDc.GetTextExtent(fitted);
  // Left is the default. Centred text 40 wide in a box 100 wide starts 30 from the left edge;
  // vertically, text is centred for every alignment.
  std::int32_t x = r.left;
  if (align == Align::kRight) x = r.right - extent.x;
  if (align == Align::kCentre) x = r.left + (r.Width() - extent.x) / 2;
  const std::int32_t y = r.top + (r.Height() - extent.y) / 2;
  mDc.TextOut({x, y}, fitted);
}

bool CDcDrawContext::IconSize(int resource, int& width, int& height) {
  // On failure width and height are left as the caller set them, so the result must be tested
  // before they are used.
  std::unique_ptr<ImageSurface> icon = LoadIconImage(resource);
  if (!icon) return false;
  width = icon->Width();
  height = icon->Height();
  return true;
}

void CDcDrawContext::DrawIcon(int resource, const Rect& r, bool) {
  if (std::unique_ptr<ImageSurface> icon = LoadIconImage(resource)) mDc.DrawImage(*icon, {r.left, r.top});
}
