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

 protected:
  CRectItem(const CRectItem&) = default;
  // Hints, then the fill at the fill opacity and the border at the border opacity (each only
  // when opacity, line style and pen width call for it), rounded by the corner radius,
  // inside a shadow layer when the item has a shadow.
  void PrintRectPart(const FormPrintContext& context);
};
