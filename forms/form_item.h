// CFormItem: the base of the items of a form layout (rectangles, lines, texts, pictures,
// lists, fields), its stored record and the item factory. Every kind writes the base record
// below into its 'FOBJ' resource and then its own tail; side resources of the item live in
// the same resource list under the item's id. All numbers big-endian.
//
// Base item record ('FOBJ' id):
//   offset size  field
//        0    4  code                 'fRCT', 'fLIN', 'fTXT', 'fPCT', 'fLST', 'fFLD'
//        4    2  recordVersion        1; a record of 2 or more is refused
//        6    2  kind                 1..7 (kFormItem* below)
//        8    8  left, top, right, bottom (int16 each, points from the form's top left)
//       16    3  fillColour           red, green, blue
//       19    3  borderColour         (also the colour of a line)
//       22    3  textColour
//       25    2  noFill               -1 when the fill opacity is 0, else 0 (20: window colour)
//       27    2  lineStyle            -1 no border, 0 solid, 2 dashed, 4 dotted
//       29    2  penWidthLegacy       truncated width; 0 for 0.25 and 0.5 (read: 0 -> 0.5,
//                                     98 -> 0.25, -1 -> 0)
//       31    2  cornerRadius         low byte used
//       33    2  font                 1-based index into the layout's font list
//       35    2  size
//       37    2  style                font style bits
//       39    2  alignment            low byte, sign-extended: 0 left, 1 centre, -1 right, 68 'D'
//       41    5  firstPageOnly, lastPageOnly, notOnFirstPage, notOnLastPage, invisible
//       46    1  option               pictures: 0, 64, 72, 76; any other value reads as 1
//       47  1+n  visibility           length-prefixed condition; empty: always visible
//       ...      the kind's tail
// A field past the end of the record reads as 0 (a string as empty).
//
// Extended attributes ('exat' id), written by every kind; when present they replace the
// legacy values: penWidth x 8 (int16), fillOpacity, borderOpacity, shadow, lineCap, lineJoin
// (int16 each), arrow, doubleArrow (byte each), reservedReal x 100 (int32).
// Hints ('ttip' Str63, 'etip', 'coch', 'disp' Str255, 'qkey' one byte): all five written
// when the item has hints, all five removed when it has none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/object.h"
#include "foundation/rect.h"
#include "foundation/types.h"
#include "output/canvas.h"

class CBlobList;
class CNameTable;
class CResource;

// Item kinds as stored, and the kind the form printer gives an item it prints again at the
// end of the page (the true kind is kept in savedKind).
constexpr std::int16_t kFormRectItem = 1;
constexpr std::int16_t kFormLineItem = 2;
constexpr std::int16_t kFormTextItem = 3;
constexpr std::int16_t kFormPictItem = 4;
constexpr std::int16_t kFormListItem = 5;
constexpr std::int16_t kFormFieldItem = 6;
constexpr std::int16_t kFormGroupItem = 7;  // a code without a class
constexpr std::int16_t kFormDeferredItem = 99;

// Stored line styles.
constexpr std::int8_t kNoBorder = -1;
constexpr std::int8_t kSolidLine = 0;
constexpr std::int8_t kDashedLine = 2;
constexpr std::int8_t kDottedLine = 4;

// Longest tooltip a record keeps (the others are Str255).
constexpr std::size_t kMaxTooltipBytes = 63;

// What an item shows as a hint in the preview. A text that begins with "=" is an
// expression evaluated when the item prints.
struct FormItemHints {
  std::string tooltip;      // at most 63 bytes
  std::string extendedTip;  // at most 255 bytes each
  std::string coachTip;
  std::string hotLink;      // link target of a click in the preview or the PDF
  std::uint8_t key = 0;     // key character, 0 none
  bool operator==(const FormItemHints&) const = default;
};

// What printing an item needs; the form printer (or a test) fills it for each page.
struct FormPrintContext {
  MCanvas* canvas = nullptr;                        // not owned
  const std::vector<std::string>* fonts = nullptr;  // the layout's font names; font n is [n - 1]
  CNameTable* names = nullptr;                      // fields, hints, texts and pictures evaluate here
  std::int16_t section = 1;                         // the section being printed (1-based)
};

// The attribute record of the designer's formatting, with the mask bit of each field.
struct FormItemAttributes {
  static constexpr std::uint32_t kExcludeFromSelection = 0x1, kFirstPageOnly = 0x2, kLastPageOnly = 0x4,
                                 kNotOnFirstPage = 0x8, kNotOnLastPage = 0x10, kInvisible = 0x20,
                                 kFillColour = 0x40, kBorderColour = 0x80, kFillOpacity = 0x100,
                                 kLineStyle = 0x200, kPenWidth = 0x400, kFont = 0x1000, kSize = 0x2000,
                                 kStyle = 0x4000, kAlignment = 0x8000, kTextColour = 0x10000,
                                 kOption = 0x20000, kBorderOpacity = 0x40000, kLineCap = 0x80000,
                                 kShadow = 0x100000, kLineJoin = 0x200000, kReservedReal = 0x400000,
                                 kArrows = 0x800000, kLeading = 0x1000000;
  std::uint8_t excludeFromSelection = 0, firstPageOnly = 0, lastPageOnly = 0, notOnFirstPage = 0,
               notOnLastPage = 0, invisible = 0, option = 0;
  COLORREF fillColour = 0, borderColour = 0, textColour = 0;
  std::uint8_t fillOpacity = 100, borderOpacity = 100;
  std::int8_t lineStyle = 0;
  float penWidth = 1.0f;
  std::int16_t font = 1, size = 12, style = 0;
  std::int8_t alignment = 0;
  std::int16_t lineCap = 0, lineJoin = 0;
  std::uint8_t shadow = 0, arrow = 0, doubleArrow = 0;
  float reservedReal = 0;
  std::int16_t leading = 0;
};

