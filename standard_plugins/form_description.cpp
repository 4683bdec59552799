#include "standard_plugins/form_description.h"

#include "forms/field_item.h"
#include "forms/line_item.h"
#include "forms/list_item.h"
#include "forms/pict_item.h"
#include "forms/rect_item.h"
#include "forms/text_item.h"
#include "foundation/memory.h"
#include "output/canvas.h"

using nlohmann::json;

namespace {

Rect RectOf(const json& item) {
  const json& r = item.at("rect");
  return Rect{r.at(0).get<std::int32_t>(), r.at(1).get<std::int32_t>(), r.at(2).get<std::int32_t>(),
              r.at(3).get<std::int32_t>()};
}

std::int8_t AlignmentOf(const json& in) {
  const std::string align = in.value("align", "L");
  if (align == "C") return kAlignCentre;
  if (align == "R") return kAlignRight;
  return kAlignLeft;
}

// The look every kind shares: font size and style, alignment, border and fill.
void ApplyLook(const json& in, CFormItem& item) {
  item.rect = RectOf(in);
  item.size = std::int16_t(in.value("size", 10));
  item.style = std::int16_t(in.value("style", 0));
  item.alignment = AlignmentOf(in);
  if (!in.value("border", false)) item.lineStyle = kNoBorder;
  item.fillOpacity = std::uint8_t(in.value("fill", 0));
  item.visibility = in.value("visible", "");
}

void SetFormat(const json& in, std::uint8_t& kind, std::uint8_t& index) {
  const std::string format = in.value("format", "");
  if (format == "date") {
    kind = kFieldFormatDate;
  } else if (format == "number") {
    kind = kFieldFormatNumber;
    index = std::uint8_t(in.value("index", 1));
  } else if (format == "money") {
    kind = kFieldFormatNumber;
    index = std::uint8_t(in.value("index", 7));
  }
}

CFormItem* MakeItem(const json& in, std::string& error) {
  const std::string kind = in.at("kind").get<std::string>();
  if (kind == "text") {
    auto* text = new CTextItem;
    text->text = in.at("text").get<std::string>();
    return text;
  }
  if (kind == "field") {
    auto* field = new CFieldItem;
    field->name = in.value("name", "");
    field->expression = in.at("expression").get<std::string>();
    field->wrap = in.value("wrap", false) ? 1 : 0;
    SetFormat(in, field->formatKind, field->formatIndex);
    return field;
  }
  if (kind == "picture") {
    // The picture's source by name: a barcode, an item image or a built-in picture.
    static const std::pair<const char*, std::uint8_t> kSources[] = {
        {"barcode", kPictureBarcode}, {"image", kPictureProductImage}, {"builtin", kPictureBuiltIn}};
    auto* picture = new CPictItem;
    const std::string from = in.at("from").get<std::string>();
    for (const auto& [name, option] : kSources)
      if (from == name) picture->option = option;
    picture->source = in.at("source").get<std::string>();
    return picture;
  }
  if (kind == "rect") return new CRectItem;
  if (kind == "line") return new CLineItem;
  if (kind == "list") {
    auto* list = new CListItem;
    list->listName = in.value("name", "Lines");
    list->searchFunction = in.value("search", "");
    list->headingHeight = std::int16_t(in.value("heading", 16));
    list->styleFlags = kListFrame | kListColumnLines;
    if (in.contains("source")) {
      list->tableRecords = 1;
      list->sourceTable = std::uint8_t(in.at("source").get<int>());
    }
    list->sortField1 = std::int8_t(in.value("sort", 0));
    for (const json& c : in.at("columns")) {
      CListColumn column;
      column.heading = c.value("heading", "");
      column.name = c.value("name", "");
      column.expression = c.at("expression").get<std::string>();
      column.width = std::int16_t(c.value("width", 80));
      column.alignment = AlignmentOf(c);
      std::uint8_t formatKind = 0, formatIndex = 0;
      SetFormat(c, formatKind, formatIndex);
      column.flags = (std::int32_t(formatKind) << 10) | (std::int32_t(formatIndex) << 12) | (c.value("wrap", false) ? 1 : 0);
      list->columns.push_back(std::move(column));
    }
    list->columnCounter = std::int16_t(list->columns.size() + 1);
    return list;
  }
  error = "unknown item kind " + kind;
  return nullptr;
}

}  // namespace

bool ReadFormDescription(const json& in, FormLayout& layout, std::string& error) {
  const std::string type = in.at("type").get<std::string>();
  if (type.size() != 4) {
    error = "a form type has four characters";
    return false;
  }
  layout.fileType = FourCharCode(std::uint8_t(type[0])) << 24 | FourCharCode(std::uint8_t(type[1])) << 16 |
                    FourCharCode(std::uint8_t(type[2])) << 8 | FourCharCode(std::uint8_t(type[3]));
  layout.formWidth = std::int16_t(in.value("width", 504));
  layout.formHeight = std::int16_t(in.value("height", 720));
  if (in.contains("margins")) {
    const json& m = in.at("margins");
    layout.margins = {std::int16_t(m.at(0).get<int>()), std::int16_t(m.at(1).get<int>()), std::int16_t(m.at(2).get<int>()),
                      std::int16_t(m.at(3).get<int>())};
  }
  layout.chequeStationery = in.value("cheque", false) ? 1 : 0;
  // A sheet of labels: the gaps between labels, their order and the start-label question.
  if (in.contains("labels")) {
    const json& labels = in.at("labels");
    layout.hSpacing = std::int16_t(labels.value("across gap", 0));
    layout.vSpacing = std::int16_t(labels.value("down gap", 0));
    layout.printOrder = std::int16_t(labels.value("down first", false) ? 1 : 0);
    layout.askStartLabel = labels.value("ask start label", false) ? 1 : 0;
  }
  layout.comment = in.value("comment", "");
  layout.fonts = {in.value("font", "Liberation Sans")};
  layout.sections.resize(1);
  for (const json& item : in.at("items")) {
    Owned<CFormItem> made(MakeItem(item, error));
    if (!made) return false;
    ApplyLook(item, *made);
    if (auto* line = dynamic_cast<CLineItem*>(made.get())) {
      const Rect r = line->rect;
      const json& to = item.at("to");
      line->SetEndPoints(r.left, r.top, to.at(0).get<std::int32_t>(), to.at(1).get<std::int32_t>());
      line->lineStyle = kSolidLine;
    }
    if (dynamic_cast<CListItem*>(made.get())) made->lineStyle = kSolidLine;
    // A picture's fill opacity is the picture's own: opaque unless the description says.
    if (dynamic_cast<CPictItem*>(made.get())) made->fillOpacity = std::uint8_t(item.value("fill", 100));
    layout.sections[0].push_back(std::move(made));
  }
  return true;
}
