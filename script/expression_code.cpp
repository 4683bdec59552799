// Compiled expressions: the compiler from operand trees to register steps and the loop
// that runs them. See expression_code.h for what must agree with the tree walk.
#include "script/expression_code.h"

#include <algorithm>
#include <new>
#include <typeinfo>

#include "foundation/log.h"

#include "script/element_number.h"
#include "script/foreach_iterator.h"
#include "script/identifier.h"
#include "script/local_slots.h"
#include "script/name_table.h"
#include "script/operators.h"
#include "script/parser.h"
#include "script/token_kinds.h"
#include "script/value_conversions.h"

namespace {

// Registers a run keeps on the stack; a subtree that needs more is walked.
constexpr std::int32_t kMaxRegisters = 24;

// A value the tree holds that reading copies as bytes (nothing owned).
bool IsByteLiteral(const ScriptValue* node) {
  return node && (node->kind == kValueNumber || node->kind == kValueDate);
}

// The argument cells of a call, or false when the list is not one (the walk then meets the
// broken invariant itself).
bool ArgumentCells(const ScriptValue* first, ParameterArray& cells) {
  for (const ScriptValue* cell = first; cell; cell = NodeRight(*cell)) {
    if (!IsNode(*cell) || NodeOperator(*cell) != kTokenComma || !NodeLeft(*cell)) return false;
    cells.values.push_back(NodeLeft(*cell));
  }
  return true;
}

// The deepest level below the caller's that the walk of node's tree enters, node being at
// level (the code runs the same tree, so this is how deep it may go); calls count to their
// own level, their arguments nest from there in the walk, which checks them itself. Past
// the nesting limit the count stops: any deeper tree is too deep alike.
std::int32_t TreeDepth(const ScriptValue* node, std::int32_t level) {
  if (!node || !IsNode(*node) || level > kMaxExpressionNesting) return level;
  const std::int32_t op = NodeOperator(*node);
  if (op == kTokenCall) return level;
  std::int32_t deepest = TreeDepth(NodeLeft(*node), level + 1);
  const ScriptValue* right = NodeRight(*node);
  if (op == kTokenRange && right && IsNode(*right)) {
    deepest = std::max({deepest, TreeDepth(NodeLeft(*right), level + 1), TreeDepth(NodeRight(*right), level + 1)});
  } else if (right) {
    deepest = std::max(deepest, TreeDepth(right, level + 1));
  }
  return deepest;
}

// Clear, with nothing to release for a number or a date.
inline void Drop(ScriptValue& value) {
  if (value.kind != kValueEmpty && value.kind != kValueNumber && value.kind != kValueDate) return value.Clear();
  value.kind = kValueEmpty;
  value.payload.bits = 0;
}

// A leaf read by the step of the operator above it: a number or date the tree holds, or a
// name.
bool IsPlainLeaf(const ScriptValue* node) {
  return node && (IsByteLiteral(node) || IsIdentifierReference(*node));
}

// Reads such a leaf into out (empty) as the walk reads it; a computed value is read at the
// leaf's own level (base + level).
inline void ReadPlainLeaf(CParser* parser, const ScriptValue& leaf, std::int32_t base, std::int32_t level,
                          ScriptValue& out) {
  if (leaf.kind == kValueNumber || leaf.kind == kValueDate) {
    out = leaf;
    return;
  }
  CIdentifier* found = FindReferenced(parser->mNames, leaf, kWholeChain);
  const std::int32_t kind = found ? found->mValue.kind : kValueEmpty;
  if ((kind == kValueNumber || kind == kValueDate) && HoldsPlainValue(*found)) {
    out = found->mValue;  // what reading a number or date copies
    return;
  }
  parser->mNesting = base + level;
  ReadFoundValue(parser, found, leaf, out);
  parser->mNesting = base;
}

// ValueToNumber, with a number left as it is at once.
inline void ToNumber(ScriptValue& value) {
  if (value.kind != kValueNumber) ValueToNumber(value);
}

// SetNumber, with a number only given its new value.
inline void SetNumber(ScriptValue& value, double number) {
  if (value.kind == kValueNumber)
    value.payload.number = number;
  else
    value.SetNumber(number);
}

// A value operator on two values, as the walk applies it: the result ends in left, right
// is left empty.
inline void ApplyOperator(CParser* parser, std::int32_t op, ScriptValue& left, ScriptValue& right) {
  if (left.kind == kValueNumber && right.kind == kValueNumber) {
    left.payload.number = ApplyNumberOperator(op, left.payload.number, right.payload.number);
    return;
  }
  if (ApplyBinaryOperator(parser, op, &left, &right) == &right) right.MoveTo(left);
  Drop(right);
}

// Number registers of EvaluateNumber; a deeper tree is evaluated as values.
constexpr std::int32_t kMaxNumberRegisters = 16;

// A leaf EvaluateNumber reads as a name.
bool IsNumberName(const ScriptValue* node) { return node && IsIdentifierReference(*node); }

// NumberOfName past the frame slot: the name searched for (kept out of line, so that the
// slot's path stays short).
[[gnu::noinline]] const double* SearchedNumber(CParser* parser, const ScriptValue& leaf) {
  return StoredNumberOf(FindReferenced(parser->mNames, leaf, kWholeChain));
}

// Where a name's variable holds its number as it is read; null when it holds none. A local
// in its slot of frame (the search's own, when not null) is found in place.
inline const double* NumberOfName(CParser* parser, const LocalFrame* frame, const ScriptValue& leaf) {
  if (CIdentifier* local = frame ? FrameSlot(*frame, leaf) : nullptr;
      local && local->mValue.kind == kValueNumber && HoldsPlainValue(*local))
    return &local->mValue.payload.number;
  return SearchedNumber(parser, leaf);
}

// The number a name's variable holds as it is read, into out; false when it holds none.
inline bool ReadNumberName(CParser* parser, const LocalFrame* frame, const ScriptValue& leaf, double& out) {
  const double* number = NumberOfName(parser, frame, leaf);
  if (!number) return false;
  out = *number;
  return true;
}

// The plain variable an identifier is when it holds an array (its elements are what
// NumberKeyElement finds); null for anything else.
CVariable* PlainArray(CIdentifier* found) {
  if (!found || &typeid(*found) != &typeid(CVariable) || found->mValue.kind != kValueArray) return nullptr;
  return static_cast<CVariable*>(found);
}

// The number of the element of the array the name holds for the number key, into key;
// false when the name holds no array or the element no number. A local array is found in
// its slot of frame (the search's own, when not null).
[[gnu::noinline]] bool ReadElementNumber(CParser* parser, const LocalFrame* frame, const ScriptValue& arrayName,
                                         double& key) {
  CIdentifier* found = frame ? FrameSlot(*frame, arrayName) : nullptr;
  if (!found) found = FindReferenced(parser->mNames, arrayName, kWholeChain);
  if (!found) return false;
  // A plain variable is its own variable and an array when it holds one.
  const bool plain = &typeid(*found) == &typeid(CVariable);
  CVariable* array = plain ? static_cast<CVariable*>(found) : found->AsVariable();
  if (!array || !(plain ? array->mValue.kind == kValueArray : array->IsArray())) return false;
  const double* number = ElementNumber(array, key);
  if (!number) return false;
  key = *number;
  return true;
}

bool IsComparison(std::int32_t op) { return (op >= kTokenEqual && op <= kTokenGreater) || op == kTokenExactEqual; }

// The terms a test of node takes (the leaves of its And and Or).
std::size_t TestTermCount(const ScriptValue* node) {
  const std::int32_t op = node && IsNode(*node) ? NodeOperator(*node) : 0;
  if (op != kTokenAnd && op != kTokenOr) return 1;
  return TestTermCount(NodeLeft(*node)) + TestTermCount(NodeRight(*node));
}

}  // namespace

