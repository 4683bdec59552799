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
  NormaliseRect();
  const Rect& r = rect;
  if (h < r.left - kHitSlop || h > r.right + kHitSlop || v < r.top - kHitSlop || v > r.bottom + kHitSlop) return 0;
  if (IsSelected()) {
    if (Near(h, v, r.right, r.bottom, handleSize)) return kBottomRightHandle;
    if (Near(h, v, r.left, r.top, handleSize)) return kTopLeftHandle;
    if (Near(h, v, r.right, r.top, handleSize)) return kTopRightHandle;
    if (Near(h, v, r.left, r.bottom, handleSize)) return kBottomLeftHandle;
  }
  if (WholeBoxHits() && h > r.left + 2 && h < r.right - 2 && v > r.top + 2 && v < r.bottom - 2) return 1;
  const double edge = std::max(2.0, double(penWidth) / 2);
  const bool withinH = h >= r.left - edge && h <= r.right + edge;
  const bool withinV = v >= r.top - edge && v <= r.bottom + edge;
  const bool onVertical = withinV && (std::abs(h - r.left) <= edge || std::abs(h - r.right) <= edge);
  const bool onHorizontal = withinH && (std::abs(v - r.top) <= edge || std::abs(v - r.bottom) <= edge);
  return onVertical || onHorizontal ? 1 : 0;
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
    canvas.SetPenStyle(false, false, lineCap, lineJoin);
  }
  if (shadow) canvas.EndShadowLayer();
}