// The base of layout items. An item is owned by its section's item list (FormLayout). The
// fields are public: the reader, the printer and the designer all work on them. One thread.
class CFormItem : public CObject {
 public:
  ~CFormItem() override = default;

  // Draws the item on context.canvas (objectNumber: its 1-based place in its section).
  virtual void Print(std::int32_t objectNumber, const FormPrintContext& context) = 0;
  // The item's rectangle (lines: the bounding box of their end points).
  virtual Rect GetRect();
  // Where a designer click at (h, v) lands: 0 a miss, 1 on the item, else the code of a
  // handle of a selected item. handleSize is the handles' half-size (3 device pixels times
  // the screen scale).
  virtual std::int16_t HitTest(std::int32_t h, std::int32_t v, std::int32_t handleSize);
  // Reads the item record whose cursor stands after the code, with the side resources of
  // its id from list. False when the record version is above 1 (the record is refused).
  virtual bool Read(CResource& record, CBlobList& list);
  // Writes the record (code first) into the empty record and the side resources under
  // record's id into list.
  virtual void Write(CResource& record, CBlobList& list);
  // Copies the masked fields of attributes (style under styleMask only).
  virtual void SetAttributes(std::uint32_t mask, const FormItemAttributes& attributes, std::uint16_t styleMask);
  virtual void GetAttributes(FormItemAttributes& attributes) const;
  // The four-character code of the kind; 0 (logged "[FAIL] bad item type") for another kind.
  FourCharCode GetClassType() const;
  // Whether the item is selected in the designer (and may be).
  bool IsSelected() const { return selected && !excludeFromSelection; }
  // rect with left <= right and top <= bottom.
  void NormaliseRect();

  std::int16_t recordVersion = 1;
  std::int16_t kind = 0;
  bool selected = false;
  std::uint8_t taskFlag = 0, createdFlag = 0;  // designer tasks; never stored
  std::uint8_t excludeFromSelection = 0;
  std::uint8_t firstPageOnly = 0, lastPageOnly = 0, notOnFirstPage = 0, notOnLastPage = 0, invisible = 0;
  std::uint8_t option = 0;
  Rect rect{0, 0, 0, 0};
  COLORREF fillColour = 0, borderColour = 0, textColour = 0;
  std::uint8_t fillOpacity = 100, borderOpacity = 100;  // percent
  std::int8_t lineStyle = kSolidLine;
  float penWidth = 1.0f;
  std::uint8_t cornerRadius = 0;
  std::int16_t font = 1, size = 12, style = 0;
  std::int8_t alignment = 0;
  std::int16_t leading = 0;
  std::string visibility;  // condition; empty: always visible
  Rect savedRect{0, 0, 0, 0};
  std::int16_t savedKind = 0;
  std::int16_t section = 0;  // 1-based; set by the form printer
  std::optional<FormItemHints> hints;
  std::int16_t lineCap = 0, lineJoin = 0;
  float reservedReal = 0;
  std::uint8_t shadow = 0, arrow = 0, doubleArrow = 0;

 protected:
  CFormItem() = default;
  CFormItem(const CFormItem&) = default;
  CFormItem& operator=(const CFormItem&) = default;

  // The hints output of every kind's Print: in spool mode the tip attributes for the next
  // element and a "link" element over the item for a hot link.
  void PrintHints(const FormPrintContext& context);
  // Begins the drop shadow layer (one unit right and down, size 2) over box grown by the
  // pen width.
  void BeginItemShadow(MCanvas& canvas, const Rect& box) const;
  // Creates the item's font (context.fonts) on the canvas with its size and style.
  void CreateItemFont(const FormPrintContext& context);
};

// The name of font number font (1-based) of a layout's font list; "Arial" when the list has
// no such entry.
const std::string& LayoutFontName(const std::vector<std::string>* fonts, std::int16_t font);

// A new item of the kind that code names ('fRCT', 'fLIN', 'fTXT', 'fPCT', 'fLST', 'fFLD'),
// in its starting state, or null for any other code (logged "[ERROR] bad item id").
Owned<CFormItem> new_by_id(FourCharCode code);
// The code of a kind 1..7; 0 for any other.
FourCharCode FormItemCode(std::int16_t kind);
