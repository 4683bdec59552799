// Compiled handlers' single steps: the fields each foreach loop reads, handler results stored
// straight into locals, the shaped instructions made one step each, and the operators'
// operations chosen for their operands' places (handler_code_builder.h).
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "script/compiler/compiler.h"
#include "script/compiler/handler_code_builder.h"
#include "script/compiler/handler_code_steps.h"
#include "script/foreach_iterator.h"
#include "script/identifier.h"
#include "script/operand_node.h"
#include "script/operators.h"
#include "script/record_evaluation.h"
#include "script/token_kinds.h"

// Gives a foreach loop the list of fields its body reads, so that a record's other fields can be
// left alone. A body that uses the loop variable in another way, walks a tree or makes a call
// needing the names table gets no list. The tests compare jumps and tokens with step indices, so
// this must run after Fuse and once jumps to instructions have become jumps to steps.
void CHandlerCode::Builder::ChooseLoopFields() {
  std::vector<Step>& steps = mCode.mSteps;
  for (std::size_t next = 0; next < steps.size(); ++next) {
    const Step& loop = steps[next];
    if (loop.op != Op::kLoopNext || loop.slot < 0 || loop.jump <= static_cast<std::int32_t>(next)) continue;
    std::vector<std::int16_t> fields;
    bool alone = true;
    for (std::size_t i = next + 1; alone && i < static_cast<std::size_t>(loop.jump); ++i) {
      const Step& step = steps[i];
      // Tested before the slot, because such a step may reach the loop variable by name whatever
      // slot it has itself.
      if (step.op == Op::kWalk || (step.op == Op::kCall && step.table)) alone = false;
      if (step.slot != loop.slot || step.op == Op::kLoopBackRange || step.op == Op::kLoopBackRecords ||
          step.op == Op::kEndLoop)
        continue;
      if (step.op != Op::kLoopField && step.op != Op::kLoopFieldView) {
        alone = false;
      } else if (const std::int16_t field = LoopFieldNumber(*step.node);
                 std::find(fields.begin(), fields.end(), field) == fields.end()) {
        // Fields are listed once, in the order first read: a body reading 3, 5 and 3 again gives
        // 3, 5.
        fields.push_back(field);
      }
    }
    if (!alone || fields.empty() || mCode.mLoopFields.size() >= 0xFFFF) continue;
    mCode.mLoopFields.push_back(std::move(fields));
    // The number is taken after the push and so counts from 1; the limit of 0xFFFF lists above
    // keeps it within 16 bits.
    steps[next].other = static_cast<std::uint16_t>(mCode.mLoopFields.size());
    // Its jumps back read the next record themselves, past the test's poll.
    for (Step& back : steps)
      if (back.op == Op::kLoopBackRange && back.token == static_cast<std::int32_t>(next)) {
        // The token was set by Shaped to the kLoopNext step and moved by Fuse, which is how the
        // jumps back of this loop are told from another's.
        back.op = Op::kLoopBackRecords;
        back.other = steps[next].other;
      }
  }
}

// Finds assignments of handler results whose target needn't be looked up before the value is
// computed. Their store becomes kAssignName here, and the lookup step is marked in the returned
// flags, which Fuse must get to leave it out. It must see the general operations, so it runs
// before Fuse and ChooseOperators.
std::vector<bool> CHandlerCode::Builder::CallResultsIntoLocals(std::int32_t first, std::int32_t end) {
  const std::vector<Step>& steps = mCode.mSteps;
  std::vector<bool> dropped(steps.size());
  // A walked tree or a call with the names table could touch locals by name, so one such step
  // anywhere gives up on the whole handler, with no flag set.
  for (const Step& step : steps)
    if (step.op == Op::kWalk || step.table) return dropped;
  // By slot: whether the local surely has a value once the handler's opening assignments have run.
  std::vector<bool> given(mCode.mSlotNames.size());
  std::int32_t pc = first;
  // Takes the unbroken run of plain assignments of number or text literals at the handler's start.
  // For x = 1, y = 2, z = x + 1 it marks x and y and stops at z. No jump can pass over an
  // instruction of this run, as the run itself has none.
  for (; pc < end; ++pc) {
    const Instruction& step = mCompiler.mCode[static_cast<std::size_t>(pc)];
    if (step.op != kOpAssign || !step.first || !IsIdentifierReference(*step.first) ||
        step.first->kind == kValueLoopControl || !step.second ||
        (step.second->kind != kValueNumber && step.second->kind != kValueText) || SlotOfReference(*step.first) < 0)
      break;
    given[static_cast<std::size_t>(SlotOfReference(*step.first))] = true;
  }
  // Loop variables are taken out again over the whole handler, whether they appear as a loop's end
  // or inside an expression, since a loop changes what such a local holds.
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
    // An instruction's steps end where the next one's begin; the last one's end with the list.
    const std::size_t finish =
        k + 1 < mCode.mStarts.size() ? static_cast<std::size_t>(mCode.mStarts[k + 1]) : steps.size();
    const Step& assign = steps[finish - 1];
    // At least four steps: the instruction's first, the lookup of the target, one step of the
    // value, and the store. The steps between lookup and store must be of kinds that leave the
    // local in place, so that storing by name afterwards reaches the same one.
    if (finish - begin < 4 || steps[begin + 1].op != Op::kFindTarget || assign.op != Op::kAssignFound ||
        assign.slot < 0 || !given[static_cast<std::size_t>(assign.slot)] ||
        !ReadsAndHandlerCalls(steps, begin + 2, finish - 1))
      continue;
    // The two changes belong together: kAssignFound would need the lookup that is dropped here.
    dropped[begin + 1] = true;
    mCode.mSteps[finish - 1].op = Op::kAssignName;
  }
  return dropped;
}

