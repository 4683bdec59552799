/*
 * Turns the table names a script passes into one string of '0' and '1' flags and hands it to
 * RefreshChangedTables in a single call, so a repeated name counts once and a failing argument
 * announces nothing.
 */
#include "script/builtins/change_notice_builtins.h"

#include <cstdint>
#include <string>

#include "foundation/pstring.h"
#include "foundation/types.h"
#include "records/change_notices.h"
#include "records/table_lookup.h"
#include "script/builtins/builtin_args.h"

namespace {
constexpr std::size_t kTableNameMax = 32;
constexpr std::int16_t kNoticeTables = 31;  // one flag per table number 0 to 30
}  // namespace

void IntrinsicNotifyChanged(CParser* parser, ParameterArray* args, ScriptValue*) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  Str255 flags;
  flags[0] = kNoticeTables;
  for (std::int16_t i = 1; i <= kNoticeTables; ++i) flags[i] = '0';
  for (std::int32_t index = 0; index < args->Count(); ++index) {
    std::string name;
    if (!TextArgument(parser, args, index, name)) return;
    Str255 pascal;
    StringToPStr(name, pascal, kTableNameMax);
    const std::int16_t table = FindTableByName(pascal);
    // Byte 0 holds the length, so table 0 sets flags[1] and table 30 sets flags[31]; numbers
    // outside that range are skipped.
    if (table >= 0 && table < kNoticeTables) flags[table + 1] = '1';
  }
  RefreshChangedTables(flags);
}
