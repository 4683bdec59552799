// Compiled handlers' instructions and trees: each instruction's steps, its assignments and
// tests, and the steps of its trees' operators and leaves (handler_code_builder.h).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "script/compiler/compiler.h"
#include "script/compiler/handler_code_builder.h"
#include "script/compiler/handler_code_steps.h"
#include "script/foreach_iterator.h"
#include "script/handler_callee.h"
#include "script/identifier.h"
#include "script/operand_node.h"
#include "script/operators.h"
#include "script/record_evaluation.h"
#include "script/token_kinds.h"

namespace {

bool IsByteLiteral(const ScriptValue* node) {
  return node && (node->kind == kValueNumber || node->kind == kValueDate);
}

// The loop variable of a foreach step's test (a call of ForEachNext on it), or null.
const ScriptValue* LoopStepVariable(const ScriptValue* tree) {
  if (!tree || !IsNode(*tree) || NodeOperator(*tree) != kTokenCall) return nullptr;
  const ScriptValue* callee = NodeLeft(*tree);
  const ScriptValue* cell = NodeRight(*tree);
  if (!callee || CalleeRoutine(*callee) != &ForEachNext || !cell || !IsNode(*cell) ||
      NodeOperator(*cell) != kTokenComma || NodeRight(*cell))
    return nullptr;
  const ScriptValue* argument = NodeLeft(*cell);
  if (!argument || argument->kind != kValueLoopControl || !argument->payload.identifier) return nullptr;
  return argument;
}

bool IsComparison(std::int32_t op) { return (op >= kTokenEqual && op <= kTokenGreater) || op == kTokenExactEqual; }

// The value operator's step for its operands' kinds: one of the shaped ones where each is a
// register, a local's slot or a number literal (not both literals), else the general one.
CHandlerCode::Op ShapedBinary(const CHandlerCode::Operand& a, const ScriptValue* left, const CHandlerCode::Operand& b,
                              const ScriptValue* right) {
  using Op = CHandlerCode::Op;
  // -1: a name searched for, or a literal that is no number (a date).
  const auto shape = [](const CHandlerCode::Operand& operand, const ScriptValue* leaf) {
    switch (operand.kind) {
      case kRegister: return 0;
      case kSlotOperand: return 1;
      case kLiteralOperand: return leaf->kind == kValueNumber ? 2 : -1;
      default: return -1;
    }
  };
  const int first = shape(a, left);
  const int second = shape(b, right);
  if (first < 0 || second < 0 || (first == 2 && second == 2)) return Op::kBinary;
  return static_cast<Op>(static_cast<int>(Op::kBinaryRR) + first * 3 + second);
}

// The deepest nesting level the walk of node's tree enters, node being at level: every node
// and leaf it evaluates counts its own level, call arguments one below their call, a range
// its three operands one below it. Past the nesting limit the count stops.
std::int32_t WalkDepth(const ScriptValue* node, std::int32_t level) {
  if (!node) return level - 1;  // a missing operand is not entered
  if (!IsNode(*node) || level > kMaxExpressionNesting) return level;
  const std::int32_t op = NodeOperator(*node);
  const ScriptValue* left = NodeLeft(*node);
  const ScriptValue* right = NodeRight(*node);
  std::int32_t deepest = level;
  if (op == kTokenCall) {
    for (const ScriptValue* cell = right; cell && IsNode(*cell); cell = NodeRight(*cell))
      deepest = std::max(deepest, WalkDepth(NodeLeft(*cell), level + 1));
    return deepest;
  }
  deepest = std::max(deepest, WalkDepth(left, level + 1));
  if (op == kTokenRange && right && IsNode(*right)) {
    deepest = std::max({deepest, WalkDepth(NodeLeft(*right), level + 1), WalkDepth(NodeRight(*right), level + 1)});
  } else {
    deepest = std::max(deepest, WalkDepth(right, level + 1));
  }
  return deepest;
}

}  // namespace