enum class CExpressionCode::NumberOp : std::uint8_t {
  kRefuse,           // the tree is not a number tree
  kEnd,
  kLiteral,          // target = literal
  kName,             // target = the name's number
  kNameLiteral,      // target = the name's number <token> literal
  kNameName,         // target = the name's number <token> right's (right read first)
  kOperator,         // target = target <token> the next register
  kOperatorLiteral,  // target = target <token> literal
  kAndOr,            // the left side decided: 0 or 1 and on at jump; else on with the right
  kNegate,
  kElement,          // target = the number of the element of the name's array for target
  kNameElement,      // target = the number of the element of the name's array for right's
  kOperatorName,     // target = target <token> the name's number
};

struct CExpressionCode::NumberStep {
  NumberOp op = NumberOp::kRefuse;
  std::uint8_t target = 0;
  std::int32_t token = 0;
  std::int32_t jump = 0;
  const ScriptValue* name = nullptr;
  const ScriptValue* right = nullptr;
  double literal = 0;
};

enum class CExpressionCode::Op : std::uint8_t {
  kEnd,
  kLiteral,       // a number or date the step holds
  kCopy,          // a copy of the leaf (texts, handles, tables, arrays, errors)
  kName,          // the value of a reference leaf
  kLoopField,     // a loop variable's field
  kWalk,          // the tree walk of the node
  kOperator,      // target = target <token> other
  kOperatorLiteral,  // target = target <token> the step's literal (counted here: roomy runs only)
  kOperatorLeaves,   // target = the node's left leaf <token> its right leaf, read right first
  kJoinTexts,     // the node's stored texts joined, then on at jump; else on with the next step
  kCompareTexts,  // the node's two stored texts compared, then on at jump; else the next step
  kAndOr,         // the left side decided: 0 or 1 (or its error) and on at jump; else clear
  kToNumber,
  kNot,
  kNegate,
  kRange,         // target within other (lower) and third (upper)
  kCall,          // the callee leaf and cells token
  kFindArray,     // the array variable into other's payload; none: counted, on at jump
  kElement,       // its element for the index in target
};

