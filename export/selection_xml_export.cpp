#include "export/selection_xml_export.h"

CTextFile* ExportSelectionAsXML(CSelection&, CTextFile*, bool, std::int32_t, std::int32_t, std::int32_t) {
  return nullptr;
}

CTextFile* ExportSelectionAsJSON(CSelection&, CTextFile*, bool) { return nullptr; }

void WriteRecordXMLFields(XMLWriter&, CRecord&, CTransaction*, bool, bool, bool) {}

const char* TableElementName(const TableDescriptor&) { return ""; }

const char* FieldElementName(const TableDescriptor&, std::int16_t) { return ""; }
