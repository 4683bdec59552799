// CPictItem: a picture on a form ('fPCT'): an imported image kept in the layout, or a named
// picture (the option byte says which source). In spool mode a named picture becomes a
// "builtin" element for the spool reader to resolve among the program's own pictures.
//
// Picture tail (after the base record): optimised (byte), then the picture source
// (length-prefixed: an image name, barcode text, built-in name or "=" and an expression).
// The imported image (option 0) is the side resource '.EMF', else 'GRAF', else '.PDF' with
// the item's id, tried in that order.
#pragma once

#include <cstdint>
#include <string>

#include "forms/rect_item.h"

// Where a picture comes from (the option byte).
constexpr std::uint8_t kPictureImported = 0;
constexpr std::uint8_t kPictureCompanyLogo = 1;
constexpr std::uint8_t kPictureProductImage = 64;
constexpr std::uint8_t kPictureBarcode = 72;
constexpr std::uint8_t kPictureBuiltIn = 76;

class CPictItem : public CRectItem {
 public:
  CPictItem() { kind = kFormPictItem; }
  CObject* Clone() override { return new CPictItem(*this); }

  void Print(std::int32_t objectNumber, const FormPrintContext& context) override;
  bool Read(CResource& record, CBlobList& list) override;
  void Write(CResource& record, CBlobList& list) override;

  std::uint8_t optimised = 0;
  std::string source;  // the picture's name, barcode text or "=" and an expression
  FourCharCode imageType = 0;  // '.EMF', 'GRAF' or '.PDF'; 0 without an imported image
  std::string imageBytes;

 protected:
  CPictItem(const CPictItem&) = default;
};
