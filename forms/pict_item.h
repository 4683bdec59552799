// CPictItem: a picture on a form ('fPCT'). The option byte says where it comes from: an
// image imported into the layout (PNG or JPEG; a PDF passes to PDF and spool output), the
// company logo, an item image (a product code, "product:" code, "key:" key or
// "transaction:" sequence number), a barcode ("ean13:" digits and "qrcode...:" data fitted
// into the box keeping proportions; "code128:" symbol values or any other text as Code 128
// at natural size from the top-left corner, cut at the box) or a built-in picture of the
// program. A source beginning with "=" is an expression evaluated for each record. The fill
// opacity is the picture's opacity. A source that yields no picture draws nothing; a
// picture that cannot be read draws nothing and is logged. In spool mode a built-in
// picture becomes a "builtin" element for the spool reader to resolve.
//
// Storing compacts an imported picture once for the item's size (gdiplus_image.h), which
// sets the optimised flag.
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

// The picture rectangle scaled by the smaller of the two ratios of bounds to picture
// (rounded to nearest; larger pictures shrink, smaller ones grow) and centred in bounds.
Rect FitPictureRect(const Rect& picture, const Rect& bounds);

class CPictItem : public CRectItem {
 public:
  CPictItem() { kind = kFormPictItem; }
  CObject* Clone() override { return new CPictItem(*this); }

  void Print(std::int32_t objectNumber, const FormPrintContext& context) override;
  bool Read(CResource& record, CBlobList& list) override;
  void Write(CResource& record, CBlobList& list) override;

  // Compacts the imported picture for the item's box unless that was done; true when the
  // picture was compacted (the optimised flag set).
  bool CompactForStoring();

  std::uint8_t optimised = 0;
  std::string source;  // the picture's name, barcode text or "=" and an expression
  FourCharCode imageType = 0;  // '.EMF', 'GRAF' or '.PDF'; 0 without an imported image
  std::string imageBytes;

 protected:
  CPictItem(const CPictItem&) = default;
};