bool CHandlerCode::Builder::HasCall(const ScriptValue* node) {
  if (!node || !IsNode(*node)) return false;
  const std::int32_t op = NodeOperator(*node);
  if (op == kTokenCall) return true;
  return HasCall(NodeLeft(*node)) || HasCall(NodeRight(*node));
}

bool CHandlerCode::Builder::ArgumentCells(const ScriptValue* first, std::vector<const ScriptValue*>& cells) {
  for (const ScriptValue* cell = first; cell; cell = NodeRight(*cell)) {
    if (!IsNode(*cell) || NodeOperator(*cell) != kTokenComma || !NodeLeft(*cell)) return false;
    cells.push_back(NodeLeft(*cell));
  }
  return true;
}

std::int16_t CHandlerCode::Builder::StepLevel(std::int32_t level) {
  return static_cast<std::int16_t>(std::min(level, kDeepestStepLevel));
}

CHandlerCode::Step& CHandlerCode::Builder::Emit(Op op, std::int32_t target) {
  Step& step = mCode.mSteps.emplace_back();
  step.op = op;
  step.target = static_cast<std::uint16_t>(target);
  mCode.mRegisters = std::max(mCode.mRegisters, target + 1);
  return step;
}

std::int32_t CHandlerCode::Builder::Take() {
  const std::int32_t reg = mFree++;
  mCode.mRegisters = std::max(mCode.mRegisters, mFree);
  return reg;
}

void CHandlerCode::Builder::CompileInstruction(const Instruction& step, std::int32_t pc) {
  mInstruction = pc;
  Step& begin = Emit(Op::kStep, 0);
  begin.pc = pc;
  // Where the walk would meet the nesting limit in one of the step's trees, the step goes
  // the general way; level: the deepest tree's depth.
  std::int32_t depth = WalkDepth(step.op == kOpAssign || step.op == kOpAddAssign ? step.second : step.first, 1);
  if ((step.op == kOpAssign || step.op == kOpAddAssign) && step.first && IsNode(*step.first))
    depth = std::max(depth, WalkDepth(NodeRight(*step.first), 1));
  begin.level = StepLevel(depth);
  switch (step.op) {
    case kOpAssign:
    case kOpAddAssign:
      return CompileAssignment(step);
    case kOpJumpIfFalse:
      return CompileTest(step);
    case kOpEvaluate: {
      const std::int32_t value = Take();
      CompileRoot(step.first, value);
      Emit(Op::kEvaluate, value);
      return;
    }
    case kOpJump: {
      Step& jump = Emit(Op::kJump, 0);
      jump.jump = step.first ? step.first->payload.integer : -1;
      jump.jumps = true;
      return;
    }
    case kOpReturn: {
      if (!step.first) {
        Emit(Op::kReturnNone, 0);
        return;
      }
      const std::int32_t value = Take();
      CompileRoot(step.first, value);
      Emit(Op::kReturn, value);
      return;
    }
    case kOpEndLoop: {
      Step& end = Emit(Op::kEndLoop, 0);
      end.node = step.first;
      end.slot = step.first && IsIdentifierReference(*step.first) ? SlotOfReference(*step.first) : -1;
      return;
    }
    default:
      return;  // nothing, as the general run does
  }
}

