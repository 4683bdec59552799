// Compiled handlers: the compiler from a handler's steps and trees to register code. The
// code's steps and the loop that runs them: handler_code_run.cpp.
#include "script/compiler/handler_code.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

#include "foundation/memory.h"
#include "foundation/pstring.h"
#include "foundation/string_list.h"
#include "platform/tsv_table.h"
#include "script/compiler/compiler.h"
#include "script/compiler/data/name_free_builtins_table.h"
#include "script/compiler/data/text_view_builtins_table.h"
#include "script/compiler/handler_code_steps.h"
#include "script/compiler/script_runtime.h"
#include "script/foreach_iterator.h"
#include "script/handler_callee.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/operand_node.h"
#include "script/operators.h"
#include "script/record_evaluation.h"
#include "script/token_kinds.h"

using script_compiler_data::kNameFreeBuiltinsTable;
using script_compiler_data::kTextViewBuiltinsTable;

// Routines of the number built-ins the code computes in place (script/builtins/
// number_builtins.cpp; the built-in table's names for them).
void IntrinsicMod(CParser* parser, ParameterArray* args, ScriptValue* result);
void IntrinsicAbs(CParser* parser, ParameterArray* args, ScriptValue* result);
void IntrinsicInt(CParser* parser, ParameterArray* args, ScriptValue* result);
void IntrinsicMax(CParser* parser, ParameterArray* args, ScriptValue* result);
void IntrinsicMin(CParser* parser, ParameterArray* args, ScriptValue* result);
// The case built-ins whose one argument a call owns is changed in place (text_builtins.cpp).
void IntrinsicUpper(CParser* parser, ParameterArray* args, ScriptValue* result);
void IntrinsicLower(CParser* parser, ParameterArray* args, ScriptValue* result);
// The text built-ins whose count of a loop field's or a local's characters (or bytes) the
// code makes where the text lies (script/builtins/text_builtins.cpp).
void IntrinsicLength(CParser* parser, ParameterArray* args, ScriptValue* result);
void IntrinsicByteLength(CParser* parser, ParameterArray* args, ScriptValue* result);

