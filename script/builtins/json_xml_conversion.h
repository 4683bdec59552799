// Conversion between JSON and XML texts: JSON_AsXML, XML_AsJSON and the JSON export of
// records, which passes the exported table so typed fields become JSON numbers, booleans,
// dates or null.
#pragma once

#include <string>

struct TableDescriptor;

// The XML text as JSON; table null types values by their form alone.
std::string ConvertXMLToJSON(const std::string& xml, const TableDescriptor* table);