void CHandlerCode::Builder::CompileAssignment(const Instruction& step) {
  const bool element = step.first && IsNode(*step.first);
  const std::int32_t target = Take();  // the target: a variable's address, or a compact place
  const std::int32_t key = Take();     // an element's number key
  const bool early = HasCall(step.second);
  const std::size_t copy = element ? CopyWithinArray(step) : kNone;
  if (element) {
    // The array, the index and the element before the value, as the general run goes.
    const ScriptValue* arrayName = NodeLeft(*step.first);
    const std::size_t inPlace = arrayName && IsIdentifierReference(*arrayName)
                                    ? ElementInPlace(Op::kElementTargetIn, *arrayName, NodeRight(*step.first), target)
                                    : kNone;
    if (inPlace != kNone) mCode.mSteps[inPlace].b = {kRegister, static_cast<std::uint16_t>(key)};
    Step& find = Emit(Op::kFindTargetArray, target);
    find.node = arrayName;
    find.slot = arrayName && IsIdentifierReference(*arrayName) ? SlotOfReference(*arrayName) : -1;
    const std::int32_t index = Take();
    // A local as the key is read as a view of its text (the element's find only reads
    // its key), which the element's step gives back unreleased.
    const ScriptValue* indexNode = NodeRight(*step.first);
    const std::int32_t viewed = indexNode && IsIdentifierReference(*indexNode) ? SlotOfReference(*indexNode) : -1;
    if (viewed >= 0) {
      Step& read = Emit(Op::kReadView, index);
      read.node = indexNode;
      read.level = StepLevel(1);
      read.slot = viewed;
    } else {
      // A loop's field as the key is found by its text where the loop reads it, before its read.
      if (indexNode && indexNode->kind == kValueLoopFieldReference && indexNode->payload.identifier)
        Emit(Op::kElementTargetOfField, target);
      CompileRoot(indexNode, index);
    }
    Step& place = Emit(Op::kElementTarget, target);
    place.slot = viewed;
    place.a = {kRegister, static_cast<std::uint16_t>(index)};
    place.b = {kRegister, static_cast<std::uint16_t>(key)};
    EndInPlace(inPlace);
  } else if (early) {
    Step& find = Emit(Op::kFindTarget, target);
    find.node = step.first;
    find.slot = SlotOfReference(*step.first);
  }
  const std::int32_t value = Take();
  CompileRoot(step.second, value);
  Step& assign = Emit(element ? Op::kAssignElement : early ? Op::kAssignFound : Op::kAssignName, value);
  assign.token = step.op;
  assign.node = step.first;
  assign.slot = element ? -1 : SlotOfReference(*step.first);
  assign.a = {kRegister, static_cast<std::uint16_t>(target)};
  assign.b = {kRegister, static_cast<std::uint16_t>(key)};
  EndInPlace(copy);
}

std::size_t CHandlerCode::Builder::CopyWithinArray(const Instruction& step) {
  const ScriptValue* value = step.second;
  if (!value || !IsNode(*value) || NodeOperator(*value) != kTokenOpenBracket) return kNone;
  const ScriptValue* array = NodeLeft(*step.first);
  const ScriptValue* source = NodeLeft(*value);
  std::int32_t to = 0, from = 0, local = -1, other = -1;
  if (!array || !source || !IsIdentifierReference(*array) || !IsIdentifierReference(*source) ||
      SlotOfReference(*array) < 0 || SlotOfReference(*array) != SlotOfReference(*source) ||
      !OffsetIndex(NodeRight(*step.first), local, to) || !OffsetIndex(NodeRight(*value), other, from) ||
      local != other)
    return kNone;
  Step& copy = Emit(Op::kCopyElementIn, 0);
  copy.slot = SlotOfReference(*array);
  copy.a = {kSlotOperand, static_cast<std::uint16_t>(local)};
  copy.token = to;
  copy.pc2 = from;
  copy.token2 = static_cast<std::int16_t>(step.op);
  return mCode.mSteps.size() - 1;
}