// Visits both sides of operators and ignores null ones, so instructions without a second
// expression can be passed as they are.
void CHandlerCode::Builder::UnmarkLoopVariables(const ScriptValue* node, std::vector<bool>& given) const {
  if (!node) return;
  if (IsNode(*node)) {
    UnmarkLoopVariables(NodeLeft(*node), given);
    UnmarkLoopVariables(NodeRight(*node), given);
  } else if (node->kind == kValueLoopControl && SlotOfReference(*node) >= 0) {
    given[static_cast<std::size_t>(SlotOfReference(*node))] = false;
  }
}

// True when the range holds a handler's call and otherwise just reads, literals, arithmetic and
// argument filling. One built-in call is enough to refuse it, and so is a range without a
// handler's call, where nothing would be gained.
bool CHandlerCode::Builder::ReadsAndHandlerCalls(const std::vector<Step>& steps, std::size_t begin,
                                                 std::size_t finish) {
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

// Tries to express the instruction in steps [begin, finish) as one step. Fuse puts that step ahead
// of the general steps, which stay behind it. On false, fused may be partly filled and must be
// dropped. Jumps of kJump and kJumpIfFalse are still instruction indices here, while an in-place
// step's jump is an index into the old steps.
template <class Span>
bool CHandlerCode::Builder::Shaped(const std::vector<Step>& steps, std::size_t begin, std::size_t finish,
                                   std::int32_t pc, std::int32_t first, std::int32_t end, const Span& span,
                                   Step& fused) {
  const std::size_t count = finish - begin;
  const Step& head = steps[begin];
  if (count == 2 && steps[begin + 1].op == Op::kJump) {
    // A jump back to a loop's test.
    const std::int32_t test = steps[begin + 1].jump;
    if (test > pc && head.op == Op::kStep) {
      // A jump forward (past an if's other branch): its poll and the jump.
      WholeInstruction(fused, Op::kJumpForward, pc, head, test);
      // There is no condition, so the continuation and the exit are the same instruction.
      fused.body = test;
      return true;
    }
    // A test outside this handler's instructions, or a jump to the instruction itself, has no
    // single step.
    if (test < first || test >= end || test >= pc) return false;
    std::size_t from, to;
    span(test, from, to);
    const Step& next = steps[from + 1];
    fused.pc = pc;
    fused.level = head.level;
    // The step stands for two instructions, the jump and the loop's test, and so carries the
    // position and level of both.
    fused.pc2 = test;
    fused.level2 = steps[from].level;
    // A test that holds goes on at the loop's first instruction, right after the test.
    fused.body = test + 1;
    fused.jumps = true;
    if (steps[from].op != Op::kStep) return false;
    // Past the test's poll (a step's index once the steps are moved).
    fused.token = static_cast<std::int32_t>(from + 1);
    // The test is a foreach's own: its first step and kLoopNext. The exit is the one kLoopNext
    // would take.
    if (to - from == 2 && next.op == Op::kLoopNext && next.slot >= 0) {
      fused.op = Op::kLoopBackRange;
      fused.slot = next.slot;
      fused.jump = next.jump;
      return true;
    }
    if (to - from == 3 && steps[from + 2].op == Op::kJumpIfFalse && next.op >= Op::kBinaryTestRR &&
        next.op <= Op::kBinaryTestLS) {
      // Shifts the test's operation onto the arithmetic one of the same operand places; this
      // relies on both groups listing the places in the same order.
      const auto shape = static_cast<Op>(static_cast<int>(next.op) - static_cast<int>(Op::kBinaryTestRR) +
                                         static_cast<int>(Op::kBinaryRR));
      if (!InPlace(shape)) return false;
      fused.op = Op::kLoopBackTest;
      fused.shape = shape;
      fused.a = next.a;
      fused.b = next.b;
      next.literal.BitsTo(fused.literal);
      next.literal2.BitsTo(fused.literal2);
      // Replaces the step index set above by the relation. Fuse therefore moves the token of
      // kLoopBackRange and kLoopBackJump, but not of this operation.
      fused.token = next.token;
      fused.jump = next.jump;
      if (next.token >= kTokenEqual && next.token <= kTokenGreater)
        fused.op = ShapedOperation(Op::kLoopBackSSEqual, shape, 6, next.token - kTokenEqual);
      return true;
    }
    // Any other test is reached by an ordinary jump that lands behind its first step.
    fused.op = Op::kLoopBackJump;
    fused.jump = test;
    return true;
  }
  // The shapes are tried from the particular to the general. ShapedLoopValue refuses instructions
  // without a loop field, so that a plain x = y + 1 gets as far as the last case of this method.
  if (ShapedLoopValue(steps, begin, finish, pc, fused)) return true;
  if (ShapedElementAssignment(steps, begin, finish, pc, fused)) return true;
  if (ShapedElementOfField(steps, begin, finish, pc, fused)) return true;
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
    // An index into the old steps, which Fuse moves along with the in-place steps' jumps.
    fused.jump = static_cast<std::int32_t>(begin + 2);
    return true;
  }
  if (count != 3 || steps[begin + 2].op != Op::kAssignName || steps[begin + 2].slot < 0) return false;
  const Step& value = steps[begin + 1];
  const Step& assign = steps[begin + 2];
  // The assignment must take the very register that the value's step filled.
  if (value.target != assign.target) return false;
  WholeInstruction(fused, Op::kAssignOperand, pc, head, pc + 1);  // the op by the value's kind below
  fused.slot = assign.slot;
  // The kind of assignment goes into token2, since token is needed for the arithmetic operator: x
  // += a * b keeps kOpAddAssign here and the multiplication in token.
  fused.token2 = static_cast<std::int16_t>(assign.token);
  if (InPlace(value.op)) {
    fused.op = Op::kAssignBinary;
    fused.shape = value.op;
    fused.a = value.a;
    fused.b = value.b;
    value.literal.BitsTo(fused.literal);
    value.literal2.BitsTo(fused.literal2);
    fused.token = value.token;
    // The four arithmetic operators have operations of their own; another operator stays with
    // kAssignBinary and is told by its token.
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

// Rebuilds the step list with the single steps ahead of their instructions' general steps, then
// moves the jumps between steps. Say an instruction's old steps 10 to 12 come when 14 new steps
// exist: its single step becomes 14 and the general ones 15 to 17. A jump to the instruction goes
// to 14, while one into its middle, to old step 11, goes to 16.
void CHandlerCode::Builder::Fuse(std::int32_t first, std::int32_t end, const std::vector<bool>& dropped) {
  const std::vector<Step> old = std::move(mCode.mSteps);
  const std::vector<std::int32_t> oldStarts = std::move(mCode.mStarts);
  std::vector<Step>& steps = mCode.mSteps;
  std::vector<std::int32_t>& starts = mCode.mStarts;
  steps.clear();
  starts.clear();
  // New index by old index, with one more place for a jump just past the last step.
  std::vector<std::int32_t> moved(old.size() + 1);
  const auto span = [&](std::int32_t pc, std::size_t& begin, std::size_t& finish) {
    const auto k = static_cast<std::size_t>(pc - first);
    begin = static_cast<std::size_t>(oldStarts[k]);
    finish = k + 1 < oldStarts.size() ? static_cast<std::size_t>(oldStarts[k + 1]) : old.size();
  };
  for (std::int32_t pc = first; pc < end; ++pc) {
    std::size_t begin, finish;
    span(pc, begin, finish);
    // Recorded before the single step is added, so the instruction is entered through it.
    // NumberLoopOf also needs this entry, as the end of the body's last instruction.
    starts.push_back(static_cast<std::int32_t>(steps.size()));
    Step fused;
    if (Shaped(old, begin, finish, pc, first, end, span, fused)) {
      // A loop's step goes ahead of the jump back and is met first; the jump back remains for the
      // turns the loop's step doesn't make.
      if (Step loop; NumberLoopOf(steps, starts, moved, first, pc, fused, loop)) steps.push_back(loop);
      steps.push_back(std::move(fused));
    }
    for (std::size_t i = begin; i < finish; ++i) {
      // Set for dropped steps too, so that a jump to one lands on the next step kept.
      moved[i] = static_cast<std::int32_t>(steps.size());
      if (!dropped[i]) steps.push_back(old[i]);
    }
  }
  moved[old.size()] = static_cast<std::int32_t>(steps.size());
  // A jump to an instruction's first step goes to its single step, where it has one.
  std::vector<std::int32_t> entered = moved;
  // Jumps into the middle of an instruction keep the plain mapping, because the single step would
  // run the instruction from its beginning.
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

// True for an assignment whose value is a call of ForEachStart with a literal 0 as the first
// argument. A loop type that is computed, even one that would come to 0, isn't recognized, as its
// value is unknown here.
bool CHandlerCode::Builder::StartsRange(const Instruction& step) {
  if (step.op != kOpAssign || !step.second || !IsNode(*step.second) || NodeOperator(*step.second) != kTokenCall)
    return false;
  const ScriptValue* callee = NodeLeft(*step.second);
  const ScriptValue* arguments = NodeRight(*step.second);
  if (!callee || CalleeRoutine(*callee) != &ForEachStart || !arguments || !IsNode(*arguments)) return false;
  const ScriptValue* type = NodeLeft(*arguments);
  return type && type->kind == kValueNumber && type->payload.number == 0;
}

// Tries to make the whole loop ending in `back` one NumberLoop: a table of values, a table of
// arrays and a list of operations over their places. One instruction that doesn't fit declines the
// loop. The body's new steps must be in place already, with their jumps still old indices, hence
// `moved`. The loop is appended to mNumberLoops at the very end, so declining leaves nothing
// behind.
bool CHandlerCode::Builder::NumberLoopOf(const std::vector<Step>& steps, const std::vector<std::int32_t>& starts,
                                         const std::vector<std::int32_t>& moved, std::int32_t first, std::int32_t pc,
                                         const Step& back, Step& made) {
  // (The shaped instructions have taken the operation of their operator already.)
  const bool test = back.op == Op::kLoopBackTest || (back.op >= Op::kLoopBackSSEqual && back.op <= Op::kLoopBackLSGreater);
  if (back.op != Op::kLoopBackRange && !(test && InPlace(back.shape))) return false;
  using Loop = NumberLoop;
  Loop loop;
  loop.range = back.op == Op::kLoopBackRange;
  // The highest level met in the loop is collected, because one step will stand for instructions
  // of several levels.
  std::int32_t level = std::max(back.level, back.level2);
  // Each local, literal and register a place of its own (a local's first use tells whether
  // the body assigns it: an assignment's target is found after its operands). An
  // instruction's registers are its own: a place of the instruction's ones from registers.
  std::uint8_t registers = 0;
  // Finds a value's place or adds one, and answers false when the table is full. Literals are
  // compared by their bits, so 0 and -0 keep separate places. A local has one place however it is
  // used: x = x + 1 first enters x as read, then turns the same place into a written one.
  const auto place = [&](Loop::Source source, std::int32_t slot, double literal, std::uint8_t& at) {
    for (std::uint8_t i = source == Loop::kRegisterValue ? registers : 0; i < loop.valueCount; ++i) {
      Loop::Value& value = loop.values[i];
      const bool same = source == Loop::kLiteralValue || source == Loop::kRegisterValue
                            ? value.source == source && value.slot == slot &&
                                  std::bit_cast<std::uint64_t>(value.literal) == std::bit_cast<std::uint64_t>(literal)
                            : value.OfLocal() && value.slot == slot;
      if (!same) continue;
      if (source == Loop::kWrittenLocal) {
        // The range moves its variable on by itself, so an assignment to it can't be one of the
        // loop's operations.
        if (value.source == Loop::kLoopValue) return false;  // the body changes the range's variable
        value.source = source;
      }
      at = i;
      return true;
    }
    if (loop.valueCount == Loop::kMostValues) return false;
    at = loop.valueCount++;
    loop.values[at] = {source, slot, literal};
    return true;
  };
  // An operand: a local, a number literal, or a register an earlier step of the
  // instruction computed.
  const auto operand = [&](const Operand& from, const ScriptValue& literal, std::uint8_t& at) {
    if (from.kind == kSlotOperand) return place(Loop::kReadLocal, from.index, 0, at);
    // The register must have been filled by an earlier operation of the same instruction.
    // Searching from `registers` on keeps a like-numbered register of an earlier instruction from
    // matching.
    if (from.kind == kRegister) {
      for (at = registers; at < loop.valueCount; ++at)
        if (loop.values[at].source == Loop::kRegisterValue && loop.values[at].slot == from.index) return true;
      return false;
    }
    return from.kind == kLiteralOperand && literal.kind == kValueNumber &&
           place(Loop::kLiteralValue, -1, literal.payload.number, at);
  };
  // Arrays have a table of their own, by slot; a loop with more than kMostArrays different ones is
  // declined.
  const auto array = [&](std::int32_t slot, std::uint8_t& at) {
    for (at = 0; at < loop.arrayCount; ++at)
      if (loop.arrays[at] == slot) return true;
    if (loop.arrayCount == Loop::kMostArrays || slot < 0) return false;
    loop.arrays[loop.arrayCount++] = slot;
    return true;
  };
  // Null means that the loop has more operations than a NumberLoop holds, on which the callers
  // decline it.
  const auto add = [&]() -> Loop::Operation* {
    return loop.operationCount == Loop::kMostOperations ? nullptr : &loop.operations[loop.operationCount++];
  };
  const auto assigned = [](std::int32_t token) { return token == kOpAssign || token == kOpAddAssign; };
  const auto arithmetic = [](Op op, std::int32_t token, Op from, Op to) {
    return op >= from && op <= to && token >= kTokenPlus && token <= kTokenDivide;
  };
  if (loop.range) {
    // Only a range's loop: its start (the instruction before its test) of loop type 0.
    if (back.pc2 <= first || !StartsRange(mCompiler.mCode[static_cast<std::size_t>(back.pc2 - 1)])) return false;
    // As the first value placed it gets index 0, and the body's reads of the variable then find it
    // by its slot.
    if (!place(Loop::kLoopValue, back.slot, 0, loop.loopValue)) return false;
  } else {
    loop.relation = back.token;
    if (!operand(back.a, back.literal, loop.left) || !operand(back.b, back.literal2, loop.right)) return false;
  }
  // The tests and jumps of the body, and the instructions they go on at.
  std::vector<std::pair<std::uint8_t, std::int32_t>> jumps;
  // The body: the instructions after the loop's test up to its jump back, each a single
  // step of number assignment in place, or the general steps of one computed of numbers and
  // elements read in place.
  for (std::int32_t at = back.pc2 + 1; at < pc; ++at) {
    // The instruction's first new step: its single step where Fuse made one, otherwise kStep.
    const std::int32_t start = starts[static_cast<std::size_t>(at - first)];
    const auto finish = static_cast<std::size_t>(starts[static_cast<std::size_t>(at + 1 - first)]);
    const Step& step = steps[static_cast<std::size_t>(start)];
    // Values placed from here on belong to this instruction, which sets the range its registers
    // are looked up in.
    registers = loop.valueCount;
    Loop::Operation* const head = add();
    if (!head) return false;
    // The instruction's first operation polls and knows its index and first step. Operations added
    // for further parts don't, so an instruction polls once however many operations it takes.
    head->polls = true;
    head->pc = at;
    head->start = start;
    level = std::max(level, std::int32_t{step.level});
    if (step.op == Op::kStep) {
      // The general steps: number arithmetic and element reads into registers, then the
      // value assigned to a local.
      Loop::Operation* operation = head;
      std::size_t i = static_cast<std::size_t>(start) + 1;
      // One operation for each part, the first of them being head. With r = a * b, then r = r + c,
      // then x = r, this makes a multiplication, an addition and a copy, three operations of which
      // the first polls. The loop ends at the assignment, which must be the instruction's last
      // step, or declines.
      for (;;) {
        const Step& part = steps[i];
        if (!operation && !(operation = add())) return false;
        if (part.op == Op::kAssignName && i + 1 == finish && part.slot >= 0 && assigned(part.token)) {
          operation->add = part.token == kOpAddAssign;
          if (!operand({kRegister, part.target}, part.literal, operation->a) ||
              !place(Loop::kWrittenLocal, part.slot, 0, operation->into))
            return false;
          break;
        }
        if (part.op == Op::kNumberIn || arithmetic(part.op, part.token, Op::kBinaryRR, Op::kBinaryLS)) {
          operation->token = part.token;
          if (!operand(part.a, part.literal, operation->a) || !operand(part.b, part.literal2, operation->b)) return false;
          ++i;
        } else if (part.op == Op::kElementIn && moved[static_cast<std::size_t>(part.jump)] > static_cast<std::int32_t>(i) &&
                   static_cast<std::size_t>(moved[static_cast<std::size_t>(part.jump)]) < finish) {
          operation->kind = Loop::kElementRead;
          if (!operand(part.a, part.literal, operation->a) || !array(part.slot, operation->array)) return false;
          // The element's general steps are jumped over, as the loop reads the element itself. The
          // jump is still an old index, so `moved` gives its place in the new list.
          i = static_cast<std::size_t>(moved[static_cast<std::size_t>(part.jump)]);  // past its general steps
        } else {
          return false;
        }
        // Placed after the operands, so that a part which overwrites a register it reads finds the
        // old value's place first and then uses it again.
        if (!place(Loop::kRegisterValue, part.target, 0, operation->into)) return false;
        operation = nullptr;
      }
      continue;
    }
    // An if's test or the jump past its other branches: their targets found below.
    if (step.op == Op::kTestModIn || step.op == Op::kTestElementIn || step.op == Op::kJumpForward) {
      // The operation's index is kept, not a pointer, and its target is found once the whole body
      // is known.
      jumps.push_back({static_cast<std::uint8_t>(loop.operationCount - 1), step.jump});
      if (step.op == Op::kJumpForward) {
        head->kind = Loop::kJump;
        continue;
      }
      head->relation = step.token2;
      // The compared number sits in literal2, where ShapedTest put it, and becomes operand b; the
      // dividend or the index is operand a.
      if (!place(Loop::kLiteralValue, -1, step.literal2.payload.number, head->b) || !operand(step.a, step.literal, head->a))
        return false;
      if (step.op == Op::kTestModIn) {
        head->kind = Loop::kModTest;
        head->token = step.token;  // the divisor
      } else {
        head->kind = Loop::kElementTest;
        if (!array(step.slot, head->array)) return false;
      }
      continue;
    }
    // What is left must be a single step that assigns to a local or to an array's element; an
    // inner loop's jump back, for one, fails below.
    if (step.slot < 0 || !assigned(step.token2)) return false;
    head->add = step.token2 == kOpAddAssign;
    if (step.op == Op::kAssignElementIn) {
      // (The element's array is no value: the value's places are found first.)
      head->kind = Loop::kElementStore;
      if (!operand(step.a, step.literal, head->a) || !operand(step.b, step.literal2, head->b) ||
          !array(step.slot, head->array))
        return false;
      continue;
    }
    if (step.op == Op::kAssignElementRead) {
      head->kind = Loop::kElementRead;
      // ShapedElementRead keeps the array's slot in operand b, since slot is taken by the local
      // assigned.
      if (!operand(step.a, step.literal, head->a) || !array(step.b.index, head->array)) return false;
    } else if ((step.op == Op::kAssignBinary || (step.op >= Op::kAssignSSPlus && step.op <= Op::kAssignLSDivide)) &&
               step.token >= kTokenPlus && step.token <= kTokenDivide && InPlace(step.shape)) {
      head->token = step.token;
      if (!operand(step.a, step.literal, head->a) || !operand(step.b, step.literal2, head->b)) return false;
    } else if (step.op != Op::kAssignOperand || !operand(step.a, step.literal, head->a)) {
      return false;
    }
    // The source operands were placed before this, so a local that is read and assigned in one
    // instruction is entered as read first.
    if (!place(Loop::kWrittenLocal, step.slot, 0, head->into)) return false;
  }
  // Each jump goes on at an instruction of the body, or at the jump back: the turn's end.
  for (const auto& [from, to] : jumps) {
    // Starts as the index after the last operation, where the end mark goes; this is right for a
    // jump to pc. For another jump the operation that begins its instruction is looked up. A
    // target outside the body, or one not after the jump, declines the loop.
    std::uint8_t target = loop.operationCount;
    for (std::uint8_t i = 0; to != pc && i < loop.operationCount; ++i)
      if (loop.operations[i].polls && loop.operations[i].pc == to) target = i;
    if (target <= from || (to != pc && target == loop.operationCount)) return false;
    loop.operations[from].target = target;
  }
  // A local both an array and a number declines at every entry: no loop for it.
  for (std::uint8_t i = 0; i < loop.arrayCount; ++i)
    for (std::uint8_t k = 0; k < loop.valueCount; ++k)
      if (loop.values[k].OfLocal() && loop.values[k].slot == loop.arrays[i]) return false;
  // The loop's index must fit the 16 bits of the step's `other`.
  if (mCode.mNumberLoops.size() >= 0xFFFF) return false;
  for (std::uint8_t i = 0; i < loop.operationCount; ++i) {
    Loop::Operation& operation = loop.operations[i];
    // Folds kind, operator and assignment into one number. An addition stored plainly is kPlus and
    // one with += is kPlus + 1; the operator after plus gives kPlus + 2 and kPlus + 3. A token
    // still 0 means no arithmetic, hence a copy. kPolled is added for an instruction's first
    // operation.
    const int code = operation.kind == Loop::kElementStore ? Loop::kStore + operation.add
                     : operation.kind == Loop::kElementRead ? Loop::kRead + operation.add
                     : operation.kind == Loop::kModTest     ? Loop::kMod
                     : operation.kind == Loop::kElementTest ? Loop::kElementIs
                     : operation.kind == Loop::kJump        ? Loop::kJumpOn
                     : operation.token == 0                 ? Loop::kCopy + operation.add
                                                            : Loop::kPlus + 2 * (operation.token - kTokenPlus) + operation.add;
    operation.code = static_cast<std::uint8_t>(code + (operation.polls ? Loop::kPolled : 0));
  }
  // The end mark lies just past the counted operations, so with kMostOperations of them it is at
  // index kMostOperations.
  loop.operations[loop.operationCount].code = Loop::kTurnEnd;
  mCode.mNumberLoops.push_back(loop);
  // Copied from the jump back, which gives the step the same position, continuation and exit;
  // operation, level and token are then its own.
  made = back;
  made.op = Op::kNumberLoop;
  // Counted from 0, unlike the numbers of the field lists in ChooseLoopFields.
  made.other = static_cast<std::uint16_t>(mCode.mNumberLoops.size() - 1);
  made.level = static_cast<std::int16_t>(level);
  made.token = 0;
  return true;
}

// Replaces general operations by ones made for their operator and operand places.
// CallResultsIntoLocals, Fuse and NumberLoopOf look for the general operations, so this has to
// come after them. The arithmetic on operations relies on the enumeration listing each family by
// place first and operator second.
void CHandlerCode::Builder::ChooseOperators() {
  // The new operation is the family's first plus place times operators plus operator. With
  // kBinaryRR's neighbour, place 1, and the third arithmetic operator, 2, that is kBinaryRRPlus +
  // 1 * 4 + 2, or 6 on. An element store with a local index, a literal value and += is (0 * 2 + 1)
  // * 2 + 1, or 3 past kAssignElementInSS. A step that fits no case keeps its general operation.
  for (Step& step : mCode.mSteps) {
    // Handler calls of up to three arguments have an operation for their count; with four or more
    // kCall stays and reads the count from token2.
    if (step.op == Op::kCall && step.handler && step.token2 >= 0 && step.token2 <= 3)
      step.op = static_cast<Op>(static_cast<int>(Op::kCallHandler0) + step.token2);
    else if (step.op >= Op::kBinaryRR && step.op <= Op::kBinaryLS && step.token >= kTokenPlus &&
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

// Accepts a local without knowing what it will hold, so the operation chosen still has to look at
// the local's value when it runs. A literal's kind is known now and must be a number; registers
// are refused.
bool CHandlerCode::Builder::NumberInPlace(const Operand& operand, const ScriptValue& literal) {
  return operand.kind == kSlotOperand || (operand.kind == kLiteralOperand && literal.kind == kValueNumber);
}

// Counts the places as two locals 0, local and literal 1, and anything else 2, so callers test
// InPlace first to keep other shapes out. For kBinarySL with six relations and relation 4 the
// result is 1 * 6 + 4, or 10 past the family's first.
CHandlerCode::Op CHandlerCode::Builder::ShapedOperation(Op family, Op shape, int count, int op) {
  const int kinds = shape == Op::kBinarySS ? 0 : shape == Op::kBinarySL ? 1 : 2;
  return static_cast<Op>(static_cast<int>(family) + kinds * count + op);
}

// Fills what the single steps share. Both body, where the instruction goes on, and jump, its other
// exit, are instruction indices at this time. Shapes that put a step index into token or jump do
// so after this call, which overwrites jump.
void CHandlerCode::Builder::WholeInstruction(Step& fused, Op op, std::int32_t pc, const Step& head, std::int32_t exit) {
  fused.op = op;
  fused.pc = pc;
  fused.level = head.level;
  fused.body = pc + 1;
  fused.jump = exit;
  fused.jumps = true;
}

// Matches a local assigned an element and nothing more. The least is four steps: the first, the
// read in place, one general step and the assignment.
bool CHandlerCode::Builder::ShapedElementRead(const std::vector<Step>& steps, std::size_t begin, std::size_t finish,
                                                     std::int32_t pc, Step& fused) {
  if (finish - begin < 4 || steps[begin + 1].op != Op::kElementIn || steps[finish - 1].op != Op::kAssignName)
    return false;
  const Step& read = steps[begin + 1];
  const Step& assign = steps[finish - 1];
  // The element's general steps end where the assignment begins.
  if (read.jump != static_cast<std::int32_t>(finish - 1) || read.target != assign.target || assign.slot < 0 ||
      read.slot < 0 || read.slot > 0xFFFF)
    return false;
  // x = a[i] has the read's jump on the assignment; for x = a[i] + 1 it lands on the addition and
  // the tests above refuse it.
  WholeInstruction(fused, Op::kAssignElementRead, pc, steps[begin], pc + 1);
  fused.slot = assign.slot;
  fused.token2 = static_cast<std::int16_t>(assign.token);
  fused.a = read.a;
  read.literal.BitsTo(fused.literal);
  // Operand b carries the array's slot in 16 bits, which is why larger slots were refused.
  fused.b = {kSlotOperand, static_cast<std::uint16_t>(read.slot)};
  // Where to go on when the element can't be read in place; Fuse moves this index.
  fused.token = static_cast<std::int32_t>(begin + 2);  // the element's general steps (moved)
  return true;
}

// Matches an if on a local's remainder or an array's element compared with a number literal. It
// needs five steps or more, as the in-place step has general steps between itself and the
// comparison.
bool CHandlerCode::Builder::ShapedTest(const std::vector<Step>& steps, std::size_t begin, std::size_t finish,
                                       std::int32_t pc, Step& fused) {
  if (finish - begin < 5 || steps[finish - 1].op != Op::kJumpIfFalse) return false;
  const Step& value = steps[begin + 1];
  const Step& test = steps[finish - 2];
  if ((value.op != Op::kModByLiteral || value.a.kind != kSlotOperand) && value.op != Op::kElementIn) return false;
  // The comparison must have the computed value on its left and follow right after the general
  // steps, or something else would be computed between them.
  if (test.op != Op::kBinaryTestRL || test.a.index != value.target ||
      value.jump != static_cast<std::int32_t>(finish - 2) || test.literal2.kind != kValueNumber)
    return false;
  WholeInstruction(fused, value.op == Op::kModByLiteral ? Op::kTestModIn : Op::kTestElementIn, pc, steps[begin],
                   test.jump);
  fused.a = value.a;
  value.literal.BitsTo(fused.literal);
  fused.slot = value.slot;
  // For kModByLiteral this is the divisor: a test that i mod 3 equals 0 has 3 here, kTokenEqual in
  // token2 and 0 in literal2. NumberLoopOf reads the step in the same way.
  fused.token = value.token;
  fused.token2 = static_cast<std::int16_t>(test.token);
  test.literal2.BitsTo(fused.literal2);
  return true;
}

// Reads one operand from step i and moves i past it, by two for a measured field and by one
// otherwise; on false i is unchanged. `reg` gets the register that the steps would have filled, by
// which the caller checks who reads it.
bool CHandlerCode::Builder::LoopValueOperand(const std::vector<Step>& steps, std::size_t& i, std::size_t end,
                                             Operand& operand, ScriptValue& literal, std::int32_t& reg) {
  const Step& step = steps[i];
  reg = step.target;
  if ((step.op == Op::kLoopField || step.op == Op::kLoopFieldView) && step.slot >= 0 && step.slot <= 0xFFFF) {
    operand = {step.op == Op::kLoopField ? kLoopNumberOperand : kLoopLengthOperand,
               static_cast<std::uint16_t>(step.slot)};
    // A field operand has no literal, so the literal's payload carries the field's number, under
    // the empty kind so that it isn't taken for a number.
    literal.kind = kValueEmpty;
    literal.payload.code = LoopFieldNumber(*step.node);
    if (step.op == Op::kLoopField) return ++i, true;
    // The view's call of Length answers into its own target.
    if (i + 1 >= end || steps[i + 1].op != Op::kCall || steps[i + 1].other != step.target) return false;
    // The call may answer into another register than the one its argument was in, and that is the
    // one read later.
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

// Matches a local assigned a loop field or a field's length, alone or on a side of one arithmetic
// operator. For total += r.price * 2 operand a is the field, b the literal 2, token the
// multiplication and token2 the +=. `made` is written only on success, so the shapes tried next
// get it unchanged.
bool CHandlerCode::Builder::ShapedLoopValue(const std::vector<Step>& steps, std::size_t begin, std::size_t finish,
                                                   std::int32_t pc, Step& made) {
  if (finish - begin < 3 || steps[begin].op != Op::kStep) return false;
  std::size_t i = begin + 1;
  const Step& assign = steps[finish - 1];
  // A value with a call finds its target first.
  std::int32_t slot = assign.slot;
  // The store must use the place this step found; the local's slot then comes from the lookup and
  // not from the store.
  if (steps[i].op == Op::kFindTarget) {
    if (assign.op != Op::kAssignFound || assign.a.index != steps[i].target) return false;
    slot = steps[i++].slot;
  } else if (assign.op != Op::kAssignName) {
    return false;
  }
  if (slot < 0 || (assign.token != kOpAssign && assign.token != kOpAddAssign)) return false;
  std::size_t end = finish - 1;
  const Step& binary = steps[end - 1];
  // An operator counts only with a step before it, as one whose operands are both in place reads
  // no loop field.
  const bool arithmetic = end - 1 > i && binary.op >= Op::kBinaryRR && binary.op <= Op::kBinaryLS &&
                          binary.token >= kTokenPlus && binary.token <= kTokenDivide;
  if (arithmetic) --end;
  // The operands' steps, each filling its register.
  Operand operands[2];
  ScriptValue literals[2];
  std::int32_t regs[2] = {-1, -1};
  std::size_t count = 0;
  // The steps before the operator must be one or two operands and nothing else; a third operand or
  // another kind of step refuses the instruction.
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
    // A plain literal or local is left to the simpler shapes in Shaped.
    if (operands[0].kind != kLoopNumberOperand && operands[0].kind != kLoopLengthOperand) return false;
    made = fused;
    return true;
  }
  // Each side of the operator: a register an operand's steps filled, or in place as it is.
  if (binary.target != assign.target) return false;
  bool field = false;
  // An operand in place is copied; a register is replaced by the operand whose steps filled it,
  // which makes those steps unnecessary.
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
  // A filled register that the operator doesn't read would mean that the steps compute something
  // else, and without a field there is no loop value here.
  if (!field || !std::all_of(regs, regs + count, [](std::int32_t reg) { return reg < 0; })) return false;
  made = fused;
  return true;
}

// Matches an element assigned a number literal or a local. At least four steps are needed: the
// first, the target found in place, the value and the store.
bool CHandlerCode::Builder::ShapedElementAssignment(const std::vector<Step>& steps, std::size_t begin,
                                                    std::size_t finish, std::int32_t pc, Step& fused) {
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
  // The index stays in a and literal, while the value goes into b and literal2. The assignment's
  // kind goes into token2, as NumberLoopOf and ChooseOperators expect.
  WholeInstruction(fused, Op::kAssignElementIn, pc, steps[begin], pc + 1);
  fused.slot = place.slot;
  fused.a = place.a;
  place.literal.BitsTo(fused.literal);
  fused.token2 = static_cast<std::int16_t>(assign.token);
  return true;
}

// Matches an element whose key is a loop's field, as in counts[r.name] += 1, with a value
// LoopValueOperand can read. The fixed order of the first five steps is tested one by one, and the
// length before them, so that those indices exist.
bool CHandlerCode::Builder::ShapedElementOfField(const std::vector<Step>& steps, std::size_t begin, std::size_t finish,
                                                 std::int32_t pc, Step& fused) {
  // The poll, the array, the key's find in place, its read and general find, the value, the store.
  if (finish - begin < 7 || steps[begin].op != Op::kStep || steps[begin + 1].op != Op::kFindTargetArray ||
      steps[begin + 2].op != Op::kElementTargetOfField || steps[begin + 3].op != Op::kLoopField ||
      steps[begin + 4].op != Op::kElementTarget || steps[finish - 1].op != Op::kAssignElement)
    return false;
  const Step& array = steps[begin + 1];
  const Step& key = steps[begin + 3];
  const Step& assign = steps[finish - 1];
  // Both slots must fit 16 bits; the key's goes into `other`, which has no more.
  if (array.slot < 0 || array.slot > 0xFFFF || key.slot < 0 || key.slot > 0xFFFF ||
      (assign.token != kOpAssign && assign.token != kOpAddAssign))
    return false;
  std::size_t i = begin + 5;
  Operand operand;
  ScriptValue literal;
  std::int32_t reg = -1;
  // One operand must account for the steps up to the store, and the store must read its register.
  if (!LoopValueOperand(steps, i, finish - 1, operand, literal, reg) || i != finish - 1 || reg != assign.target)
    return false;
  WholeInstruction(fused, Op::kAssignElementOfField, pc, steps[begin], pc + 1);
  fused.slot = array.slot;
  fused.other = static_cast<std::uint16_t>(key.slot);
  // The key's field number travels in literal2, as the value may itself be a field whose number
  // takes up literal.
  fused.literal2.payload.code = LoopFieldNumber(*key.node);
  fused.a = operand;
  literal.BitsTo(fused.literal);
  fused.token2 = static_cast<std::int16_t>(assign.token);
  return true;
}
