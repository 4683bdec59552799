// Compiled expressions: an operand tree turned once into flat register code that computes
// what CParser::EvaluateNode computes for the tree, step for step: the same values by the
// same operator routines, the same names found the same way (FindReferenced, bound while
// the name tables stay as they are), the same errors recorded in the same order and the
// same operand slots counted. Trees evaluated again and again (per record, per loop step)
// skip the walk's recursion, its per-node nesting count and its leaf dispatch.
//
// Levels: the code knows the depth of its tree, so an evaluation that could meet error 5
// (kMaxExpressionNesting) anywhere in it is left to the walk, which meets it where it
// does; otherwise the code keeps the parser's nesting as it is and sets it to a node's own
// level only around what may look at it (calls, computed values, walked subtrees).
// Slots: every leaf counts its slot as the walk does. In a tree without calls a literal
// right operand is counted with its operator, after the left side's slots: the order
// matters only where the slots could run out, and such a run is left to the walk.
//
// What the code does not run itself (a malformed node, a subtree too wide for the
// registers) compiles to a step that walks that subtree; call arguments are walked as the
// walk evaluates them (EvaluateNode each).
//
// Lifetime: the code points into its tree (literals, names, callees, argument cells) and
// must not outlive it or see it changed. It has no cache and no global state: whoever holds
// the tree holds the code beside it and drops the code first (the selection's
// CompiledExpression, the script compiler's instruction), so a freed tree whose address is
// reused can never meet old code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "script/operand_node.h"
#include "script/script_value.h"

class CParser;
class CVariable;

class CExpressionCode {
 public:
  // Compiles the tree at root (null: the walk's value of a missing operand).
  explicit CExpressionCode(const ScriptValue* root);
  ~CExpressionCode();
  CExpressionCode(const CExpressionCode&) = delete;
  CExpressionCode& operator=(const CExpressionCode&) = delete;

  // What parser->EvaluateNode(root) gives: the value in a new operand slot.
  ScriptValue* Evaluate(CParser* parser) const;
  // What parser->EvaluateInto(root, out) gives: the value into out (empty).
  void EvaluateInto(CParser* parser, ScriptValue& out) const;

  const ScriptValue* Root() const { return mRoot; }
  // Steps that walk a subtree instead of running it as code (for tests).
  std::int32_t WalkedSubtrees() const;

 private:
  enum class Op : std::uint8_t;
  struct Step;

  // Emits the steps of node into register target, with registers from free on as
  // temporaries; level is the node's nesting level (the root's is 1).
  void Compile(const ScriptValue* node, std::int32_t target, std::int32_t free, std::int32_t level);
  void CompileNode(const ScriptValue& node, std::int32_t target, std::int32_t free, std::int32_t level);
  Step& Emit(Op op, std::int32_t target, std::int32_t level, const ScriptValue* node);

  const ScriptValue* mRoot;
  std::vector<Step> mSteps;
  std::vector<const ScriptValue*> mTexts;   // leaves of joined texts, by runs
  std::vector<ParameterArray> mCells;       // argument cells of the calls
  std::int32_t mRegisters = 1;
  std::int32_t mDepth = 0;                  // levels the tree's run takes below the caller's
  std::int32_t mMaxSlots = 0;               // slots a run may count at most (without calls)
  bool mCalls = false;                      // a call or a walked subtree: slots counted exactly
};