bool CHandlerCode::Builder::OffsetIndex(const ScriptValue* index, std::int32_t& slot, std::int32_t& offset) const {
  const auto local = [this](const ScriptValue* node) {
    return node && IsIdentifierReference(*node) ? SlotOfReference(*node) : -1;
  };
  const auto whole = [](const ScriptValue* node, double sign, std::int32_t& out) {
    if (!node || node->kind != kValueNumber) return false;
    const double number = sign * node->payload.number;
    if (!(number >= -1e9 && number <= 1e9) || std::trunc(number) != number) return false;
    out = static_cast<std::int32_t>(number);
    return true;
  };
  offset = 0;
  if ((slot = local(index)) >= 0) return true;
  if (!index || !IsNode(*index)) return false;
  const std::int32_t op = NodeOperator(*index);
  const ScriptValue* left = NodeLeft(*index);
  const ScriptValue* right = NodeRight(*index);
  if (op == kTokenPlus && (slot = local(right)) >= 0) return whole(left, 1, offset);
  if (op != kTokenPlus && op != kTokenMinus) return false;
  return (slot = local(left)) >= 0 && whole(right, op == kTokenPlus ? 1 : -1, offset);
}

void CHandlerCode::Builder::CompileTest(const Instruction& step) {
  const std::int32_t exit = step.second ? step.second->payload.integer : -1;
  const ScriptValue* tree = step.first;
  if (const ScriptValue* loop = LoopStepVariable(tree)) {
    // The next item without a call.
    Step& next = Emit(Op::kLoopNext, 0);
    next.node = loop;
    next.slot = SlotOfReference(*loop);
    next.jump = exit;
    next.jumps = true;
    return;
  }
  CompileCondition(tree, exit, 1);
}

void CHandlerCode::Builder::CompileCondition(const ScriptValue* tree, std::int32_t exit, std::int32_t level) {
  if (tree && IsNode(*tree) && NodeOperator(*tree) == kTokenAnd) {
    const std::int32_t free = mFree;
    CompileCondition(NodeLeft(*tree), exit, level + 1);
    mFree = free;
    CompileCondition(NodeRight(*tree), exit, level + 1);
    mFree = free;
    return;
  }
  const std::int32_t value = Take();
  if (tree && IsNode(*tree) && IsComparison(NodeOperator(*tree))) {
    // Compared as numbers with the jump when both sides hold numbers; other operands
    // arrive at the general test with the comparison's value.
    std::size_t text = kNone;
    const std::size_t binary = CompileBinary(*tree, value, level, &text);
    if (text != kNone) {
      Step& compare = mCode.mSteps[text];
      compare.table = true;
      compare.jump = exit;
      compare.jumps = true;
      compare.body = static_cast<std::int32_t>(mCode.mSteps.size()) + 1;  // past the general test
    }
    Step& test = mCode.mSteps[binary];
    test.op = static_cast<Op>(static_cast<int>(test.op) - static_cast<int>(Op::kBinary) + static_cast<int>(Op::kBinaryTest));
    test.jump = exit;
    test.jumps = true;
    Step& general = Emit(Op::kJumpIfFalse, value);
    general.jump = exit;
    general.jumps = true;
    return;
  }
  Compile(tree, value, level);
  Step& test = Emit(Op::kJumpIfFalse, value);
  test.jump = exit;
  test.jumps = true;
}

void CHandlerCode::Builder::Compile(const ScriptValue* node, std::int32_t target, std::int32_t level) {
  mCode.mRegisters = std::max(mCode.mRegisters, target + 1);
  if (!node) {
    Walk(nullptr, target, level);
    return;
  }
  switch (LiteralLeafOf(*node)) {
    case LiteralLeaf::kBytes:
      node->BitsTo(Emit(Op::kLiteral, target).literal);
      return;
    case LiteralLeaf::kCopy:
      Emit(Op::kCopy, target).node = node;
      return;
    case LiteralLeaf::kNone:
      break;
  }
  switch (node->kind) {
    case kValueLoopFieldReference: {
      if (!node->payload.identifier) break;
      Step& field = Emit(Op::kLoopField, target);
      field.node = node;
      field.level = StepLevel(level);
      field.slot = SlotOfReference(*node);
      return;
    }
    case kValueTreeNode:
      CompileNode(*node, target, level);
      return;
    default:
      if (IsIdentifierReference(*node)) {
        Step& read = Emit(Op::kRead, target);
        read.node = node;
        read.level = StepLevel(level);
        read.slot = SlotOfReference(*node);
        return;
      }
      break;
  }
  Walk(node, target, level);
}

