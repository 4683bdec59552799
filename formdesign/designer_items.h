// Layout items as the forms designer edits them: their geometry (a line is its two end
// points, every other kind its rectangle), moving and resizing by a handle, new items of
// each drawing tool with the default format, and drawing an item as the designer shows it
// (through the item's own printing, formulas shown as typed). The designer pane and the
// editing tasks use these; none of them keeps state. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "forms/form_item.h"
#include "forms/form_layout.h"
#include "foundation/types.h"

// Drawing tools, numbered as the palette's tool commands (128 + tool).
enum : std::int16_t {
  kArrowTool = 0,
  kTextTool = 1,
  kRectTool = 2,
  kRoundRectTool = 3,
  kLineTool = 4,
  kPictureTool = 5,
  kFieldTool = 6,
  kListTool = 7,
};

// Handle codes of the items' hit tests: rectangle corners and line ends.
enum : std::int16_t {
  kHandleBottomRight = 2,
  kHandleTopLeft = 6,
  kHandleTopRight = 10,
  kHandleBottomLeft = 14,
  kHandleSecondEnd = 18,
  kHandleFirstEnd = 22,
};
// Whether a hit code names a handle.
inline bool IsHandleCode(std::int16_t code) { return (code & 0xFFE3) == 2; }

// The item kind a tool makes (kFormRectItem for both rectangle tools); 0 for the arrow.
std::int16_t ItemKindOfTool(std::int16_t tool);

// An item's geometry: its rectangle as stored and, for a line, its end points.
class CPictItem;
class MCanvas;

struct ItemGeometry {
  Rect rect;
  std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool operator==(const ItemGeometry&) const = default;
};
ItemGeometry GeometryOf(const CFormItem& item);
void SetGeometry(CFormItem& item, const ItemGeometry& geometry);

// The item's rectangle with left <= right and top <= bottom.
Rect ItemBounds(CFormItem& item);
// Moves the item by (dx, dy).
void MoveItem(CFormItem& item, std::int32_t dx, std::int32_t dy);
// The geometry from, with the corner or end that handle names moved by (dx, dy). A handle
// that is not one of the item's own moves the bottom-right corner (a line's second end).
ItemGeometry ResizedGeometry(const CFormItem& item, const ItemGeometry& from, std::int16_t handle, std::int32_t dx,
                             std::int32_t dy);

// A new item of the tool's kind at point, of no size, in its kind's starting state: pen 1,
// fill and border opacity 100; a rounded rectangle has corner radius 8; a list has border
// and vertical lines, a heading row of 16 and one column "Heading 1" / "Column1" (on a
// statement layout its search is "Transaction.Aging = AGING"). Null for the arrow tool.
Owned<CFormItem> NewItemForTool(std::int16_t tool, FourCharCode formType, Point point);
// Gives a new item the default format: the default item's attributes, with no fill, border
// or line style for texts and fields and no fill for lists; visible, without a condition.
void ApplyDefaultFormat(CFormItem& item, const CFormItem& defaultItem);
// The default-format item the designers start with: a text item with pen 1, fill and
// border opacity 100, line style solid and black colours.
Owned<CFormItem> NewDefaultFormatItem();

// What the designer shows of items: formulas as typed (not their values), and the view
// options of the document.
struct DesignerView {
  bool showFormulas = true;
  bool showInvisibles = true;
  bool showConditionalInvisibles = true;
  bool showObjectNumbers = false;
  float zoom = 1.0f;  // the pane's: thin lines stay thin on the screen
};
// Whether the view shows the item at all.
bool ItemShown(const CFormItem& item, const DesignerView& view);
// Draws the item on context.canvas as the designer shows it: its own printing, with a
// text's expressions and a field's expression (or name) shown as typed.
void DrawItemInDesigner(CFormItem& item, std::int32_t objectNumber, const FormPrintContext& context,
                        const DesignerView& view);
// A picture with nothing of its own to show in the designer (every source but a stored or
// built-in picture): its box half filled with the window background, framed
// and crossed by both diagonals in navy, with the source's name in the middle.
void DrawPicturePlaceholder(const CPictItem& picture, MCanvas& canvas);
// The name a placeholder shows: "Company Logo", "Item Image", "Barcode"; "" for another source.
std::string PicturePlaceholderLabel(std::uint8_t option);
// The handles of a selected item on a canvas that draws in pixels, the item's layout
// units scaled by zoom: small filled squares at its corners (a line: at its ends).
void DrawItemHandles(MCanvas& canvas, CFormItem& item, double zoom, Point origin);

// Whether the item holds the text, ignoring letter case: a text's words, a field's name
// or calculation, a list's name, search or column headings and calculations, a picture's
// source, or any item's visibility condition.
bool ItemHoldsText(const CFormItem& item, const std::string& text);

// Pointers to the items of a list, in list order.
std::vector<CFormItem*> ItemPointers(const FormItemList& items);
// The selected items of a list, in list order.
std::vector<CFormItem*> SelectedItems(const FormItemList& items);
// The 1-based position of an item in the list; 0 when it is not there.
std::size_t PositionOf(const FormItemList& items, const CFormItem* item);
// Takes an item out of the list and hands it to the caller; null when it is not there.
Owned<CFormItem> TakeItem(FormItemList& items, const CFormItem* item);
