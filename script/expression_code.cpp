// Compiled expressions: the compiler from operand trees to register steps and the loop
// that runs them. See expression_code.h for what must agree with the tree walk.
#include "script/expression_code.h"

#include <algorithm>
#include <new>

#include "foundation/log.h"

#include "script/fast_paths.h"
#include "script/foreach_iterator.h"
#include "script/identifier.h"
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
    leaf.BitsTo(out);
    return;
  }
  CIdentifier* found = FindReferenced(parser->mNames, leaf, kWholeChain);
  const std::int32_t kind = found ? found->mValue.kind : kValueEmpty;
  if ((kind == kValueNumber || kind == kValueDate) && HoldsPlainValue(*found)) {
    found->mValue.BitsTo(out);  // what reading a number or date copies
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

}  // namespace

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
  switch (LiteralLeafOf(*node)) {
    case LiteralLeaf::kBytes:
      node->BitsTo(Emit(Op::kLiteral, target, level, node).literal);
      ++mMaxSlots;
      return;
    case LiteralLeaf::kCopy:
      Emit(Op::kCopy, target, level, node);
      ++mMaxSlots;
      return;
    case LiteralLeaf::kNone:
      break;
  }
  switch (node->kind) {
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
      right->BitsTo(step.literal);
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

std::int32_t CExpressionCode::WalkedSubtrees() const {
  std::int32_t walked = 0;
  for (const Step& step : mSteps) walked += step.op == Op::kWalk;
  return walked;
}

ScriptValue* CExpressionCode::Evaluate(CParser* parser) const {
  if (!gFastPaths.script) return parser->EvaluateNode(const_cast<ScriptValue*>(mRoot));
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
  value.value.MoveTo(slot);
  return &slot;
}

namespace {

// The registers of a run: only those the code uses are made, and every step that consumes
// one leaves it empty. Puts the nesting back, and frees the registers when an error unwinds
// the run.
struct RegisterFrame {
  CParser* parser;
  std::int32_t nesting;
  ScriptValue* registers;
  std::int32_t count;
  RegisterFrame(CParser* owner, unsigned char* storage, std::int32_t used)
      : parser(owner), nesting(owner->mNesting), registers(reinterpret_cast<ScriptValue*>(storage)), count(used) {
    for (std::int32_t i = 0; i < count; ++i) new (&registers[i]) ScriptValue;
  }
  bool bounded = !parser->mOperandsUnbounded;  // operand slots are counted
  RegisterFrame(const RegisterFrame&) = delete;
  RegisterFrame& operator=(const RegisterFrame&) = delete;
  ~RegisterFrame() {
    parser->mNesting = nesting;
    for (std::int32_t i = 0; i < count; ++i) Drop(registers[i]);
  }
  // Counts the operand slot a value takes, as the walk counts it.
  void Count(ScriptValue& value) const {
    if (!bounded) return;
    if (parser->mOperandCount < kParserOperandSlots)
      ++parser->mOperandCount;
    else
      parser->CountSlot(value);
  }
};

// The array variable a subscript names; an error is set when it is no array, and null
// returned when there is no variable of the name.
CVariable* FindArray(CParser* parser, const ScriptValue& reference) {
  CIdentifier* array = FindReferenced(parser->mNames, reference, kWholeChain);
  CVariable* variable = array ? array->AsVariable() : nullptr;
  if (!variable || !variable->IsArray()) {
    LogMessage("[ERROR] Expected array");
    parser->SetError(kErrExpectedArray);
  }
  return variable;
}

// The element of variable at the index held in target, into target, read at the given nesting.
[[gnu::always_inline]] inline void ReadElement(CParser* parser, CVariable* variable, const ScriptValue& reference,
                                               std::int32_t base, std::int32_t nesting, ScriptValue& target) {
  ScriptValue& index = target;
  ScriptValue value;
  if (const double* held = index.kind == kValueNumber && variable->mValue.kind == kValueArray
                               ? variable->mValue.payload.array->CompactNumber(index.payload.number)
                               : nullptr) {
    value.SetNumber(*held);  // what reading the element's variable gives
  } else {
    parser->mNesting = nesting;
    ReadFoundValue(parser, variable->Element(index), reference, value);
    parser->mNesting = base;
  }
  Drop(index);
  value.HandOver(target);
}

}  // namespace

void CExpressionCode::EvaluateInto(CParser* parser, ScriptValue& out) const {
  if (!gFastPaths.script) return parser->EvaluateInto(mRoot, out);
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
  alignas(ScriptValue) unsigned char storage[kMaxRegisters * sizeof(ScriptValue)];
  RegisterFrame frame(parser, storage, mRegisters);
  ScriptValue* const r = frame.registers;
  const std::int32_t base = frame.nesting;
  const bool bounded = frame.bounded;
  const auto count = [&frame](ScriptValue& value) { frame.Count(value); };

  for (const Step* step = mSteps.data();; ++step) {
    ScriptValue& target = r[step->target];
    switch (step->op) {
      case Op::kEnd:
        r[0].HandOver(out);  // out is empty
        frame.count = 0;  // the other registers hold nothing now
        return;
      case Op::kLiteral:
        step->literal.BitsTo(target);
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
        ScriptValue right = step->literal.Bits();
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
        CVariable* variable = FindArray(parser, *step->node);
        if (!variable) {
          count(target);
          step = mSteps.data() + step->jump - 1;
          break;
        }
        r[step->other].payload.pointer = variable;  // kept while the index is computed
        break;
      }
      case Op::kElement: {
        auto* variable = static_cast<CVariable*>(r[step->other].payload.pointer);
        r[step->other].payload.pointer = nullptr;
        ReadElement(parser, variable, *step->node, base, base + step->level, target);
        count(target);
        break;
      }
    }
  }
}
