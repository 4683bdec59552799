#include "forms/item_expressions.h"

#include "foundation/log.h"
#include "script/parser.h"
#include "script/record_evaluation.h"
#include "script/script_value.h"
#include "script/value_conversions.h"

std::string ExpressionValueText(const std::string& expression, CNameTable* names) {
  SavedFlagRestorer noSideEffects;
  CParser parser;
  ScriptValue value;
  parser.ParseExpression(expression.c_str(), value, names);
  std::string text;
  if (value.IsError() || parser.mError != kScriptNoError)
    LogMessage("[ERROR] Error in expression: %s", expression.c_str());
  else
    text = ValueToStdString(parser.Modes(), value);
  value.Clear();
  parser.ReleaseOperands();
  return text;
}

std::string TextOrExpressionValue(const std::string& text, CNameTable* names) {
  if (text.empty() || text[0] != '=') return text;
  return ExpressionValueText(text.substr(1), names);
}
