/*
 * Evaluates a counter's text with the parser over gNameTable and hands that evaluator to the
 * selection code.
 */
#include "script/count_expression.h"

#include "records/selection.h"
#include "script/parser.h"
#include "script/script_value.h"
#include "script/value_conversions.h"

bool EvaluateCountExpression(const char* text, double* value) {
  if (!text || !*text) return false;
  if (!gNameTable) MakeParser();
  CParser parser;
  ScriptValue result;
  const bool parsed = parser.ParseExpression(text, result, gNameTable);
  if (parsed) ValueToNumber(result);
  const bool number = parsed && result.kind == kValueNumber;
  if (number) *value = result.payload.number;
  // Both releases run on failure too; *value is written only for a number.
  result.Clear();
  parser.ReleaseOperands();
  return number;
}

void InstallScriptCountExpression() { InstallCountExpression(&EvaluateCountExpression); }
