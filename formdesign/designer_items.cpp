#include "formdesign/designer_items.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "forms/field_item.h"
#include "forms/line_item.h"
#include "forms/list_item.h"
#include "forms/pict_item.h"
#include "forms/rect_item.h"
#include "forms/text_item.h"
#include "output/canvas.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"

namespace {

constexpr std::uint32_t kAllAttributes = 0xFFFFFFFFu;
constexpr std::int16_t kListBorderAndLines = 66;
constexpr std::int16_t kNewListHeading = 16;
constexpr std::uint8_t kRoundedCorner = 8;
constexpr std::int32_t kHandleHalf = 3;
constexpr COLORREF kWhite = RGBColour(255, 255, 255);
constexpr COLORREF kBlack = RGBColour(0, 0, 0);
// Put before a text that would otherwise be evaluated, so that it shows as typed.
constexpr const char* kShowAsTyped = "\u200B";

// Guillemets shown as single angle quotes: the text keeps its look and nothing in it is
// evaluated.
std::string WithoutEmbeddedExpressions(std::string text) {
  for (auto [from, to] : {std::pair<const char*, const char*>{"\u00AB", "\u2039"}, {"\u00BB", "\u203A"}}) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
      text.replace(at, std::string(from).size(), to);
  }
  return text;
}

std::string AsTyped(const std::string& text) {
  const std::string shown = WithoutEmbeddedExpressions(text);
  return !shown.empty() && shown[0] == '=' ? kShowAsTyped + shown : shown;
}

// A text item drawn in the place and format of item, showing text.
void DrawAsText(CFormItem& item, const std::string& text, std::int32_t objectNumber, const FormPrintContext& context) {
  CTextItem shown;
  FormItemAttributes attributes;
  item.GetAttributes(attributes);
  shown.SetAttributes(kAllAttributes, attributes, 0xFFFF);
  shown.rect = item.rect;
  shown.cornerRadius = item.cornerRadius;
  shown.invisible = 0;
  shown.text = text;
  shown.Print(objectNumber, context);
}

}  // namespace

std::int16_t ItemKindOfTool(std::int16_t tool) {
  switch (tool) {
    case kTextTool: return kFormTextItem;
    case kRectTool:
    case kRoundRectTool: return kFormRectItem;
    case kLineTool: return kFormLineItem;
    case kPictureTool: return kFormPictItem;
    case kFieldTool: return kFormFieldItem;
    case kListTool: return kFormListItem;
    default: return 0;
  }
}

ItemGeometry GeometryOf(const CFormItem& item) {
  ItemGeometry g;
  g.rect = item.rect;
  if (const auto* line = dynamic_cast<const CLineItem*>(&item)) {
    g.x1 = line->x1;
    g.y1 = line->y1;
    g.x2 = line->x2;
    g.y2 = line->y2;
  }
  return g;
}

void SetGeometry(CFormItem& item, const ItemGeometry& geometry) {
  if (auto* line = dynamic_cast<CLineItem*>(&item)) {
    line->SetEndPoints(geometry.x1, geometry.y1, geometry.x2, geometry.y2);
    return;
  }
  item.rect = geometry.rect;
}

