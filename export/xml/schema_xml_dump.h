// The schema dump: every table of the current record schema with its number, its name and
// its fields (name, type and what a user or script may rely on: whether and how the field
// may be changed, its text length, unsigned, indexed), as XML. The names are the element
// names that the XML imports and exports use, in lower case.
#pragma once

class CTextFile;

// Writes the dump into the text file (open for writing); false when a write failed.
bool DumpSchemaXML(CTextFile& file);
