// NotifyChanged: a script announces that records of tables changed (typically through a
// route the program does not see, such as an import by another process), so that the open
// lists and windows of those tables refresh and their change counters move on, as for a
// change the server advises (records/change_notices.h RefreshChangedTables).
#pragma once

#include "script/operand_node.h"

class CParser;
struct ScriptValue;

// NotifyChanged(tableName, ...): at least one argument (else 6); each is converted to text
// (at most 32 bytes) and names a table (letter case ignored); unknown names are ignored.
// No result.
void IntrinsicNotifyChanged(CParser* parser, ParameterArray* args, ScriptValue* result);
