// The JSON form of window definitions: the writer (its byte layout is fixed, so it is
// written by hand) and the reader (nlohmann-json, members walked in their order).
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "foundation/exceptions.h"
#include "platform/tsv_table.h"
#include "scriptide/windows/data/edit_type_names_table.h"
#include "scriptide/windows/data/item_flag_words_table.h"
#include "scriptide/windows/data/item_kind_names_table.h"
#include "scriptide/windows/data/sizing_names_table.h"
#include "scriptide/windows/resource_list_bytes.h"
#include "scriptide/windows/window_definition.h"
#include "scriptide/windows/window_definition_readers.h"

using scriptide_windows_data::kItemKindNamesTable;
using scriptide_windows_data::kItemFlagWordsTable;
using scriptide_windows_data::kSizingNamesTable;
using scriptide_windows_data::kEditTypeNamesTable;

namespace {

using Json = nlohmann::ordered_json;

// Record types within a FORM list. The header is stored under id 0 and the items under ids 1, 2, 3
// and so on, in array order.
constexpr FourCharCode kHeaderType = MakeFourCharCode("fhdr");
constexpr FourCharCode kItemType = MakeFourCharCode("fitm");

// A JSON string: the definition escapes, '"' and other control bytes as \u00XX.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : EscapeDefinitionText(text)) {
    if (c == '"') {
      out += "\\\"";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned char>(c));
      out += code;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The key goes out unescaped, so it must hold no quote, backslash or control byte; the callers
// here pass plain literals.
std::string StringMember(std::string_view key, std::string_view value) {
  return "\"" + std::string(key) + "\":" + Quoted(value);
}
std::string NumberMember(std::string_view key, long value) {
  return "\"" + std::string(key) + "\":" + std::to_string(value);
}
// The blanks inside this object belong to the fixed layout, although the members around it are
// written without them.
std::string BoundsMember(const FormRect& r) {
  return "\"bounds\":{ \"left\": " + std::to_string(r.left) + ", \"top\": " + std::to_string(r.top) +
         ", \"right\": " + std::to_string(r.right) + ", \"bottom\": " + std::to_string(r.bottom) + "}";
}

// A value past the end of the table takes the name in row 0, so the lookup stays in range.
std::string SizingName(std::uint8_t value) {
  return kSizingNamesTable.Cell(value < kSizingNamesTable.rows ? value : 0, 1);
}

// Column 0 of the table is a hexadecimal mask and column 1 its word. Words come out in table order
// with | between them, so 0x30 gives the words for 0x10 and 0x20. No flags give an empty string,
// and a bit that no row covers is lost.
std::string FlagWords(std::int16_t flags) {
  std::string words;
  for (std::size_t row = 0; row < kItemFlagWordsTable.rows; ++row) {
    if (!(flags & std::stoi(kItemFlagWordsTable.Cell(row, 0), nullptr, 16))) continue;
    if (!words.empty()) words += "|";
    words += kItemFlagWordsTable.Cell(row, 1);
  }
  return words;
}

// A JSON number truncated toward zero (0 when it does not fit 64 bits).
std::int64_t Truncated(const Json& value) {
  if (value.is_number_unsigned()) return std::int64_t(value.get<std::uint64_t>());
  if (value.is_number_integer()) return value.get<std::int64_t>();
  const double number = value.get<double>();
  // Casting a double outside the 64-bit range is undefined, so the limit lies just below 2^63. NaN
  // fails the comparison and gives 0 too. 12.9 becomes 12 and -0.5 becomes 0.
  return std::fabs(number) < 9.0e18 ? std::int64_t(std::trunc(number)) : 0;
}
// Keeps the low 16 bits instead of clamping: 70000 becomes 4464 and 65535 becomes -1.
std::int16_t Short(const Json& value) { return std::int16_t(std::uint16_t(Truncated(value))); }

// An edge that is missing or not a number keeps the value bounds already had.
void ReadBounds(const Json& object, FormRect& bounds) {
  for (const auto& [key, value] : object.items()) {
    if (!value.is_number()) continue;
    if (key == "left") bounds.left = Short(value);
    else if (key == "right") bounds.right = Short(value);
    else if (key == "top") bounds.top = Short(value);
    else if (key == "bottom") bounds.bottom = Short(value);
  }
}

// Fills item from the members of an item object (values of another kind are ignored).
void FormItemFromJSON(CTemplate& item, const Json& object) {
  // An array element that is no object leaves the item as it was constructed; the caller still
  // goes on to write it under its own id.
  if (!object.is_object()) return;
  for (const auto& [key, value] : object.items()) {
    if (value.is_string()) {
      // A member counts only when both its key and its JSON type match, so "fontsize":"12" has no
      // effect. The string limits are in bytes. Any key that begins with "just" sets the alignment
      // from the first letter, which must be a capital: R gives -1, C gives 1 and everything else
      // 0.
      const std::string text = value.get<std::string>();
      if (key == "kind") item.kind = ItemKindFromName(text);
      else if (key == "itemID") item.itemID = CutUTF8(text, 19);
      else if (key == "groupID") item.groupID = CutUTF8(text, 19);
      else if (key == "title") item.title = CutUTF8(text, 255);
      else if (key == "text") item.text = CutUTF8(text, 255);
      else if (key == "comment") item.comment = CutUTF8(text, 255);
      else if (key == "flags") item.flags = ItemFlagsFromWords(text);
      else if (key == "hSizing") item.hSizing = SizingFromName(text);
      else if (key == "vSizing") item.vSizing = SizingFromName(text);
      else if (key == "type") item.type = EditTypeFromName(text);
      else if (key.compare(0, 4, "just") == 0) item.just = text.starts_with('R') ? -1 : text.starts_with('C') ? 1 : 0;
    } else if (value.is_number()) {
      // Numbers are cut to the width of their field. The layer keeps its low 8 bits unsigned, so
      // 300 becomes 44; the format keeps them signed, so 200 becomes -56.
      if (key == "fontsize") item.fontsize = Short(value);
      else if (key == "fontstyle") item.fontstyle = Short(value);
      else if (key == "framePat") item.framePat = Short(value);
      else if (key == "fillPat") item.fillPat = Short(value);
      else if (key == "titleWidth") item.titleWidth = Short(value);
      else if (key == "fontnum") item.fontnum = Short(value);
      else if (key == "res_id") item.res_id = Short(value);
      else if (key == "format") item.format = std::int8_t(std::uint8_t(Truncated(value)));
      else if (key == "layer") item.layer = std::uint8_t(Truncated(value));
    } else if (value.is_object() && key == "bounds") {
      ReadBounds(value, item.bounds);
    }
  }
}

}  // namespace