Rect ItemBounds(CFormItem& item) {
  Rect r = item.GetRect();
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

void MoveItem(CFormItem& item, std::int32_t dx, std::int32_t dy) {
  ItemGeometry g = GeometryOf(item);
  g.rect = g.rect.Offset(dx, dy);
  g.x1 += dx;
  g.x2 += dx;
  g.y1 += dy;
  g.y2 += dy;
  SetGeometry(item, g);
}

ItemGeometry ResizedGeometry(const CFormItem& item, const ItemGeometry& from, std::int16_t handle, std::int32_t dx,
                             std::int32_t dy) {
  ItemGeometry g = from;
  if (item.kind == kFormLineItem) {
    if (handle == kHandleFirstEnd) {
      g.x1 += dx;
      g.y1 += dy;
    } else {
      g.x2 += dx;
      g.y2 += dy;
    }
    return g;
  }
  switch (handle) {
    case kHandleTopLeft:
      g.rect.left += dx;
      g.rect.top += dy;
      break;
    case kHandleTopRight:
      g.rect.right += dx;
      g.rect.top += dy;
      break;
    case kHandleBottomLeft:
      g.rect.left += dx;
      g.rect.bottom += dy;
      break;
    default:
      g.rect.right += dx;
      g.rect.bottom += dy;
      break;
  }
  return g;
}

Owned<CFormItem> NewItemForTool(std::int16_t tool, FourCharCode formType, Point point) {
  const std::int16_t kind = ItemKindOfTool(tool);
  if (kind == 0) return nullptr;
  Owned<CFormItem> item = new_by_id(FormItemCode(kind));
  if (!item) return nullptr;
  item->penWidth = 1.0f;
  item->fillOpacity = item->borderOpacity = 100;
  item->rect = {point.x, point.y, point.x, point.y};
  if (auto* line = dynamic_cast<CLineItem*>(item.get())) line->SetEndPoints(point.x, point.y, point.x, point.y);
  if (tool == kRoundRectTool) item->cornerRadius = kRoundedCorner;
  if (auto* list = dynamic_cast<CListItem*>(item.get())) {
    list->styleFlags = kListBorderAndLines;
    list->headingHeight = kNewListHeading;
    list->columnCounter = 0;
    CListColumn column;
    list->NameNewColumn(column);
    column.elastic = 1;
    list->columns.push_back(column);
    if (formType == MakeFourCharCode("STMT")) list->searchFunction = "Transaction.Aging = AGING";
  }
  return item;
}

void ApplyDefaultFormat(CFormItem& item, const CFormItem& defaultItem) {
  FormItemAttributes format;
  defaultItem.GetAttributes(format);
  if (item.kind == kFormTextItem || item.kind == kFormFieldItem) {
    format.fillOpacity = format.borderOpacity = 0;
    format.lineStyle = kNoBorder;
  }
  if (item.kind == kFormListItem) format.fillOpacity = 0;
  format.invisible = 0;
  format.excludeFromSelection = 0;
  item.SetAttributes(kAllAttributes, format, 0xFFFF);
  item.invisible = 0;
  item.visibility.clear();
}

Owned<CFormItem> NewDefaultFormatItem() {
  Owned<CFormItem> item(new CTextItem);
  item->penWidth = 1.0f;
  item->fillOpacity = item->borderOpacity = 100;
  item->lineStyle = kSolidLine;
  item->fillColour = kWhite;
  item->borderColour = item->textColour = kBlack;
  return item;
}

bool ItemShown(const CFormItem& item, const DesignerView& view) {
  if (item.invisible && !view.showInvisibles) return false;
  if (!item.visibility.empty() && !view.showConditionalInvisibles) return false;
  return true;
}

void DrawItemInDesigner(CFormItem& item, std::int32_t objectNumber, const FormPrintContext& context,
                        const DesignerView& view) {
  if (auto* text = dynamic_cast<CTextItem*>(&item)) {
    DrawAsText(item, AsTyped(text->text), objectNumber, context);
    return;
  }
  if (auto* field = dynamic_cast<CFieldItem*>(&item)) {
    const std::string shown = view.showFormulas || field->name.empty() ? field->expression : field->name;
    DrawAsText(item, kShowAsTyped + WithoutEmbeddedExpressions(shown), objectNumber, context);
    return;
  }
  if (auto* list = dynamic_cast<CListItem*>(&item)) {
    list->DrawInDesigner(context, view.showFormulas, view.zoom, list->editing ? list->selectedColumn : -1);
    return;
  }
  if (auto* picture = dynamic_cast<CPictItem*>(&item)) {
    if (!picture->source.empty() && picture->source[0] == '=') {
      DrawAsText(item, AsTyped(picture->source), objectNumber, context);
      return;
    }
    // A stored picture and a built-in one show themselves; a placeholder stands for every
    // other source.
    const bool stored = picture->option == kPictureImported && !picture->imageBytes.empty();
    if (stored || picture->option == kPictureBuiltIn) item.Print(objectNumber, context);
    if (!stored && picture->option != kPictureBuiltIn && context.canvas)
      DrawPicturePlaceholder(*picture, *context.canvas);
    return;
  }
  item.Print(objectNumber, context);
}

std::string PicturePlaceholderLabel(std::uint8_t option) {
  switch (option) {
    case kPictureCompanyLogo: return "Company Logo";
    case kPictureProductImage: return "Item Image";
    case kPictureBarcode: return "Barcode";
    default: return "";
  }
}

void DrawPicturePlaceholder(const CPictItem& picture, MCanvas& canvas) {
  const Rect b{std::min(picture.rect.left, picture.rect.right), std::min(picture.rect.top, picture.rect.bottom),
               std::max(picture.rect.left, picture.rect.right), std::max(picture.rect.top, picture.rect.bottom)};
  const std::uint32_t background = gWindowSystem ? gWindowSystem->GetSysColor(COLOR_BTNFACE) & 0xFFFFFF : RGBColour(240, 240, 240);
  canvas.SetForeColour(background, 0.5f);
  canvas.FillRect(b);
  const double pen = canvas.SetPenWidth(0.25f);
  canvas.SetForeColour(RGBColour(0, 0, 128), 1.0f);
  canvas.FrameRect(b);
  canvas.MoveTo(b.left, b.top);
  canvas.LineTo(b.right, b.bottom);
  canvas.MoveTo(b.left, b.bottom);
  canvas.LineTo(b.right, b.top);
  canvas.SetPenWidth(float(pen));
  const std::string label = PicturePlaceholderLabel(picture.option);
  if (label.empty()) return;
  canvas.CreateFont("Verdana", 12, 0);
  canvas.SetForeColour(RGBColour(0, 0, 0), 1.0f);
  const std::int32_t middle = (b.top + b.bottom) / 2;
  canvas.DrawText(label.c_str(), std::int16_t(label.size()), {b.left, middle - 8, b.right, middle + 8}, 'C');
}

void DrawItemHandles(MCanvas& canvas, CFormItem& item, double zoom, Point origin) {
  auto at = [&](std::int32_t x, std::int32_t y) {
    const std::int32_t px = std::int32_t(std::lround(x * zoom)) - origin.x;
    const std::int32_t py = std::int32_t(std::lround(y * zoom)) - origin.y;
    canvas.FillRect({px - kHandleHalf, py - kHandleHalf, px + kHandleHalf + 1, py + kHandleHalf + 1});
  };
  canvas.SetForeColour(kBlack, 1.0f);
  if (const auto* line = dynamic_cast<const CLineItem*>(&item)) {
    at(line->x1, line->y1);
    at(line->x2, line->y2);
    return;
  }
  const Rect r = ItemBounds(item);
  at(r.left, r.top);
  at(r.right, r.top);
  at(r.left, r.bottom);
  at(r.right, r.bottom);
}

bool ItemHoldsText(const CFormItem& item, const std::string& text) {
  const auto holds = [&text](const std::string& in) {
    return std::search(in.begin(), in.end(), text.begin(), text.end(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           }) != in.end();
  };
  if (text.empty()) return false;
  if (holds(item.visibility)) return true;
  if (const auto* t = dynamic_cast<const CTextItem*>(&item)) return holds(t->text);
  if (const auto* f = dynamic_cast<const CFieldItem*>(&item)) return holds(f->name) || holds(f->expression);
  if (const auto* p = dynamic_cast<const CPictItem*>(&item)) return holds(p->source);
  if (const auto* l = dynamic_cast<const CListItem*>(&item)) {
    if (holds(l->listName) || holds(l->searchFunction)) return true;
    for (const CListColumn& column : l->columns)
      if (holds(column.heading) || holds(column.expression) || holds(column.name)) return true;
  }
  return false;
}

std::vector<CFormItem*> ItemPointers(const FormItemList& items) {
  std::vector<CFormItem*> out;
  out.reserve(items.size());
  for (const Owned<CFormItem>& item : items) out.push_back(item.get());
  return out;
}

std::vector<CFormItem*> SelectedItems(const FormItemList& items) {
  std::vector<CFormItem*> out;
  for (const Owned<CFormItem>& item : items)
    if (item->IsSelected()) out.push_back(item.get());
  return out;
}

std::size_t PositionOf(const FormItemList& items, const CFormItem* item) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].get() == item) return i + 1;
  return 0;
}

Owned<CFormItem> TakeItem(FormItemList& items, const CFormItem* item) {
  const std::size_t position = PositionOf(items, item);
  if (position == 0) return nullptr;
  Owned<CFormItem> taken = std::move(items[position - 1]);
  items.erase(items.begin() + std::ptrdiff_t(position - 1));
  return taken;
}
