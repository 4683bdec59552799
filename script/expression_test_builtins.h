// A few built-in functions for the tests and the fuzz target of the expression language
// (the function library registers the real ones): a built-ins adder for SetAddBuiltinsHook
// that puts them beside the built-in constants.
#pragma once

#include <cmath>

#include "foundation/pstring.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/operand_node.h"
#include "script/parser.h"

namespace expression_test {

// Calls made to Touch since the fixture started.
inline int gTouchCalls = 0;

inline void AbsRoutine(CParser*, ParameterArray* parameters, ScriptValue* result) {
  if (parameters->Count() != 1) return;
  ScriptValue* argument = (*parameters)[0];
  ValueToNumber(*argument);
  result->SetNumber(std::fabs(argument->payload.number));
}
inline void RandomRoutine(CParser*, ParameterArray*, ScriptValue* result) {
  static int next = 0;
  result->SetNumber(++next);
}
// The number of arguments it was given.
inline void CountRoutine(CParser*, ParameterArray* parameters, ScriptValue* result) {
  result->SetNumber(parameters->Count());
}
// Counts its calls; answers 1.
inline void TouchRoutine(CParser*, ParameterArray*, ScriptValue* result) {
  ++gTouchCalls;
  result->SetNumber(1);
}
// Leaves the result as the caller started it.
inline void SilentRoutine(CParser*, ParameterArray*, ScriptValue*) {}
// Records error 32.
inline void FailRoutine(CParser* parser, ParameterArray*, ScriptValue*) { parser->SetError(kErrFunctionParameter); }

inline void AddFunction(CNameTable* table, const char* name, BuiltinRoutine routine) {
  Str255 pname;
  CToPStr(name, pname);
  CVariable* function = NewIdentifier(pname, kValueFunction);
  function->mValue = MakeCalleeDescriptor(kValueFunction, function, routine);
  function->mFixed = true;
  table->Insert(function);
}

inline void AddTestBuiltins(CNameTable* table) {
  AddBuiltinConstants(table);
  AddFunction(table, "Abs", AbsRoutine);
  AddFunction(table, "Random", RandomRoutine);
  AddFunction(table, "Count", CountRoutine);
  AddFunction(table, "Touch", TouchRoutine);
  AddFunction(table, "Silent", SilentRoutine);
  AddFunction(table, "Fail", FailRoutine);
}

}  // namespace expression_test