// Returns the object without its closing brace, so that FormDefinitionToJSON can append the items
// array and close it.
std::string FormHeaderToJSON(const FormHeader& header) {
  std::string out = "{";
  if (!header.name.empty()) out += StringMember("ID", header.name) + ",";
  if (!header.title.empty()) out += StringMember("title", header.title) + ",";
  // These members are written even when zero. That fixes the commas: an optional member before
  // them brings a trailing comma, the optional comments after them a leading one.
  out += BoundsMember(header.bounds) + "," + NumberMember("kind", header.kind) + "," +
         NumberMember("flags", header.flags) + "," + NumberMember("positioning", header.positioning) + "," +
         NumberMember("numitems", header.numitems);
  if (!header.comments.empty()) out += "," + StringMember("comments", header.comments);
  return out;
}

std::string FormItemToJSON(const CTemplate& item) {
  // The kind less one is the row in the name table, so this check also guards the lookup below.
  // The exception leaves FormDefinitionToJSON as well, and no partial text is returned.
  if (item.kind < 1 || item.kind > kItemKindCount) throw Exception(0, "bad item type");
  std::string out = "{" + StringMember("kind", kItemKindNamesTable.Cell(std::size_t(item.kind - 1), 1));
  // The kind is written first and without condition, so each later member can start with its
  // comma.
  auto add = [&out](const std::string& member) { out += "," + member; };
  if (!item.itemID.empty()) add(StringMember("itemID", item.itemID));
  if (!item.title.empty()) add(StringMember("title", item.title));
  if (!item.text.empty()) add(StringMember("text", item.text));
  if (!item.comment.empty()) add(StringMember("comment", item.comment));
  // Flags and both sizings are written whatever their value. Most other members are left out when
  // empty or zero, and FormItemFromJSON then keeps the item's initial value.
  add(StringMember("flags", FlagWords(item.flags)));
  add(StringMember("hSizing", SizingName(item.hSizing)));
  add(StringMember("vSizing", SizingName(item.vSizing)));
  if (item.kind == 5 && !item.groupID.empty()) add(StringMember("groupID", item.groupID));
  if (item.fontsize) add(NumberMember("fontsize", item.fontsize));
  if (item.fontstyle) add(NumberMember("fontstyle", item.fontstyle));
  add(BoundsMember(item.bounds));
  const bool text = item.kind == 7 || item.kind == 8;
  // Kinds 7 and 8 get this member even for 0. A value outside -1 to 1 is written as "", which
  // reads back as 0.
  if (text) add(StringMember("just", item.just == 0 ? "L" : item.just == -1 ? "R" : item.just == 1 ? "C" : ""));
  if (item.framePat) add(NumberMember("framePat", item.framePat));
  if (item.fillPat) add(NumberMember("fillPat", item.fillPat));
  if (item.format) add(NumberMember("format", item.format));
  // Types 1 to 4 select rows 0 to 3 of the name table. Another non-zero type keeps its member but
  // with an empty name.
  if (item.type && text)
    add(StringMember("type", item.type >= 1 && item.type <= 4 ? kEditTypeNamesTable.Cell(std::size_t(item.type - 1), 1)
                                                               : ""));
  if (item.layer) add(NumberMember("layer", item.layer));
  if (item.kind == 6 && item.titleWidth) add(NumberMember("titleWidth", item.titleWidth));
  if (item.fontnum) add(NumberMember("fontnum", item.fontnum));
  if (item.res_id) add(NumberMember("res_id", item.res_id));
  return out + "}";
}

