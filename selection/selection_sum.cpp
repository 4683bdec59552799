#include "selection/selection_sum.h"

#include "script/value_conversions.h"
#include "selection/expression_walk.h"

bool DoSum(const char* expression, CSelection* selection, double& sum, CNameTable* outerNames) {
  sum = 0;
  return EvaluateOverSelection(selection, expression, outerNames, -1, "DoSum", [&](ScriptValue& value, CompiledExpression&) {
    ValueToNumber(value);
    if (value.kind == kValueNumber) sum += value.payload.number;
  });
}
