/*
 * Walks the table by position from 1 to Count() and appends one tab-separated row for each
 * identifier to the caller's string, keeping what the string already holds.
 */
#include "script/name_table_dump.h"

#include <cstdint>

#include "foundation/pstring.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/script_value.h"

namespace {

// Identifier classes above this ("loopcontrol") have no name in the dump.
constexpr std::int32_t kLastDumpedClass = 22;

}  // namespace

void DumpNameTable(const CNameTable& table, std::string& out) {
  if (table.mName[0]) out += "NAMETABLE:\t[" + PStrToString(table.mName) + "]\t\n";
  for (std::int32_t position = 1; position <= table.Count(); ++position) {
    CIdentifier* identifier = table.IdentifierAt(position);
    if (!identifier) continue;
    const std::int32_t identifierClass = identifier->IdentifierClass();
    // Starts as an empty Pascal string, so an identifier that is no variable still gets a complete
    // row with nothing after its second tab.
    Str255 value = {0};
    if (CVariable* variable = identifier->AsVariable()) variable->GetText(value);
    out += PStrToString(identifier->mName);
    out += '\t';
    if (identifierClass >= 0 && identifierClass <= kLastDumpedClass) out += KindName(identifierClass);
    out += '\t';
    out += PStrToString(value);
    out += '\n';
  }
}
