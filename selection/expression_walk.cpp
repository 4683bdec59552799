/*
 * Compiles an expression once against the fields of a single record object, then reloads that
 * object at each position of the selection and evaluates again, handing each value to the caller's
 * callback.
 */
#include "selection/expression_walk.h"

#include "foundation/log.h"
#include "foundation/object.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/selection.h"
#include "script/name_table.h"
#include "script/record_evaluation.h"
#include "selection/compiled_expression.h"
#include "selection/record_field_names.h"

bool EvaluateOverSelection(CSelection* selection, const char* expression, CNameTable* outerNames, std::int32_t limit,
                           const char* who, const std::function<void(ScriptValue&, CompiledExpression&)>& visit) {
  // These cases succeed before the expression is compiled, so a malformed one goes unreported
  // here.
  if (!selection || selection->Count() == 0 || limit == 0) return true;
  SavedFlagRestorer noSideEffects;
  Owned<CRecord> record(NewRecordForTable(selection->TableNumber()));
  record->AttachSelection(selection);
  OwnedNames names(new CNameTable(outerNames ? outerNames : gNameTable, "context"));
  AddRecordFields(names.get(), record.get(), false);
  CompiledExpression compiled(names.get());
  if (!compiled.Compile(expression)) return false;
  selection->Tabularise();
  selection->GoToFirst();
  std::int32_t visited = 0;
  // Unreadable records do not use up the limit: with limit 2 and position 0 unreadable, positions
  // 1 and 2 are visited.
  for (std::int32_t i = 0; i < selection->Count() && (limit < 0 || visited < limit); ++i) {
    if (!record->LoadAt(i)) {
      LogMessage("[ERROR] %s: tried to read deleted record", who);
      continue;
    }
    ScriptValue& value = compiled.Evaluate();
    if (value.IsError()) {
      compiled.Release();
      return false;
    }
    visit(value, compiled);
    ++visited;
    // Released only after visit returns, since visit receives the value by reference.
    compiled.Release();
  }
  return true;
}
