/*
 * Holds what all kinds of form item share: loading, saving, bulk changes of attributes and the
 * output of hints. An item is stored as a main record plus side resources under the same id, which
 * carry the extended attributes and the hints. The main record keeps coarse legacy values, and
 * Read lets the extended attributes override them. Write puts the class code first while Read
 * begins at the version word after it, so the code must be consumed before Read is called; it is
 * also what new_by_id needs to make the object.
 */
#include "forms/form_item.h"

#include <algorithm>
#include <cmath>

#include "forms/field_item.h"
#include "forms/item_expressions.h"
#include "forms/layout_resources.h"
#include "forms/line_item.h"
#include "forms/list_item.h"
#include "forms/pict_item.h"
#include "forms/text_item.h"
#include "foundation/blob_list.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "foundation/resource.h"
#include "storage/xml_writer.h"

namespace {

// Side resources of an item. Each is looked up by the id of the item's main record, so the two
// must change id together.
constexpr FourCharCode kExtendedAttributes = MakeFourCharCode("exat");
constexpr FourCharCode kTooltip = MakeFourCharCode("ttip");
constexpr FourCharCode kExtendedTip = MakeFourCharCode("etip");
constexpr FourCharCode kCoachTip = MakeFourCharCode("coch");
constexpr FourCharCode kHotLink = MakeFourCharCode("disp");
constexpr FourCharCode kHintKey = MakeFourCharCode("qkey");

// The four-character codes of kinds 1..7.
constexpr FourCharCode kItemCodes[] = {MakeFourCharCode("fRCT"), MakeFourCharCode("fLIN"), MakeFourCharCode("fTXT"),
                                       MakeFourCharCode("fPCT"), MakeFourCharCode("fLST"), MakeFourCharCode("fFLD"),
                                       MakeFourCharCode("fGRP")};

// noFill values: no fill, and the window colour of old files.
constexpr std::int16_t kNoFill = -1;
// Accepted on reading only: Read turns it into a white fill, and Write stores nothing but -1 or 0
// in that field.
constexpr std::int16_t kWindowColourFill = 20;
constexpr COLORREF kWindowColour = RGBColour(255, 255, 255);
// Legacy pen widths.
constexpr std::int16_t kLegacyHalfPen = 0;
constexpr std::int16_t kLegacyQuarterPen = 98;
constexpr std::int16_t kLegacyNoPen = -1;
// The widest pen the extended attributes hold (eighths of a point in 16 bits): a wider one
// read from an old record would not read back as written.
constexpr float kMaxPenWidth = 32767.0f / 8.0f;

// Three bytes, lowest byte of the colour first; Read takes them back with GetRGB.
void PutRGB(CResource& record, COLORREF colour) {
  record.PutByte(std::uint8_t(colour));
  record.PutByte(std::uint8_t(colour >> 8));
  record.PutByte(std::uint8_t(colour >> 16));
}

// A real value as the int16 a record stores, truncated and kept in range.
std::int16_t StoredShort(double value) { return std::int16_t(std::clamp(value, -32768.0, 32767.0)); }

// The legacy field holds whole points, so 1.75 is stored as 1, and 0.25 and 0.5 both as 0, which
// reads back as 0.5. The exact width survives in the extended attributes.
std::int16_t LegacyPenWidth(float width) {
  if (width == 0.25f || width == 0.5f) return 0;
  return StoredShort(width);
}

float PenWidthFromLegacy(std::int16_t legacy) {
  if (legacy == kLegacyHalfPen) return 0.5f;
  if (legacy == kLegacyQuarterPen) return 0.25f;
  if (legacy == kLegacyNoPen) return 0.0f;
  return float(legacy);
}

// A stored style that is not known becomes a solid line, so the rest of the code sees only the
// four named values from a file.
std::int8_t LineStyleFromStored(std::int16_t stored) {
  if (stored == kDashedLine || stored == kDottedLine || stored == kNoBorder) return std::int8_t(stored);
  return kSolidLine;
}

// Any byte outside the accepted set becomes 1: 72 stays 72, 65 reads as 1.
std::uint8_t OptionFromStored(std::uint8_t stored) {
  if (stored == 0 || stored == 64 || stored == 72 || stored == 76) return stored;
  return 1;
}

// Clamped before it is narrowed to a byte; a stored 300 gives 100, where a bare cast would give
// 44.
std::uint8_t Percent(std::int16_t value) { return std::uint8_t(std::clamp<std::int16_t>(value, 0, 100)); }

// The order and widths here must match WriteExtendedAttributes field by field. The pen is in
// eighths of a point, so a stored 14 reads as 1.75. A negative pen is passed on as it is and
// clamped later by Read.
void ReadExtendedAttributes(CFormItem& item, CResource& exat) {
  item.penWidth = float(exat.GetShort()) / 8.0f;
  item.fillOpacity = Percent(exat.GetShort());
  item.borderOpacity = Percent(exat.GetShort());
  item.shadow = exat.GetShort() != 0;
  item.lineCap = exat.GetShort();
  item.lineJoin = exat.GetShort();
  item.arrow = exat.GetByte();
  item.doubleArrow = exat.GetByte();
  // Divided in double and rounded to float once: the stored hundredths that the write
  // rounds it back to then read as the same float again (two float roundings did not).
  item.reservedReal = float(double(exat.GetLong()) / 100.0);
}

void WriteExtendedAttributes(const CFormItem& item, CBlobList& list, std::int16_t id) {
  CResource* exat = NewResource(&list, kExtendedAttributes, id);
  // Truncated to eighths: a width of 0.3 gives 2.4, is stored as 2 and reads back as 0.25.
  exat->PutShort(StoredShort(double(item.penWidth) * 8));
  exat->PutShort(item.fillOpacity);
  exat->PutShort(item.borderOpacity);
  exat->PutShort(item.shadow);
  exat->PutShort(item.lineCap);
  exat->PutShort(item.lineJoin);
  exat->PutByte(item.arrow);
  exat->PutByte(item.doubleArrow);
  // Rounded, so that a value read back writes the same.
  exat->PutLong(std::int32_t(std::clamp(std::round(double(item.reservedReal) * 100), -2147483648.0, 2147483647.0)));
}

std::string ReadHint(CBlobList& list, FourCharCode type, std::int16_t id, std::size_t limit) {
  CResource* resource = list.FindResource(type, id);
  return resource ? ReadLayoutString(*resource, limit) : std::string();
}

// The tooltip resource decides whether the item has hints at all. Without it the other hint
// resources are ignored and item.hints stays empty.
void ReadHints(CFormItem& item, CBlobList& list, std::int16_t id) {
  if (!list.FindResource(kTooltip, id)) return;
  FormItemHints hints;
  hints.tooltip = ReadHint(list, kTooltip, id, kMaxTooltipBytes);
  hints.extendedTip = ReadHint(list, kExtendedTip, id, 255);
  hints.coachTip = ReadHint(list, kCoachTip, id, 255);
  hints.hotLink = ReadHint(list, kHotLink, id, 255);
  if (CResource* key = list.FindResource(kHintKey, id)) hints.key = key->GetByte();
  item.hints = std::move(hints);
}

void WriteHints(const CFormItem& item, CBlobList& list, std::int16_t id) {
  // The list may still hold hints from an earlier write under this id. They are removed, or the
  // next Read would bring them back.
  if (!item.hints) {
    for (FourCharCode type : {kTooltip, kExtendedTip, kCoachTip, kHotLink, kHintKey}) list.DisposeResource(type, id);
    return;
  }
  // Made even when the tooltip is empty, because ReadHints takes its presence as the sign that the
  // other hints exist.
  WriteLayoutString(*NewResource(&list, kTooltip, id), item.hints->tooltip, kMaxTooltipBytes);
  WriteLayoutString(*NewResource(&list, kExtendedTip, id), item.hints->extendedTip);
  WriteLayoutString(*NewResource(&list, kCoachTip, id), item.hints->coachTip);
  WriteLayoutString(*NewResource(&list, kHotLink, id), item.hints->hotLink);
  SetResourceByte(&list, kHintKey, id, item.hints->key);
}

}  // namespace

