#include "ui/framework/gdi_drawing.h"

#include <memory>
#include <string>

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

}  // namespace

std::array<std::uint8_t, 8> PenPatternRows(std::int32_t n) {
  if (n < 2 || n > kPenPatternCount) return {0, 0, 0, 0, 0, 0, 0, 0};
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
  const std::int32_t w = state.penWidth, b = w / 2;
  dc.Polyline({{r.left + b, r.top + b},
               {r.right + b - w, r.top + b},
               {r.right + b - w, r.bottom + b - w},
               {r.left + b, r.bottom + b - w},
               {r.left + b, r.top + b}});
}

void GdiFillRoundRect(CWindowDC& dc, ColourRef colour, const Rect& r, int diameter) {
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
  const Point extent = mDc.GetTextExtent(text);
  std::int32_t x = r.left;
  if (align == Align::kRight) x = r.right - extent.x;
  if (align == Align::kCentre) x = r.left + (r.Width() - extent.x) / 2;
  const std::int32_t y = r.top + (r.Height() - extent.y) / 2;
  mDc.TextOut({x, y}, text);
}

bool CDcDrawContext::IconSize(int resource, int& width, int& height) {
  std::unique_ptr<ImageSurface> icon = LoadIconImage(resource);
  if (!icon) return false;
  width = icon->Width();
  height = icon->Height();
  return true;
}

void CDcDrawContext::DrawIcon(int resource, const Rect& r, bool) {
  if (std::unique_ptr<ImageSurface> icon = LoadIconImage(resource)) mDc.DrawImage(*icon, {r.left, r.top});
}
