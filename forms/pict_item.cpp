#include "forms/pict_item.h"

#include "forms/item_expressions.h"
#include "forms/layout_resources.h"
#include "foundation/blob_list.h"
#include "foundation/resource.h"
#include "output/canvas.h"
#include "storage/xml_writer.h"

namespace {

// The imported image's resources, in the order a reader tries them.
constexpr FourCharCode kImageTypes[] = {MakeFourCharCode(".EMF"), MakeFourCharCode("GRAF"), MakeFourCharCode(".PDF")};

}  // namespace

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
  CFormItem::Write(record, list);
  record.PutByte(optimised);
  WriteLayoutString(record, source);
  for (FourCharCode type : kImageTypes) list.DisposeResource(type, record.id);
  if (imageType) PutLayoutResourceBytes(list, imageType, record.id, imageBytes);
}

void CPictItem::Print(std::int32_t, const FormPrintContext& context) {
  if (!context.canvas) return;
  MCanvas& canvas = *context.canvas;
  PrintRectPart(context);
  if (shadow) BeginItemShadow(canvas, rect);
  if (option == kPictureImported) {
    // Encoded image bytes the canvas decodes (PNG, JPEG); others draw nothing.
    if (imageType == MakeFourCharCode("GRAF")) canvas.DrawImage(imageBytes, rect, 1);
  } else if (XMLWriter* writer = canvas.SpoolWriter()) {
    // A named picture: the spool reader finds it among the program's own pictures.
    const std::string name = TextOrExpressionValue(source, context.names);
    canvas.SetForeColour(canvas.GetForeColour(nullptr), float(fillOpacity) / 100.0f);
    writer->AddIntAttribute("l", rect.left - canvas.mOriginH);
    writer->AddIntAttribute("t", rect.top - canvas.mOriginV);
    writer->AddIntAttribute("r", rect.right - canvas.mOriginH);
    writer->AddIntAttribute("b", rect.bottom - canvas.mOriginV);
    writer->WriteText("builtin", name.data(), std::int32_t(name.size()));
  }
  if (shadow) canvas.EndShadowLayer();
}
