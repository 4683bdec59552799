// The text dump of a name table: one line per identifier (name, class name, value). It is
// the text form of an array value and what the _NTDump built-in answers.
#pragma once

#include <string>

class CNameTable;

// Appends the dump of table to out: a "NAMETABLE:\t[name]\t" line when the table has a
// name, then for each identifier in the table's order its name, a tab, its class name
// (none past "loopcontrol"), a tab, its value as text cut to 255 bytes, and a newline.
void DumpNameTable(const CNameTable& table, std::string& out);
