// The XML export of a resource list.
#include "storage/blob_list_xml.h"

#include <string>

#include "foundation/base64.h"
#include "foundation/blob_list.h"
#include "foundation/memory.h"
#include "storage/xml_writer.h"

void WriteXML(const CBlobList& list, XMLWriter& writer, FourCharCode leaveOut) {
  for (std::int32_t position = 1; position <= list.Count(); ++position) {
    const CResource* resource = list.ResourceAt(position);
    if (!resource || (leaveOut && resource->type == leaveOut)) continue;
    writer.StartElement("blob");
    // "%c%c%c%c": the four characters, high byte first (a zero byte ends the text).
    const char type[5] = {char(resource->type >> 24), char(resource->type >> 16), char(resource->type >> 8),
                          char(resource->type), 0};
    writer.WriteString("type", type);
    writer.WriteInt("id", resource->id);
    std::string hex;
    if (resource->data && *resource->data) hex = HexEncodeBytes(*resource->data, GetHandleSize(resource->data));
    writer.WriteString("data", hex.c_str());
    writer.EndElement("blob");
  }
}
