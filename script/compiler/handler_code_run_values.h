// The step loop's steps that compute values: operators and tests, ranges, inlined built-ins,
// remainders, text and element comparisons in place, jumps and the general walk.
// Internal to the step loop: included by handler_code_run.cpp alone, so that the loop and every
// step's code stay one translation unit and the steps inline into it.
#pragma once

#include "script/compiler/handler_code_run_names.h"

namespace {

// A value operator whose operands may hold anything: numbers in place, else the routines.
[[gnu::always_inline]] inline void BinaryValue(RunState& state, const Step& s, ScriptValue* registers) {
  double a, b;
  if (state.Number(s, s.b, true, b) && state.Number(s, s.a, false, a)) {
    ScriptValue& out = registers[s.target];
    out.kind = kValueNumber;
    out.payload.number = ApplyNumberOperator(s.token, a, b);
    if (s.b.kind == kRegister) registers[s.other].kind = kValueEmpty;
    return;
  }
  state.General(s);
}

// The same as a test: past the next step when it holds, else to the jump; other operands
// leave the comparison for the next step.
[[gnu::always_inline]] inline const Step* BinaryTest(RunState& state, const Step& s, ScriptValue* registers,
                                                     const Step* steps) {
  double a, b;
  if (state.Number(s, s.b, true, b) && state.Number(s, s.a, false, a)) {
    if (s.a.kind == kRegister) registers[s.target].kind = kValueEmpty;
    if (s.b.kind == kRegister) registers[s.other].kind = kValueEmpty;
    return CompareNumberOperator(s.token, a, b) != 0 ? &s + 2 : steps + s.jump;
  }
  state.General(s);
  return &s + 1;
}

// A value operator whose operands' places are known (a, b: Fetch's kinds), and the
// operator when the compiler chose it (token, else -1: the step's).
template <int a, int b, std::int32_t token = -1>
[[gnu::always_inline]] inline void ShapedValue(RunState& state, const Step& s, ScriptValue* registers) {
  double left, right;
  if (Numbers<a, b>(s, registers, state.slots, left, right)) {
    ScriptValue& out = registers[s.target];
    out.kind = kValueNumber;
    out.payload.number = ApplyNumberOperator(token >= 0 ? token : s.token, left, right);
    if (b == 0) registers[s.other].kind = kValueEmpty;
    return;
  }
  state.General(s);
}

template <int a, int b, std::int32_t token = -1>
[[gnu::always_inline]] inline const Step* ShapedTest(RunState& state, const Step& s, ScriptValue* registers,
                                                     const Step* steps) {
  double left, right;
  if (Numbers<a, b>(s, registers, state.slots, left, right)) {
    if (a == 0) registers[s.target].kind = kValueEmpty;
    if (b == 0) registers[s.other].kind = kValueEmpty;
    return RelationHolds(token >= 0 ? token : s.token, NumberOrder(left, right)) ? &s + 2 : steps + s.jump;
  }
  state.General(s);
  return &s + 1;
}

// The two as the shaped operations' code calls them (BV_SHAPED_OPERATIONS).
template <int a, int b, std::int32_t token>
[[gnu::always_inline]] inline const Step* ShapedValueStep(RunState& state, const Step& s, ScriptValue* registers,
                                                          const Step*, bool, bool) {
  ShapedValue<a, b, token>(state, s, registers);
  return &s + 1;
}
template <int a, int b, std::int32_t token>
[[gnu::always_inline]] inline const Step* ShapedTestStep(RunState& state, const Step& s, ScriptValue* registers,
                                                         const Step* steps, bool, bool) {
  return ShapedTest<a, b, token>(state, s, registers, steps);
}

// "and" / "or" decided by the left side (0, 1 or its error), or on with the right side.
[[gnu::always_inline]] inline const Step* AndOr(const Step& s, ScriptValue* registers, const Step* steps) {
  ScriptValue& value = registers[s.target];
  if (value.kind != kValueNumber) ValueToNumber(value);
  if (value.IsError()) return steps + s.jump;
  const bool leftTrue = value.kind == kValueNumber && value.payload.number != 0;  // NaN is true
  if (s.token == kTokenAnd ? !leftTrue : leftTrue) {
    value.SetNumber(leftTrue ? 1 : 0);
    return steps + s.jump;
  }
  Empty(value);
  return &s + 1;
}

// The target within the registers other (lower) and other + 1 (upper).
void Range(CCompiler* compiler, const Step& s, ScriptValue* registers) {
  ScriptValue& value = registers[s.target];
  ScriptValue& lower = registers[s.other];
  ScriptValue& upper = registers[s.other + 1];
  const ScriptValue* result = CompareRange(compiler, &value, &lower, &upper);
  if (result == &lower) lower.MoveTo(value);
  if (result == &upper) upper.MoveTo(value);
  Empty(lower);
  Empty(upper);
}

// A number built-in computed from operands in place; declined (the next step) for others.
[[gnu::always_inline]] inline const Step* InlinedCall(RunState& state, const Step& s, ScriptValue* registers,
                                                      const Step* steps) {
  const FrameLocal* const slots = state.slots;
  double x[2] = {0, 0};
  const auto count = static_cast<std::size_t>(s.token2);
  if (state.compiler->mError == kErrUserBreak || !OperandNumber(s.a, s.literal, registers, slots, x[0]) ||
      (count > 1 && !OperandNumber(s.b, s.literal2, registers, slots, x[1])))
    return &s + 1;
  double number;
  if (!InlineNumbers(s.inlined, [&x](std::size_t i) { return x[i]; }, count, number)) return &s + 1;
  // The arguments computed into registers hold numbers, which own nothing; the others
  // were never read into theirs.
  if (s.a.kind == kRegister) registers[s.a.index].kind = kValueEmpty;
  if (count > 1 && s.b.kind == kRegister) registers[s.b.index].kind = kValueEmpty;
  ScriptValue& out = registers[s.target];
  Empty(out);
  out.kind = kValueNumber;
  out.payload.number = number;
  return steps + s.jump;
}

// Mod of x by a whole divisor from 1 to 2^31 - 1 or its negative as a comparison sees it:
// the routine's number but for a zero's sign, which no comparison tells apart (a whole
// number's zero remainder is +0 here; fmod's keeps the dividend's sign).
[[gnu::always_inline]] inline double RemainderToCompare(double x, std::int32_t divisor) {
  constexpr double kExact = 9007199254740992.0;
  if (std::fabs(x) < kExact && static_cast<double>(static_cast<std::int64_t>(x)) == x)
    return static_cast<double>(static_cast<std::int64_t>(x) % divisor);
  return std::fmod(x, static_cast<double>(divisor));
}

// The same as the routine computes it (Remainder's for whole numbers below 2^53, else fmod):
// a zero takes the dividend's sign.
[[gnu::always_inline]] inline double RemainderByWhole(double x, std::int32_t divisor) {
  const double remainder = RemainderToCompare(x, divisor);
  return remainder == 0 ? std::copysign(0.0, x) : remainder;
}

// Mod of a number operand by a whole divisor the step holds, as the routine computes it
// (Remainder's sum for whole numbers below 2^53, else fmod); declined for others.
[[gnu::always_inline]] inline const Step* ModByLiteral(RunState& state, const Step& s, ScriptValue* registers,
                                                       const Step* steps) {
  double x;
  if (state.compiler->mError == kErrUserBreak || !OperandNumber(s.a, s.literal, registers, state.slots, x))
    return &s + 1;
  const double number = RemainderByWhole(x, s.token);
  if (s.a.kind == kRegister) registers[s.a.index].kind = kValueEmpty;
  ScriptValue& out = registers[s.target];
  Empty(out);
  out.kind = kValueNumber;
  out.payload.number = number;
  return steps + s.jump;
}

// A comparison with a text literal where the left side's text is held; declined for others.
[[gnu::always_inline]] inline const Step* CompareTextIn(RunState& state, const Step& s, ScriptValue* registers,
                                                        const Step* steps) {
  CCompiler* const compiler = state.compiler;
  // The text the left side holds, compared where it is (two texts convert nothing).
  const ScriptValue* text = nullptr;
  if (s.a.kind == kRegister) {
    text = &registers[s.a.index];
  } else {
    // A text without storage is read with a logged error: the general steps log it.
    text = ViewableText(state.slots, s.a.index);
  }
  if (!text || text->kind != kValueText || compiler->mBuildTree) return &s + 1;
  ScriptValue left = text->Bits();  // views: never cleared
  ScriptValue right = s.right->Bits();
  // Two texts with storage compare as CompareValues compares them, without its conversions.
  const std::int16_t order = s.token == kTokenExactEqual ? CompareValuesExact(compiler, &left, &right)
                             : HasTextStorage(left) && HasTextStorage(right)
                                 ? CompareTexts(left.Text(), right.Text())
                                 : CompareValues(compiler, &left, &right);
  const bool holds = RelationHolds(s.token, order);
  ScriptValue& out = registers[s.target];
  Empty(out);  // the left side's text, when it was computed there
  if (s.table) return holds ? steps + s.body : steps + s.jump;
  out.kind = kValueNumber;
  out.payload.number = holds ? 1 : 0;
  return steps + s.body;
}

// A loop field's text compared where the loop reads it, as its read (the next step) and the
// comparison in place after it (kCompareTextIn) would, with a literal that holds text (the
// compiler's choice); declined where the field is not read so.
[[gnu::always_inline]] inline const Step* CompareLoopFieldIn(RunState& state, const Step& s, ScriptValue* registers,
                                                             const Step* steps) {
  const Step& read = (&s)[1];
  const Step& compare = (&s)[2];
  std::string_view text;
  bool ascii = false;
  if (state.compiler->mBuildTree ||
      !LoopFieldText(state.compiler, state.Find(read.slot, *read.node, kWholeChain), *read.node, text, ascii))
    return &s + 1;
  const bool holds = RelationHolds(compare.token, CompareTexts(text, compare.right->Text()));
  ScriptValue& out = registers[compare.target];
  Empty(out);
  if (compare.table) return holds ? steps + compare.body : steps + compare.jump;
  out.kind = kValueNumber;
  out.payload.number = holds ? 1 : 0;
  return steps + compare.body;
}

// The number a read of a plain array variable's element at a number key finds, where it
// is held: its compact place, else the element the read finds (or makes) holding a number
// as a plain value; null for any other element (which the element's general steps read).
[[gnu::noinline]] const double* ElementNumberByKey(CIdentifier* array, double key) {
  const CVariable* element = static_cast<CVariable*>(array)->NumberKeyElement(key);
  if (element->mValue.kind != kValueNumber || !HoldsPlainValue(*element)) return nullptr;
  return &element->mValue.payload.number;
}
[[gnu::always_inline]] inline const double* ElementNumber(CIdentifier* array, double key) {
  if (const double* place = array->mValue.payload.array->CompactNumber(key)) return place;
  return ElementNumberByKey(array, key);
}

// An index's arithmetic of numbers in place; anything else empties the target (the
// element's in-place step then declines).
[[gnu::noinline]] void NumberIn(const Step& s, ScriptValue* registers, const FrameLocal* slots) {
  double a, b;
  ScriptValue& out = registers[s.target];
  if (OperandNumber(s.b, s.literal2, registers, slots, b) && OperandNumber(s.a, s.literal, registers, slots, a)) {
    out.kind = kValueNumber;
    out.payload.number = ApplyNumberOperator(s.token, a, b);
    return;
  }
  out.kind = kValueEmpty;
}

// The same for operands' kinds and an operator the compiler chose (BV_SHAPED_OPERATIONS).
template <int a, int b, std::int32_t token>
[[gnu::always_inline]] inline const Step* NumberInShaped(RunState& state, const Step& s, ScriptValue* registers,
                                                         const Step*, bool, bool) {
  double left, right;
  ScriptValue& out = registers[s.target];
  if (Numbers<a, b>(s, registers, state.slots, left, right)) {
    out.kind = kValueNumber;
    out.payload.number = ApplyNumberOperator(token, left, right);
  } else {
    out.kind = kValueEmpty;
  }
  return &s + 1;
}

// The plain array variable a local holds (its identifier), else null.
[[gnu::always_inline]] inline CIdentifier* LocalArray(const FrameLocal* slots, std::int32_t slot) {
  CIdentifier* held = slots[slot].identifier;
  return held && IsPlainVariable(*held) && held->mValue.kind == kValueArray ? held : nullptr;
}

// An element read (op kElementIn), or an element's place found, at its compact place;
// declined for others. a: the index's kind where the compiler chose it, else -1.
template <Op op, int a = -1>
[[gnu::always_inline]] inline const Step* ElementInPlace(RunState& state, const Step& s, ScriptValue* registers,
                                                         const Step* steps) {
  CIdentifier* held = LocalArray(state.slots, s.slot);
  double key;
  if (!held || !NumberOfKind<a>(s.a, s.literal, registers, state.slots, key))
    return &s + 1;
  const double* place = op == Op::kElementIn ? ElementNumber(held, key) : held->mValue.payload.array->CompactNumber(key);
  if (!place) return &s + 1;
  ScriptValue& out = registers[s.target];
  if constexpr (op == Op::kElementIn) {
    Empty(out);
    out.kind = kValueNumber;
    out.payload.number = *place;
  } else {
    // As the general steps leave it: the array held, the key found again at the store.
    Hold(out, static_cast<CVariable*>(held));
    registers[s.b.index].SetNumber(key);
  }
  return steps + s.jump;
}
// The element read of an index's kind the compiler chose (BV_SHAPED_OPERATIONS).
template <int a, int, std::int32_t>
[[gnu::always_inline]] inline const Step* ElementReadShaped(RunState& state, const Step& s, ScriptValue* registers,
                                                            const Step* steps, bool, bool) {
  return ElementInPlace<Op::kElementIn, a>(state, s, registers, steps);
}

// The case change of a call's one argument that its register owns, in place (op
// kCaseInPlaceUpper, kCaseInPlaceLower): as the routine's call would compute it, given
// the same callee, without a text made for the result and the argument's released.
template <int, int, std::int32_t upper>
[[gnu::always_inline]] inline const Step* CaseInPlace(RunState& state, const Step& s, ScriptValue* registers,
                                                      const Step* steps, bool, bool) {
  ScriptValue& argument = registers[s.other];
  // (A text without storage is given to the routine, whose result has storage.)
  if (state.compiler->mError == kErrUserBreak || argument.kind != kValueText || !argument.payload.handle ||
      !*argument.payload.handle)
    return &s + 1;
  const std::string_view text = argument.Text();
  if (!ChangeASCIICaseInPlace(*argument.payload.handle, text.size(), upper != 0)) return &s + 1;
  s.node->BitsTo(state.compiler->mCallee);
  argument.MoveTo(registers[s.target]);
  return steps + s.jump;
}

// An element copied within a local array between compact places both held, keys the
// local a's number plus the step's offsets; declined for others.
[[gnu::always_inline]] inline const Step* CopyElementIn(RunState& state, const Step& s, ScriptValue* registers,
                                                        const Step* steps) {
  CIdentifier* held = LocalArray(state.slots, s.slot);
  double key;
  double *to, *from;
  if (!held || !Fetch<1>(s.a, s.literal, registers, state.slots, key) ||
      !held->mValue.payload.array->CompactPair(key, s.token, s.pc2, &to, &from))
    return &s + 1;
  *to = s.token2 == kOpAddAssign ? *to + *from : *from;
  return steps + s.jump;
}

// The array variable node's name finds, held in the target; error 40 for none.
void FindNamedArray(RunState& state, const Step& s, ScriptValue* registers) {
  CCompiler* const compiler = state.compiler;
  CVariable* array = VariableOf(state.Find(s.slot, *s.node, kWholeChain));
  if (!array || !array->IsArray()) {
    if (s.op == Op::kFindTargetArray) compiler->RuntimeError(kErrExpectedArray);
    LogMessage("[ERROR] Expected array");
    compiler->SetError(kErrExpectedArray);
  }
  Hold(registers[s.target], array);
}

// The same, a local's array variable held without the search.
[[gnu::always_inline]] inline void FindArray(RunState& state, const Step& s, ScriptValue* registers) {
  if (s.slot >= 0) {
    if (CIdentifier* held = LocalArray(state.slots, s.slot)) {
      Hold(registers[s.target], held);
      return;
    }
  }
  FindNamedArray(state, s, registers);
}

// The value in the target into node's name: a local that holds a number takes a number in
// place.
[[gnu::always_inline]] inline void AssignName(RunState& state, const Step& s, ScriptValue* registers) {
  ScriptValue& value = registers[s.target];
  if (s.slot >= 0) {
    FrameLocal& local = state.slots[s.slot];
    if (!local.identifier && StoreNumberInLocal(s.token, &local, value)) {
      value.kind = kValueEmpty;
      return;
    }
    if (RunState::StoreNumber(s.token, local.identifier, value)) {
      value.kind = kValueEmpty;
      return;
    }
  }
  state.Assign(s, state.FindTarget(s.slot, *s.node), value);
}

// The target as a number: 0 goes to the jump, an error is raised.
[[gnu::always_inline]] inline const Step* JumpIfFalse(CCompiler* compiler, const Step& s, ScriptValue* registers,
                                                      const Step* steps) {
  ScriptValue& value = registers[s.target];
  if (value.kind != kValueNumber) ValueToNumber(value);
  if (value.IsError()) {
    const ScriptErrorCode code = value.payload.code;
    Empty(value);
    compiler->RuntimeError(code);
  }
  const bool zero = value.kind == kValueNumber && value.payload.number == 0;  // NaN counts as true
  Empty(value);
  return zero ? steps + s.jump : &s + 1;
}

// Node's loop iterator to its next item (fields: what its records' reads need, null: all);
// none: to the jump.
[[gnu::always_inline]] inline const Step* LoopNext(RunState& state, const Step& s, const Step* steps,
                                                   const std::vector<std::int16_t>* fields) {
  CCompiler* const compiler = state.compiler;
  // A stop asked for: the call is not made and its 1 goes on.
  if (compiler->mError == kErrUserBreak) return &s + 1;
  CIdentifier* found = state.Find(s.slot, *s.node, kWholeChain);
  bool more;
  if (found && IsRangeLoop(*found)) {
    more = static_cast<CForLoopNumericRangeIdent*>(found)->Advance();
  } else {
    // An iterator is of the loop-control class (its IdentifierClass is final).
    CForLoopIdent* iterator = LoopIteratorOf(found);
    if (!iterator) compiler->RuntimeError(kErrLoopVariableDestroyed);
    more = fields ? iterator->NextReading(*fields) : iterator->Next();
  }
  return more ? &s + 1 : steps + s.jump;
}

// The target's value evaluated for its effect: an error value stops the handler.
void Evaluate(CCompiler* compiler, const Step& s, ScriptValue* registers) {
  ScriptValue& value = registers[s.target];
  if (value.IsError()) {
    const ScriptErrorCode code = value.payload.code;
    Empty(value);
    compiler->CParser::SetError(code);
    throw Exception(code, GetLastMessage().c_str());
  }
  Empty(value);
}

}  // namespace
