// XML and JSON exports of a selection: every record an element named after its table, every
// field an element named after the field, the detail lines of transactions inside their
// transaction. Read back by the XML import; the whole-document dump shares the field writer.
#pragma once

#include <cstdint>

#include "foundation/types.h"

class CRecord;
class CSelection;
class CTextFile;
class CTransaction;
class XMLWriter;
struct TableDescriptor;

// Writes records start .. start + limit - 1 of the selection (start below 0 counts as 0,
// limit INT32_MAX means all, the range is cut at the selection's end) to the file, created
// afresh, or to a new temporary 'XML ' file when none is given. Terse: only importable
// fields with values. omitted, when not 0, is written as the root's "omitted" attribute.
// Returns the file written (the caller owns a temporary one), or null when it cannot be
// opened.
CTextFile* ExportSelectionAsXML(CSelection& selection, CTextFile* file, bool terse, std::int32_t start,
                                std::int32_t limit, std::int32_t omitted);

// The same document over the whole selection, converted to JSON with the table's field
// types; returns the file, now holding JSON, or null.
CTextFile* ExportSelectionAsJSON(CSelection& selection, CTextFile* file, bool terse);

// The field elements of one record. parent: the transaction of a detail line (for the
// derived net), else null. skipHidden leaves out fields flagged hidden; importableOnly
// treats fields that an import ignores as system fields (verbose: system="true"; terse:
// left out).
void WriteRecordXMLFields(XMLWriter& writer, CRecord& record, CTransaction* parent, bool skipHidden,
                          bool importableOnly, bool terse);

// Lower-case element names of a table and of one of its fields.
const char* TableElementName(const TableDescriptor& table);
const char* FieldElementName(const TableDescriptor& table, std::int16_t field);