struct CExpressionCode::Step {
  Op op = Op::kEnd;
  std::uint8_t target = 0;
  std::uint8_t other = 0;
  std::uint8_t third = 0;
  std::int32_t token = 0;  // operator, texts' first index and count, cells' index
  std::int32_t level = 0;  // the node's nesting level below the caller's
  std::int32_t jump = 0;
  const ScriptValue* node = nullptr;
  const ScriptValue* right = nullptr;  // kOperatorLeaves: the right leaf (node: the left one)
  ScriptValue literal;
};

CExpressionCode::CExpressionCode(const ScriptValue* root) : mRoot(root) {
  mDepth = TreeDepth(root, 1);
  // Leaves met out of the walk's order (kOperatorLiteral) would change where a call sees
  // the slots stand: a tree with calls or walked subtrees counts each slot in turn.
  for (bool fuse : {true, false}) {
    mSteps.clear();
    mTexts.clear();
    mCells.clear();
    mRegisters = 1;
    mMaxSlots = 0;
    mCalls = !fuse;
    Compile(root, 0, 1, 1);
    Emit(Op::kEnd, 0, 0, nullptr);
    bool walks = false;
    for (const Step& step : mSteps) walks = walks || step.op == Op::kCall || step.op == Op::kWalk;
    if (!walks) break;
  }
  if (CompileNumber(root, 0, 1)) {
    mNumberSteps.emplace_back().op = NumberOp::kEnd;
    const NumberOp first = mNumberSteps[0].op;
    if (mNumberSteps.size() == 2 && first == NumberOp::kLiteral)
      mNumberShape = NumberShape::kConstant;
    else if (mNumberSteps.size() == 2 && (first == NumberOp::kName || first == NumberOp::kNameLiteral ||
                                          first == NumberOp::kNameName))
      mNumberShape = NumberShape::kOneStep;
    mConstant = mNumberSteps[0].literal;
    if (!CompileTest(root, kTestHolds, kTestFails)) mTestTerms.clear();
  } else {
    mNumberSteps.clear();
    mNumberSteps.emplace_back();  // a refusal
  }
}

CExpressionCode::~CExpressionCode() = default;

CExpressionCode::Step& CExpressionCode::Emit(Op op, std::int32_t target, std::int32_t level, const ScriptValue* node) {
  Step& step = mSteps.emplace_back();
  step.op = op;
  step.target = static_cast<std::uint8_t>(target);
  step.level = level;
  step.node = node;
  return step;
}

void CExpressionCode::Compile(const ScriptValue* node, std::int32_t target, std::int32_t free, std::int32_t level) {
  mRegisters = std::max(mRegisters, target + 1);
  if (!node) {
    Emit(Op::kWalk, target, level, nullptr);
    return;
  }
  switch (node->kind) {
    case kValueNumber:
    case kValueDate:
      Emit(Op::kLiteral, target, level, node).literal = *node;
      ++mMaxSlots;
      return;
    case kValueText:
    case kValueHandle:
    case kValueTable:
    case kValueArray:
    case kValueError:
      Emit(Op::kCopy, target, level, node);
      ++mMaxSlots;
      return;
    case kValueLoopFieldReference:
      Emit(node->payload.identifier ? Op::kLoopField : Op::kWalk, target, level, node);
      ++mMaxSlots;
      return;
    case kValueTreeNode:
      // Deeper than the limit the code never runs (the walk meets error 5 first).
      if (free + 3 < kMaxRegisters && level <= kMaxExpressionNesting) return CompileNode(*node, target, free, level);
      break;
    default:
      if (IsIdentifierReference(*node)) {
        Emit(Op::kName, target, level, node);
        ++mMaxSlots;
        return;
      }
      break;
  }
  Emit(Op::kWalk, target, level, node);
}

