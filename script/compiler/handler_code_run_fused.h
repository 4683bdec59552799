// The step loop's fused steps: the instruction's poll, assignments and tests in place, and the
// jumps back of loops that run their next pass without leaving the step.
// Internal to the step loop: included by handler_code_run.cpp alone, so that the loop and every
// step's code stay one translation unit and the steps inline into it.
#pragma once

#include "script/compiler/handler_code_run_values.h"

namespace {

// Whether an instruction's step's poll would not ask (nor stop), the script is active (a
// deactivated script's counter is 0) and the instruction's tree is shallow: a single step
// may do the whole instruction.
[[gnu::always_inline]] inline bool PollPasses(const RunState& state, const Step& s, bool mayNest) {
  const CCompiler* const compiler = state.compiler;
  return compiler->StepCounter() != 0 && compiler->mError == kScriptNoError &&
         !(mayNest && state.base + s.level > kMaxExpressionNesting);
}
// The stop poll of an instruction's first step (CCompiler::PollStop), and the deactivation
// test where the counter is 0, as it stays while the script is deactivated or while the
// debugger's hooks are on: what the step does next.
enum class Poll { kEnds, kGoesOn, kDebugs };
[[gnu::always_inline]] inline Poll PollAtStep(CCompiler* compiler) {
  const std::uint8_t before = compiler->StepCounter();
  compiler->SetStepCounter(before + 1);
  if (before != 0 && compiler->mError == kScriptNoError) return Poll::kGoesOn;
  if (before == 0 && compiler->mDeactivated) {
    compiler->SetStepCounter(0);
    return Poll::kEnds;
  }
  compiler->PollStopNow(before == 0);
  return compiler->mDebugHooks ? Poll::kDebugs : Poll::kGoesOn;
}
// The debugger's hook before an instruction (script_debugging.h), over the call's table.
[[gnu::noinline, gnu::cold]] void DebugAtStep(RunState& state) {
  state.Table();
  DebugStep(state.compiler);
  state.Resync();
}
// The instruction's step's poll, as it goes when PollPasses.
[[gnu::always_inline]] inline void PassPoll(CCompiler* compiler, const Step& s, bool elevated) {
  compiler->SetStepCounter(compiler->StepCounter() + 1);
  compiler->mPc = s.pc;
  gElevated = elevated;
}
// "=" or "+=" of a number into a number in place.
[[gnu::always_inline]] inline void StoreInPlace(std::int16_t op, double& into, double number) {
  into = op == kOpAddAssign ? into + number : number;
}

// Where a number assigned to a local is stored in place, as the general store stores it: the
// slot's own value, or the plain variable that holds the local once the call's table is made
// (RunState::StoreNumber), holding a number; null for anything else.
[[gnu::always_inline]] inline double* LocalNumberPlace(FrameLocal& local) {
  if (!local.identifier) return local.value.kind == kValueNumber ? &local.value.payload.number : nullptr;
  CIdentifier* const held = local.identifier;
  return held->mValue.kind == kValueNumber && IsPlainVariable(*held) ? &held->mValue.payload.number : nullptr;
}

// The lambdas that a shaped step's code hands to the code it shares are its own code.
#define BV_INLINED_LAMBDA __attribute__((always_inline))

// A whole instruction "let local = ..." or "let local += ..." of numbers in place, with its
// step's poll; declined (the next step) for other values, a poll that asks, a deep tree.
// compute finds the number assigned (false: declined); store: the assignment's operator
// where the compiler chose it, else 0 (the step's).
template <std::int32_t store = 0, class Compute>
[[gnu::always_inline]] inline const Step* AssignNumber(RunState& state, const Step& s, const Step* steps, bool elevated,
                                                       bool mayNest, Compute compute) {
  CCompiler* const compiler = state.compiler;
  FrameLocal* const slots = state.slots;
  // The step's poll would not ask (nor stop), the script is active, the tree is shallow.
  if (!PollPasses(state, s, mayNest)) return &s + 1;
  FrameLocal& local = slots[s.slot];
  if (local.identifier || local.value.kind != kValueNumber) return &s + 1;
  double number;
  if (!compute(slots, number)) return &s + 1;
  PassPoll(compiler, s, elevated);
  StoreInPlace(store != 0 ? static_cast<std::int16_t>(store) : s.token2, local.value.payload.number, number);
  return steps + s.body;
}

// "let local (+)= operand" of an operand's kind (a local, a number literal) and an operator
// the compiler chose (BV_SHAPED_OPERATIONS).
template <int a, int, std::int32_t store>
[[gnu::always_inline]] inline const Step* AssignOperandShaped(RunState& state, const Step& s, ScriptValue* registers,
                                                              const Step* steps, bool elevated, bool mayNest) {
  const auto compute = [&](const FrameLocal* slots, double& number) BV_INLINED_LAMBDA {
    return Fetch<a>(s.a, s.literal, registers, slots, number);
  };
  return AssignNumber<store>(state, s, steps, elevated, mayNest, compute);
}

// The same for any operator and operands in place, or a single operand: op, the step's
// operation.
template <Op op>
[[gnu::always_inline]] inline const Step* AssignInPlace(RunState& state, const Step& s, ScriptValue* registers,
                                                        const Step* steps, bool elevated, bool mayNest) {
  const auto compute = [&](const FrameLocal* slots, double& number) BV_INLINED_LAMBDA {
    if constexpr (op == Op::kAssignBinary) {
      double a, b;
      if (!ShapedNumbers(s, registers, slots, a, b)) return false;
      number = ApplyNumberOperator(s.token, a, b);
      return true;
    }
    return s.a.kind == kLiteralOperand ? Fetch<2>(s.a, s.literal, registers, slots, number)
                                       : Fetch<1>(s.a, s.literal, registers, slots, number);
  };
  return AssignNumber(state, s, steps, elevated, mayNest, compute);
}

// The same for the number held in the compact place of a local array's element. An element
// without one is read by the element's general steps (at token), the instruction's poll
// made: as its step and the element's in-place step would go.
[[gnu::always_inline]] inline const Step* AssignElementRead(RunState& state, const Step& s, ScriptValue* registers,
                                                            const Step* steps, bool elevated, bool mayNest) {
  CCompiler* const compiler = state.compiler;
  FrameLocal* const slots = state.slots;
  if (!PollPasses(state, s, mayNest)) return &s + 1;
  FrameLocal& local = slots[s.slot];
  CIdentifier* held;
  double key;
  if (local.identifier || local.value.kind != kValueNumber || !(held = LocalArray(slots, s.b.index)) ||
      !OperandNumber(s.a, s.literal, registers, slots, key))
    return &s + 1;
  PassPoll(compiler, s, elevated);
  const double* place = ElementNumber(held, key);
  if (!place) return steps + s.token;
  StoreInPlace(s.token2, local.value.payload.number, *place);
  return steps + s.body;
}

// The same for an arithmetic operator and operands' kinds the compiler chose.
template <int a, int b, std::int32_t token>
[[gnu::always_inline]] inline const Step* AssignShaped(RunState& state, const Step& s, ScriptValue* registers,
                                                       const Step* steps, bool elevated, bool mayNest) {
  const auto compute = [&](const FrameLocal* slots, double& number) BV_INLINED_LAMBDA {
    double left, right;
    if (!Numbers<a, b>(s, registers, slots, left, right)) return false;
    number = ApplyNumberOperator(token, left, right);
    return true;
  };
  return AssignNumber(state, s, steps, elevated, mayNest, compute);
}

// A whole instruction "let array[index] = value" (or "+=") into a local array's compact
// place, index and value numbers in place, with its step's poll; declined (the next step)
// as AssignInPlace, and where the element has no compact place. a, b and token: the
// operands' kinds and the operator where the compiler chose them (BV_SHAPED_OPERATIONS),
// else -1, -1 and 0 (the step's).
template <int a = -1, int b = -1, std::int32_t token = 0>
[[gnu::always_inline]] inline const Step* AssignElementInPlace(RunState& state, const Step& s, ScriptValue* registers,
                                                               const Step* steps, bool elevated, bool mayNest) {
  CCompiler* const compiler = state.compiler;
  const FrameLocal* const slots = state.slots;
  if (!PollPasses(state, s, mayNest)) return &s + 1;
  CIdentifier* held = LocalArray(slots, s.slot);
  double key, number;
  // The value is read before the place is found: a declined step has made nothing.
  if (!held || !NumberOfKind<a>(s.a, s.literal, registers, slots, key) ||
      !NumberOfKind<b>(s.b, s.literal2, registers, slots, number))
    return &s + 1;
  double* place = held->mValue.payload.array->CompactNumber(key);
  if (!place) return &s + 1;
  PassPoll(compiler, s, elevated);
  StoreInPlace(token != 0 ? static_cast<std::int16_t>(token) : s.token2, *place, number);
  return steps + s.body;
}

// A whole test "Mod(local, divisor) <relation> number" with its step's poll; declined (the
// next step) as AssignInPlace, and for a local that holds no number. token: the relation
// where the compiler chose it (BV_SHAPED_OPERATIONS), else 0 (the step's).
template <int = 1, int = 0, std::int32_t token = 0>
[[gnu::always_inline]] inline const Step* TestModIn(RunState& state, const Step& s, ScriptValue* registers,
                                                    const Step* steps, bool elevated, bool mayNest) {
  double x;
  if (!PollPasses(state, s, mayNest) || !Fetch<1>(s.a, s.literal, registers, state.slots, x)) return &s + 1;
  PassPoll(state.compiler, s, elevated);
  const std::int32_t relation = token != 0 ? token : s.token2;
  const bool holds = RelationHolds(relation, NumberOrder(RemainderToCompare(x, s.token), s.literal2.payload.number));
  return steps + (holds ? s.body : s.jump);
}

// The same for "array[index] <relation> number" of a local array's number element at a
// local or literal index; declined also for an element that holds no number.
// a and token: the index's kind and the relation where the compiler chose them
// (BV_SHAPED_OPERATIONS), else -1 and 0 (the step's).
template <int a = -1, int = 0, std::int32_t token = 0>
[[gnu::always_inline]] inline const Step* TestElementIn(RunState& state, const Step& s, ScriptValue* registers,
                                                        const Step* steps, bool elevated, bool mayNest) {
  FrameLocal* const slots = state.slots;
  CIdentifier* held;
  double key;
  if (!PollPasses(state, s, mayNest) || !(held = LocalArray(slots, s.slot)) ||
      !NumberOfKind<a>(s.a, s.literal, registers, slots, key))
    return &s + 1;
  const double* place = ElementNumber(held, key);
  if (!place) return &s + 1;
  PassPoll(state.compiler, s, elevated);
  const std::int32_t relation = token != 0 ? token : s.token2;
  return steps + (RelationHolds(relation, NumberOrder(*place, s.literal2.payload.number)) ? s.body : s.jump);
}

// A whole instruction "return local" of a local that holds a number, with its step's poll:
// the number into the return's register, on at the return's step; declined (the next step)
// as AssignInPlace, and for any other value.
[[gnu::always_inline]] inline const Step* ReturnIn(RunState& state, const Step& s, ScriptValue* registers,
                                                   const Step* steps, bool elevated, bool mayNest) {
  const FrameLocal& local = state.slots[s.slot];
  if (!PollPasses(state, s, mayNest) || local.identifier || local.value.kind != kValueNumber) return &s + 1;
  PassPoll(state.compiler, s, elevated);
  ScriptValue& out = registers[s.target];
  out.kind = kValueNumber;
  out.payload.number = local.value.payload.number;
  return steps + s.jump;
}

// The two arguments of a handler's call read into its registers where both hold numbers as
// they are read (locals, plain or loop variables, number literals), and on at the call, past
// their reads (which read numbers so); declined (the reads) for any other value.
[[gnu::always_inline]] inline const Step* ArgumentsIn(const RunState& state, const Step& s, ScriptValue* registers,
                                                      const Step* steps) {
  double first, second;
  if (!OperandNumber(s.a, s.literal, registers, state.slots, first) ||
      !OperandNumber(s.b, s.literal2, registers, state.slots, second))
    return &s + 1;
  ScriptValue* const arguments = registers + s.other;
  arguments[0].kind = kValueNumber;
  arguments[0].payload.number = first;
  arguments[1].kind = kValueNumber;
  arguments[1].payload.number = second;
  return steps + s.jump;
}

// A loop's jump back and its next test (a range's next item, or a while test of numbers in
// place) in one, with both steps' polls; declined (the next step) as AssignInPlace. test
// finds the step the loop goes on at (false: declined).
template <class Test>
[[gnu::always_inline]] inline const Step* LoopBackWith(RunState& state, const Step& s, bool elevated, bool mayNest,
                                                       Test test) {
  CCompiler* const compiler = state.compiler;
  // Neither step's poll would ask (nor stop), the script is active (its counter is not 0),
  // the test shallow.
  const std::uint8_t counter = compiler->StepCounter();
  if (counter == 0 || counter == 255 || compiler->mError != kScriptNoError ||
      (mayNest && state.base + s.level2 > kMaxExpressionNesting))
    return &s + 1;
  const Step* next;
  if (!test(next)) return &s + 1;
  compiler->SetStepCounter(counter + 2);
  compiler->mPc = s.pc2;
  gElevated = elevated;
  return next;
}

// The same for a range loop's next item (another loop's test goes on past its poll), a test
// of numbers in place, or any other test (on past its poll): op, the step's operation.
template <Op op>
[[gnu::always_inline]] inline const Step* LoopBack(RunState& state, const Step& s, ScriptValue* registers,
                                                   const Step* steps, bool elevated, bool mayNest) {
  const auto test = [&](const Step*& next) BV_INLINED_LAMBDA {
    if constexpr (op == Op::kLoopBackJump) {
      next = steps + s.token;
    } else if constexpr (op == Op::kLoopBackRange) {
      CIdentifier* loop = state.slots[s.slot].identifier;
      if (!loop) return false;
      if (!IsRangeLoop(*loop))
        next = steps + s.token;
      else
        next = steps + (static_cast<CForLoopNumericRangeIdent*>(loop)->Advance() ? s.body : s.jump);
    } else {
      double a, b;
      if (!ShapedNumbers(s, registers, state.slots, a, b)) return false;
      next = steps + (RelationHolds(s.token, NumberOrder(a, b)) ? s.body : s.jump);
    }
    return true;
  };
  return LoopBackWith(state, s, elevated, mayNest, test);
}

// A jump back to a loop over records (kLoopBackRecords): both polls passed as for a range
// loop, then its next record read as the loop's step would (its fields, what it reads of its
// records: the code's loop fields other - 1); declined, to the steps as before, for a
// variable that holds no such loop.
[[gnu::always_inline]] inline const Step* LoopBackRecords(RunState& state, const Step& s, const Step* steps,
                                                          bool elevated, bool mayNest,
                                                          const std::vector<std::vector<std::int16_t>>& loopFields) {
  const std::vector<std::int16_t>& fields = loopFields[s.other - 1u];
  CForLoopIdent* iterator = nullptr;
  const auto test = [&](const Step*& next) BV_INLINED_LAMBDA {
    CIdentifier* loop = state.slots[s.slot].identifier;
    iterator = loop && !IsRangeLoop(*loop) ? LoopIteratorOf(loop) : nullptr;
    next = &s;
    return iterator != nullptr;
  };
  if (LoopBackWith(state, s, elevated, mayNest, test) != &s) return &s + 1;
  return steps + (iterator->NextReading(fields) ? s.body : s.jump);
}

// An operand of kAssignLoopValue: a loop's field read as stored (its number, or its text's
// length in characters, as Length counts it), a local or a number literal; false where it
// is not held so.
[[gnu::always_inline]] inline bool LoopValueOperand(const CHandlerCode::Operand& operand, const ScriptValue& literal,
                                                    const FrameLocal* slots, double& out) {
  if (operand.kind == kSlotOperand) return Fetch<1>(operand, literal, nullptr, slots, out);
  if (operand.kind == kLiteralOperand) return Fetch<2>(operand, literal, nullptr, slots, out);
  const StoredLoopField* stored = StoredLoopFieldOf(slots[operand.index].identifier, literal.payload.code);
  if (!stored || stored->isText != (operand.kind == kLoopLengthOperand)) return false;
  out = !stored->isText ? stored->number
                        : static_cast<double>(stored->ascii ? stored->text.size() : UTF8CharacterCount(stored->text));
  return true;
}

// A whole instruction "let local (+)= value" of loop fields read as stored (kAssignLoopValue),
// with its step's poll; declined (the next step) as AssignInPlace, and for a field not read so.
template <int, int, std::int32_t>
[[gnu::always_inline]] inline const Step* AssignLoopValue(RunState& state, const Step& s, ScriptValue*,
                                                          const Step* steps, bool elevated, bool mayNest) {
  FrameLocal* const slots = state.slots;
  if (!PollPasses(state, s, mayNest)) return &s + 1;
  double* const into = LocalNumberPlace(slots[s.slot]);
  double a, b;
  if (!into || state.compiler->mBuildTree || !LoopValueOperand(s.a, s.literal, slots, a)) return &s + 1;
  if (s.token != 0) {
    if (!LoopValueOperand(s.b, s.literal2, slots, b)) return &s + 1;
    a = ApplyNumberOperator(s.token, a, b);
  }
  PassPoll(state.compiler, s, elevated);
  StoreInPlace(s.token2, *into, a);
  return steps + s.body;
}

// A whole instruction "let array[field] (+)= value" of a local array, its key a loop's text
// field and its value an operand of kAssignLoopValue, both read as stored (kAssignElementOfField),
// with its step's poll: the element found by the text (ElementTargetOfField) and the number
// stored as kAssignElement stores it; declined (the next step) as AssignInPlace, and for a key
// or value not read so.
template <int, int, std::int32_t>
[[gnu::noinline]] const Step* AssignElementOfField(RunState& state, const Step& s, ScriptValue*, const Step* steps,
                                                   bool elevated, bool mayNest) {
  FrameLocal* const slots = state.slots;
  if (!PollPasses(state, s, mayNest)) return &s + 1;
  CIdentifier* const array = LocalArray(slots, s.slot);
  const StoredLoopField* key =
      array ? StoredLoopFieldOf(slots[s.other].identifier, s.literal2.payload.code) : nullptr;
  double number;
  if (!key || !key->isText || state.compiler->mBuildTree || !LoopValueOperand(s.a, s.literal, slots, number))
    return &s + 1;
  PassPoll(state.compiler, s, elevated);
  CVariable* const element = ElementOfText(static_cast<CVariable*>(array), key->text);
  if (element->mValue.kind == kValueNumber && IsPlainVariable(*element)) {
    StoreInPlace(s.token2, element->mValue.payload.number, number);
  } else {
    ScriptValue value;
    value.SetNumber(number);
    state.Store(s.token2, element->mValue, value);
  }
  return steps + s.body;
}

// A whole instruction that jumps forward, with its step's poll; declined as AssignInPlace.
template <int, int, std::int32_t>
[[gnu::always_inline]] inline const Step* JumpForward(RunState& state, const Step& s, ScriptValue*, const Step* steps,
                                                      bool elevated, bool mayNest) {
  if (!PollPasses(state, s, mayNest)) return &s + 1;
  PassPoll(state.compiler, s, elevated);
  return steps + s.jump;
}

// The same for a while test of a relation and operands' kinds the compiler chose.
template <int a, int b, std::int32_t token>
[[gnu::always_inline]] inline const Step* LoopBackShaped(RunState& state, const Step& s, ScriptValue* registers,
                                                         const Step* steps, bool elevated, bool mayNest) {
  const auto test = [&](const Step*& next) BV_INLINED_LAMBDA {
    double left, right;
    if (!Numbers<a, b>(s, registers, state.slots, left, right)) return false;
    next = steps + (RelationHolds(token, NumberOrder(left, right)) ? s.body : s.jump);
    return true;
  };
  return LoopBackWith(state, s, elevated, mayNest, test);
}

#undef BV_INLINED_LAMBDA

// The turns of a loop of numbers (kNumberLoop): its values read once into places of their
// own, each turn's jump back, test and instructions done over them as their steps would do
// them, the polls counted in a local, and everything put back where the steps keep it when
// the turns stop: on at the loop's end, at the first step of an instruction that had no room
// for its poll or whose element has no place, else (also where it declines, having changed
// nothing) at the jump back's own step after it, which makes the poll that asks.
[[gnu::noinline]] const Step* NumberLoopTurns(RunState& state, const Step& s, const Step* steps, bool elevated,
                                              bool mayNest, const CHandlerCode::NumberLoop& loop) {
  using Loop = CHandlerCode::NumberLoop;
  CCompiler* const compiler = state.compiler;
  const unsigned counter = compiler->StepCounter();
  if (!gFastPaths.numberLoops || counter == 0 || compiler->mError != kScriptNoError ||
      (mayNest && state.base + s.level > kMaxExpressionNesting))
    return &s + 1;
  FrameLocal* const slots = state.slots;
  CForLoopNumericRangeIdent* range = nullptr;
  if (loop.range) {
    CIdentifier* const held = slots[s.slot].identifier;
    if (!held || !IsRangeLoop(*held)) return &s + 1;
    range = static_cast<CForLoopNumericRangeIdent*>(held);
    if (!range->Started() || range->mStep == 0 || range->mValue.kind != kValueNumber || !HoldsPlainValue(*range))
      return &s + 1;
  }
  double values[Loop::kMostValues] = {};
  for (std::uint8_t i = 0; i < loop.valueCount; ++i) {
    const Loop::Value& value = loop.values[i];
    switch (value.source) {
      case Loop::kLiteralValue: values[i] = value.literal; break;
      case Loop::kLoopValue: values[i] = range->mValue.payload.number; break;
      case Loop::kWrittenLocal: {
        const FrameLocal& local = slots[value.slot];
        if (local.identifier || local.value.kind != kValueNumber) return &s + 1;
        values[i] = local.value.payload.number;
        break;
      }
      case Loop::kReadLocal:
        if (!Fetch<1>({kSlotOperand, static_cast<std::uint16_t>(value.slot)}, s.literal, nullptr, slots, values[i]))
          return &s + 1;
        break;
      case Loop::kRegisterValue: break;  // (computed before it is read)
    }
  }
  CIdentifier* arrays[Loop::kMostArrays];
  for (std::uint8_t i = 0; i < loop.arrayCount; ++i)
    if (!(arrays[i] = LocalArray(slots, loop.arrays[i]))) return &s + 1;
  // The polls that pass before the counter comes to 0 again.
  const unsigned room = 256 - counter;
  unsigned made = 0;
  std::int64_t item = range ? range->mCurrent : 0;
  const Step* next = &s + 1;
  std::int32_t pc = compiler->mPc;
  while (room - made >= 2) {
    // The jump back and the test.
    made += 2;
    pc = s.pc2;
    bool more;
    if (range) {
      std::int64_t after;
      more = !__builtin_add_overflow(item, range->mStep, &after);  // (past any end: the item stays)
      if (more) {
        item = after;
        more = range->mStep > 0 ? item <= range->mEnd : item >= range->mEnd;
        if (loop.loopValue != 0xFF) values[loop.loopValue] = double(item);
      }
    } else {
      more = RelationHolds(loop.relation, NumberOrder(values[loop.left], values[loop.right]));
    }
    if (!more) {
      next = steps + s.jump;
      break;
    }
    // The body's instructions, each with its poll; one without room for its poll, or with an
    // element that has no place, is left to its own steps. Each operation's code goes on to
    // the next one's by a jump of its own (earlier: the instruction polled before the last).
    const Loop::Operation* operation = loop.operations;
    const Loop::Operation* instruction = nullptr;
    std::int32_t earlier = pc;
    double* place;
#define BV_NEXT_OPERATION() goto* kCodes[(++operation)->code]
#define BV_VALUE(field) values[operation->field]
    // (In Code's order: each "+=" after its "=", then each the first of an instruction.)
    static const void* const kCodes[] = {
        &&copy, &&copyAdd, &&plus, &&plusAdd, &&minus, &&minusAdd, &&times, &&timesAdd, &&divide, &&divideAdd,
        &&store, &&storeAdd, &&read, &&readAdd, &&mod, &&elementIs, &&jump, &&turnEnd,
        &&polled, &&polled, &&polled, &&polled, &&polled, &&polled, &&polled, &&polled, &&polled, &&polled,
        &&polled, &&polled, &&polled, &&polled, &&polled, &&polled, &&polled, &&polled};
    static_assert(std::size(kCodes) == 2 * Loop::kPolled);
    goto* kCodes[operation->code];
  polled:
    if (made == room) goto noRoom;
    instruction = operation;
    earlier = pc;
    pc = operation->pc;
    ++made;
    goto* kCodes[operation->code - Loop::kPolled];
  copy: BV_VALUE(into) = BV_VALUE(a); BV_NEXT_OPERATION();
  copyAdd: BV_VALUE(into) += BV_VALUE(a); BV_NEXT_OPERATION();
  plus: BV_VALUE(into) = BV_VALUE(a) + BV_VALUE(b); BV_NEXT_OPERATION();
  plusAdd: BV_VALUE(into) += BV_VALUE(a) + BV_VALUE(b); BV_NEXT_OPERATION();
  minus: BV_VALUE(into) = BV_VALUE(a) - BV_VALUE(b); BV_NEXT_OPERATION();
  minusAdd: BV_VALUE(into) += BV_VALUE(a) - BV_VALUE(b); BV_NEXT_OPERATION();
  times: BV_VALUE(into) = BV_VALUE(a) * BV_VALUE(b); BV_NEXT_OPERATION();
  timesAdd: BV_VALUE(into) += BV_VALUE(a) * BV_VALUE(b); BV_NEXT_OPERATION();
  divide: BV_VALUE(into) = BV_VALUE(a) / BV_VALUE(b); BV_NEXT_OPERATION();
  divideAdd: BV_VALUE(into) += BV_VALUE(a) / BV_VALUE(b); BV_NEXT_OPERATION();
  store:
    if (!(place = arrays[operation->array]->mValue.payload.array->CompactNumber(BV_VALUE(a)))) goto declined;
    *place = BV_VALUE(b);
    BV_NEXT_OPERATION();
  storeAdd:
    if (!(place = arrays[operation->array]->mValue.payload.array->CompactNumber(BV_VALUE(a)))) goto declined;
    *place += BV_VALUE(b);
    BV_NEXT_OPERATION();
  read:
    if (const double* held = ElementNumber(arrays[operation->array], BV_VALUE(a))) {
      BV_VALUE(into) = *held;
      BV_NEXT_OPERATION();
    }
    goto declined;
  readAdd:
    if (const double* held = ElementNumber(arrays[operation->array], BV_VALUE(a))) {
      BV_VALUE(into) += *held;
      BV_NEXT_OPERATION();
    }
    goto declined;
  mod:
    if (RelationHolds(operation->relation, NumberOrder(RemainderToCompare(BV_VALUE(a), operation->token), BV_VALUE(b))))
      BV_NEXT_OPERATION();
    goto jump;
  elementIs:
    if (const double* held = ElementNumber(arrays[operation->array], BV_VALUE(a))) {
      if (RelationHolds(operation->relation, NumberOrder(*held, BV_VALUE(b)))) BV_NEXT_OPERATION();
      goto jump;
    }
    goto declined;
  jump:
    operation = loop.operations + operation->target;
    goto* kCodes[operation->code];
  declined:
    // An element without a place: the instruction declined, its poll not made.
    operation = instruction;
    pc = earlier;
    --made;
  noRoom:
    next = steps + operation->start;
    break;
  turnEnd:;
#undef BV_VALUE
#undef BV_NEXT_OPERATION
  }
  if (made == 0) return &s + 1;
  for (std::uint8_t i = 0; i < loop.valueCount; ++i)
    if (loop.values[i].source == Loop::kWrittenLocal) slots[loop.values[i].slot].value.payload.number = values[i];
  if (range && item != range->mCurrent) {
    range->mCurrent = item;
    range->mValue.payload.number = double(item);
  }
  compiler->SetStepCounter(counter + made);
  compiler->mPc = pc;
  gElevated = elevated;
  return next;
}

// Whether any of count values holds a list (a call's arguments: the first two, which most
// calls have at most, tested without a loop).
[[gnu::always_inline]] inline bool AnyList(const ScriptValue* values, std::int32_t count) {
  if (count <= 2)
    return (count > 0 && values[0].kind == kValueList) || (count > 1 && values[1].kind == kValueList);
  for (const ScriptValue *value = values, *end = values + count; value != end; ++value)
    if (value->kind == kValueList) return true;
  return false;
}

}  // namespace
