/*
 * Paints a rectangle with its shadow, fill and border, and tells which part of it a pointer
 * position touches. Print only checks that there is a canvas; PrintRectPart then paints from back
 * to front, changing the colour and pen of the shared canvas as it goes. Hit testing reads the
 * same rect but leaves its corners as they are.
 */
#include "forms/rect_item.h"

#include <algorithm>
#include <cstdlib>

#include "output/canvas.h"

namespace {

// Handle codes of the corners.
constexpr std::int16_t kBottomRightHandle = 2;
constexpr std::int16_t kTopLeftHandle = 6;
constexpr std::int16_t kTopRightHandle = 10;
constexpr std::int16_t kBottomLeftHandle = 14;
constexpr std::int32_t kHitSlop = 4;

bool Near(std::int32_t h, std::int32_t v, std::int32_t cornerH, std::int32_t cornerV, std::int32_t size) {
  return std::abs(h - cornerH) <= size && std::abs(v - cornerV) <= size;
}

}  // namespace

std::int16_t CRectItem::HitTest(std::int32_t h, std::int32_t v, std::int32_t handleSize) {
  // The stored values as they stand: while a box is dragged out leftwards or upwards its
  // right may be less than its left, and the handle under the pointer is still the corner
  // being dragged.
  const Rect& r = rect;
  const std::int32_t minX = std::min(r.left, r.right), maxX = std::max(r.left, r.right);
  const std::int32_t minY = std::min(r.top, r.bottom), maxY = std::max(r.top, r.bottom);
  // Runs before the handle tests, so a handle answers at most 4 outside the box even when
  // handleSize is larger.
  if (h < minX - kHitSlop || h > maxX + kHitSlop || v < minY - kHitSlop || v > maxY + kHitSlop) return 0;
  if (IsSelected()) {
    // On a box smaller than handleSize several corners match at once; the first test wins, which
    // is the right, bottom one.
    if (Near(h, v, r.right, r.bottom, handleSize)) return kBottomRightHandle;
    if (Near(h, v, r.left, r.top, handleSize)) return kTopLeftHandle;
    if (Near(h, v, r.right, r.top, handleSize)) return kTopRightHandle;
    if (Near(h, v, r.left, r.bottom, handleSize)) return kBottomLeftHandle;
  }
  if (WholeBoxHits() && h >= minX - 2 && h <= maxX + 2 && v >= minY - 2 && v <= maxY + 2) return 1;
  // A pen of 10 gives t = 5, and the strict comparisons then hit an edge at 100 from 96 to 104; a
  // thin pen gives t = 2, so 99 to 101. Testing one coordinate per edge is enough because points
  // away from the box have already returned 0.
  const auto t = std::int32_t(std::max(2.0, double(penWidth) / 2));
  const auto within = [t](std::int32_t p, std::int32_t edge) { return edge - t < p && p < edge + t; };
  return within(v, minY) || within(v, maxY) || within(h, minX) || within(h, maxX) ? 1 : 0;
}

void CRectItem::Print(std::int32_t, const FormPrintContext& context) {
  if (!context.canvas) return;
  PrintRectPart(context);
}

void CRectItem::PrintRectPart(const FormPrintContext& context) {
  MCanvas& canvas = *context.canvas;
  NormaliseRect();
  PrintHints(context);
  if (shadow) BeginItemShadow(canvas, rect);
  if (fillOpacity > 0) {
    canvas.SetForeColour(fillColour, float(fillOpacity) / 100.0f);
    if (cornerRadius)
      canvas.FillRoundRect(rect, cornerRadius);
    else
      canvas.FillRect(rect);
  }
  if (lineStyle != kNoBorder && borderOpacity > 0 && penWidth > 0) {
    canvas.SetPenWidth(penWidth);
    canvas.SetPenStyle(lineStyle == kDottedLine, lineStyle == kDashedLine, lineCap, lineJoin);
    canvas.SetForeColour(borderColour, float(borderOpacity) / 100.0f);
    if (cornerRadius)
      canvas.FrameRoundRect(rect, cornerRadius);
    else
      canvas.FrameRect(rect);
    // Turns dots and dashes off again so that they don't carry over to what is drawn next on this
    // canvas.
    canvas.SetPenStyle(false, false, lineCap, lineJoin);
  }
  if (shadow) canvas.EndShadowLayer();
}