// Gives 0 for a kind outside the table, which keeps the index within it; kind 1 is entry 0,
// 'fRCT'.
FourCharCode FormItemCode(std::int16_t kind) {
  if (kind < kFormRectItem || kind > kFormGroupItem) return 0;
  return kItemCodes[kind - 1];
}

// A deferred item answers with the code of the kind it had before, since the deferred kind has no
// code of its own. A kind without a code is logged and gives 0.
FourCharCode CFormItem::GetClassType() const {
  const std::int16_t stored = kind == kFormDeferredItem ? savedKind : kind;
  const FourCharCode code = FormItemCode(stored);
  if (!code) LogMessage("[FAIL] bad item type %d (CFormItem::GetClassType)", int(stored));
  return code;
}

// Null, after a log line, for any code not listed, 'fGRP' included, so the result must be checked
// before use.
Owned<CFormItem> new_by_id(FourCharCode code) {
  if (code == MakeFourCharCode("fFLD")) return Owned<CFormItem>(new CFieldItem);
  if (code == MakeFourCharCode("fLIN")) return Owned<CFormItem>(new CLineItem);
  if (code == MakeFourCharCode("fLST")) return Owned<CFormItem>(new CListItem);
  if (code == MakeFourCharCode("fPCT")) return Owned<CFormItem>(new CPictItem);
  if (code == MakeFourCharCode("fRCT")) return Owned<CFormItem>(new CRectItem);
  if (code == MakeFourCharCode("fTXT")) return Owned<CFormItem>(new CTextItem);
  LogMessage("[ERROR] bad item id %08x (new_by_id)", unsigned(code));
  return nullptr;
}

