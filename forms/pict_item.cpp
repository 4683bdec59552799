/*
 * Reads, stores and prints a form's picture item. Read and Write move the option's text and the
 * imported image between the item and its layout resources, and Write first lets CompactForStoring
 * shrink the image. Print sets the item's opacity on the canvas, picks a drawing helper by the
 * option byte and then puts the canvas state back. The text behind barcodes, item images and
 * built-in pictures passes through PictureText first, so expressions are evaluated against the
 * names of the print context. Helpers that find no usable picture return without drawing, and
 * Print still finishes its clean-up.
 */
#include "forms/pict_item.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

#include "documents/picture_data.h"
#include "documents/record_pictures.h"
#include "documents/transaction_attachments.h"
#include "forms/item_expressions.h"
#include "forms/layout_resources.h"
#include "foundation/blob_list.h"
#include "foundation/resource.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "foundation/resource.h"
#include "output/barcodes.h"
#include "output/canvas.h"
#include "foundation/gdiplus_image.h"
#include "platform/drawing/graphics.h"
#include "platform/drawing/metafile.h"
#include "platform/embedded_resources.h"
#include "storage/xml_writer.h"

namespace {

// The imported image's resources, in the order a reader tries them.
constexpr FourCharCode kImageTypes[] = {MakeFourCharCode(".EMF"), MakeFourCharCode("GRAF"), MakeFourCharCode(".PDF")};

}  // namespace

// The fields are taken in the order Write puts them. Type and bytes are reset first, so an item
// read again without an image resource ends with type 0. The search stops at the first type found
// under the record's id.
bool CPictItem::Read(CResource& record, CBlobList& list) {
  if (!CFormItem::Read(record, list)) return false;
  optimised = record.GetByte();
  source = ReadLayoutString(record);
  imageType = 0;
  imageBytes.clear();
  for (FourCharCode type : kImageTypes) {
    if (GetResourceBytes(list, type, record.id, imageBytes)) {
      imageType = type;
      break;
    }
  }
  return true;
}

void CPictItem::Write(CResource& record, CBlobList& list) {
  // Has to come first: it may change the flag, the rectangle and the image bytes that are stored
  // below.
  CompactForStoring();
  CFormItem::Write(record, list);
  record.PutByte(optimised);
  WriteLayoutString(record, source);
  // All three types are removed, not just the current one. Otherwise an image changed from '.EMF'
  // to 'GRAF' would leave the old '.EMF' behind, and Read would find that one first.
  for (FourCharCode type : kImageTypes) list.DisposeResource(type, record.id);
  if (imageType) PutLayoutResourceBytes(list, imageType, record.id, imageBytes);
}

Rect FitPictureRect(const Rect& picture, const Rect& bounds) {
  const double width = picture.Width(), height = picture.Height();
  // An empty picture has no proportions and would divide by zero, so the whole bounds are
  // returned.
  if (width <= 0 || height <= 0) return bounds;
  // For example, 111 x 72 in a 600 x 200 box at (10, 10): the ratios are 2.78 down and 5.41
  // across, so 2.78 is used. The result is 308 x 200, and left is 10 + (600 - 308) / 2 = 156.
  const double scale = std::min(double(bounds.Height()) / height, double(bounds.Width()) / width);
  const auto w = std::int32_t(std::lround(width * scale)), h = std::int32_t(std::lround(height * scale));
  const std::int32_t left = bounds.left + (bounds.Width() - w) / 2, top = bounds.top + (bounds.Height() - h) / 2;
  return {left, top, left + w, top + h};
}

