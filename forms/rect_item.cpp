#include "forms/rect_item.h"

#include "output/canvas.h"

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