Rect CFormItem::GetRect() { return rect; }

std::int16_t CFormItem::HitTest(std::int32_t, std::int32_t, std::int32_t) { return 0; }

void CFormItem::NormaliseRect() {
  if (rect.left > rect.right) std::swap(rect.left, rect.right);
  if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
}

// Consumes the fields in the order Write puts them; a field added to one must be added at the same
// place in the other. A version above 1 returns false with only recordVersion changed, so the
// other fields then mean nothing for this record.
bool CFormItem::Read(CResource& record, CBlobList& list) {
  const std::int16_t id = record.id;
  recordVersion = record.GetShort();
  if (recordVersion > 1) return false;
  kind = record.GetShort();
  rect.left = record.GetShort();
  rect.top = record.GetShort();
  rect.right = record.GetShort();
  rect.bottom = record.GetShort();
  fillColour = record.GetRGB();
  borderColour = record.GetRGB();
  textColour = record.GetRGB();
  const std::int16_t noFill = record.GetShort();
  lineStyle = LineStyleFromStored(record.GetShort());
  penWidth = PenWidthFromLegacy(record.GetShort());
  // Defaults for a record without extended attributes: opaque, unless the legacy field says no
  // fill. They have to be set before the side resource is read, since that replaces them.
  fillOpacity = borderOpacity = 100;
  if (noFill == kNoFill) fillOpacity = 0;
  if (noFill == kWindowColourFill) fillColour = kWindowColour;
  shadow = arrow = doubleArrow = 0;
  lineCap = lineJoin = 0;
  reservedReal = 0;
  // Comes after the legacy pen so that the finer value wins: a 0.25 pen, stored as legacy 0, is
  // first taken as 0.5 and then corrected by 2 eighths.
  if (CResource* exat = list.FindResource(kExtendedAttributes, id)) ReadExtendedAttributes(*this, *exat);
  // Applies to both sources: a negative width becomes 0, and a legacy width of 32767 becomes
  // 4095.875.
  penWidth = std::clamp(penWidth, 0.0f, kMaxPenWidth);
  cornerRadius = std::uint8_t(record.GetShort());
  font = record.GetShort();
  size = record.GetShort();
  style = record.GetShort();
  alignment = std::int8_t(record.GetShort());
  firstPageOnly = record.GetByte();
  lastPageOnly = record.GetByte();
  notOnFirstPage = record.GetByte();
  notOnLastPage = record.GetByte();
  invisible = record.GetByte();
  option = OptionFromStored(record.GetByte());
  visibility = ReadLayoutString(record);
  // These are not in the record. They are reset so that an item object read a second time keeps no
  // state from its former content.
  selected = false;
  taskFlag = createdFlag = excludeFromSelection = 0;
  hints.reset();
  ReadHints(*this, list, id);
  return true;
}

