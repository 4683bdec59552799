// CLineItem: a straight line between two end points ('fLIN') with the pen attributes of every
// item and optional arrow heads. Its rectangle is always the end points' bounding box.
//
// Line tail (after the base record): x1, y1, x2, y2 (int16 each, sign-extended), one
// reserved byte 0. A field past the end reads as 0.
#pragma once

#include <cstdint>

#include "forms/form_item.h"

class CLineItem : public CFormItem {
 public:
  CLineItem() { kind = kFormLineItem; }
  CObject* Clone() override { return new CLineItem(*this); }

  // Draws from the second end point to the first: a head at the first with arrow, at the
  // second with doubleArrow; a pen width of 0 prints the thinnest line.
  void Print(std::int32_t objectNumber, const FormPrintContext& context) override;
  // The bounding box of the end points, stored as the rectangle.
  Rect GetRect() override;
  // More than handleSize + 1 outside the bounding box: 0. Selected: 18 near the second end
  // point, 22 near the first. Then 1 when the point lies nearer the line than
  // max(pen width / 2, 2).
  std::int16_t HitTest(std::int32_t h, std::int32_t v, std::int32_t handleSize) override;
  bool Read(CResource& record, CBlobList& list) override;
  void Write(CResource& record, CBlobList& list) override;
  // Puts the end points and the rectangle in place.
  void SetEndPoints(std::int32_t fromH, std::int32_t fromV, std::int32_t toH, std::int32_t toV);

  std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::int32_t savedX1 = 0, savedY1 = 0, savedX2 = 0, savedY2 = 0;

 protected:
  CLineItem(const CLineItem&) = default;
};
