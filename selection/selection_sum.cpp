#include "selection/selection_sum.h"

#include "foundation/log.h"
#include "foundation/object.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/selection.h"
#include "script/name_table.h"
#include "script/record_evaluation.h"
#include "script/value_conversions.h"
#include "selection/compiled_expression.h"
#include "selection/record_field_names.h"

bool DoSum(const char* expression, CSelection* selection, double& sum, CNameTable* outerNames) {
  sum = 0;
  if (!selection || selection->Count() == 0) return true;
  SavedFlagRestorer noSideEffects;
  Owned<CRecord> record(NewRecordForTable(selection->TableNumber()));
  record->AttachSelection(selection);
  OwnedNames names(new CNameTable(outerNames ? outerNames : gNameTable, "context"));
  AddRecordFields(names.get(), record.get(), false);
  CompiledExpression compiled(names.get());
  if (!compiled.Compile(expression)) return false;
  selection->Tabularise();
  selection->GoToFirst();
  for (std::int32_t i = 0; i < selection->Count(); ++i) {
    if (!record->LoadAt(i)) {
      LogMessage("[ERROR] DoSum: tried to read deleted record");
      continue;
    }
    ScriptValue& value = compiled.Evaluate();
    if (value.IsError()) {
      compiled.Release();
      return false;
    }
    ValueToNumber(value);
    if (value.kind == kValueNumber) sum += value.payload.number;
    compiled.Release();
  }
  return true;
}