void CFormItem::Write(CResource& record, CBlobList& list) {
  const std::int16_t id = record.id;
  const FourCharCode code = GetClassType();
  record.PutLong(std::int32_t(code));
  // Written as version 1 whatever version was read, since the layout below is that of version 1.
  record.PutShort(1);
  // Stores the saved kind, in step with the code from GetClassType, so that a file never shows an
  // item as deferred.
  record.PutShort(kind == kFormDeferredItem ? savedKind : kind);
  record.PutShort(std::int16_t(rect.left));
  record.PutShort(std::int16_t(rect.top));
  record.PutShort(std::int16_t(rect.right));
  record.PutShort(std::int16_t(rect.bottom));
  PutRGB(record, fillColour);
  PutRGB(record, borderColour);
  PutRGB(record, textColour);
  // The legacy field knows only fill or no fill: an opacity of 40 is written as 0 here and as 40
  // in the extended attributes.
  record.PutShort(fillOpacity == 0 ? kNoFill : 0);
  record.PutShort(lineStyle);
  record.PutShort(LegacyPenWidth(penWidth));
  record.PutShort(cornerRadius);
  record.PutShort(font);
  record.PutShort(size);
  record.PutShort(style);
  record.PutShort(alignment);
  for (std::uint8_t flag : {firstPageOnly, lastPageOnly, notOnFirstPage, notOnLastPage, invisible, option})
    record.PutByte(flag);
  WriteLayoutString(record, visibility);
  WriteExtendedAttributes(*this, list, id);
  WriteHints(*this, list, id);
}

// Changes only the attributes whose bits are in mask and leaves the others alone. Values are taken
// as given, without the range checks of Read, so the caller must supply valid ones.
void CFormItem::SetAttributes(std::uint32_t mask, const FormItemAttributes& a, std::uint16_t styleMask) {
  using A = FormItemAttributes;
  if (mask & A::kExcludeFromSelection) excludeFromSelection = a.excludeFromSelection;
  if (mask & A::kFirstPageOnly) firstPageOnly = a.firstPageOnly;
  if (mask & A::kLastPageOnly) lastPageOnly = a.lastPageOnly;
  if (mask & A::kNotOnFirstPage) notOnFirstPage = a.notOnFirstPage;
  if (mask & A::kNotOnLastPage) notOnLastPage = a.notOnLastPage;
  if (mask & A::kInvisible) invisible = a.invisible;
  if (mask & A::kOption) option = a.option;
  if (mask & A::kFillColour) fillColour = a.fillColour;
  if (mask & A::kBorderColour) borderColour = a.borderColour;
  if (mask & A::kFillOpacity) fillOpacity = a.fillOpacity;
  if (mask & A::kBorderOpacity) borderOpacity = a.borderOpacity;
  if (mask & A::kLineStyle) lineStyle = a.lineStyle;
  if (mask & A::kPenWidth) penWidth = a.penWidth;
  if (mask & A::kFont) font = a.font;
  if (mask & A::kSize) size = a.size;
  // Only the style bits in styleMask are replaced. With style 3, a.style 4 and styleMask 5, bit 2
  // is kept and bit 4 set, giving 6.
  if (mask & A::kStyle) style = std::int16_t((style & ~styleMask) | (a.style & styleMask));
  if (mask & A::kAlignment) alignment = a.alignment;
  if (mask & A::kTextColour) textColour = a.textColour;
  if (mask & A::kLineCap) lineCap = a.lineCap;
  if (mask & A::kShadow) shadow = a.shadow;
  if (mask & A::kLineJoin) lineJoin = a.lineJoin;
  if (mask & A::kReservedReal) reservedReal = a.reservedReal;
  // One mask bit covers both arrow fields, so a must hold valid values for the two of them.
  if (mask & A::kArrows) {
    arrow = a.arrow;
    doubleArrow = a.doubleArrow;
  }
  if (mask & A::kLeading) leading = a.leading;
}

