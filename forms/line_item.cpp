#include "forms/line_item.h"

#include <algorithm>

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
