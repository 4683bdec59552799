// CTextItem: styled text on a form ('fTXT'), wrapped into the item's box, which prints like
// a rectangle. A text beginning with "=" prints the value of the expression after it; texts
// may embed expressions between "<<" and ">>" (stored as « and »), replaced by their values
// when the form prints.
//
// Text tail (after the base record): one byte, the leading. The text is the side resource
// 'TEXT' with the item's id (a zero byte ends it). A legacy 'styl' of at least 22 bytes
// replaces font (int16 at 10), style (byte at 12), size (int16 at 14) and text colour (the
// high bytes of the 16-bit components at 16, 18, 20).
#pragma once

#include <cstdint>
#include <string>

#include "forms/rect_item.h"

class CTextItem : public CRectItem {
 public:
  CTextItem() { kind = kFormTextItem; }
  CObject* Clone() override { return new CTextItem(*this); }

  void Print(std::int32_t objectNumber, const FormPrintContext& context) override;
  bool Read(CResource& record, CBlobList& list) override;
  void Write(CResource& record, CBlobList& list) override;

  // The text as printed for the names: "<<" and ">>" made guillemets, embedded
  // expressions replaced by their values; a leading "=" gives the expression's value.
  std::string PrintedText(CNameTable* names) const;

  std::string text;  // UTF-8

 protected:
  bool WholeBoxHits() const override { return true; }
  CTextItem(const CTextItem&) = default;
};