// Fills every attribute that SetAttributes can set, without a mask; a caller can change a few
// fields and pass back just their bits.
void CFormItem::GetAttributes(FormItemAttributes& a) const {
  a.excludeFromSelection = excludeFromSelection;
  a.firstPageOnly = firstPageOnly;
  a.lastPageOnly = lastPageOnly;
  a.notOnFirstPage = notOnFirstPage;
  a.notOnLastPage = notOnLastPage;
  a.invisible = invisible;
  a.option = option;
  a.fillColour = fillColour;
  a.borderColour = borderColour;
  a.textColour = textColour;
  a.fillOpacity = fillOpacity;
  a.borderOpacity = borderOpacity;
  a.lineStyle = lineStyle;
  a.penWidth = penWidth;
  a.font = font;
  a.size = size;
  a.style = style;
  a.alignment = alignment;
  a.lineCap = lineCap;
  a.lineJoin = lineJoin;
  a.shadow = shadow;
  a.arrow = arrow;
  a.doubleArrow = doubleArrow;
  a.reservedReal = reservedReal;
  a.leading = leading;
}

// Does nothing unless the canvas has a spool writer, so hints reach spooled output only.
void CFormItem::PrintHints(const FormPrintContext& context) {
  XMLWriter* writer = context.canvas ? context.canvas->SpoolWriter() : nullptr;
  if (!hints || !writer) return;
  Str255 text;
  auto add = [&](const char* attribute, const std::string& hint) {
    if (hint.empty()) return;
    // The cut comes after the evaluation, as it is the resulting text, not the expression, that
    // must fit the single length byte of a Str255.
    StringToPStr(CutUTF8(TextOrExpressionValue(hint, context.names), 255), text);
    writer->AddPStrAttribute(attribute, text);
  };
  add("tip", hints->tooltip);
  if (hints->key) {
    // A length-prefixed string built by hand: length 1, then the key byte.
    const unsigned char key[2] = {1, hints->key};
    writer->AddPStrAttribute("key", key);
  }
  add("extendedTip", hints->extendedTip);
  add("clickCoach", hints->coachTip);
  if (hints->hotLink.empty()) return;
  const std::string link = CutUTF8(TextOrExpressionValue(hints->hotLink, context.names), 255);
  Rect box = rect;
  // The box is given relative to the canvas origin: a left edge of 120 with mOriginH 100 is
  // written as 20. The attributes go out before the text, since in XML they belong to the start
  // tag.
  writer->AddIntAttribute("l", box.left - context.canvas->mOriginH);
  writer->AddIntAttribute("t", box.top - context.canvas->mOriginV);
  writer->AddIntAttribute("r", box.right - context.canvas->mOriginH);
  writer->AddIntAttribute("b", box.bottom - context.canvas->mOriginV);
  writer->WriteText("link", link.data(), std::int32_t(link.size()));
}

void CFormItem::BeginItemShadow(MCanvas& canvas, const Rect& box) const {
  constexpr std::int16_t kShadowHOffset = 1, kShadowVOffset = -1, kShadowSize = 2;
  // Widens the area by the whole points of the pen so that the border lies inside the layer. A pen
  // of 1.75 grows the box by 1, and one under a point not at all.
  const auto grow = std::int32_t(penWidth);
  const Rect area{box.left - grow, box.top - grow, box.right + grow, box.bottom + grow};
  canvas.BeginShadowLayer(kShadowHOffset, kShadowVOffset, kShadowSize, &area);
}

// Font numbers count from 1: in a list of three, 3 is the last entry, while 0, 4 or a null list
// gives Arial. The result refers into the list, so it must not be kept beyond a change to the
// list.
const std::string& LayoutFontName(const std::vector<std::string>* fonts, std::int16_t font) {
  static const std::string kDefaultFont = "Arial";
  if (!fonts || font < 1 || std::size_t(font) > fonts->size()) return kDefaultFont;
  return (*fonts)[std::size_t(font) - 1];
}

// Needs a canvas in the context; unlike PrintHints, it does not test for null.
void CFormItem::CreateItemFont(const FormPrintContext& context) {
  context.canvas->CreateFont(LayoutFontName(context.fonts, font).c_str(), float(size), style);
}
