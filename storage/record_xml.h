// The record XML writer: the fields of one record as XML elements, one element per field
// named after it, for the journal dump and the exports. Values are the wire texts of the
// field codec (invariant dates and numbers); texts, long texts included, are written as
// text.
#pragma once

#include <cstdint>
#include <string>

struct TableDescriptor;
class XMLWriter;

// Flags of WriteRecordXML.
constexpr std::uint32_t kRecordXMLSkipHidden = 0x1;  // leave out fields flagged hidden

// Writes the fields of a record image (header included, table.RecordLength() bytes) through
// writer: the fields of fieldList (count numbers) or, when it is null, every field; always
// leaving out field 0 (Slot), field 3 (FREE), fields whose names begin with '#', and hidden
// fields when flags ask. Field numbers outside the table are skipped.
void WriteRecordXML(XMLWriter& writer, const TableDescriptor& table, const unsigned char* image,
                    const std::int16_t* fieldList, std::int16_t count, std::uint32_t flags);

// A field or table name made a well-formed XML element name: letters, digits, '_', '-' and
// '.' kept, every other byte below 0x80 made '_', a leading digit, '-' or '.' preceded by
// '_'; "_" for an empty name.
std::string XMLElementName(const unsigned char* pascalName);
