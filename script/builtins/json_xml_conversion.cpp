#include "script/builtins/json_xml_conversion.h"

std::string ConvertXMLToJSON(const std::string&, const TableDescriptor*) { return {}; }