void CHandlerCode::Builder::Walk(const ScriptValue* node, std::int32_t target, std::int32_t level) {
  Step& walk = Emit(Op::kWalk, target);
  walk.node = node;
  walk.level = StepLevel(level - 1);  // the walk enters the node's level itself
}

bool CHandlerCode::Builder::DirectOperand(const ScriptValue* node, Operand& operand, const ScriptValue*& leaf,
                                          std::int32_t& slot) {
  if (IsByteLiteral(node)) {
    operand.kind = kLiteralOperand;
    leaf = node;
    return true;
  }
  if (node && IsIdentifierReference(*node)) {
    slot = SlotOfReference(*node);
    operand.kind = slot >= 0 ? kSlotOperand : kNameOperand;
    operand.index = static_cast<std::uint16_t>(slot >= 0 ? slot : 0);
    leaf = node;
    return true;
  }
  return false;
}

bool CHandlerCode::Builder::CompareWithText(std::int32_t op, const ScriptValue* left, const ScriptValue* right,
                                            std::int32_t target, std::int32_t level, Operand& a,
                                            const ScriptValue*& leftLeaf, std::size_t& text) {
  if (!IsComparison(op) || !left || !right || right->kind != kValueText || LiteralLeafOf(*right) != LiteralLeaf::kCopy)
    return false;
  std::int32_t slot = -1;
  Operand operand;
  const ScriptValue* leaf = nullptr;
  if (DirectOperand(left, operand, leaf, slot)) {
    if (operand.kind != kSlotOperand) return false;
    a = operand;
    leftLeaf = leaf;
  } else {
    // A loop's field is compared where the loop reads it, when it can be, before its read:
    // with a literal that holds text (known now, as the literal stays as it is).
    if (left->kind == kValueLoopFieldReference && left->payload.identifier && op != kTokenExactEqual &&
        HasTextStorage(*right))
      Emit(Op::kCompareLoopFieldIn, target);
    // The literal's copy runs no code: the left side's steps may come before it.
    Compile(left, target, level + 1);
    a = {kRegister, static_cast<std::uint16_t>(target)};
  }
  Step& compare = Emit(Op::kCompareTextIn, target);
  compare.a = a;
  compare.token = op;
  compare.right = right;
  text = mCode.mSteps.size() - 1;
  return true;
}

std::size_t CHandlerCode::Builder::CompileBinary(const ScriptValue& node, std::int32_t target, std::int32_t level,
                                                 std::size_t* text) {
  const std::int32_t op = NodeOperator(node);
  const ScriptValue* left = NodeLeft(node);
  const ScriptValue* right = NodeRight(node);
  const std::int32_t scratch = mFree;  // the right side's register
  ++mFree;
  mCode.mRegisters = std::max(mCode.mRegisters, mFree);
  Operand a{kRegister, static_cast<std::uint16_t>(target)};
  Operand b{kRegister, static_cast<std::uint16_t>(scratch)};
  const ScriptValue* leftLeaf = nullptr;
  const ScriptValue* rightLeaf = nullptr;
  std::int32_t leftSlot = -1, rightSlot = -1;
  std::size_t compared = kNone;
  if (CompareWithText(op, left, right, target, level, a, leftLeaf, compared)) {
    Compile(right, scratch, level + 1);
    --mFree;
    EmitBinary(op, target, level, scratch, a, leftLeaf, b, nullptr);
    if (text) {
      *text = compared;
    } else {
      mCode.mSteps[compared].body = static_cast<std::int32_t>(mCode.mSteps.size());
    }
    return mCode.mSteps.size() - 1;
  }
  // The right side is read after the left one only when the left one runs no code, or
  // when it is a literal, which no code can change.
  if ((HasCall(left) && !IsByteLiteral(right)) || !DirectOperand(right, b, rightLeaf, rightSlot)) {
    b = {kRegister, static_cast<std::uint16_t>(scratch)};
    rightLeaf = nullptr;
    Compile(right, scratch, level + 1);
  }
  if (!DirectOperand(left, a, leftLeaf, leftSlot)) Compile(left, target, level + 1);
  --mFree;
  EmitBinary(op, target, level, scratch, a, leftLeaf, b, rightLeaf);
  return mCode.mSteps.size() - 1;
}

