// The run time's fast path for the arithmetic of loops: trees whose leaves are numbers and
// variables that hold numbers, joined by the value operators (+ - * / and comparisons),
// And, Or, negation and array elements, are computed into a double without storing an operand.
// The operators themselves are the language's (script/operators.h), so results agree with
// the evaluator's to the bit. Anything else is left to CParser::EvaluateNode: a tree the
// fast path refuses has had no effect a second evaluation could repeat (it only reads
// names and array elements, and an element it made is found again).
#pragma once

#include "script/script_value.h"

class CCompiler;
class CIdentifier;
class CVariable;

// The identifier as a variable, or null: CIdentifier::AsVariable without its dynamic_cast
// for the classes of every step (plain variables and range loop variables).
CVariable* VariableOf(CIdentifier* identifier);

// The number tree computes to, into out; false when the tree is of another shape or a
// leaf does not hold a number at this moment.
bool EvaluateNumberTree(CCompiler* compiler, const ScriptValue* tree, double& out);

// The step of a foreach loop (the call of ForEachNext its condition holds), run directly:
// true with more set when the tree is that call and the loop variable is still an
// iterator; false otherwise (the evaluator then reports error 65).
bool StepLoopDirectly(CCompiler* compiler, const ScriptValue* tree, bool& more);
