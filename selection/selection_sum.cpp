/*
 * Adds up an expression's value over a selection through the shared record walk.
 */
#include "selection/selection_sum.h"

#include "foundation/decimal_sum.h"
#include "script/value_conversions.h"
#include "selection/expression_walk.h"

bool DoSum(const char* expression, CSelection* selection, double& sum, CNameTable* outerNames) {
  CDecimalSum total;
  const bool summed =
      EvaluateOverSelection(selection, expression, outerNames, -1, "DoSum", [&](ScriptValue& value, CompiledExpression&) {
        ValueToNumber(value);
        // Values that are still not numbers after conversion are left out of the total.
        if (value.kind == kValueNumber) total.Add(value.payload.number);
      });
  sum = total.Total();
  return summed;
}
