// The run time's direct paths beside the compiled number code (CExpressionCode::
// EvaluateNumber): the variable of an identifier without a cast, and the step of a foreach
// loop without the evaluator.
#pragma once

#include "script/script_value.h"

class CCompiler;
class CIdentifier;
class CVariable;

// The identifier as a variable, or null: CIdentifier::AsVariable without its dynamic_cast
// for the classes of every step (plain variables and range loop variables).
CVariable* VariableOf(CIdentifier* identifier);

// The step of a foreach loop (the call of ForEachNext its condition holds), run directly:
// true with more set when the tree is that call and the loop variable is still an
// iterator; false otherwise (the evaluator then reports error 65).
bool StepLoopDirectly(CCompiler* compiler, const ScriptValue* tree, bool& more);