void CExpressionCode::CompileNode(const ScriptValue& node, std::int32_t target, std::int32_t free, std::int32_t level) {
  const std::int32_t op = NodeOperator(node);
  const ScriptValue* left = NodeLeft(node);
  const ScriptValue* right = NodeRight(node);
  const auto here = [this] { return static_cast<std::int32_t>(mSteps.size()); };
  if (IsValueOperator(op)) {
    // The walk's shortcuts for stored texts first; when one declines, the usual way.
    std::int32_t shortcut = -1;
    const ScriptValue* leaves[kMaxJoinedTexts];
    if (const std::int32_t count = op == kTokenPlus ? CollectJoinedTexts(node, leaves) : 0) {
      shortcut = here();
      Emit(Op::kJoinTexts, target, level, &node).token = static_cast<std::int32_t>(mTexts.size()) << 8 | count;
      mTexts.insert(mTexts.end(), leaves, leaves + count);
    } else if (ComparesStoredTexts(op, left, right)) {
      shortcut = here();
      Emit(Op::kCompareTexts, target, level, &node).token = op;
    }
    if (!mCalls && IsByteLiteral(right)) {
      Compile(left, target, free, level + 1);
      Step& step = Emit(Op::kOperatorLiteral, target, level, &node);
      step.token = op;
      step.literal = *right;
      ++mMaxSlots;
    } else if (IsPlainLeaf(left) && IsPlainLeaf(right)) {
      // Both leaves in one step, read in the walk's order.
      Step& step = Emit(Op::kOperatorLeaves, target, level + 1, left);
      step.right = right;
      step.other = static_cast<std::uint8_t>(free);
      step.token = op;
      mRegisters = std::max(mRegisters, free + 1);
      mMaxSlots += 2;
    } else {
      Compile(right, free, free + 1, level + 1);
      Compile(left, target, free + 1, level + 1);
      Step& step = Emit(Op::kOperator, target, level, &node);
      step.other = static_cast<std::uint8_t>(free);
      step.token = op;
    }
    if (shortcut >= 0) mSteps[static_cast<std::size_t>(shortcut)].jump = here();
    return;
  }
  switch (op) {
    case kTokenAnd:
    case kTokenOr: {
      Compile(left, target, free, level + 1);
      const std::int32_t decide = here();
      Emit(Op::kAndOr, target, level, &node).token = op;
      Compile(right, target, free, level + 1);
      Emit(Op::kToNumber, target, level, &node);
      mSteps[static_cast<std::size_t>(decide)].jump = here();
      return;
    }
    case kTokenNot:
    case kTokenNegate:
      Compile(left, target, free, level + 1);
      Emit(op == kTokenNot ? Op::kNot : Op::kNegate, target, level, &node);
      return;
    case kTokenRange:
      if (!right || !IsNode(*right) || NodeOperator(*right) != kTokenRangeTo) break;
      Compile(NodeRight(*right), free + 1, free + 2, level + 1);
      Compile(NodeLeft(*right), free, free + 2, level + 1);
      Compile(left, target, free + 2, level + 1);
      {
        Step& step = Emit(Op::kRange, target, level, &node);
        step.other = static_cast<std::uint8_t>(free);
        step.third = static_cast<std::uint8_t>(free + 1);
      }
      return;
    case kTokenCall: {
      ParameterArray cells;
      if (!left || !ArgumentCells(right, cells)) break;
      Emit(Op::kCall, target, level, left).token = static_cast<std::int32_t>(mCells.size());
      mCells.push_back(std::move(cells));
      return;
    }
    case kTokenOpenBracket: {
      if (!left || !IsIdentifierReference(*left)) break;
      const std::int32_t find = here();
      Emit(Op::kFindArray, target, level, left).other = static_cast<std::uint8_t>(free);
      Compile(right, target, free + 1, level + 1);
      Emit(Op::kElement, target, level, &node).other = static_cast<std::uint8_t>(free);
      ++mMaxSlots;
      mSteps[static_cast<std::size_t>(find)].jump = here();
      mRegisters = std::max(mRegisters, free + 1);
      return;
    }
    default:
      break;
  }
  Emit(Op::kWalk, target, level, &node);
}

bool CExpressionCode::CompileNumber(const ScriptValue* node, std::int32_t target, std::int32_t level) {
  // Deeper than the nesting limit the walk meets error 5 wherever it starts.
  if (!node || target + 1 >= kMaxNumberRegisters || level > kMaxExpressionNesting) return false;
  const auto emit = [this, target](NumberOp op, std::int32_t token = 0) -> NumberStep& {
    NumberStep& step = mNumberSteps.emplace_back();
    step.op = op;
    step.target = static_cast<std::uint8_t>(target);
    step.token = token;
    return step;
  };
  if (node->kind == kValueNumber) {
    emit(NumberOp::kLiteral).literal = node->payload.number;
    return true;
  }
  if (IsNumberName(node)) {
    emit(NumberOp::kName).name = node;
    return true;
  }
  if (!IsNode(*node)) return false;
  const std::int32_t op = NodeOperator(*node);
  const ScriptValue* left = NodeLeft(*node);
  const ScriptValue* right = NodeRight(*node);
  const bool literalRight = right && right->kind == kValueNumber;
  if (IsValueOperator(op)) {
    if (IsNumberName(left) && literalRight) {
      NumberStep& step = emit(NumberOp::kNameLiteral, op);
      step.name = left;
      step.literal = right->payload.number;
      return true;
    }
    if (IsNumberName(left) && IsNumberName(right)) {
      NumberStep& step = emit(NumberOp::kNameName, op);
      step.name = left;
      step.right = right;
      return true;
    }
    if (literalRight) {
      if (!CompileNumber(left, target, level + 1)) return false;
      emit(NumberOp::kOperatorLiteral, op).literal = right->payload.number;
      return true;
    }
    // A name on the right is read after the left side: reading names changes nothing.
    if (IsNumberName(right)) {
      if (!CompileNumber(left, target, level + 1)) return false;
      emit(NumberOp::kOperatorName, op).name = right;
      return true;
    }
    // Right before left, as the evaluator goes.
    if (!CompileNumber(right, target + 1, level + 1) || !CompileNumber(left, target, level + 1)) return false;
    emit(NumberOp::kOperator, op);
    return true;
  }
  switch (op) {
    case kTokenAnd:
    case kTokenOr: {
      if (!CompileNumber(left, target, level + 1)) return false;
      const std::size_t decide = mNumberSteps.size();
      emit(NumberOp::kAndOr, op);
      if (!CompileNumber(right, target, level + 1)) return false;
      mNumberSteps[decide].jump = static_cast<std::int32_t>(mNumberSteps.size());
      return true;
    }
    case kTokenNegate:
      if (!CompileNumber(left, target, level + 1)) return false;
      emit(NumberOp::kNegate);
      return true;
    case kTokenOpenBracket:
      if (!IsNumberName(left)) return false;
      if (IsNumberName(right)) {
        NumberStep& step = emit(NumberOp::kNameElement);
        step.name = left;
        step.right = right;
        return true;
      }
      if (!CompileNumber(right, target, level + 1)) return false;
      emit(NumberOp::kElement).name = left;
      return true;
    default:
      return false;
  }
}

