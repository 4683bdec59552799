// Conversion between JSON and XML texts: JSON_AsXML, XML_AsJSON and the JSON export of
// records, which passes the exported table so typed fields become JSON numbers, booleans,
// dates or null.
#pragma once

#include <string>

struct TableDescriptor;

// The XML text as JSON; table null types values by their form alone.
std::string ConvertXMLToJSON(const std::string& xml, const TableDescriptor* table);

// A JSON text (its first object or array, after leading blanks and control characters) as
// the tagged XML document: every item an element whose "type" attribute names its kind
// ("json:object", "json:array", "json:string", "json:number", "json:boolean",
// "json:null") and whose "name" attribute holds its key; just the XML declaration line
// when the text holds no object or array that can be read.
std::string ConvertJSONToXML(const std::string& json);
