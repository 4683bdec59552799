// A layout holding every item kind in two sections, with hints, extended attributes and
// fonts: the fixture of the layout tests and the source of the reader's fuzz seeds.
#pragma once

#include <cstring>
#include <string>

#include "forms/field_item.h"
#include "forms/form_layout.h"
#include "forms/line_item.h"
#include "forms/list_item.h"
#include "forms/pict_item.h"
#include "forms/rect_item.h"
#include "forms/text_item.h"
#include "foundation/blob_list.h"
#include "foundation/memory.h"

namespace form_test {

// Appends a new item to the section, counted from 0, adding empty sections until it exists: asking
// for section 1 of an empty layout makes two. The layout owns the item. The returned reference
// stays good while further items are added, because each item is its own heap object and only the
// pointers to them move.
template <class Item>
Item& Add(FormLayout& layout, std::size_t section, Rect rect) {
  while (layout.sections.size() <= section) layout.sections.emplace_back();
  auto* item = new Item;
  item->rect = rect;
  layout.sections[section].emplace_back(item);
  return *item;
}

// Neighbouring values mostly differ (margins 36, 40, 44, 48), so two fields swapped on their way
// through a file show up in a comparison.
inline FormLayout SampleLayout() {
  FormLayout layout;
  layout.fileType = MakeFourCharCode("INVC");
  layout.formWidth = 540;
  layout.formHeight = 720;
  layout.hSpacing = 12;
  layout.vSpacing = 18;
  layout.printOrder = 1;
  layout.copiesFunction = "Copies + 1";
  layout.silentFontSubstitution = 1;
  layout.askStartLabel = 1;
  layout.hideFormulas = 1;
  layout.runOnServer = 1;
  // The entries go with the sections in order: an empty one means a single copy, and "2" asks for
  // the second section twice.
  layout.sectionCopies = {"", "2", "", "", "", ""};
  // The length is spelled out because the first byte is zero; without it the string would come out
  // empty. Three control bytes and seven letters make the 10.
  layout.printRecord = std::string("\x00\x01\x02printer", 10);
  layout.printerName = "Office PDF";
  layout.margins = {36, 40, 44, 48};
  layout.landscape = 1;
  layout.scale = 90;
  layout.formVersionText = "2.1";
  layout.comment = "Invoice with remittance slip";
  layout.attachmentName = "Invoice <<OurRef>>";
  layout.fonts = {"Liberation Sans", "DejaVu Serif"};

  CRectItem& box = Add<CRectItem>(layout, 0, {10, 20, 200, 120});
  box.fillColour = RGBColour(255, 240, 200);
  box.borderColour = RGBColour(0, 0, 128);
  box.fillOpacity = 40;
  box.borderOpacity = 80;
  box.penWidth = 0.25f;
  box.cornerRadius = 6;
  box.shadow = 1;
  box.lineCap = 1;
  box.lineJoin = 2;
  box.reservedReal = 1.5f;
  box.visibility = "Total > 0";
  box.hints = FormItemHints{"=\"Tip \" + OurRef", "More", "Click me", "http://example.com/inv   ", 'k'};

  CLineItem& line = Add<CLineItem>(layout, 0, {});
  line.SetEndPoints(10, 50, 110, 20);
  line.lineStyle = kDashedLine;
  line.penWidth = 2;
  line.arrow = 1;

  CTextItem& text = Add<CTextItem>(layout, 0, {20, 130, 300, 160});
  // The literal is split after the opening mark because a hex escape takes in every hex digit that
  // follows it, and would swallow the A of Amount.
  text.text = "Total: \xC2\xAB" "Amount * 2\xC2\xBB";
  text.font = 2;
  text.size = 14;
  text.style = 1;
  text.alignment = kAlignCentre;
  text.leading = -2;
  text.textColour = RGBColour(200, 0, 0);
  text.fillOpacity = 0;
  text.lineStyle = kNoBorder;

  CFieldItem& field = Add<CFieldItem>(layout, 0, {300, 130, 500, 150});
  field.name = "GrandTotal";
  field.expression = "Amount * 1.1";
  field.alignment = kAlignRight;
  field.formatKind = kFieldFormatNumber;
  field.formatIndex = 1;
  field.leading = 3;
  field.firstPageOnly = 1;
  field.notOnLastPage = 1;

  CPictItem& logo = Add<CPictItem>(layout, 1, {400, 10, 500, 60});
  logo.option = kPictureImported;
  logo.optimised = 1;
  logo.imageType = MakeFourCharCode("GRAF");
  // The length keeps the two zero bytes at the end. These are a PNG signature without picture
  // data, so they can be carried and compared but not decoded.
  logo.imageBytes = std::string("\x89PNG\r\n\x1a\n\0\0", 10);
  CPictItem& builtIn = Add<CPictItem>(layout, 1, {400, 70, 500, 100});
  builtIn.option = kPictureBuiltIn;
  builtIn.source = "logo";

  CListItem& list = Add<CListItem>(layout, 1, {10, 200, 500, 600});
  list.listName = "Lines";
  list.headingHeight = 16;
  list.columnCounter = 3;
  list.styleFlags = kListFrame | kListColumnLines;
  list.tableRecords = 1;
  list.sourceTable = 8;
  list.sortField1 = 5;
  list.sortDescending1 = 1;
  list.leading = -1;
  list.sortCalculation = "Detail.Gross";
  list.topInset = 4;
  list.bottomInset = 6;
  list.columns.resize(2);
  list.columns[0].heading = "Item <<Page>>";
  list.columns[0].name = "Desc";
  list.columns[0].expression = "Detail.Description";
  list.columns[0].width = 300;
  list.columns[0].flags = 0x1;  // wraps
  list.columns[0].elastic = 1;
  list.columns[1].heading = "Amount";
  list.columns[1].expression = "Detail.Gross";
  list.columns[1].width = 90;
  list.columns[1].alignment = kAlignRight;
  // The two parts do not overlap: 0x0800 | 0x7000 gives 0x7800.
  list.columns[1].flags = (2 << 10) | (7 << 12);  // number format 7
  return layout;
}

// A new handle holding the bytes, and the blob of a list as bytes.
inline Handle HandleOf(const std::string& bytes) {
  // The caller owns the handle. Empty bytes give a handle of size 0, and the copy is skipped.
  Handle handle = NewHandle(bytes.size());
  if (!bytes.empty()) std::memcpy(*handle, bytes.data(), bytes.size());
  return handle;
}
inline std::string BlobBytes(CBlobList& list, FourCharCode type) {
  // The bytes are copied out by the handle's size, so zeros inside the blob survive, and the
  // handle is disposed only after that.
  Handle blob = list.WriteTo(type);
  std::string bytes(*blob, GetHandleSize(blob));
  DisposeHandle(blob);
  return bytes;
}

}  // namespace form_test