bool CExpressionCode::CompileTest(const ScriptValue* node, std::int8_t onTrue, std::int8_t onFalse) {
  const std::int32_t op = node && IsNode(*node) ? NodeOperator(*node) : 0;
  if (op == kTokenAnd || op == kTokenOr) {
    // The left side goes on with the right one where it does not decide.
    const auto next = static_cast<std::int8_t>(mTestTerms.size() + TestTermCount(NodeLeft(*node)));
    return CompileTest(NodeLeft(*node), op == kTokenAnd ? next : onTrue, op == kTokenOr ? next : onFalse) &&
           CompileTest(NodeRight(*node), onTrue, onFalse);
  }
  if (mTestTerms.size() >= kMaxBoundTerms) return false;
  TestTerm term;
  term.onTrue = onTrue;
  term.onFalse = onFalse;
  if (IsComparison(op)) {
    if (!TestOperandOf(NodeLeft(*node), term.left) || !TestOperandOf(NodeRight(*node), term.right)) return false;
    for (const std::int16_t order : {-1, 0, 1})
      if (RelationHolds(op, order)) term.orders = static_cast<std::uint8_t>(term.orders | 1 << (order + 1));
  } else if (!TestOperandOf(node, term.left)) {
    return false;
  }
  mTestTerms.push_back(term);
  return true;
}

bool CExpressionCode::TestOperandOf(const ScriptValue* node, TestOperand& operand) {
  if (!node) return false;
  if (node->kind == kValueNumber) {
    operand.literal = node->payload.number;
    return true;
  }
  if (IsNumberName(node)) {
    operand.name = node;
    return true;
  }
  if (!IsNode(*node) || NodeOperator(*node) != kTokenOpenBracket || !IsNumberName(NodeLeft(*node)) ||
      !IsNumberName(NodeRight(*node)))
    return false;
  operand.name = NodeLeft(*node);
  operand.index = NodeRight(*node);
  return true;
}

bool CExpressionCode::TooDeep(const CParser* parser) const {
  return parser->mNesting + mDepth > kMaxExpressionNesting;
}

bool CExpressionCode::EvaluateNumber(CParser* parser, double& out) const {
  if (TooDeep(parser)) return false;
  switch (mNumberShape) {
    case NumberShape::kConstant:
      out = mConstant;
      return true;
    case NumberShape::kOneStep:
      return RunOneNumberStep(parser, out);
    default:
      return RunNumberSteps(parser, out);
  }
}

bool CExpressionCode::BindNumber(CParser* parser, BoundNumber& bound) const {
  bound = BoundNumber();
  if (TooDeep(parser)) return false;
  if (mNumberShape == NumberShape::kConstant) {
    bound.literal = mConstant;
    return true;
  }
  return mNumberShape == NumberShape::kOneStep && BindStep(parser, mNumberSteps.front(), bound);
}

bool CExpressionCode::BindStep(CParser* parser, const NumberStep& step, BoundNumber& bound) {
  bound = BoundNumber();
  bound.literal = step.literal;
  if (step.op == NumberOp::kLiteral) return true;
  const LocalFrame* frame = OwnFrame(parser->mNames);
  if (!(bound.left = NumberOfName(parser, frame, *step.name))) return false;
  if (step.op == NumberOp::kName) return true;
  bound.token = step.token;
  return step.op == NumberOp::kNameLiteral || (bound.right = NumberOfName(parser, frame, *step.right));
}

bool CExpressionCode::BindElement(CParser* parser, BoundElement& bound) const {
  bound = BoundElement();
  if (TooDeep(parser)) return false;
  // An element of a name's number, the end.
  if (mNumberSteps.size() == 2 && mNumberSteps[0].op == NumberOp::kNameElement) {
    bound.array = PlainArray(FindReferenced(parser->mNames, *mNumberSteps[0].name, kWholeChain));
    return bound.array && (bound.index.left = NumberOfName(parser, OwnFrame(parser->mNames), *mNumberSteps[0].right));
  }
  // The index's one step, the element step, the end.
  if (mNumberSteps.size() != 3 || mNumberSteps[1].op != NumberOp::kElement) return false;
  const NumberOp first = mNumberSteps[0].op;
  if (first != NumberOp::kLiteral && first != NumberOp::kName && first != NumberOp::kNameLiteral &&
      first != NumberOp::kNameName)
    return false;
  bound.array = PlainArray(FindReferenced(parser->mNames, *mNumberSteps[1].name, kWholeChain));
  return bound.array && BindStep(parser, mNumberSteps[0], bound.index);
}

