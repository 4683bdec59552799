#include "export/xml/schema_xml_dump.h"

#include <cstdlib>
#include <string>

#include "export/xml/data/schema_type_names_table.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "records/schema_tables.h"
#include "storage/schema.h"
#include "storage/text_file.h"
#include "storage/xml_writer.h"

using export_xml_data::kSchemaTypeNamesTable;

namespace {

// The tables of the current format: 0 to 30.
constexpr std::int16_t kDumpedTables = 31;
// Flags of a field that may be changed: only when its condition holds (0x400), by scripts
// only (0x200, 0x1000).
constexpr std::uint16_t kMutableIf = 0x400;
constexpr std::uint16_t kScriptOnlyFlags = 0x200 | 0x1000;

std::string Lower(ConstStr255Param name) {
  std::string text = name ? PStrToString(name) : std::string();
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

std::string TypeName(std::int16_t type) {
  const TsvTable& data = kSchemaTypeNamesTable;
  for (std::size_t row = 0; row < data.rows; ++row)
    if (std::atoi(data.Cell(row, 0)) == type) return data.Cell(row, 1);
  return {};
}

void Attribute(XMLWriter& writer, const char* name, const std::string& value) {
  Str255 text;
  StringToPStr(value, text);
  writer.AddPStrAttribute(name, text);
}

}  // namespace

bool DumpSchemaXML(CTextFile& file) {
  XMLWriter writer(&file, true, true, true);
  const SchemaDescriptor& schema = CurrentSchema();
  writer.StartElement("tables");
  for (std::int16_t t = 0; t < kDumpedTables && t < schema.tableCount; ++t) {
    const TableDescriptor& table = schema.tables[t];
    writer.StartElement("table");
    writer.WriteInt("file_num", t);
    writer.WriteString("name", Lower(table.name).c_str());
    writer.StartElement("fields");
    for (std::int16_t f = 1; f < table.fieldCount; ++f) {
      const FieldDescriptor& field = table.fields[f];
      const std::string name = Lower(field.name);
      if (f == 3 || (!name.empty() && name[0] == '#')) continue;
      Attribute(writer, "name", name);
      Attribute(writer, "type", TypeName(field.type));
      if (field.flags & (kMutableIf | kScriptOnlyFlags))
        Attribute(writer, "mutable", std::string(field.flags & kMutableIf ? "conditionally" : "freely") +
                                         (field.flags & kScriptOnlyFlags ? ", script-only" : ""));
      if (field.type == kTextField) Attribute(writer, "size", std::to_string(field.length));
      if (field.IsUnsigned()) Attribute(writer, "unsigned", "true");
      if (field.IsIndexed()) Attribute(writer, "indexed", "true");
      writer.WriteEmptyElement("field");
    }
    writer.EndElement("fields");
    writer.EndElement("table");
  }
  writer.EndElement("tables");
  return file.Flush() == noErr;
}
