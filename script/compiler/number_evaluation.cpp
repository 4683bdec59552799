#include "script/compiler/number_evaluation.h"

#include <typeinfo>

#include "script/compiler/compiler.h"
#include "script/foreach_iterator.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/operand_node.h"
#include "script/operators.h"
#include "script/token_kinds.h"

namespace {

// The variable a reference names now, as the evaluator finds it (the whole chain).
CVariable* Referenced(CCompiler* compiler, const ScriptValue& reference) {
  if (!reference.payload.identifier) return nullptr;
  return VariableOf(FindReferenced(compiler->mNames, reference, kWholeChain));
}

// The number a variable holds when reading it is a plain copy of its value (plain
// variables and loop variables); false for computed classes, whose reading may do more.
bool StoredNumber(CVariable* variable, double& out) {
  if (!variable || variable->mValue.kind != kValueNumber) return false;
  if (!HoldsPlainValue(*variable) && !dynamic_cast<CForLoopIdent*>(variable)) return false;
  out = variable->mValue.payload.number;
  return true;
}

}  // namespace

CVariable* VariableOf(CIdentifier* identifier) {
  if (!identifier) return nullptr;
  if (HoldsPlainValue(*identifier)) return static_cast<CVariable*>(identifier);
  return identifier->AsVariable();
}

bool EvaluateNumberTree(CCompiler* compiler, const ScriptValue* tree, double& out) {
  if (!tree) return false;
  if (tree->kind == kValueNumber) {
    out = tree->payload.number;
    return true;
  }
  if (IsIdentifierReference(*tree)) return StoredNumber(Referenced(compiler, *tree), out);
  if (!IsNode(*tree)) return false;

  const std::int32_t op = NodeOperator(*tree);
  const ScriptValue* left = NodeLeft(*tree);
  const ScriptValue* right = NodeRight(*tree);
  if (IsValueOperator(op)) {
    // Right before left, as the evaluator goes.
    double a = 0;
    double b = 0;
    if (!EvaluateNumberTree(compiler, right, b) || !EvaluateNumberTree(compiler, left, a)) return false;
    out = ApplyNumberOperator(op, a, b);
    return true;
  }
  if (op == kTokenAnd || op == kTokenOr) {
    // Short circuit as the evaluator does: the side that decides gives 0 or 1, else the
    // right side's own number is the result. NaN counts as true.
    double a = 0;
    if (!EvaluateNumberTree(compiler, left, a)) return false;
    const bool leftTrue = a != 0;
    if (op == kTokenAnd && !leftTrue) {
      out = 0;
      return true;
    }
    if (op == kTokenOr && leftTrue) {
      out = 1;
      return true;
    }
    return EvaluateNumberTree(compiler, right, out);
  }
  if (op == kTokenNegate) {
    double a = 0;
    if (!EvaluateNumberTree(compiler, left, a)) return false;
    ScriptValue x;
    x.SetNumber(a);
    out = NegateValue(compiler, &x)->payload.number;
    return true;
  }
  if (op == kTokenOpenBracket) {
    if (!left || !IsIdentifierReference(*left)) return false;
    CVariable* array = Referenced(compiler, *left);
    if (!array || !array->IsArray()) return false;
    double index = 0;
    if (!EvaluateNumberTree(compiler, right, index)) return false;
    return StoredNumber(array->NumberKeyElement(index), out);
  }
  return false;
}

bool StepLoopDirectly(CCompiler* compiler, const ScriptValue* tree, bool& more) {
  if (!tree || !IsNode(*tree) || NodeOperator(*tree) != kTokenCall) return false;
  const ScriptValue* callee = NodeLeft(*tree);
  const ScriptValue* cell = NodeRight(*tree);
  if (!callee || CalleeRoutine(*callee) != &ForEachNext || !cell || !IsNode(*cell) || NodeRight(*cell)) return false;
  const ScriptValue* argument = NodeLeft(*cell);
  if (!argument || argument->kind != kValueLoopControl || !argument->payload.identifier) return false;
  CIdentifier* found = FindReferenced(compiler->mNames, *argument, kWholeChain);
  if (!found) return false;
  auto* iterator = &typeid(*found) == &typeid(CForLoopNumericRangeIdent) ? static_cast<CForLoopIdent*>(found)
                                                                          : dynamic_cast<CForLoopIdent*>(found);
  if (!iterator || found->IdentifierClass() != kClassLoopControl) return false;
  more = iterator->Next();
  return true;
}