const double* CExpressionCode::BoundElement::Number() const { return ElementNumber(array, index.Value()); }

bool CExpressionCode::BindTest(CParser* parser, BoundTest& bound) const {
  if (mTestTerms.empty() || TooDeep(parser)) return false;
  const LocalFrame* frame = OwnFrame(parser->mNames);
  const auto bind = [parser, frame](const TestOperand& operand, BoundOperand& to) {
    to = BoundOperand();
    to.literal = operand.literal;
    if (!operand.name) return true;
    if (!operand.index) return (to.number = NumberOfName(parser, frame, *operand.name)) != nullptr;
    to.array = PlainArray(FindReferenced(parser->mNames, *operand.name, kWholeChain));
    return to.array && (to.number = NumberOfName(parser, frame, *operand.index)) != nullptr;
  };
  for (std::size_t at = 0; at < mTestTerms.size(); ++at) {
    const TestTerm& term = mTestTerms[at];
    BoundTerm& to = bound.terms[at];
    if (!bind(term.left, to.left) || !bind(term.right, to.right)) return false;
    to.orders = term.orders;
    to.onTrue = term.onTrue;
    to.onFalse = term.onFalse;
  }
  return true;
}

bool CExpressionCode::BoundTest::Holds(bool& holds) const {
  return HoldsWith([](CVariable* array, double key) { return ElementNumber(array, key); }, holds);
}

[[gnu::noinline]] const double* ElementVariableNumber(CVariable* array, double key) {
  return StoredNumberOf(array->NumberKeyElement(key));
}

bool CExpressionCode::RunOneNumberStep(CParser* parser, double& out) const {
  const NumberStep& step = mNumberSteps.front();
  const LocalFrame* frame = OwnFrame(parser->mNames);
  switch (step.op) {
    case NumberOp::kName:
      return ReadNumberName(parser, frame, *step.name, out);
    case NumberOp::kNameLiteral:
      if (!ReadNumberName(parser, frame, *step.name, out)) return false;
      out = ApplyNumberOperator(step.token, out, step.literal);
      return true;
    default: {  // kNameName
      double right = 0;
      if (!ReadNumberName(parser, frame, *step.right, right) || !ReadNumberName(parser, frame, *step.name, out))
        return false;
      out = ApplyNumberOperator(step.token, out, right);
      return true;
    }
  }
}

namespace {

// Names and elements of number steps read by looking them up.
struct LookedUpReads {
  CParser* parser;
  const LocalFrame* frame;
  bool Name(const ScriptValue& name, const void* const*, std::size_t, double& out) const {
    return ReadNumberName(parser, frame, name, out);
  }
  bool Element(const ScriptValue& arrayName, const void* const*, std::size_t, double& key) const {
    return ReadElementNumber(parser, frame, arrayName, key);
  }
};

// Names and elements of number steps read where they were bound (BindSteps).
struct BoundReads {
  static bool Name(const ScriptValue&, const void* const* refs, std::size_t at, double& out) {
    out = *static_cast<const double*>(refs[at]);
    return true;
  }
  static bool Element(const ScriptValue&, const void* const* refs, std::size_t at, double& key) {
    const double* number = ElementNumber(static_cast<CVariable*>(const_cast<void*>(refs[at])), key);
    if (!number) return false;
    key = *number;
    return true;
  }
};

}  // namespace

bool CExpressionCode::RunNumberSteps(CParser* parser, double& out) const {
  // Reading numbers changes no table: the frame holds for the run.
  return RunNumberStepsWith(LookedUpReads{parser, OwnFrame(parser->mNames)}, nullptr, out);
}

bool CExpressionCode::RunBoundSteps(const void* const* refs, double& out) const {
  return RunNumberStepsWith(BoundReads(), refs, out);
}

bool CExpressionCode::BindSteps(CParser* parser, BoundSteps& bound) const {
  bound = BoundSteps();
  if (TooDeep(parser) || mNumberSteps.size() > kMaxBoundSteps) return false;
  const LocalFrame* frame = OwnFrame(parser->mNames);
  for (std::size_t at = 0; at < mNumberSteps.size(); ++at) {
    const NumberStep& step = mNumberSteps[at];
    const void** refs = bound.refs + 2 * at;
    switch (step.op) {
      case NumberOp::kRefuse:
        return false;
      case NumberOp::kNameName:
        if (!(refs[1] = NumberOfName(parser, frame, *step.right))) return false;
        [[fallthrough]];
      case NumberOp::kName:
      case NumberOp::kNameLiteral:
        if (!(refs[0] = NumberOfName(parser, frame, *step.name))) return false;
        break;
      case NumberOp::kNameElement:
        if (!(refs[1] = NumberOfName(parser, frame, *step.right))) return false;
        [[fallthrough]];
      case NumberOp::kElement: {
        if (!(refs[0] = PlainArray(FindReferenced(parser->mNames, *step.name, kWholeChain)))) return false;
        break;
      }
      case NumberOp::kOperatorName:
        if (!(refs[0] = NumberOfName(parser, frame, *step.name))) return false;
        break;
      default:
        break;
    }
  }
  bound.code = this;
  return true;
}