std::string FormDefinitionToJSON(const std::string& bytes) {
  const FormDefinition definition = ReadFormDefinition(bytes);
  std::string out = FormHeaderToJSON(definition.header) + ",\"items\":[\n";
  for (std::size_t j = 0; j < definition.items.size(); ++j) {
    out += FormItemToJSON(definition.items[j]);
    // One item per line, with a comma after each but the last. Without items the array is just a
    // line break between its brackets.
    out += j + 1 < definition.items.size() ? ",\n" : "\n";
  }
  return out + "]}";
}

void ReadJSONDefinition(std::string_view text, CBlobList& form) {
  try {
    // The last argument turns off the parser's own exceptions; malformed text yields a discarded
    // value instead. The throw that follows ends in the catch below, before any record has been
    // added.
    const Json root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) throw Exception(0, "bad json");
    if (!root.is_object()) return;
    FormHeader header;
    // Header members are only collected during the walk, so those that follow the items in the
    // text count as well.
    for (const auto& [key, value] : root.items()) {
      if (value.is_string()) {
        const std::string string = value.get<std::string>();
        if (key == "ID") header.name = CutUTF8(string, 32);
        else if (key == "title") header.title = CutUTF8(string, 255);
        else if (key == "comments") header.comments = CutUTF8(string, 255);
      } else if (value.is_number()) {
        if (key == "kind") header.kind = Short(value);
        else if (key == "flags") header.flags = Short(value);
        else if (key == "positioning") header.positioning = Short(value);
        else if (key == "numitems") header.numitems = Short(value);
      } else if (value.is_object() && key == "bounds") {
        ReadBounds(value, header.bounds);
      } else if (value.is_array() && key == "items") {
        std::int16_t id = 1;
        for (const Json& element : value) {
          // Ids 1 to 10000 are used. The counter stops at 10001, well inside 16 bits.
          if (id > 10000) break;  // no more items than a resource list holds
          CTemplate item;
          FormItemFromJSON(item, element);
          // The item's bytes are made before the list is touched, so an item that cannot be
          // written adds no record.
          PutResourceBytes(form, kItemType, id++, WriteFormItem(item));
        }
      }
    }
    // Reached only when every item was written, so a list with items but no header comes from a
    // reading that broke off. An object without members still gets here and gives a header with
    // its initial values.
    PutResourceBytes(form, kHeaderType, 0, WriteFormHeader(header));
  } catch (const std::exception&) {
    // The records read before the failure stay.
  }
}