namespace {

constexpr FourCharCode kGraf = MakeFourCharCode("GRAF");
constexpr FourCharCode kPdf = MakeFourCharCode(".PDF");
constexpr std::size_t kPictureTextBytes = 255;

// Ignores case, so "Ean13:" matches "ean13:".
bool HasPrefix(const std::string& text, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

// The picture text of a record: as stored, or the value of the expression after "=", cut
// to 255 bytes on a character boundary.
std::string PictureText(const std::string& source, CNameTable* names) {
  return CutUTF8(TextOrExpressionValue(source, names), kPictureTextBytes);
}

// Draws encoded picture bytes fitted into bounds; nothing (logged) when they do not decode.
void DrawFitted(MCanvas& canvas, const std::string& bytes, const Rect& bounds) {
  const PictureSize size = GetPictureSize(bytes);
  if (size.IsEmpty()) {
    LogMessage("[ERROR] a picture of %ld bytes cannot be read; nothing is drawn", long(bytes.size()));
    return;
  }
  // The pixel size serves only for its proportions; the fitted rectangle decides the size drawn.
  canvas.DrawImage(bytes, FitPictureRect({0, 0, std::int32_t(size.width), std::int32_t(size.height)}, bounds), 1);
}

// A Code 128 picture at its natural size from the top-left corner, cut at the bounds.
void DrawCode128Cut(MCanvas& canvas, const BarcodePicture& picture, const Rect& bounds) {
  const std::int32_t w = std::min(picture.bounds.Width(), bounds.Width());
  const std::int32_t h = std::min(picture.bounds.Height(), bounds.Height());
  if (w <= 0 || h <= 0) return;
  // A picture that fits whole is drawn from its original PNG, without decoding and encoding it
  // again.
  if (w == picture.bounds.Width() && h == picture.bounds.Height()) {
    canvas.DrawImage(picture.png, {bounds.left, bounds.top, bounds.left + w, bounds.top + h}, 1);
    return;
  }
  std::unique_ptr<ImageSurface> whole = DecodeImage(picture.png);
  if (!whole) return;
  // The painted picture is larger than its bounds by a whole factor per side.
  const int pixelsW = whole->Width() * w / picture.bounds.Width();
  // Converts the visible part to painted pixels, multiplying before dividing to keep precision.
  // With bounds 40 high painted 160 pixels high, a box 20 high keeps 160 * 20 / 40 = 80 pixels.
  const int pixelsH = whole->Height() * h / picture.bounds.Height();
  // At least one pixel per side, as the division can round a thin strip down to 0.
  ImageSurface cut(std::max(pixelsW, 1), std::max(pixelsH, 1));
  Graphics graphics(cut);
  // The whole picture is drawn unscaled at the corner; the smaller surface's edges do the cutting.
  graphics.DrawImage(*whole, 0, 0, whole->Width(), whole->Height());
  canvas.DrawImage(cut.EncodePNG(), {bounds.left, bounds.top, bounds.left + w, bounds.top + h}, 1);
}

// The prefix picks the symbology. A prefix with nothing after it draws nothing.
void DrawBarcode(MCanvas& canvas, const std::string& text, const Rect& bounds) {
  if (HasPrefix(text, "ean13:")) {
    const std::string digits = text.substr(6);
    if (!digits.empty()) {
      const BarcodePicture picture = MakeEAN13Picture(digits);
      canvas.DrawImage(picture.png, FitPictureRect(picture.bounds, bounds), 1);
    }
    return;
  }
  const std::size_t colon = text.find(':');
  // Text between "qrcode" and the first colon is accepted and skipped. Without a colon the text
  // falls through and is encoded as Code 128 of the word itself.
  if (HasPrefix(text, "qrcode") && colon != std::string::npos) {
    const std::string data = text.substr(colon + 1);
    if (data.empty()) return;
    if (std::optional<BarcodePicture> picture = MakeQRCodePicture(data))
      canvas.DrawImage(picture->png, FitPictureRect(picture->bounds, bounds), 1);
    else
      LogMessage("[ERROR] the text is too long for a QR code (%ld bytes)", long(data.size()));
    return;
  }
  // "code128:" carries symbol values (the script function Code128 makes them); any other
  // text is encoded here.
  const std::string symbols = HasPrefix(text, "code128:") ? text.substr(8) : Code128Symbols(text, 0);
  if (symbols.empty()) return;
  if (std::optional<BarcodePicture> picture = MakeCode128Picture(symbols)) DrawCode128Cut(canvas, *picture, bounds);
}

// The item image a picture text names; false when there is none.
bool FindItemImage(const std::string& text, std::string& data) {
  if (HasPrefix(text, "transaction:")) {
    double number = 0;
    // stod throws when there is no number or it is out of double's range; both count as no image.
    try {
      number = std::stod(text.substr(12));
    } catch (...) {
      return false;
    }
    // Written as a negated comparison so that NaN is refused too. The limit keeps the conversion
    // to 32 bits in range.
    if (!(std::fabs(number) < 2147483647.0)) return false;
    return GetTransactionImage(std::int32_t(std::lround(number)), data);
  }
  if (HasPrefix(text, "key:")) return GetUserImage(text.substr(4), data);
  return GetProductImage(HasPrefix(text, "product:") ? text.substr(8) : text, data);
}

// The rectangle is written relative to the canvas origin: a left edge of 120 with an origin of 20
// gives l = 20.
void WriteBuiltinElement(XMLWriter& writer, MCanvas& canvas, const Rect& rect, const std::string& name) {
  writer.AddIntAttribute("l", rect.left - canvas.mOriginH);
  writer.AddIntAttribute("t", rect.top - canvas.mOriginV);
  writer.AddIntAttribute("r", rect.right - canvas.mOriginH);
  writer.AddIntAttribute("b", rect.bottom - canvas.mOriginV);
  writer.WriteText("builtin", name.data(), std::int32_t(name.size()));
}

void DrawBuiltinImage(MCanvas& canvas, const std::string& name, const Rect& rect) {
  HRSRC resource = FindEmbeddedResource("PNG ", name);
  if (!resource) {
    LogMessage("[ERROR] missing builtin image: %s", name.c_str());
    return;
  }
  // Built with an explicit length, because PNG data contains zero bytes.
  DrawFitted(canvas, std::string(reinterpret_cast<const char*>(resource->data), resource->size), rect);
}

// The document's logo scaled into the bounds in its proportions from their top-left corner
// (not centred): a metafile by its frame's size in points, image data by its pixels.
void DrawCompanyLogo(MCanvas& canvas, const Rect& bounds) {
  std::string data;
  FourCharCode kind = 0;
  if (!GetLogoPicture(data, &kind)) {
    LogMessage("[ERROR] the document has no company logo picture");
    return;
  }
  // Zero sizes mark a logo that neither branch could measure; the check below then stops before
  // dividing by them.
  double width = 0, height = 0;
  if (MetafileFrame frame; kind == kLogoMetafileKind && ReadMetafile(data, &frame)) {
    width = frame.WidthInPoints(), height = frame.HeightInPoints();
  } else if (const PictureSize size = GetPictureSize(data); !size.IsEmpty()) {
    width = size.width, height = size.height;
  }
  if (width <= 0 || height <= 0) {
    LogMessage("[ERROR] the company logo cannot be read; nothing is drawn");
    return;
  }
  // A 4:3 logo in a 200 x 200 box becomes 200 x 150, leaving the lower 50 empty.
  const double scale = std::min(double(bounds.Height()) / height, double(bounds.Width()) / width);
  const Rect target{bounds.left, bounds.top, bounds.left + std::int32_t(std::lround(width * scale)),
                    bounds.top + std::int32_t(std::lround(height * scale))};
  if (kind == kLogoMetafileKind) canvas.DrawMetafile(data, target, 1);
  else canvas.DrawImage(data, target, 1);
}

}  // namespace

// Applies to 'GRAF' images only. When scaling fails the flag stays 0, so the next Write tries
// again.
bool CPictItem::CompactForStoring() {
  if (optimised || imageType != kGraf) return false;
  // The scaling depends on the box's size, so a box dragged out backwards must be put in order
  // first. A box 20 points wide at 600 pixels an inch allows 166 pixels.
  NormaliseRect();
  optimised = PictureFromDataScaled(imageBytes, &rect) ? 1 : 0;
  return optimised != 0;
}

void CPictItem::Print(std::int32_t, const FormPrintContext& context) {
  if (!context.canvas) return;
  MCanvas& canvas = *context.canvas;
  NormaliseRect();
  PrintHints(context);
  // Opens a shadow layer that must be closed at the end, so no branch in between may return early.
  if (shadow) BeginItemShadow(canvas, rect);
  // The fill opacity is the picture's.
  const COLORREF colour = canvas.GetForeColour(nullptr);
  // An opacity of 50 becomes 0.5. The colour itself is kept and only the opacity changes, which
  // the drawing calls below pick up.
  canvas.SetForeColour(colour, float(fillOpacity) / 100.0f);
  if (option == kPictureImported) {
    if (imageType == kGraf || imageType == kPdf)
      canvas.DrawImage(imageBytes, rect, 1);
    else if (imageType)
      canvas.DrawMetafile(imageBytes, rect, 1);
  } else if (option == kPictureBarcode) {
    DrawBarcode(canvas, PictureText(source, context.names), rect);
  } else if (option == kPictureProductImage) {
    std::string data;
    if (FindItemImage(PictureText(source, context.names), data)) DrawFitted(canvas, data, rect);
  } else if (option == kPictureBuiltIn) {
    const std::string name = PictureText(source, context.names);
    if (XMLWriter* writer = canvas.SpoolWriter())
      WriteBuiltinElement(*writer, canvas, rect, name);  // the spool reader finds the picture
    else
      DrawBuiltinImage(canvas, name, rect);
  } else if (option == kPictureCompanyLogo) {
    DrawCompanyLogo(canvas, rect);
  }
  // Without this, later items on the same canvas would inherit this picture's opacity.
  canvas.SetForeColour(colour, 1.0f);
  if (shadow) canvas.EndShadowLayer();
}