template <class Reads>
bool CExpressionCode::RunNumberStepsWith(const Reads& reads, const void* const* refs, double& out) const {
  double r[kMaxNumberRegisters];
  const NumberStep* const steps = mNumberSteps.data();
  // at: the step's place, by which reads find its bound names and array in refs (null:
  // looked up).
  std::size_t at = 0;
  for (const NumberStep* step = steps;; ++step, ++at) {
    double& target = r[step->target];
    switch (step->op) {
      case NumberOp::kRefuse:
        return false;
      case NumberOp::kEnd:
        out = r[0];
        return true;
      case NumberOp::kLiteral:
        target = step->literal;
        break;
      case NumberOp::kName:
        if (!reads.Name(*step->name, refs, 2 * at, target)) return false;
        break;
      case NumberOp::kNameLiteral:
        if (!reads.Name(*step->name, refs, 2 * at, target)) return false;
        target = ApplyNumberOperator(step->token, target, step->literal);
        break;
      case NumberOp::kNameName: {
        double other = 0;
        if (!reads.Name(*step->right, refs, 2 * at + 1, other) || !reads.Name(*step->name, refs, 2 * at, target)) return false;
        target = ApplyNumberOperator(step->token, target, other);
        break;
      }
      case NumberOp::kOperator:
        target = ApplyNumberOperator(step->token, target, r[step->target + 1]);
        break;
      case NumberOp::kOperatorLiteral:
        target = ApplyNumberOperator(step->token, target, step->literal);
        break;
      case NumberOp::kAndOr: {
        // Short circuit: the side that decides gives 0 or 1, else the right side's own
        // number is the result. NaN counts as true.
        const bool leftTrue = target != 0;
        if (leftTrue == (step->token == kTokenOr)) {
          target = leftTrue ? 1 : 0;
          at = static_cast<std::size_t>(step->jump) - 1;
          step = steps + at;
        }
        break;
      }
      case NumberOp::kNegate:
        target = -target;
        break;
      case NumberOp::kElement:
        if (!reads.Element(*step->name, refs, 2 * at, target)) return false;
        break;
      case NumberOp::kNameElement:
        if (!reads.Name(*step->right, refs, 2 * at + 1, target) || !reads.Element(*step->name, refs, 2 * at, target))
          return false;
        break;
      case NumberOp::kOperatorName: {
        double other = 0;
        if (!reads.Name(*step->name, refs, 2 * at, other)) return false;
        target = ApplyNumberOperator(step->token, target, other);
        break;
      }
    }
  }
}

std::int32_t CExpressionCode::WalkedSubtrees() const {
  std::int32_t walked = 0;
  for (const Step& step : mSteps) walked += step.op == Op::kWalk;
  return walked;
}

ScriptValue* CExpressionCode::Evaluate(CParser* parser) const {
  const std::int16_t before = parser->mOperandCount;
  ScopedValue value;
  EvaluateInto(parser, value.value);  // in tree mode too: the value goes to a run-time slot
  if (parser->mOperandsUnbounded || parser->mOperandCount == before) {
    StTreeModeOff evaluating(parser);
    return parser->StoreOperand(value.value);
  }
  // The value takes the slot its last step counted, as the walk's value does; that step
  // left the slot empty.
  ScriptValue& slot = parser->mOperands[parser->mOperandCount - 1];
  if (slot.kind != kValueEmpty) slot.Clear();
  slot = value.value;
  value.value.kind = kValueEmpty;
  return &slot;
}