void CHandlerCode::Builder::EmitBinary(std::int32_t op, std::int32_t target, std::int32_t level, std::int32_t scratch,
                                       const Operand& a, const ScriptValue* leftLeaf, const Operand& b,
                                       const ScriptValue* rightLeaf) {
  Step& step = Emit(ShapedBinary(a, leftLeaf, b, rightLeaf), target);
  step.token = op;
  step.level = StepLevel(level);
  step.a = a;
  step.b = b;
  step.node = leftLeaf;
  step.right = rightLeaf;
  step.other = static_cast<std::uint16_t>(scratch);
  if (a.kind == kLiteralOperand) leftLeaf->BitsTo(step.literal);
  if (b.kind == kLiteralOperand) rightLeaf->BitsTo(step.literal2);
}

void CHandlerCode::Builder::CompileNode(const ScriptValue& node, std::int32_t target, std::int32_t level) {
  const std::int32_t op = NodeOperator(node);
  const ScriptValue* left = NodeLeft(node);
  const ScriptValue* right = NodeRight(node);
  if (IsValueOperator(op)) {
    CompileBinary(node, target, level);
    return;
  }
  switch (op) {
    case kTokenAnd:
    case kTokenOr: {
      Compile(left, target, level + 1);
      const std::size_t decide = mCode.mSteps.size();
      Emit(Op::kAndOr, target).token = op;
      Compile(right, target, level + 1);
      Emit(Op::kToNumber, target);
      mCode.mSteps[decide].jump = static_cast<std::int32_t>(mCode.mSteps.size());
      return;
    }
    case kTokenNot:
    case kTokenNegate:
      Compile(left, target, level + 1);
      Emit(op == kTokenNot ? Op::kNot : Op::kNegate, target);
      return;
    case kTokenRange: {
      if (!right || !IsNode(*right) || NodeOperator(*right) != kTokenRangeTo) break;
      const std::int32_t lower = Take();
      const std::int32_t upper = Take();
      Compile(NodeRight(*right), upper, level + 1);
      Compile(NodeLeft(*right), lower, level + 1);
      Compile(left, target, level + 1);
      mFree -= 2;
      Step& range = Emit(Op::kRange, target);
      range.other = static_cast<std::uint16_t>(lower);
      return;
    }
    case kTokenCall: {
      std::vector<const ScriptValue*> cells;
      // More arguments than a step counts are walked.
      if (!left || !ArgumentCells(right, cells) || cells.size() > 0x7FFF) break;
      if (CompileInlinedInPlace(node, *left, cells, target, level)) return;
      CompileCall(*left, cells, target, level);
      return;
    }
    case kTokenOpenBracket: {
      if (!left || !IsIdentifierReference(*left)) break;
      const std::int32_t array = Take();
      const std::size_t inPlace = ElementInPlace(Op::kElementIn, *left, right, target);
      Step& find = Emit(Op::kFindArray, array);
      find.node = left;
      find.slot = SlotOfReference(*left);
      Compile(right, target, level + 1);
      --mFree;
      Step& element = Emit(Op::kElement, target);
      element.node = left;  // an element that cannot be had is reported under the array's name
      element.other = static_cast<std::uint16_t>(array);
      EndInPlace(inPlace);
      return;
    }
    default:
      break;
  }
  Walk(&node, target, level);
}