namespace {

// A name as the tables compare it: ASCII letters in upper case.
std::string CaselessKey(ConstStr255Param name) {
  std::string key(reinterpret_cast<const char*>(name + 1), name[0]);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

// The tree has a call (or anything the code walks, which may run code) somewhere.
bool HasCall(const ScriptValue* node) {
  if (!node || !IsNode(*node)) return false;
  const std::int32_t op = NodeOperator(*node);
  if (op == kTokenCall) return true;
  return HasCall(NodeLeft(*node)) || HasCall(NodeRight(*node));
}

bool IsByteLiteral(const ScriptValue* node) {
  return node && (node->kind == kValueNumber || node->kind == kValueDate);
}

// The argument cells of a call; false when the list is not one (the walk meets that).
bool ArgumentCells(const ScriptValue* first, std::vector<const ScriptValue*>& cells) {
  for (const ScriptValue* cell = first; cell; cell = NodeRight(*cell)) {
    if (!IsNode(*cell) || NodeOperator(*cell) != kTokenComma || !NodeLeft(*cell)) return false;
    cells.push_back(NodeLeft(*cell));
  }
  return true;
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

namespace {

// The caseless names of a table's first column.
const std::unordered_map<std::string, bool>& NameSet(const TsvTable& table) {
  auto* set = new std::unordered_map<std::string, bool>;
  for (std::size_t row = 0; row < table.rows; ++row) {
    Str255 pname;
    CToPStr(table.Cell(row, 0), pname);
    (*set)[CaselessKey(pname)] = true;
  }
  return *set;
}

}  // namespace

bool IsNameFreeBuiltin(ConstStr255Param name) {
  static const auto& names = NameSet(kNameFreeBuiltinsTable);
  return name && names.count(CaselessKey(name)) > 0;
}

bool IsTextViewBuiltin(ConstStr255Param name) {
  static const auto& names = NameSet(kTextViewBuiltinsTable);
  return name && IsNameFreeBuiltin(name) && names.count(CaselessKey(name)) > 0;
}

// Compiles one handler: the slots of its names first, then each step in turn.
class CHandlerCode::Builder {
 public:
  Builder(CHandlerCode& code, const CCompiler& compiler, const CHandler& handler)
      : mCode(code), mCompiler(compiler), mHandler(handler) {}

  void Build() {
    const std::int32_t first = mHandler.mFirstInstruction;
    const std::int32_t end = first + mHandler.mInstructionCount;
    mCode.mFirst = first;
    NameSlots(first, end);
    mCode.mKept.resize(mCode.mSlotNames.size());
    std::vector<std::int32_t>& starts = mCode.mStarts;  // each instruction's first step
    for (std::int32_t pc = first; pc < end; ++pc) {
      starts.push_back(static_cast<std::int32_t>(mCode.mSteps.size()));
      mFree = 0;
      CompileInstruction(mCompiler.mCode[static_cast<std::size_t>(pc)], pc);
    }
    Fuse(first, end, CallResultsIntoLocals(first, end));
    // A handler always ends in a return; a jump out of its steps is the compiler's bug.
    const auto outside = static_cast<std::int32_t>(mCode.mSteps.size());
    Emit(Op::kCompilerBug, 0).pc = end - 1;
    const auto start = [&](std::int32_t pc) {
      return pc >= first && pc < end ? starts[static_cast<std::size_t>(pc - first)] : outside;
    };
    // The deepest tree's depth of any instruction (Step::level).
    std::int32_t deepest = 0;
    for (const Step& step : mCode.mSteps)
      if (step.op == Op::kStep || step.op >= Op::kLoopBackRange)
        deepest = std::max({deepest, std::int32_t{step.level}, std::int32_t{step.level2}});
    for (Step& step : mCode.mSteps) {
      if (!step.jumps) continue;
      step.jump = start(step.jump);
      if (step.op >= Op::kLoopBackRange) step.body = start(step.body);
    }
    ChooseLoopFields();
    ChooseOperators();
    mCode.mSlotCount = static_cast<std::int32_t>(mCode.mSlotNames.size());
    mCode.mParameterCount = static_cast<std::int32_t>(mCode.mParameterSlots.size());
    mCode.mParametersLead = true;
    for (std::int32_t i = 0; i < mCode.mParameterCount; ++i)
      mCode.mParametersLead = mCode.mParametersLead && mCode.mParameterSlots[static_cast<std::size_t>(i)] == i;
    mCode.mLeadingParameters = mCode.mParametersLead ? static_cast<std::size_t>(mCode.mParameterCount) : 0;
    mCode.mPlainFrame = mCode.mParametersLead && mCode.mSlotCount == mCode.mParameterCount &&
                        mCode.mRegisters <= kRegistersClearedWhole;
    mCode.mNestingRoom = kMaxExpressionNesting - deepest;
    mCode.mRegistersAt = static_cast<std::size_t>(mCode.mSlotCount) * sizeof(FrameLocal);
    // Room for at least the registers a frame clears as one block of fixed size.
    const std::int32_t cleared = std::max(mCode.mRegisters, kRegistersClearedWhole);
    mCode.mFrameBytes = mCode.mRegistersAt + static_cast<std::size_t>(cleared) * sizeof(ScriptValue);
  }

 private:
  // The fields each foreach loop reads of its records, where its variable serves nothing
  // else in the loop's body and nothing there can reach it by name (no walk, no call given
  // the caller's names): its next step then loads only those fields.
  void ChooseLoopFields() {
    std::vector<Step>& steps = mCode.mSteps;
    for (std::size_t next = 0; next < steps.size(); ++next) {
      const Step& loop = steps[next];
      if (loop.op != Op::kLoopNext || loop.slot < 0 || loop.jump <= static_cast<std::int32_t>(next)) continue;
      std::vector<std::int16_t> fields;
      bool alone = true;
      for (std::size_t i = next + 1; alone && i < static_cast<std::size_t>(loop.jump); ++i) {
        const Step& step = steps[i];
        if (step.op == Op::kWalk || (step.op == Op::kCall && step.table)) alone = false;
        if (step.slot != loop.slot || step.op == Op::kLoopBackRange || step.op == Op::kLoopBackRecords ||
            step.op == Op::kEndLoop)
          continue;
        if (step.op != Op::kLoopField && step.op != Op::kLoopFieldView) {
          alone = false;
        } else if (const std::int16_t field = LoopFieldNumber(*step.node);
                   std::find(fields.begin(), fields.end(), field) == fields.end()) {
          fields.push_back(field);
        }
      }
      if (!alone || fields.empty() || mCode.mLoopFields.size() >= 0xFFFF) continue;
      mCode.mLoopFields.push_back(std::move(fields));
      steps[next].other = static_cast<std::uint16_t>(mCode.mLoopFields.size());
      // Its jumps back read the next record themselves, past the test's poll.
      for (Step& back : steps)
        if (back.op == Op::kLoopBackRange && back.token == static_cast<std::int32_t>(next)) {
          back.op = Op::kLoopBackRecords;
          back.other = steps[next].other;
        }
    }
  }

  // The handler call's result of "let local = value" (or "+=") stored as a plain assignment
  // stores it, its target's find before the call dropped (the steps dropped are marked),
  // where the find could give nothing but the local: the handler's leading instructions
  // give the local a literal, it is no loop's variable, nothing in the handler reaches its
  // names by name (no walk, no call given its table), and the value is reads, arithmetic
  // and handler calls, which never reach the caller's frame. A local the literal did not
  // reach (its name a variable's outside the handler then) is found after the call, where
  // the value left the names as they were.
  std::vector<bool> CallResultsIntoLocals(std::int32_t first, std::int32_t end) {
    const std::vector<Step>& steps = mCode.mSteps;
    std::vector<bool> dropped(steps.size());
    for (const Step& step : steps)
      if (step.op == Op::kWalk || step.table) return dropped;
    std::vector<bool> given(mCode.mSlotNames.size());
    std::int32_t pc = first;
    for (; pc < end; ++pc) {
      const Instruction& step = mCompiler.mCode[static_cast<std::size_t>(pc)];
      if (step.op != kOpAssign || !step.first || !IsIdentifierReference(*step.first) ||
          step.first->kind == kValueLoopControl || !step.second ||
          (step.second->kind != kValueNumber && step.second->kind != kValueText) || SlotOfReference(*step.first) < 0)
        break;
      given[static_cast<std::size_t>(SlotOfReference(*step.first))] = true;
    }
    for (std::int32_t at = first; at < end; ++at) {
      const Instruction& step = mCompiler.mCode[static_cast<std::size_t>(at)];
      if (step.op == kOpEndLoop && step.first && IsIdentifierReference(*step.first) &&
          SlotOfReference(*step.first) >= 0)
        given[static_cast<std::size_t>(SlotOfReference(*step.first))] = false;
      UnmarkLoopVariables(step.first, given);
      UnmarkLoopVariables(step.second, given);
    }
    for (std::int32_t at = pc; at < end; ++at) {
      const auto k = static_cast<std::size_t>(at - first);
      const auto begin = static_cast<std::size_t>(mCode.mStarts[k]);
      const std::size_t finish =
          k + 1 < mCode.mStarts.size() ? static_cast<std::size_t>(mCode.mStarts[k + 1]) : steps.size();
      const Step& assign = steps[finish - 1];
      if (finish - begin < 4 || steps[begin + 1].op != Op::kFindTarget || assign.op != Op::kAssignFound ||
          assign.slot < 0 || !given[static_cast<std::size_t>(assign.slot)] ||
          !ReadsAndHandlerCalls(steps, begin + 2, finish - 1))
        continue;
      dropped[begin + 1] = true;
      mCode.mSteps[finish - 1].op = Op::kAssignName;
    }
    return dropped;
  }

  // A local that is a loop's variable somewhere in the tree is unmarked.
  void UnmarkLoopVariables(const ScriptValue* node, std::vector<bool>& given) const {
    if (!node) return;
    if (IsNode(*node)) {
      UnmarkLoopVariables(NodeLeft(*node), given);
      UnmarkLoopVariables(NodeRight(*node), given);
    } else if (node->kind == kValueLoopControl && SlotOfReference(*node) >= 0) {
      given[static_cast<std::size_t>(SlotOfReference(*node))] = false;
    }
  }

  // The steps [begin, finish) read names and literals, compute numbers and call handlers,
  // and nothing else.
  static bool ReadsAndHandlerCalls(const std::vector<Step>& steps, std::size_t begin, std::size_t finish) {
    bool called = false;
    for (std::size_t i = begin; i < finish; ++i) {
      const Op op = steps[i].op;
      called = called || (op == Op::kCall && steps[i].handler);
      if ((op == Op::kCall && !steps[i].handler) ||
          !(op == Op::kRead || op == Op::kLiteral || op == Op::kCall || op == Op::kArgumentsIn || op == Op::kBinary ||
            op == Op::kToNumber || op == Op::kNegate || (op >= Op::kBinaryRR && op <= Op::kBinaryLS)))
        return false;
    }
    return called;
  }

  // Puts the shaped instructions' single steps before the instructions they stand for.
  void Fuse(std::int32_t first, std::int32_t end, const std::vector<bool>& dropped) {
    const std::vector<Step> old = std::move(mCode.mSteps);
    const std::vector<std::int32_t> oldStarts = std::move(mCode.mStarts);
    std::vector<Step>& steps = mCode.mSteps;
    std::vector<std::int32_t>& starts = mCode.mStarts;
    steps.clear();
    starts.clear();
    std::vector<std::int32_t> moved(old.size() + 1);
    const auto span = [&](std::int32_t pc, std::size_t& begin, std::size_t& finish) {
      const auto k = static_cast<std::size_t>(pc - first);
      begin = static_cast<std::size_t>(oldStarts[k]);
      finish = k + 1 < oldStarts.size() ? static_cast<std::size_t>(oldStarts[k + 1]) : old.size();
    };
    for (std::int32_t pc = first; pc < end; ++pc) {
      std::size_t begin, finish;
      span(pc, begin, finish);
      starts.push_back(static_cast<std::int32_t>(steps.size()));
      Step fused;
      if (Shaped(old, begin, finish, pc, first, end, span, fused)) steps.push_back(std::move(fused));
      for (std::size_t i = begin; i < finish; ++i) {
        moved[i] = static_cast<std::int32_t>(steps.size());
        if (!dropped[i]) steps.push_back(old[i]);
      }
    }
    moved[old.size()] = static_cast<std::int32_t>(steps.size());
    // A jump to an instruction's first step goes to its single step, where it has one.
    std::vector<std::int32_t> entered = moved;
    for (std::size_t k = 0; k < oldStarts.size(); ++k)
      entered[static_cast<std::size_t>(oldStarts[k])] = starts[k];
    // Jumps between steps (the others are instructions' indices yet).
    for (Step& step : steps)
      if (step.op == Op::kAndOr || step.op == Op::kInlinedCall || step.op == Op::kModByLiteral ||
          step.op == Op::kElementIn || step.op == Op::kElementTargetIn || step.op == Op::kCopyElementIn ||
          step.op == Op::kCaseInPlaceUpper || step.op == Op::kCaseInPlaceLower || step.op == Op::kReturnIn ||
          step.op == Op::kArgumentsIn)
        step.jump = moved[static_cast<std::size_t>(step.jump)];
      else if (step.op == Op::kCompareTextIn)
        step.body = entered[static_cast<std::size_t>(step.body)];
      else if (step.op == Op::kLoopBackRange || step.op == Op::kLoopBackJump || step.op == Op::kAssignElementRead)
        step.token = moved[static_cast<std::size_t>(step.token)];
  }

  // The steps of an arithmetic operator or a relation of operands in known places each take
  // the operation of their operator, whose code has nothing to choose as it runs.
  void ChooseOperators() {
    for (Step& step : mCode.mSteps) {
      if (step.op >= Op::kBinaryRR && step.op <= Op::kBinaryLS && step.token >= kTokenPlus &&
          step.token <= kTokenDivide)
        step.op = static_cast<Op>(static_cast<int>(Op::kBinaryRRPlus) +
                                  (static_cast<int>(step.op) - static_cast<int>(Op::kBinaryRR)) * 4 +
                                  (step.token - kTokenPlus));
      else if (step.op >= Op::kBinaryTestRR && step.op <= Op::kBinaryTestLS && step.token >= kTokenEqual &&
               step.token <= kTokenGreater)
        step.op = static_cast<Op>(static_cast<int>(Op::kBinaryTestRREqual) +
                                  (static_cast<int>(step.op) - static_cast<int>(Op::kBinaryTestRR)) * 6 +
                                  (step.token - kTokenEqual));
      else if (step.op == Op::kNumberIn && !(step.a.kind == kLiteralOperand && step.b.kind == kLiteralOperand))
        step.op = static_cast<Op>(static_cast<int>(Op::kNumberInRRPlus) +
                                  (KindShape(step.a.kind) * 3 + KindShape(step.b.kind)) * 4 + (step.token - kTokenPlus));
      else if (step.op == Op::kAssignElementIn && NumberInPlace(step.a, step.literal) &&
               NumberInPlace(step.b, step.literal2))
        step.op = static_cast<Op>(static_cast<int>(Op::kAssignElementInSS) +
                                  ((step.a.kind == kLiteralOperand) * 2 + (step.b.kind == kLiteralOperand)) * 2 +
                                  (step.token2 == kOpAddAssign));
      else if (step.op == Op::kElementIn && (step.a.kind == kRegister || NumberInPlace(step.a, step.literal)))
        step.op = static_cast<Op>(static_cast<int>(Op::kElementInR) + KindShape(step.a.kind));
      else if (step.op == Op::kAssignOperand && (step.a.kind == kSlotOperand || step.a.kind == kLiteralOperand) &&
               (step.token2 == kOpAssign || step.token2 == kOpAddAssign))
        step.op = static_cast<Op>(static_cast<int>(Op::kAssignOperandS) + (step.a.kind == kLiteralOperand) * 2 +
                                  (step.token2 == kOpAddAssign));
      else if (step.op == Op::kTestModIn && step.token2 >= kTokenEqual && step.token2 <= kTokenGreater)
        step.op = static_cast<Op>(static_cast<int>(Op::kTestModInSEqual) + (step.token2 - kTokenEqual));
      else if (step.op == Op::kTestElementIn && NumberInPlace(step.a, step.literal) && step.token2 >= kTokenEqual &&
               step.token2 <= kTokenGreater)
        step.op = static_cast<Op>(static_cast<int>(Op::kTestElementInSEqual) +
                                  (step.a.kind == kLiteralOperand) * 6 + (step.token2 - kTokenEqual));
    }
  }

  // An operand the shaped element steps read without asking where it is: a local, or a
  // literal that is a number.
  static bool NumberInPlace(const Operand& operand, const ScriptValue& literal) {
    return operand.kind == kSlotOperand || (operand.kind == kLiteralOperand && literal.kind == kValueNumber);
  }

  // An operand's kind as the shapes number it (a register 0, a local 1, a number literal 2).
  static int KindShape(std::uint8_t kind) { return kind == kRegister ? 0 : kind == kSlotOperand ? 1 : 2; }

  // Operands a shaped instruction reads in place: locals and number literals.
  static bool InPlace(Op op) { return op == Op::kBinarySS || op == Op::kBinarySL || op == Op::kBinaryLS; }

  // The operation of a shaped family (BV_SHAPED_OPERATIONS) for operands in place (shape)
  // and the operator's place among the family's (of count).
  static Op ShapedOperation(Op family, Op shape, int count, int op) {
    const int kinds = shape == Op::kBinarySS ? 0 : shape == Op::kBinarySL ? 1 : 2;
    return static_cast<Op>(static_cast<int>(family) + kinds * count + op);
  }

  // The single step of the instruction of steps [begin, finish) at pc, when it has one.
  template <class Span>
  bool Shaped(const std::vector<Step>& steps, std::size_t begin, std::size_t finish, std::int32_t pc,
              std::int32_t first, std::int32_t end, const Span& span, Step& fused) {
    const std::size_t count = finish - begin;
    const Step& head = steps[begin];
    if (count == 2 && steps[begin + 1].op == Op::kJump) {
      // A jump back to a loop's test.
      const std::int32_t test = steps[begin + 1].jump;
      if (test > pc && head.op == Op::kStep) {
        // A jump forward (past an if's other branch): its poll and the jump.
        WholeInstruction(fused, Op::kJumpForward, pc, head, test);
        fused.body = test;
        return true;
      }
      if (test < first || test >= end || test >= pc) return false;
      std::size_t from, to;
      span(test, from, to);
      const Step& next = steps[from + 1];
      fused.pc = pc;
      fused.level = head.level;
      fused.pc2 = test;
      fused.level2 = steps[from].level;
      fused.body = test + 1;
      fused.jumps = true;
      if (steps[from].op != Op::kStep) return false;
      // Past the test's poll (a step's index once the steps are moved).
      fused.token = static_cast<std::int32_t>(from + 1);
      if (to - from == 2 && next.op == Op::kLoopNext && next.slot >= 0) {
        fused.op = Op::kLoopBackRange;
        fused.slot = next.slot;
        fused.jump = next.jump;
        return true;
      }
      if (to - from == 3 && steps[from + 2].op == Op::kJumpIfFalse && next.op >= Op::kBinaryTestRR &&
          next.op <= Op::kBinaryTestLS) {
        const auto shape = static_cast<Op>(static_cast<int>(next.op) - static_cast<int>(Op::kBinaryTestRR) +
                                           static_cast<int>(Op::kBinaryRR));
        if (!InPlace(shape)) return false;
        fused.op = Op::kLoopBackTest;
        fused.shape = shape;
        fused.a = next.a;
        fused.b = next.b;
        next.literal.BitsTo(fused.literal);
        next.literal2.BitsTo(fused.literal2);
        fused.token = next.token;
        fused.jump = next.jump;
        if (next.token >= kTokenEqual && next.token <= kTokenGreater)
          fused.op = ShapedOperation(Op::kLoopBackSSEqual, shape, 6, next.token - kTokenEqual);
        return true;
      }
      fused.op = Op::kLoopBackJump;
      fused.jump = test;
      return true;
    }
    if (ShapedLoopValue(steps, begin, finish, pc, fused)) return true;
    if (ShapedElementAssignment(steps, begin, finish, pc, fused)) return true;
    if (ShapedElementRead(steps, begin, finish, pc, fused)) return true;
    if (ShapedTest(steps, begin, finish, pc, fused)) return true;
    if (count == 3 && steps[begin + 1].op == Op::kRead && steps[begin + 1].slot >= 0 &&
        steps[begin + 2].op == Op::kReturn && steps[begin + 2].target == steps[begin + 1].target) {
      // "return local": on at the return's step (moved).
      fused.op = Op::kReturnIn;
      fused.pc = pc;
      fused.level = head.level;
      fused.slot = steps[begin + 1].slot;
      fused.target = steps[begin + 1].target;
      fused.jump = static_cast<std::int32_t>(begin + 2);
      return true;
    }
    if (count != 3 || steps[begin + 2].op != Op::kAssignName || steps[begin + 2].slot < 0) return false;
    const Step& value = steps[begin + 1];
    const Step& assign = steps[begin + 2];
    if (value.target != assign.target) return false;
    WholeInstruction(fused, Op::kAssignOperand, pc, head, pc + 1);  // the op by the value's kind below
    fused.slot = assign.slot;
    fused.token2 = static_cast<std::int16_t>(assign.token);
    if (InPlace(value.op)) {
      fused.op = Op::kAssignBinary;
      fused.shape = value.op;
      fused.a = value.a;
      fused.b = value.b;
      value.literal.BitsTo(fused.literal);
      value.literal2.BitsTo(fused.literal2);
      fused.token = value.token;
      if (value.token >= kTokenPlus && value.token <= kTokenDivide)
        fused.op = ShapedOperation(Op::kAssignSSPlus, value.op, 4, value.token - kTokenPlus);
      return true;
    }
    if (value.op == Op::kLiteral && value.literal.kind == kValueNumber) {
      fused.a.kind = kLiteralOperand;
      value.literal.BitsTo(fused.literal);
      return true;
    }
    if (value.op == Op::kRead && value.slot >= 0) {
      fused.a = {kSlotOperand, static_cast<std::uint16_t>(value.slot)};
      return true;
    }
    return false;
  }

  // A whole instruction's single step (op) for the instruction at pc whose first step is
  // head: on at the next instruction where it is done, or at exit (instruction indices).
  static void WholeInstruction(Step& fused, Op op, std::int32_t pc, const Step& head, std::int32_t exit) {
    fused.op = op;
    fused.pc = pc;
    fused.level = head.level;
    fused.body = pc + 1;
    fused.jump = exit;
    fused.jumps = true;
  }

  // The single step of "let local = array[index]" (or "+="): the array a local, the index a
  // local or a number literal, the element read in place.
  static bool ShapedElementRead(const std::vector<Step>& steps, std::size_t begin, std::size_t finish,
                                std::int32_t pc, Step& fused) {
    if (finish - begin < 4 || steps[begin + 1].op != Op::kElementIn || steps[finish - 1].op != Op::kAssignName)
      return false;
    const Step& read = steps[begin + 1];
    const Step& assign = steps[finish - 1];
    // The element's general steps end where the assignment begins.
    if (read.jump != static_cast<std::int32_t>(finish - 1) || read.target != assign.target || assign.slot < 0 ||
        read.slot < 0 || read.slot > 0xFFFF)
      return false;
    WholeInstruction(fused, Op::kAssignElementRead, pc, steps[begin], pc + 1);
    fused.slot = assign.slot;
    fused.token2 = static_cast<std::int16_t>(assign.token);
    fused.a = read.a;
    read.literal.BitsTo(fused.literal);
    fused.b = {kSlotOperand, static_cast<std::uint16_t>(read.slot)};
    fused.token = static_cast<std::int32_t>(begin + 2);  // the element's general steps (moved)
    return true;
  }

  // The single step of a test "<value> <relation> number literal" whose value one in-place
  // step computes from operands in place, skipping its general steps to the comparison:
  // Mod of a local by a whole literal, or a local array's element at a local or literal.
  static bool ShapedTest(const std::vector<Step>& steps, std::size_t begin, std::size_t finish, std::int32_t pc,
                         Step& fused) {
    if (finish - begin < 5 || steps[finish - 1].op != Op::kJumpIfFalse) return false;
    const Step& value = steps[begin + 1];
    const Step& test = steps[finish - 2];
    if ((value.op != Op::kModByLiteral || value.a.kind != kSlotOperand) && value.op != Op::kElementIn) return false;
    if (test.op != Op::kBinaryTestRL || test.a.index != value.target ||
        value.jump != static_cast<std::int32_t>(finish - 2) || test.literal2.kind != kValueNumber)
      return false;
    WholeInstruction(fused, value.op == Op::kModByLiteral ? Op::kTestModIn : Op::kTestElementIn, pc, steps[begin],
                     test.jump);
    fused.a = value.a;
    value.literal.BitsTo(fused.literal);
    fused.slot = value.slot;
    fused.token = value.token;
    fused.token2 = static_cast<std::int16_t>(test.token);
    test.literal2.BitsTo(fused.literal2);
    return true;
  }

  // An operand of kAssignLoopValue from the value's steps at i (on past them): a loop's
  // field (kLoopField), Length of one alone (kLoopFieldView and its call), a number literal
  // or a local; false for any other step. reg: the register the steps fill.
  static bool LoopValueOperand(const std::vector<Step>& steps, std::size_t& i, std::size_t end, Operand& operand,
                               ScriptValue& literal, std::int32_t& reg) {
    const Step& step = steps[i];
    reg = step.target;
    if ((step.op == Op::kLoopField || step.op == Op::kLoopFieldView) && step.slot >= 0 && step.slot <= 0xFFFF) {
      operand = {step.op == Op::kLoopField ? kLoopNumberOperand : kLoopLengthOperand,
                 static_cast<std::uint16_t>(step.slot)};
      literal.kind = kValueEmpty;
      literal.payload.code = LoopFieldNumber(*step.node);
      if (step.op == Op::kLoopField) return ++i, true;
      // The view's call of Length answers into its own target.
      if (i + 1 >= end || steps[i + 1].op != Op::kCall || steps[i + 1].other != step.target) return false;
      reg = steps[i + 1].target;
      return i += 2, true;
    }
    if (step.op == Op::kLiteral && step.literal.kind == kValueNumber) {
      operand.kind = kLiteralOperand;
      step.literal.BitsTo(literal);
      return ++i, true;
    }
    if (step.op == Op::kRead && step.slot >= 0 && step.slot <= 0xFFFF) {
      operand = {kSlotOperand, static_cast<std::uint16_t>(step.slot)};
      return ++i, true;
    }
    return false;
  }

  // The single step of "let local = value" (or "+=") whose value is one operand or an
  // arithmetic operator's of two (LoopValueOperand's, locals and number literals), at least
  // one of them a loop's field, all read in place: kAssignLoopValue.
  static bool ShapedLoopValue(const std::vector<Step>& steps, std::size_t begin, std::size_t finish,
                              std::int32_t pc, Step& made) {
    if (finish - begin < 3 || steps[begin].op != Op::kStep) return false;
    std::size_t i = begin + 1;
    const Step& assign = steps[finish - 1];
    // A value with a call finds its target first.
    std::int32_t slot = assign.slot;
    if (steps[i].op == Op::kFindTarget) {
      if (assign.op != Op::kAssignFound || assign.a.index != steps[i].target) return false;
      slot = steps[i++].slot;
    } else if (assign.op != Op::kAssignName) {
      return false;
    }
    if (slot < 0 || (assign.token != kOpAssign && assign.token != kOpAddAssign)) return false;
    std::size_t end = finish - 1;
    const Step& binary = steps[end - 1];
    const bool arithmetic = end - 1 > i && binary.op >= Op::kBinaryRR && binary.op <= Op::kBinaryLS &&
                            binary.token >= kTokenPlus && binary.token <= kTokenDivide;
    if (arithmetic) --end;
    // The operands' steps, each filling its register.
    Operand operands[2];
    ScriptValue literals[2];
    std::int32_t regs[2] = {-1, -1};
    std::size_t count = 0;
    while (i < end)
      if (count == 2 || !LoopValueOperand(steps, i, end, operands[count], literals[count], regs[count])) return false;
      else ++count;
    Step fused;  // made only where the instruction has this shape
    WholeInstruction(fused, Op::kAssignLoopValue, pc, steps[begin], pc + 1);
    fused.slot = slot;
    fused.token2 = static_cast<std::int16_t>(assign.token);
    if (!arithmetic) {
      if (count != 1 || regs[0] != assign.target) return false;
      fused.a = operands[0];
      literals[0].BitsTo(fused.literal);
      if (operands[0].kind != kLoopNumberOperand && operands[0].kind != kLoopLengthOperand) return false;
      made = fused;
      return true;
    }
    // Each side of the operator: a register an operand's steps filled, or in place as it is.
    if (binary.target != assign.target) return false;
    bool field = false;
    const auto side = [&](const Operand& from, const ScriptValue& literal, Operand& to, ScriptValue& into) {
      if (from.kind == kSlotOperand || (from.kind == kLiteralOperand && literal.kind == kValueNumber)) {
        to = from;
        literal.BitsTo(into);
        return true;
      }
      for (std::size_t k = 0; k < count; ++k)
        if (from.kind == kRegister && regs[k] == from.index) {
          to = operands[k];
          literals[k].BitsTo(into);
          field = field || to.kind == kLoopNumberOperand || to.kind == kLoopLengthOperand;
          regs[k] = -1;  // each filled register read once
          return true;
        }
      return false;
    };
    if (!side(binary.a, binary.literal, fused.a, fused.literal) || !side(binary.b, binary.literal2, fused.b, fused.literal2))
      return false;
    fused.token = binary.token;
    if (!field || !std::all_of(regs, regs + count, [](std::int32_t reg) { return reg < 0; })) return false;
    made = fused;
    return true;
  }

  // The single step of "let array[index] = value" (or "+="): the array a local, the index and
  // the value each a local or a number literal, the element found in place.
  static bool ShapedElementAssignment(const std::vector<Step>& steps, std::size_t begin, std::size_t finish,
                                      std::int32_t pc, Step& fused) {
    if (finish - begin < 4 || steps[begin + 1].op != Op::kElementTargetIn || steps[finish - 1].op != Op::kAssignElement)
      return false;
    const Step& place = steps[begin + 1];
    const Step& value = steps[finish - 2];
    const Step& assign = steps[finish - 1];
    // The value's one step comes right after the general steps the in-place one skips.
    if (place.jump != static_cast<std::int32_t>(finish - 2) || value.target != assign.target) return false;
    if (value.op == Op::kLiteral && value.literal.kind == kValueNumber) {
      fused.b.kind = kLiteralOperand;
      value.literal.BitsTo(fused.literal2);
    } else if (value.op == Op::kRead && value.slot >= 0) {
      fused.b = {kSlotOperand, static_cast<std::uint16_t>(value.slot)};
    } else {
      return false;
    }
    WholeInstruction(fused, Op::kAssignElementIn, pc, steps[begin], pc + 1);
    fused.slot = place.slot;
    fused.a = place.a;
    place.literal.BitsTo(fused.literal);
    fused.token2 = static_cast<std::int16_t>(assign.token);
    return true;
  }

  // Every name a reference of the handler's trees was numbered with, and every parameter,
  // gets a slot; names that differ only in case share one.
  void NameSlots(std::int32_t first, std::int32_t end) {
    if (mHandler.mParameters) {
      for (std::int32_t i = 1; i <= mHandler.mParameters->Count(); ++i) {
        auto* name = static_cast<CBCString*>(mHandler.mParameters->ItemAt(i));
        ConstStr255Param text = name && name->Text() ? name->Text() : PStrConstant("");
        mCode.mParameterSlots.push_back(AddSlot(text));
        mCode.mParameterNames.push_back(InternedName(text));
      }
    }
    for (std::int32_t pc = first; pc < end; ++pc) {
      const Instruction& step = mCompiler.mCode[static_cast<std::size_t>(pc)];
      for (const ScriptValue* tree : {step.first, step.second}) CollectNumbered(tree);
    }
  }

  void CollectNumbered(const ScriptValue* node) {
    if (!node) return;
    if (IsNode(*node)) {
      CollectNumbered(NodeLeft(*node));
      CollectNumbered(NodeRight(*node));
      return;
    }
    if (IsIdentifierReference(*node) && ReferenceSlot(*node) > 0) AddSlot(ReferenceName(*node));
  }

  std::int32_t AddSlot(ConstStr255Param name) {
    const std::string key = CaselessKey(name);
    if (auto found = mSlots.find(key); found != mSlots.end()) return found->second;
    const auto slot = static_cast<std::int32_t>(mCode.mSlotNames.size());
    mCode.mSlotNames.push_back(InternedName(name));
    mSlots.emplace(key, slot);
    return slot;
  }

  // A name kept for the life of the process (one copy per spelling).
  static ConstStr255Param InternedName(ConstStr255Param name) {
    static auto* names = new std::unordered_map<std::string, std::string>;
    std::string& held = (*names)[std::string(reinterpret_cast<const char*>(name), name[0] + 1u)];
    if (held.empty()) held.assign(reinterpret_cast<const char*>(name), name[0] + 1u);
    return reinterpret_cast<ConstStr255Param>(held.data());
  }

 public:
  // The slot a reference reads or writes (by its name, numbered or not); -1 for none.
  std::int32_t SlotOfReference(const ScriptValue& reference) const {
    const auto found = mSlots.find(CaselessKey(ReferenceName(reference)));
    return found == mSlots.end() ? -1 : found->second;
  }

 private:
  // A nesting level as a step holds it.
  static std::int16_t StepLevel(std::int32_t level) {
    return static_cast<std::int16_t>(std::min(level, kDeepestStepLevel));
  }

  Step& Emit(Op op, std::int32_t target) {
    Step& step = mCode.mSteps.emplace_back();
    step.op = op;
    step.target = static_cast<std::uint16_t>(target);
    mCode.mRegisters = std::max(mCode.mRegisters, target + 1);
    return step;
  }

  std::int32_t Take() {
    const std::int32_t reg = mFree++;
    mCode.mRegisters = std::max(mCode.mRegisters, mFree);
    return reg;
  }

  void CompileInstruction(const Instruction& step, std::int32_t pc) {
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

  // A tree a step evaluates, its root at level 1.
  void CompileRoot(const ScriptValue* root, std::int32_t target) { Compile(root, target, 1); }

  void CompileAssignment(const Instruction& step) {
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

  // The in-place step of "let array[local + c1] = array[local + c2]" (or "+="), the array a
  // local, c1 and c2 whole literals (or none): an element copied within its array between
  // compact places both held (kCopyElementIn); none (npos) for other assignments.
  std::size_t CopyWithinArray(const Instruction& step) {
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

  // An index "local", "local + c", "local - c" or "c + local" of a whole literal c: the
  // local's slot and the offset.
  bool OffsetIndex(const ScriptValue* index, std::int32_t& slot, std::int32_t& offset) const {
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

  void CompileTest(const Instruction& step) {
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

  // The test of tree at level: on past its steps where it holds, else to the instruction
  // exit. The sides of an "and" are tested one after the other, as the general run's "and"
  // decides (a false or failing left side decides, the right side's value else), without
  // the value of the "and" made.
  void CompileCondition(const ScriptValue* tree, std::int32_t exit, std::int32_t level) {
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

  // Emits the steps that leave node's value in register target; level is node's nesting
  // level (a step's tree is at 1).
  void Compile(const ScriptValue* node, std::int32_t target, std::int32_t level) {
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

  void Walk(const ScriptValue* node, std::int32_t target, std::int32_t level) {
    Step& walk = Emit(Op::kWalk, target);
    walk.node = node;
    walk.level = StepLevel(level - 1);  // the walk enters the node's level itself
  }

  // A leaf read at the operator's step, in place of a register: a number or date literal,
  // or a name (local or not).
  bool DirectOperand(const ScriptValue* node, Operand& operand, const ScriptValue*& leaf, std::int32_t& slot) {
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

  // A comparison with a text literal on its right: the left side (a local, or its steps
  // into target) and, before the general steps, the step that compares a text in place
  // (kCompareTextIn, its index in text); false (nothing emitted) for other comparisons.
  bool CompareWithText(std::int32_t op, const ScriptValue* left, const ScriptValue* right, std::int32_t target,
                       std::int32_t level, Operand& a, const ScriptValue*& leftLeaf, std::size_t& text) {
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

  // A value operator's step; its index (CompileTest turns it into a test). A comparison
  // with a text literal gets its in-place step (its index into text when asked for, else it
  // goes on past the operator's step).
  std::size_t CompileBinary(const ScriptValue& node, std::int32_t target, std::int32_t level,
                            std::size_t* text = nullptr) {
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

  // The operator's step over operands a and b (their leaves where read in place).
  void EmitBinary(std::int32_t op, std::int32_t target, std::int32_t level, std::int32_t scratch, const Operand& a,
                  const ScriptValue* leftLeaf, const Operand& b, const ScriptValue* rightLeaf) {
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

  void CompileNode(const ScriptValue& node, std::int32_t target, std::int32_t level) {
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

  // The in-place step of an element of the array named by array (a local) at index (a
  // local or a number literal), before the general steps; none (npos) for other operands.
  std::size_t ElementInPlace(Op op, const ScriptValue& array, const ScriptValue* index, std::int32_t target) {
    const std::int32_t arraySlot = SlotOfReference(array);
    Operand operand;
    const ScriptValue* leaf = nullptr;
    if (arraySlot < 0 || !NumberIndex(index, target, operand, leaf)) return kNone;
    Step& step = Emit(op, target);
    step.slot = arraySlot;
    step.node = &array;
    step.a = operand;
    if (operand.kind == kLiteralOperand) leaf->BitsTo(step.literal);
    return mCode.mSteps.size() - 1;
  }

  // The index of an in-place element step: a local, a number literal, or arithmetic of
  // such, computed into register into by kNumberIn steps (which read nothing by name, so
  // that they may run before the general steps, which compute it again when it declines).
  bool NumberIndex(const ScriptValue* index, std::int32_t into, Operand& operand, const ScriptValue*& leaf) {
    std::int32_t slot = -1;
    if (!IsNumberIndex(index, 0)) return false;
    if (DirectOperand(index, operand, leaf, slot)) return true;
    EmitNumberIn(*index, into);
    operand = {kRegister, static_cast<std::uint16_t>(into)};
    leaf = nullptr;
    return true;
  }

  bool IsNumberIndex(const ScriptValue* node, int depth) const {
    if (!node || depth > 8) return false;
    if (IsNode(*node)) {
      const std::int32_t op = NodeOperator(*node);
      return op >= kTokenPlus && op <= kTokenDivide && IsNumberIndex(NodeLeft(*node), depth + 1) &&
             IsNumberIndex(NodeRight(*node), depth + 1);
    }
    if (node->kind == kValueNumber) return true;
    return IsIdentifierReference(*node) && SlotOfReference(*node) >= 0;
  }

  void EmitNumberIn(const ScriptValue& node, std::int32_t into) {
    const std::int32_t free = mFree;
    Operand a, b;
    const ScriptValue* left = NodeLeft(node);
    const ScriptValue* right = NodeRight(node);
    IndexSide(left, a);
    IndexSide(right, b);
    Step& step = Emit(Op::kNumberIn, into);
    step.token = NodeOperator(node);
    step.a = a;
    step.b = b;
    if (a.kind == kLiteralOperand) left->BitsTo(step.literal);
    if (b.kind == kLiteralOperand) right->BitsTo(step.literal2);
    mFree = free;
  }

  void IndexSide(const ScriptValue* side, Operand& operand) {
    const ScriptValue* leaf = nullptr;
    std::int32_t slot = -1;
    if (DirectOperand(side, operand, leaf, slot)) return;
    const std::int32_t reg = Take();
    EmitNumberIn(*side, reg);
    operand = {kRegister, static_cast<std::uint16_t>(reg)};
  }

  // An in-place step goes on after the general steps emitted since.
  void EndInPlace(std::size_t inPlace) {
    if (inPlace != kNone) mCode.mSteps[inPlace].jump = static_cast<std::int32_t>(mCode.mSteps.size());
  }

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // The in-place step of an inlined built-in's call: the arguments from the first that the
  // step reads in place (a local or a number literal, none after it computed by steps), so
  // that the general steps read them after the step, in their order.
  bool InlinedInPlace(const std::vector<const ScriptValue*>& cells, std::uint8_t inlined, std::int32_t first,
                      std::int32_t target, std::size_t& inPlaceFrom) {
    inPlaceFrom = cells.size();
    if (!inlined || cells.empty() || cells.size() > 2) return false;
    Operand operands[2];
    const ScriptValue* leaves[2] = {nullptr, nullptr};
    for (std::size_t i = cells.size(); i-- > 0;) {
      std::int32_t slot = -1;
      Operand operand;
      const ScriptValue* leaf = nullptr;
      if (!DirectOperand(cells[i], operand, leaf, slot) || operand.kind == kNameOperand ||
          (operand.kind == kLiteralOperand && leaf->kind != kValueNumber))
        break;
      operands[i] = operand;
      leaves[i] = leaf;
      inPlaceFrom = i;
    }
    for (std::size_t i = 0; i < inPlaceFrom; ++i) operands[i] = {kRegister, static_cast<std::uint16_t>(first + i)};
    // The arguments computed by steps come first and run no code (no calls).
    for (std::size_t i = 0; i < inPlaceFrom; ++i)
      if (HasCall(cells[i])) return false;
    // Emitted once the steps of the arguments in registers are (EmitInlined).
    mPendingInlined = {operands[0], operands[1], leaves[0], leaves[1], inlined, cells.size(), first, target};
    return true;
  }

  struct PendingInlined {
    Operand a, b;
    const ScriptValue *left = nullptr, *right = nullptr;
    std::uint8_t inlined = 0;
    std::size_t count = 0;
    std::int32_t first = 0, target = 0;
  } mPendingInlined;

  std::size_t EmitInlined() {
    const PendingInlined& p = mPendingInlined;
    Step& step = Emit(Op::kInlinedCall, p.target);
    step.inlined = p.inlined;
    step.token2 = static_cast<std::int16_t>(p.count);
    step.other = static_cast<std::uint16_t>(p.first);
    step.a = p.a;
    step.b = p.b;
    if (p.a.kind == kLiteralOperand) p.left->BitsTo(step.literal);
    if (p.count > 1 && p.b.kind == kLiteralOperand) p.right->BitsTo(step.literal2);
    if (p.inlined == kInlinedMod && p.b.kind == kLiteralOperand) {
      // A whole divisor known now: the routine's divisor tests are made here, once.
      const double divisor = step.literal2.payload.number;
      if (std::fabs(divisor) >= 1 && std::fabs(divisor) <= 2147483647.0 && std::trunc(divisor) == divisor) {
        step.op = Op::kModByLiteral;
        step.token = static_cast<std::int32_t>(divisor);
      }
    }
    return mCode.mSteps.size() - 1;
  }

  // The number built-in a call's routine is, computed in place for numbers; kNotInlined.
  static std::uint8_t InlinedOf(BuiltinRoutine routine, std::size_t count) {
    if (routine == &IntrinsicMod && count == 2) return kInlinedMod;
    if (routine == &IntrinsicAbs && count == 1) return kInlinedAbs;
    if (routine == &IntrinsicInt && count == 1) return kInlinedInt;
    if (routine == &IntrinsicMax && count >= 1) return kInlinedMax;
    if (routine == &IntrinsicMin && count >= 1) return kInlinedMin;
    return kNotInlined;
  }

  // A built-in whose routine the call's step may call straight: one that the parser's call
  // never refuses in any context (not a side-effect built-in), nor a handler's.
  static bool BindsRoutine(const ScriptValue& callee, BuiltinRoutine routine) {
    if (callee.kind != kValueFunction || !routine || routine == &CallCompiledHandler) return false;
    ConstStr255Param name = CalleeName(callee);
    return !name || !IsSideEffectFunction(name);
  }

  // What a call of Length or ByteLength of one argument, a local's text, counts where the
  // text lies (kReadView's token): kMeasureCharacters, kMeasureBytes; 0 for other calls.
  static std::int32_t MeasuredView(BuiltinRoutine routine, std::size_t count) {
    if (count != 1) return 0;
    if (routine == &IntrinsicLength) return kMeasureCharacters;
    return routine == &IntrinsicByteLength ? kMeasureBytes : 0;
  }

  // A text-view built-in's call whose other arguments run no code (which might change a
  // local): its first may be viewed.
  bool ViewsFirstArgument(const ScriptValue& callee, const std::vector<const ScriptValue*>& cells) const {
    if (callee.kind != kValueFunction || cells.empty() || !IsTextViewBuiltin(CalleeName(callee))) return false;
    return std::all_of(cells.begin() + 1, cells.end(), [this](const ScriptValue* cell) { return RunsNoCode(cell); });
  }

  // The tree computes its value from literals and locals by operators and name-free
  // built-ins alone: its steps run no code that could reach a local (no handler, no name
  // searched for).
  bool RunsNoCode(const ScriptValue* node) const {
    if (!node) return true;
    if (IsNode(*node)) {
      const std::int32_t op = NodeOperator(*node);
      if (op == kTokenCall) {
        // A name-free built-in's call reaches no local (nor calls a handler).
        const ScriptValue* callee = NodeLeft(*node);
        std::vector<const ScriptValue*> cells;
        if (!callee || callee->kind != kValueFunction || !IsNameFreeBuiltin(CalleeName(*callee)) ||
            !ArgumentCells(NodeRight(*node), cells))
          return false;
        // (A callee without an identifier is given a loop variable itself, not its value.)
        const bool reads = CalleeIdentifier(*callee) != nullptr;
        return std::all_of(cells.begin(), cells.end(), [this, reads](const ScriptValue* cell) {
          return (reads || cell->kind != kValueLoopControl) && RunsNoCode(cell);
        });
      }
      return (IsValueOperator(op) || op == kTokenNegate) && RunsNoCode(NodeLeft(*node)) && RunsNoCode(NodeRight(*node));
    }
    if (LiteralLeafOf(*node) != LiteralLeaf::kNone) return true;
    return IsIdentifierReference(*node) && SlotOfReference(*node) >= 0;
  }

  // Before the reads of a handler call's two arguments that are locals or number literals,
  // the step that reads both where they hold numbers (kArgumentsIn, on at the call: the
  // caller sets its jump); kNone (nothing emitted) for other arguments.
  std::size_t EmitArgumentsIn(const std::vector<const ScriptValue*>& cells, std::int32_t first, std::int32_t level) {
    if (cells.size() != 2) return kNone;
    Operand operands[2];
    const ScriptValue* leaves[2] = {nullptr, nullptr};
    for (std::size_t i = 0; i < 2; ++i) {
      std::int32_t slot = -1;
      if (!DirectOperand(cells[i], operands[i], leaves[i], slot) ||
          operands[i].kind == kNameOperand || (operands[i].kind == kLiteralOperand && leaves[i]->kind != kValueNumber))
        return kNone;
    }
    Step& step = Emit(Op::kArgumentsIn, first);
    step.other = static_cast<std::uint16_t>(first);
    step.level = StepLevel(level);
    step.a = operands[0];
    step.b = operands[1];
    if (step.a.kind == kLiteralOperand) leaves[0]->BitsTo(step.literal);
    if (step.b.kind == kLiteralOperand) leaves[1]->BitsTo(step.literal2);
    return mCode.mSteps.size() - 1;
  }

  void CompileCall(const ScriptValue& callee, const std::vector<const ScriptValue*>& cells,
                   std::int32_t target, std::int32_t level) {
    const std::int32_t first = mFree;
    const BuiltinRoutine routine = CalleeRoutine(callee);
    std::size_t inPlaceFrom = cells.size();
    const bool inlinedInPlace = InlinedInPlace(cells, InlinedOf(routine, cells.size()), first, target, inPlaceFrom);
    std::size_t inPlace = kNone;
    // Such a call's first argument: a local passed as a view (its slot), or Length's loop
    // field measured where the loop reads it.
    const bool views = !inlinedInPlace && ViewsFirstArgument(callee, cells);
    const std::int32_t viewed = views && IsIdentifierReference(*cells[0]) ? SlotOfReference(*cells[0]) : -1;
    const bool measuredField = views && routine == &IntrinsicLength && cells.size() == 1 &&
                               cells[0]->kind == kValueLoopFieldReference && cells[0]->payload.identifier;
    // (A loop variable is read as its value where the callee has an identifier, as below.)
    const std::size_t argumentsIn =
        routine == &CallCompiledHandler && CalleeIdentifier(callee) ? EmitArgumentsIn(cells, first, level) : kNone;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const ScriptValue* argument = cells[i];
      if (inlinedInPlace && i == inPlaceFrom) inPlace = EmitInlined();
      const std::int32_t reg = Take();
      if (!CalleeIdentifier(callee) && argument->kind == kValueLoopControl && argument->payload.identifier) {
        // Passed as the loop variable itself, not its value.
        Step& loop = Emit(Op::kLoopArgument, reg);
        loop.node = argument;
        loop.slot = SlotOfReference(*argument);
        continue;
      }
      if (i == 0 && viewed >= 0) {
        Step& read = Emit(Op::kReadView, reg);
        read.node = argument;
        read.level = StepLevel(level + 1);
        read.slot = viewed;
        read.token = MeasuredView(routine, cells.size());
        continue;
      }
      if (i == 0 && measuredField) {
        Step& read = Emit(Op::kLoopFieldView, reg);
        read.node = argument;
        read.level = StepLevel(level + 1);
        read.slot = SlotOfReference(*argument);
        continue;
      }
      Compile(argument, reg, level + 1);
    }
    if (inlinedInPlace && inPlace == kNone) inPlace = EmitInlined();
    // Upper or Lower of an argument its register owns (not a view): its case changed there.
    std::size_t caseInPlace = kNone;
    if ((routine == &IntrinsicUpper || routine == &IntrinsicLower) && cells.size() == 1 && viewed < 0 &&
        !inlinedInPlace) {
      caseInPlace = mCode.mSteps.size();
      Step& change = Emit(routine == &IntrinsicUpper ? Op::kCaseInPlaceUpper : Op::kCaseInPlaceLower, target);
      change.other = static_cast<std::uint16_t>(first);
      change.node = &callee;
      change.level = StepLevel(level);
    }
    mFree = first;
    Step& call = Emit(Op::kCall, target);
    call.node = &callee;
    call.other = static_cast<std::uint16_t>(first);
    call.token = static_cast<std::int32_t>(mCode.mSites.size());
    call.token2 = static_cast<std::int16_t>(cells.size());  // the count of arguments (CompileNode's limit)
    call.level = StepLevel(level);
    mCode.mSites.emplace_back();
    mCode.mRegisters = std::max(mCode.mRegisters, first + static_cast<std::int32_t>(cells.size()));
    if (viewed >= 0) {
      call.op = Op::kCallTextView;
      call.slot = viewed;  // the local whose text the first argument may view
    }
    call.handler = routine == &CallCompiledHandler;
    call.inlined = InlinedOf(routine, cells.size());
    if (BindsRoutine(callee, routine)) call.literal.payload.pointer = reinterpret_cast<void*>(routine);
    if (argumentsIn != kNone) mCode.mSteps[argumentsIn].jump = static_cast<std::int32_t>(mCode.mSteps.size() - 1);
    EndInPlace(caseInPlace);
    EndInPlace(inPlace);
    // Handlers and the loop routines never read the caller's names; built-ins only when
    // they are not known to leave them alone.
    call.table = !(callee.kind == kValueHandler || routine == &CallCompiledHandler || routine == &ForEachStart ||
                   routine == &ForEachNext || (callee.kind == kValueFunction && IsNameFreeBuiltin(CalleeName(callee))));
  }

  CHandlerCode& mCode;
  const CCompiler& mCompiler;
  const CHandler& mHandler;
  std::unordered_map<std::string, std::int32_t> mSlots;
  std::int32_t mFree = 0;
};

CHandlerCode::CHandlerCode(const CCompiler& compiler, const CHandler& handler) {
  Builder builder(*this, compiler, handler);
  builder.Build();
}


CHandlerCode::~CHandlerCode() {
  for (std::vector<CVariable*>& kept : mKept)
    for (CVariable* variable : kept) variable->Dispose();
}

CVariable* CHandlerCode::NewLocal(std::int32_t slot, ConstStr255Param name) const {
  std::vector<CVariable*>& kept = mKept[static_cast<std::size_t>(slot)];
  if (kept.empty()) {
    auto* variable = new CVariable(CVariable::kPlain);
    variable->SetName(name);
    return variable;
  }
  CVariable* variable = kept.back();
  kept.pop_back();
  // Names that differ only in case share a slot: the spelling is the local's own.
  bool same = variable->mName[0] == name[0];
  for (int i = 1; same && i <= name[0]; ++i) same = variable->mName[i] == name[i];
  if (!same) variable->SetName(name);
  return variable;
}

void CHandlerCode::DisposeLocal(std::int32_t slot, CIdentifier* identifier) const {
  // Only compiled code touched it: a fresh variable but for its value.
  if (!IsPlainVariable(*identifier) || identifier->mFixed || identifier->mBusy ||
      identifier->mPersistent || identifier->mShared || identifier->mProperty || identifier->mHidden ||
      identifier->mTable || identifier->mObjectNumber || identifier->mKeyKind) {
    identifier->Dispose();
    return;
  }
  identifier->mValue.Clear();
  mKept[static_cast<std::size_t>(slot)].push_back(static_cast<CVariable*>(identifier));
}

std::int32_t CHandlerCode::SlotOf(ConstStr255Param name) const {
  const std::string key = CaselessKey(name);
  for (std::size_t i = 0; i < mSlotNames.size(); ++i)
    if (CaselessKey(mSlotNames[i]) == key) return static_cast<std::int32_t>(i);
  return -1;
}

CIdentifier* CHandlerCode::IdentifierOf(HandlerFrame& frame, std::int32_t slot) const {
  FrameLocal& local = frame.slots[slot];
  if (local.identifier || local.value.kind == kLocalAbsent) return local.identifier;
  CVariable* variable = NewLocal(slot, local.name);
  local.value.BitsTo(variable->mValue);  // moved: the slot's value kind becomes "absent"
  local.value.kind = kLocalAbsent;
  local.identifier = variable;
  return variable;
}

void CHandlerCode::EndLocals(HandlerFrame& frame) const {
  // The slots go with the frame: what they hold is released, nothing is written back.
  const std::int32_t count = SlotCount();
  for (std::int32_t i = 0; i < count; ++i) {
    FrameLocal& local = frame.slots[i];
    if (local.identifier)
      DisposeLocal(i, local.identifier);
    else if (local.value.kind != kLocalAbsent && local.value.kind != kValueNumber)
      local.value.Clear();
  }
}

CNameTable* CHandlerCode::MakeTable(CCompiler* compiler, const CHandlerCode& code, HandlerFrame& frame) {
  if (frame.table) return frame.table;
  auto* table = new CNameTable(frame.parent, "local");
  table->mLocal = true;
  for (std::int32_t i = 0; i < code.SlotCount(); ++i)
    if (CIdentifier* identifier = code.IdentifierOf(frame, i)) table->Insert(identifier);
  frame.table = table;
  frame.synced = gNameTablesGeneration;
  compiler->mNames = table;
  return table;
}
