#include "script/builtins/script_handler_call.h"

#include "foundation/pstring.h"
#include "script/error_codes.h"
#include "script/identifier.h"
#include "script/lexer_hooks.h"
#include "script/name_table.h"
#include "script/operand_node.h"
#include "script/parser.h"

bool CallScriptHandlerByName(CParser* parser, CNameTable* names, const std::string& name,
                             std::vector<ScriptValue>& args, ScriptValue& result) {
  if (!parser || !names || !gCompiledHandlerRoutine) return false;
  Str255 pname;
  CToPStr(name.c_str(), pname, 255);
  CIdentifier* identifier = CNameTable::Lookup(names, pname, kWholeChain);
  if (!identifier || identifier->mValue.kind != kValueHandler) return false;
  ParameterArray parameters;
  for (ScriptValue& arg : args) parameters.values.push_back(&arg);
  const ScriptValue callee = MakeCalleeDescriptor(kValueHandler, identifier,
                                                  reinterpret_cast<BuiltinRoutine>(gCompiledHandlerRoutine));
  result.SetNumber(1);
  try {
    parser->CallFunction(callee, &parameters, &result);
  } catch (...) {
    // The handler's run has logged its error.
    result.SetError(kErrFunctionParameter);
  }
  for (ScriptValue& arg : args) arg.Clear();
  return true;
}
