#include "script/compiler/number_evaluation.h"

#include <typeinfo>

#include "script/compiler/compiler.h"
#include "script/foreach_iterator.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/operand_node.h"
#include "script/token_kinds.h"

CVariable* VariableOf(CIdentifier* identifier) {
  if (!identifier) return nullptr;
  if (HoldsPlainValue(*identifier)) return static_cast<CVariable*>(identifier);
  return identifier->AsVariable();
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
