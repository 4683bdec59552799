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
#include "script/operators.h"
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

  // The number the tree computes to, into out, with no operand and no register value:
  // for trees whose leaves are numbers and names of variables that hold a number as it is
  // read (plain and loop variables), joined by the value operators, And, Or, negation and
  // array elements. The operators are the language's (script/operators.h), so the number
  // is the evaluation's to the bit. False when the tree is of another shape or a leaf holds
  // no number now; the run then had no effect a second evaluation could repeat (it only
  // read names and elements, and an element it made is found again).
  // Where the walk would meet error 5, it refuses too.
  bool EvaluateNumber(CParser* parser, double& out) const;

  // A tree of one number, one name, or one operator on a name and a name or a number,
  // bound to where its numbers are held (BindNumber).
  struct BoundNumber {
    const double* left = nullptr;   // null: the number literal alone
    const double* right = nullptr;  // null: literal
    double literal = 0;
    std::int32_t token = 0;         // 0: the left number alone
    double Value() const {
      const double a = left ? *left : literal;
      return token ? ApplyNumberOperator(token, a, right ? *right : literal) : a;
    }
  };
  // Binds such a tree to the numbers its names hold now; false when the tree is of another
  // shape, a name holds no number as it is read or the walk would meet error 5 (as for
  // EvaluateNumber). bound.Value() is then what
  // EvaluateNumber computes for as long as no name table changes, no variable bound is
  // disposed and none stops holding a number (a run that only stores numbers into
  // variables that hold numbers and runs no other code).
  bool BindNumber(CParser* parser, BoundNumber& bound) const;

  // A tree of one element read, name[index] with an index BindNumber binds, bound to the
  // variable the name finds now and to the numbers of the index's names (BindElement).
  struct BoundElement {
    CVariable* array = nullptr;
    BoundNumber index;
    // Where the element of the index holds its number as it is read (made when the array
    // holds none, as the read makes it); null when the variable holds no array now or the
    // element no number.
    const double* Number() const;
  };
  // Binds such a tree when the name finds a plain variable that holds an array; false
  // otherwise (as BindNumber). bound.Number() then reads what EvaluateNumber reads, under
  // BindNumber's conditions.
  bool BindElement(CParser* parser, BoundElement& bound) const;

  // The number steps of a tree of at most kMaxBoundSteps steps, bound to where its names
  // hold their numbers and to the variables its element reads find (BindSteps).
  static constexpr std::size_t kMaxBoundSteps = 16;
  struct BoundSteps {
    const CExpressionCode* code = nullptr;
    const void* refs[2 * kMaxBoundSteps] = {};  // per step: its name's number or array, its right name's number
    // What EvaluateNumber gives (and refuses) under BindNumber's conditions.
    bool Evaluate(double& out) const { return code->RunBoundSteps(refs, out); }
  };
  // Binds any tree EvaluateNumber computes when every name of it holds a number now and
  // every array read is a plain variable that holds an array; false otherwise.
  bool BindSteps(CParser* parser, BoundSteps& bound) const;

  // A test: comparisons (or the truth) of numbers, names and elements of a name's array by
  // a name's number, joined by And and Or in any nesting, bound to where those numbers are
  // held (BindTest). It answers whether EvaluateNumber's number is other than 0 without
  // making the number: the same reads (right side first, the short circuit's unread),
  // each comparison inline.
  static constexpr std::size_t kMaxBoundTerms = 8;
  struct BoundOperand {
    const double* number = nullptr;  // null: the literal
    CVariable* array = nullptr;      // else the element of this array for the number's key
    double literal = 0;
  };
  struct BoundTerm {
    BoundOperand left;
    BoundOperand right;
    std::uint8_t orders = 0;  // the orders (-1, 0, 1) under which it holds, as bits 0-2; 0: left != 0
    std::int8_t onTrue = 0;   // the next term, or a result (kTestHolds, kTestFails)
    std::int8_t onFalse = 0;
  };
  static constexpr std::int8_t kTestHolds = -1;
  static constexpr std::int8_t kTestFails = -2;
  struct BoundTest {
    BoundTerm terms[kMaxBoundTerms];
    // holds: EvaluateNumber's number is not 0 (NaN counts as true). False where
    // EvaluateNumber refuses, under BindNumber's conditions.
    bool Holds(bool& holds) const;
    // Holds with the elements read by elementNumber(array, key), which finds what
    // ElementNumber (script/element_number.h) finds: for a caller that reads them inline.
    template <class ElementNumberOf>
    bool HoldsWith(const ElementNumberOf& elementNumber, bool& holds) const {
      for (const BoundTerm* term = terms;;) {
        double left = 0;
        double right = 0;
        if (!ReadOperand(term->right, elementNumber, right) || !ReadOperand(term->left, elementNumber, left))
          return false;
        const bool yes =
            term->orders ? (term->orders >> (NumberOrder(left, right) + 1) & 1) != 0 : left != 0;  // NaN is true
        const std::int8_t next = yes ? term->onTrue : term->onFalse;
        if (next < 0) {
          holds = next == kTestHolds;
          return true;
        }
        term = terms + next;
      }
    }

   private:
    // The number an operand gives, into out; false when an element holds none.
    template <class ElementNumberOf>
    static bool ReadOperand(const BoundOperand& operand, const ElementNumberOf& elementNumber, double& out) {
      if (!operand.array) {
        out = operand.number ? *operand.number : operand.literal;
        return true;
      }
      const double* held = elementNumber(operand.array, *operand.number);
      if (!held) return false;
      out = *held;
      return true;
    }
  };
  // Binds a tree of that shape when its names hold numbers now and its arrays are plain
  // variables that hold arrays; false otherwise (as BindSteps).
  bool BindTest(CParser* parser, BoundTest& bound) const;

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
  // Emits the number steps of node (at level) into number register target; false when the
  // tree is not one EvaluateNumber computes.
  bool CompileNumber(const ScriptValue* node, std::int32_t target, std::int32_t level);
  // The parser's nesting is too deep for this tree: the walk meets error 5.
  bool TooDeep(const CParser* parser) const;
  // EvaluateNumber of a tree of one leaf or one operator on two leaves (a name and a name
  // or a number), and of any other.
  bool RunOneNumberStep(CParser* parser, double& out) const;
  bool RunNumberSteps(CParser* parser, double& out) const;
  bool RunBoundSteps(const void* const* refs, double& out) const;
  // The number steps with names and elements read by reads (looked up, or bound in refs).
  template <class Reads>
  bool RunNumberStepsWith(const Reads& reads, const void* const* refs, double& out) const;

  const ScriptValue* mRoot;
  std::vector<Step> mSteps;
  enum class NumberOp : std::uint8_t;
  struct NumberStep;
  // Binds a step of one leaf or one operator on two leaves (as RunOneNumberStep runs it).
  static bool BindStep(CParser* parser, const NumberStep& step, BoundNumber& bound);
  std::vector<NumberStep> mNumberSteps;     // EvaluateNumber's; a refusal first when none
  // A test's terms as BindTest binds them: an operand is a literal (name null), a name, or
  // an element of name's array for index's number.
  struct TestOperand {
    const ScriptValue* name = nullptr;
    const ScriptValue* index = nullptr;
    double literal = 0;
  };
  struct TestTerm {
    TestOperand left;
    TestOperand right;
    std::uint8_t orders = 0;
    std::int8_t onTrue = 0;
    std::int8_t onFalse = 0;
  };
  // Emits the terms of node, which go on at onTrue or onFalse; false when node is no test.
  bool CompileTest(const ScriptValue* node, std::int8_t onTrue, std::int8_t onFalse);
  static bool TestOperandOf(const ScriptValue* node, TestOperand& operand);
  std::vector<TestTerm> mTestTerms;         // BindTest's; empty when the tree is no test
  enum class NumberShape : std::uint8_t { kSteps, kOneStep, kConstant };
  NumberShape mNumberShape = NumberShape::kSteps;
  double mConstant = 0;                     // kConstant: the tree's number
  std::vector<const ScriptValue*> mTexts;   // leaves of joined texts, by runs
  std::vector<ParameterArray> mCells;       // argument cells of the calls
  std::int32_t mRegisters = 1;
  std::int32_t mDepth = 0;                  // levels the tree's run takes below the caller's
  std::int32_t mMaxSlots = 0;               // slots a run may count at most (without calls)
  bool mCalls = false;                      // a call or a walked subtree: slots counted exactly
};
