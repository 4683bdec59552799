#include "export/xml/general_data_xml.h"

#include "documents/global.h"
#include "export/xml/dump_record_fields.h"
#include "storage/xml_writer.h"

void WriteGeneralDataNumbers(XMLWriter& writer) {
  const CGlobal& globals = *gGlobal;
  writer.StartElement("longs");
  for (int i = 0; i < kGlobalLongCount; ++i) writer.WriteInt("int", globals.Long(i));
  writer.EndElement("longs");
  writer.StartElement("shorts");
  for (int i = 0; i < kGlobalShortCount; ++i) writer.WriteInt("short", globals.Short(i));
  writer.EndElement("shorts");
  writer.StartElement("booleans");
  for (int i = 0; i < kGlobalBooleanCount; ++i) writer.WriteUnsigned("boolean", globals.BooleanByte(i));
  writer.EndElement("booleans");
  writer.StartElement("chars");
  for (int i = 0; i < kGlobalCharCount; ++i) writer.WriteInt("char", static_cast<signed char>(globals.Char(i)));
  writer.EndElement("chars");
  writer.StartElement("doubles");
  for (int i = 0; i < kGlobalDoubleCount; ++i) writer.WriteString("double", DumpDoubleText(globals.Double(i)).c_str());
  writer.EndElement("doubles");
}
