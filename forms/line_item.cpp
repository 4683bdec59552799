#include "forms/line_item.h"

#include <algorithm>
#include <cmath>

#include "foundation/resource.h"
#include "output/canvas.h"

void CLineItem::SetEndPoints(std::int32_t fromH, std::int32_t fromV, std::int32_t toH, std::int32_t toV) {
  x1 = fromH;
  y1 = fromV;
  x2 = toH;
  y2 = toV;
  GetRect();
}

Rect CLineItem::GetRect() {
  rect = Rect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  return rect;
}

std::int16_t CLineItem::HitTest(std::int32_t h, std::int32_t v, std::int32_t handleSize) {
  constexpr std::int16_t kSecondEndHandle = 18, kFirstEndHandle = 22;
  const Rect box = GetRect();
  const std::int32_t slop = handleSize + 1;
  if (h < box.left - slop || h > box.right + slop || v < box.top - slop || v > box.bottom + slop) return 0;
  // Within g of an end point, g + 1 towards the right and bottom.
  auto near = [&](std::int32_t x, std::int32_t y) {
    return h >= x - handleSize && h <= x + handleSize + 1 && v >= y - handleSize && v <= y + handleSize + 1;
  };
  if (IsSelected()) {
    if (near(x2, y2)) return kSecondEndHandle;
    if (near(x1, y1)) return kFirstEndHandle;
  }
  const double dx = x2 - x1, dy = y2 - y1;
  const double length = std::hypot(dx, dy);
  const double distance =
      length == 0 ? std::hypot(h - x1, v - y1) : std::fabs(dy * (h - x1) - dx * (v - y1)) / length;
  return distance < std::max(double(penWidth) / 2, 2.0) ? 1 : 0;
}

void CLineItem::Print(std::int32_t, const FormPrintContext& context) {
  if (!context.canvas) return;
  MCanvas& canvas = *context.canvas;
  PrintHints(context);
  if (shadow) BeginItemShadow(canvas, GetRect());
  if (lineStyle != kNoBorder && penWidth >= 0) {
    canvas.SetPenWidth(penWidth);
    canvas.SetPenStyle(lineStyle == kDottedLine, lineStyle == kDashedLine, lineCap, lineJoin);
    canvas.SetForeColour(borderColour, float(borderOpacity) / 100.0f);
    // From the second end point to the first: the canvas puts a head at "to" (the first end
    // point) for arrow and at "from" (the second) for doubleArrow.
    canvas.DrawLine(x2, y2, x1, y1, arrow != 0, doubleArrow != 0);
    canvas.SetPenStyle(false, false, lineCap, lineJoin);
  }
  if (shadow) canvas.EndShadowLayer();
}

bool CLineItem::Read(CResource& record, CBlobList& list) {
  if (!CFormItem::Read(record, list)) return false;
  x1 = record.GetShort();
  y1 = record.GetShort();
  x2 = record.GetShort();
  y2 = record.GetShort();
  record.GetByte();
  GetRect();
  return true;
}

void CLineItem::Write(CResource& record, CBlobList& list) {
  GetRect();
  CFormItem::Write(record, list);
  record.PutShort(std::int16_t(x1));
  record.PutShort(std::int16_t(y1));
  record.PutShort(std::int16_t(x2));
  record.PutShort(std::int16_t(y2));
  record.PutByte(0);
}
