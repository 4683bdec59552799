// One expression evaluated for each record of a selection in turn, the walk that sums and
// value lists over selections share. The expression runs with the record-evaluation flag
// set: built-ins with side effects refuse to run inside it.
#pragma once

#include <cstdint>
#include <functional>

#include "script/script_value.h"

class CNameTable;
class CSelection;
class CompiledExpression;

// Reads the expression against a record's fields (hidden ones too) under the outer names
// (null: the global names), then evaluates it for at most limit records of the selection
// (negative: all), in its order, and hands each value to visit. A record that cannot be
// read is logged as "[ERROR] <who>: tried to read deleted record" and skipped. False when
// the expression does not read or an evaluation fails (the walk stops there). An empty
// selection visits nothing.
bool EvaluateOverSelection(CSelection* selection, const char* expression, CNameTable* outerNames, std::int32_t limit,
                           const char* who, const std::function<void(ScriptValue&, CompiledExpression&)>& visit);
