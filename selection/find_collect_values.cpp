/*
 * Builds one joined string from an expression's values over a selection. EvaluateOverSelection
 * drives the records and hands each value to the lambda, which turns it into text and appends it
 * to out.
 */
#include "selection/find_collect_values.h"

#include "selection/compiled_expression.h"
#include "selection/expression_walk.h"

bool FindCollectValues(CSelection* selection, const char* expression, std::int32_t limit, const std::string& delimiter,
                       CNameTable* outerNames, std::string& out) {
  out.clear();
  // A limit of zero or less succeeds with empty text before the expression is looked at.
  if (limit <= 0) return true;
  bool first = true;
  return EvaluateOverSelection(selection, expression, outerNames, limit, "FindCollectValues",
                               [&](ScriptValue& value, CompiledExpression& compiled) {
                                 // Empty values add nothing, not even a delimiter.
                                 const std::string text = compiled.Text(value);
                                 if (text.empty()) return;
                                 if (!first) out += delimiter;
                                 first = false;
                                 out += text;
                               });
}
