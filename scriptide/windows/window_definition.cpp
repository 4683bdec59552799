// The FORM container of a definition, the vocabularies of items (data/*.tsv) and the
// reader that chooses between the JSON and the text form.
#include "scriptide/windows/window_definition.h"

#include <cstdio>

#include "foundation/exceptions.h"
#include "foundation/str_case.h"
#include "platform/tsv_table.h"
#include "scriptide/windows/data/edit_type_names_table.h"
#include "scriptide/windows/data/item_flag_words_table.h"
#include "scriptide/windows/data/item_kind_names_table.h"
#include "scriptide/windows/data/sizing_names_table.h"
#include "scriptide/windows/resource_list_bytes.h"
#include "scriptide/windows/window_definition_readers.h"

using scriptide_windows_data::kItemKindNamesTable;
using scriptide_windows_data::kItemFlagWordsTable;
using scriptide_windows_data::kSizingNamesTable;
using scriptide_windows_data::kEditTypeNamesTable;

namespace {

constexpr FourCharCode kFormType = MakeFourCharCode("form");
constexpr FourCharCode kHeaderType = MakeFourCharCode("fhdr");
constexpr FourCharCode kItemType = MakeFourCharCode("fitm");

// The 1-based row of name in a table's name column, ignoring ASCII case; 0 when absent.
std::size_t RowOfName(const TsvTable& table, std::string_view name) {
  // Counting from 1 leaves 0 free to mean "not found".
  for (std::size_t row = 0; row < table.rows; ++row)
    if (StrCaseEqual(table.Cell(row, 1), name)) return row + 1;
  return 0;
}

}  // namespace

// Items are numbered from 1 in vector order, but numitems is written as the header has it, not
// counted here. ReadFormDefinition goes by that number, so the caller must keep it equal to
// items.size(): with 3 items and numitems 2, the third is stored but not read back.
std::string FormDefinitionBytes(const FormDefinition& definition) {
  OwnedBlobList form;
  if (definition.hasHeader) PutResourceBytes(form.list, kHeaderType, 0, WriteFormHeader(definition.header));
  std::int16_t id = 1;
  for (const CTemplate& item : definition.items) PutResourceBytes(form.list, kItemType, id++, WriteFormItem(item));
  return ResourceListBytes(form.list, kFormType);
}

FormDefinition ReadFormDefinition(const std::string& bytes) {
  FormDefinition definition;
  OwnedBlobList form;
  if (ReadResourceListBytes(bytes, form.list) != noErr) return definition;
  if (form.list.FindResource(kHeaderType, 0)) {
    definition.hasHeader = true;
    definition.header = ReadFormHeader(ResourceBytes(form.list, kHeaderType, 0));
  }
  // Without a header numitems is still 0 and no item is read. The first missing id ends the loop:
  // with 1, 2 and 4 present only two items are taken, which keeps items[i] equal to 'fitm' i + 1.
  for (std::int16_t id = 1; id <= definition.header.numitems; ++id) {
    if (!form.list.FindResource(kItemType, id)) break;
    definition.items.push_back(ReadFormItem(ResourceBytes(form.list, kItemType, id)));
  }
  return definition;
}

// The row number is the kind itself, so the row order of the table is part of the record format:
// moving a row changes what stored numbers mean.
std::int16_t ItemKindFromName(std::string_view name) {
  const std::size_t row = RowOfName(kItemKindNamesTable, name);
  if (row == 0) throw Exception(0, "bad item type");
  return std::int16_t(row);
}

std::int16_t ItemFlagsFromWords(std::string_view text) {
  std::int16_t flags = 0;
  // Column 0 holds the bit value as hexadecimal text and column 1 the word. The bits of all words
  // found are joined, so their order and the separators between them do not matter.
  for (std::size_t row = 0; row < kItemFlagWordsTable.rows; ++row)
    if (text.find(kItemFlagWordsTable.Cell(row, 1)) != std::string_view::npos)
      flags |= std::int16_t(std::stoi(kItemFlagWordsTable.Cell(row, 0), nullptr, 16));
  return flags;
}

std::uint8_t SizingFromName(std::string_view name) {
  const std::size_t row = RowOfName(kSizingNamesTable, name);
  // Sizing values count from 0: the first row gives 0, the same as an unknown name, and the third
  // gives 2.
  return row == 0 ? 0 : std::uint8_t(row - 1);
}

std::int8_t EditTypeFromName(std::string_view name) {
  const std::size_t row = RowOfName(kEditTypeNamesTable, name);
  // Edit types count from 1, so the row is used as it is; an unknown name gets the type of the
  // first row.
  return row == 0 ? 1 : std::int8_t(row);
}

FormRect ParseBoundsText(std::string_view text) {
  // sscanf needs a terminating zero, which a string_view does not promise.
  const std::string copy(text);
  int left = 0, top = 0, right = 0, bottom = 0;
  // A blank in the format matches any amount of white space, even none, so "[1,2,3,4]" is read
  // like "[ 1, 2, 3, 4]".
  if (std::sscanf(copy.c_str(), "[ %d, %d, %d, %d]", &left, &top, &right, &bottom) != 4)
    throw Exception(0, "bad rect");
  return FormRect{std::int16_t(left), std::int16_t(top), std::int16_t(right), std::int16_t(bottom)};
}

std::string EscapeDefinitionText(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      // Doubling the backslash keeps a typed backslash and n apart from an escaped line feed when
      // the text is read back.
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out;
}

std::string UnescapeDefinitionText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[i + 1];
      // 0 marks a pair that is no escape; it is kept as it stands, so \q stays \q, and so does a
      // lone backslash at the end.
      const char plain = next == '\\' ? '\\' : next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : 0;
      if (plain) {
        out += plain;
        // Steps over the second character so it cannot start another escape: two backslashes and
        // an n give one backslash and an n, not a line feed.
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  // The cut comes after unescaping, so the 255 bytes count real characters' bytes and not their
  // escapes; this is what a length byte can hold.
  return CutUTF8(std::move(out), 255);
}

std::string WindowDefinitionFromText(std::string_view text) {
  OwnedBlobList form;
  // The very first character decides, so a blank before the brace already makes the text neither
  // form, and the result is a list without records.
  if (!text.empty() && text.front() == '{') {
    ReadJSONDefinition(text, form.list);
  } else if (text.substr(0, 4) == "fhdr") {
    ReadLineDefinition(text, form.list);
  }
  return ResourceListBytes(form.list, kFormType);
}
