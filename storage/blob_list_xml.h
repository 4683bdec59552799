// The XML export of a resource list: every resource, in list order, as a "blob" element
// holding its type, id and data in hexadecimal. Lives beside the XML writer, which writes
// through the text files of the storage layer.
#pragma once

#include "foundation/types.h"

class CBlobList;
class XMLWriter;

// For each resource: StartElement "blob", the elements "type" (the four characters),
// "id" (signed decimal) and "data" (lower-case hexadecimal), EndElement "blob".
// Resources of the type leaveOut (when not 0) are left out.
void WriteXML(const CBlobList& list, XMLWriter& writer, FourCharCode leaveOut = 0);
