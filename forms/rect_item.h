// CRectItem: the rectangle item of a layout ('fRCT', no tail) and the rectangle part that
// text, picture, list and field items print before their own content: hints, drop shadow,
// fill and border.
#pragma once

#include <cstdint>

#include "forms/form_item.h"

class CRectItem : public CFormItem {
 public:
  CRectItem() { kind = kFormRectItem; }
  CObject* Clone() override { return new CRectItem(*this); }

  void Print(std::int32_t objectNumber, const FormPrintContext& context) override;
  // On the stored values, not normalised: more than 4 outside: 0. Selected: the corner
  // handles 2 (right, bottom), 6 (left, top), 10 (right, top), 14 (left, bottom). Then 1
  // within the box grown by 2 when it is filled (or its whole box counts), or nearer than
  // max(2, pen width / 2) to an edge line. The item is left as it is.
  std::int16_t HitTest(std::int32_t h, std::int32_t v, std::int32_t handleSize) override;

 protected:
  // Whether a click anywhere inside the box hits it, filled or not (texts, fields, lists).
  virtual bool WholeBoxHits() const { return fillOpacity > 0; }
  CRectItem(const CRectItem&) = default;
  // Hints, then the fill at the fill opacity and the border at the border opacity (each only
  // when opacity, line style and pen width call for it), rounded by the corner radius,
  // inside a shadow layer when the item has a shadow.
  void PrintRectPart(const FormPrintContext& context);
};
