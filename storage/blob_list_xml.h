// The XML export of a resource list: every resource, in list order, as a "blob" element
// holding its type, id and data in hexadecimal. Lives beside the XML writer, which writes
// through the text files of the storage layer.
#pragma once

class CBlobList;
class XMLWriter;

// For each resource: StartElement "blob", the elements "type" (the four characters),
// "id" (signed decimal) and "data" (lower-case hexadecimal), EndElement "blob".
void WriteXML(const CBlobList& list, XMLWriter& writer);