void CExpressionCode::EvaluateInto(CParser* parser, ScriptValue& out) const {
  if (parser->mBuildTree) {
    StTreeModeOff evaluating(parser);
    EvaluateInto(parser, out);
    return;
  }
  // Where error 5 or (without calls) the slot limit could be met, the walk meets it.
  const bool deep = parser->mNesting + mDepth > kMaxExpressionNesting;
  const bool crowded =
      !mCalls && !parser->mOperandsUnbounded && parser->mOperandCount + mMaxSlots > kParserOperandSlots;
  if (deep || crowded) return parser->EvaluateInto(mRoot, out);

  // The registers live on the stack: a run may nest in another run of the same code (a
  // handler that calls itself).
  // Only those the code uses are made; every step that consumes one leaves it empty.
  alignas(ScriptValue) unsigned char storage[kMaxRegisters * sizeof(ScriptValue)];
  auto* r = reinterpret_cast<ScriptValue*>(storage);
  for (std::int32_t i = 0; i < mRegisters; ++i) new (&r[i]) ScriptValue;
  // Puts the nesting back, and frees the registers when an error unwinds the run.
  struct Frame {
    CParser* parser;
    std::int32_t nesting;
    ScriptValue* registers;
    std::int32_t count;
    ~Frame() {
      parser->mNesting = nesting;
      for (std::int32_t i = 0; i < count; ++i) Drop(registers[i]);
    }
  } frame{parser, parser->mNesting, r, mRegisters};
  const std::int32_t base = frame.nesting;
  const bool bounded = !parser->mOperandsUnbounded;
  const auto count = [parser, bounded](ScriptValue& value) {
    if (!bounded) return;
    if (parser->mOperandCount < kParserOperandSlots)
      ++parser->mOperandCount;
    else
      parser->CountSlot(value);
  };

  for (const Step* step = mSteps.data();; ++step) {
    ScriptValue& target = r[step->target];
    switch (step->op) {
      case Op::kEnd:
        out = r[0];  // out is empty: the byte copy moves the value
        frame.count = 0;  // the other registers hold nothing now
        return;
      case Op::kLiteral:
        target = step->literal;
        count(target);
        break;
      case Op::kCopy:
        step->node->CopyTo(target);
        count(target);
        break;
      case Op::kName:
        ReadPlainLeaf(parser, *step->node, base, step->level, target);
        count(target);
        break;
      case Op::kOperatorLeaves: {
        ScriptValue& right = r[step->other];
        ReadPlainLeaf(parser, *step->right, base, step->level, right);
        count(right);
        ReadPlainLeaf(parser, *step->node, base, step->level, target);
        count(target);
        ApplyOperator(parser, step->token, target, right);
        break;
      }
      case Op::kLoopField:
        parser->mNesting = base + step->level;
        ReadLoopField(parser, *step->node, target);
        parser->mNesting = base;
        count(target);
        break;
      case Op::kWalk:
        parser->mNesting = base + step->level - 1;  // the walk enters the node's level itself
        parser->EvaluateInto(step->node, target);
        parser->mNesting = base;
        break;
      case Op::kOperator:
        ApplyOperator(parser, step->token, target, r[step->other]);
        break;
      case Op::kOperatorLiteral: {
        if (bounded) ++parser->mOperandCount;  // a run without calls has room for every slot
        if (target.kind == kValueNumber && step->literal.kind == kValueNumber) {
          target.payload.number = ApplyNumberOperator(step->token, target.payload.number, step->literal.payload.number);
          break;
        }
        ScriptValue right = step->literal;
        ApplyOperator(parser, step->token, target, right);
        break;
      }
      case Op::kJoinTexts: {
        const std::int32_t leaves = step->token & 0xFF;
        if (JoinStoredTexts(parser, mTexts.data() + (step->token >> 8), leaves, target))
          step = mSteps.data() + step->jump - 1;
        break;
      }
      case Op::kCompareTexts:
        if (CompareStoredTexts(parser, step->token, NodeLeft(*step->node), NodeRight(*step->node), target))
          step = mSteps.data() + step->jump - 1;
        break;
      case Op::kAndOr: {
        // Short circuit: the right side runs only when the left does not decide, and then
        // its own number is the result.
        ToNumber(target);
        if (target.IsError()) {
          step = mSteps.data() + step->jump - 1;
          break;
        }
        const bool leftTrue = target.kind == kValueNumber && target.payload.number != 0;  // NaN is true
        if (leftTrue == (step->token == kTokenOr)) {
          SetNumber(target, leftTrue ? 1 : 0);
          step = mSteps.data() + step->jump - 1;
          break;
        }
        Drop(target);
        break;
      }
      case Op::kToNumber:
        ToNumber(target);
        break;
      case Op::kNot:
        NotValue(parser, &target);
        break;
      case Op::kNegate:
        NegateValue(parser, &target);
        break;
      case Op::kRange: {
        ScriptValue& lower = r[step->other];
        ScriptValue& upper = r[step->third];
        ScriptValue* result = CompareRange(parser, &target, &lower, &upper);
        if (result == &lower) lower.MoveTo(target);
        if (result == &upper) upper.MoveTo(target);
        Drop(lower);
        Drop(upper);
        break;
      }
      case Op::kCall:
        parser->mNesting = base + step->level;
        EvaluateCall(parser, *step->node, mCells[static_cast<std::size_t>(step->token)], target);
        parser->mNesting = base;
        break;
      case Op::kFindArray: {
        CIdentifier* array = FindReferenced(parser->mNames, *step->node, kWholeChain);
        CVariable* variable = array ? array->AsVariable() : nullptr;
        if (!variable || !variable->IsArray()) {
          LogMessage("[ERROR] Expected array");
          parser->SetError(kErrExpectedArray);
          if (!variable) {
            count(target);
            step = mSteps.data() + step->jump - 1;
            break;
          }
        }
        r[step->other].payload.pointer = variable;  // kept while the index is computed
        break;
      }
      case Op::kElement: {
        ScriptValue& index = target;
        auto* variable = static_cast<CVariable*>(r[step->other].payload.pointer);
        r[step->other].payload.pointer = nullptr;
        ScriptValue value;
        if (const double* held = index.kind == kValueNumber && variable->mValue.kind == kValueArray
                                     ? variable->mValue.payload.array->CompactNumber(index.payload.number)
                                     : nullptr) {
          value.SetNumber(*held);  // what reading the element's variable gives
        } else {
          parser->mNesting = base + step->level;
          ReadFoundValue(parser, variable->Element(index), *step->node, value);
          parser->mNesting = base;
        }
        Drop(index);
        target = value;
        count(target);
        break;
      }
    }
  }
}
