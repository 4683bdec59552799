// The record XML writer over the schema's fields and the field codec's wire texts.
#include "storage/record_xml.h"

#include <cctype>

#include "foundation/types.h"
#include "storage/field_codec.h"
#include "storage/schema.h"
#include "storage/xml_writer.h"

namespace {

void WriteField(XMLWriter& writer, const FieldDescriptor& field, const unsigned char* value) {
  const std::string name = XMLElementName(field.name);
  if (field.type == kTextField) {
    // A long text is its chunks back to back; a short one is one Str255.
    std::string text;
    const int chunks = field.IsLongText() ? field.length / kLongTextChunk : 1;
    for (int chunk = 0; chunk < chunks; ++chunk) {
      const unsigned char* piece = value + chunk * kLongTextChunk;
      const int room = field.IsLongText() ? kLongTextChunk - 1 : field.length - 1;
      const int length = piece[0] < room ? piece[0] : room;
      if (length == 0) break;
      text.append(reinterpret_cast<const char*>(piece + 1), std::size_t(length));
    }
    writer.WriteText(name.c_str(), text.data(), std::int32_t(text.size()));
    return;
  }
  StInvariantDates dates;
  StInvariantNumbers numbers;
  Str255 text;
  text[0] = 0;
  schm_print_wire(field, text, value);
  writer.WriteText(name.c_str(), text + 1, text[0]);
}

bool IsWritten(const FieldDescriptor& field, int number, std::uint32_t flags) {
  if (number == 0 || number == 3) return false;
  if (field.name && field.name[0] > 0 && field.name[1] == '#') return false;
  return !((flags & kRecordXMLSkipHidden) && (field.flags & kFieldHidden));
}

}  // namespace

std::string XMLElementName(const unsigned char* pascalName) {
  std::string name;
  const int length = pascalName ? pascalName[0] : 0;
  for (int i = 1; i <= length; ++i) {
    const unsigned char c = pascalName[i];
    const bool kept = c >= 0x80 || std::isalnum(c) || c == '_' || c == '-' || c == '.';
    name += kept ? char(c) : '_';
  }
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])) || name[0] == '-' || name[0] == '.') {
    name.insert(name.begin(), '_');
  }
  return name;
}

void WriteRecordXML(XMLWriter& writer, const TableDescriptor& table, const unsigned char* image,
                    const std::int16_t* fieldList, std::int16_t count, std::uint32_t flags) {
  const int n = fieldList ? count : table.fieldCount;
  for (int i = 0; i < n; ++i) {
    const int number = fieldList ? fieldList[i] : i;
    if (number < 0 || number >= table.fieldCount) continue;
    const FieldDescriptor& field = table.fields[number];
    if (IsWritten(field, number, flags)) WriteField(writer, field, image + field.offset);
  }
}
