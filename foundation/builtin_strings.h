// Built-in string lists: numbered lists of the program's fixed texts (alerts, progress and
// error messages, variable names, sample values), compiled in from foundation/data/*.tsv.
// Strings are fetched as length-prefixed strings by list id and 1-based index.
#pragma once

#include <cstdint>

#include "foundation/types.h"

// One list of the table: string n (zero-terminated UTF-8) is at
// gStringListText + gStringListOffsets[first + n - 1]. Offsets, not pointers: the tables are
// read-only data that the loader does not relocate at start.
struct StringListRow {
  std::int16_t id;
  std::int16_t count;
  std::uint32_t first;
};

// The table of built-in lists (generated at build time), ended by a row whose id is 0.
extern const StringListRow gStringListTable[];
extern const char gStringListText[];
extern const std::uint32_t gStringListOffsets[];

// String index of list id into out, cut to 255 bytes on a UTF-8 boundary. An unknown
// list or an index outside 1 to the list's count gives the empty string.
void GetIndString(Str255 out, std::int16_t id, std::int16_t index);
// The same as a zero-terminated text; "" when absent. The pointer stays valid.
const char* GetIndCString(std::int16_t id, std::int16_t index);
// The number of strings of list id; 0 when there is no such list.
std::int16_t CountIndStrings(std::int16_t id);

void PStrCopy(ConstStr255Param source, StringPtr destination);
// Appends cstring byte by byte, stopping at its end or when the length reaches 255.
void AppendCString(StringPtr text, const char* cstring);

// A row of the icon-name table: a picture name and the resource name of its image.
struct IconNameRow {
  const unsigned char* name;  // length-prefixed; null ends the table
  const char* resourceName;
};
// Installed at start-up by the window framework; null until then.
extern const IconNameRow* IconNameTable;
void InstallIconNames(const IconNameRow* rows);

// The resource name of the icon for a picture name: the table's row (any letter case),
// else "ICON<n>" for a name starting with a digit (in a buffer the next call overwrites),
// else "". Main thread only.
const char* IconNameFor(ConstStr255Param name);
