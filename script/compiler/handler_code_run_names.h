// The step loop's steps that read, find and assign names, array elements and loop fields, and
// that call built-ins and handlers (what each does is what the general run does; handler_code.h).
// Internal to the step loop: included by handler_code_run.cpp alone, so that the loop and every
// step's code stay one translation unit and the steps inline into it.
#pragma once

#include "script/compiler/handler_code_run_state.h"

namespace {

// A pointer kept in a register between two steps (it owns nothing).
template <class T>
T* Held(const ScriptValue& value) {
  return static_cast<T*>(value.payload.pointer);
}
void Hold(ScriptValue& value, void* pointer) {
  value.kind = kValueEmpty;
  value.payload.pointer = pointer;
}

// The parameter array of a built-in's call: the count registers from the step's other,
// and its result 1 until the routine sets one.
[[gnu::always_inline]] inline ParameterArray& BuiltinArguments(ScriptValue* registers, const Step& s, std::size_t count) {
  ParameterArray& arguments = AcquireArguments(count);
  for (std::size_t i = 0; i < count; ++i) arguments.values[i] = &registers[s.other + i];
  ScriptValue& out = registers[s.target];
  Empty(out);
  out.kind = kValueNumber;
  out.payload.number = 1;
  return arguments;
}

// After a built-in's call: the arguments are released with their registers (a value list
// with its elements, which an expanded array pointed to), the parameter array given back.
[[gnu::always_inline]] inline void EndBuiltinCall(ScriptValue* registers, const Step& s, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) Empty(registers[s.other + i]);
  --sArgumentArraysInUse;
}

// The text a local holds that a text-view call may be given where it is (kReadView); null
// for any other value, or a local that no plain variable or slot value holds.
[[gnu::always_inline]] inline const ScriptValue* ViewableText(const FrameLocal* slots, std::int32_t slot) {
  const FrameLocal& local = slots[slot];
  const ScriptValue* held = local.identifier ? (IsPlainVariable(*local.identifier) ? &local.identifier->mValue : nullptr)
                                             : &local.value;
  return held && held->kind == kValueText && held->payload.handle ? held : nullptr;
}

// The first argument of a text-view call: a view of its local's text, else read as kRead.
// The argument of Length or ByteLength alone (token): the text counted into the call's
// target as the routine counts it, and the call (the step after), which it answers, passed
// over; a stop asked for leaves the call to answer.
[[gnu::always_inline]] inline const Step* ReadView(RunState& state, const Step& s, ScriptValue* registers) {
  const ScriptValue* text = ViewableText(state.slots, s.slot);
  if (!text) {
    state.ReadName(s.slot, *s.node, s.level, registers[s.target]);
    return &s + 1;
  }
  if (s.token == kMeasureNothing || state.compiler->mError == kErrUserBreak) {
    text->BitsTo(registers[s.target]);
    return &s + 1;
  }
  const std::string_view bytes = text->Text();
  ScriptValue& result = registers[(&s)[1].target];
  Empty(result);
  result.kind = kValueNumber;
  result.payload.number = static_cast<double>(s.token == kMeasureBytes ? bytes.size() : UTF8CharacterCount(bytes));
  return &s + 2;
}

// A loop field's text where its loop reads it in place (LoopFieldTextOf), a field read as
// stored taken inline; ascii is set where the read found the text ASCII.
[[gnu::always_inline]] inline bool LoopFieldText(CCompiler* compiler, CIdentifier* found, const ScriptValue& reference,
                                                 std::string_view& text, bool& ascii) {
  ascii = false;
  if (const StoredLoopField* stored = StoredLoopFieldOf(found, reference)) {
    ascii = stored->ascii;
    return StoredLoopFieldText(*stored, text);
  }
  return LoopFieldTextFromRecord(compiler, found, reference, text);
}

// A loop field's value, as the walk reads it, from the loop variable found: one its loop read
// as stored in place (a plain value: no nesting to set).
[[gnu::always_inline]] inline void ReadLoopField(RunState& state, const Step& s, CIdentifier* found, ScriptValue& out) {
  if (ReadStoredLoopField(found, *s.node, out)) return;
  state.compiler->mNesting = state.base + s.level;
  ReadLoopFieldFromRecord(state.compiler, found, *s.node, out);
  state.compiler->mNesting = state.base;
}

// An assignment's target found, held in its register until the value is there: the
// variable found, or the local's slot.
[[gnu::always_inline]] inline void FindTarget(RunState& state, const Step& s, ScriptValue* registers) {
  const RunState::Target target = state.FindTarget(s.slot, *s.node);
  Hold(registers[s.target], target.local ? static_cast<void*>(target.local) : target.variable);
  registers[s.target].auxiliary.bytes[0] = target.local != nullptr;
}

// The argument of Length of a loop field: a text the loop reads in place is measured into
// the call's target where it lies, and the call (the step after), which it answers, passed
// over; any other value read as kLoopField for the call.
[[gnu::noinline]] const Step* LoopFieldView(RunState& state, const Step& s, ScriptValue* registers) {
  CCompiler* const compiler = state.compiler;
  CIdentifier* found = state.Find(s.slot, *s.node, kWholeChain);
  ScriptValue& out = registers[s.target];
  Empty(out);
  bool ascii = false;
  if (std::string_view text; !compiler->mBuildTree && LoopFieldText(compiler, found, *s.node, text, ascii)) {
    if (compiler->mError == kErrUserBreak) {
      out.SetText(text);  // a stop asked for: the call, not made, answers as it would
      return &s + 1;
    }
    ScriptValue& result = registers[(&s)[1].target];
    Empty(result);
    result.kind = kValueNumber;
    result.payload.number = static_cast<double>(ascii ? text.size() : UTF8CharacterCount(text));
    return &s + 2;
  }
  ReadLoopField(state, s, found, out);
  return &s + 1;
}

// A register that views a local's text for the length of a call: given back unreleased at
// the call's end, also when the call throws.
class StViewedArgument {
 public:
  explicit StViewedArgument(ScriptValue* view) : mView(view) {}
  ~StViewedArgument() {
    if (mView) mView->kind = kValueEmpty;
  }
  StViewedArgument(const StViewedArgument&) = delete;
  StViewedArgument& operator=(const StViewedArgument&) = delete;

 private:
  ScriptValue* mView;
};

// A built-in's call as CParser::CallFunction makes it: the routine the compiler bound (the
// step's literal: one that no context refuses) called straight, unless an argument is a
// value list to expand; any other call goes through the parser.
[[gnu::always_inline]] inline void CallBuiltin(CCompiler* compiler, const Step& s, const ScriptValue* values,
                                               std::size_t count, ParameterArray& arguments, ScriptValue& out) {
  if (const auto routine = reinterpret_cast<BuiltinRoutine>(s.literal.payload.pointer)) {
    std::size_t i = 0;
    while (i < count && values[i].kind != kValueList) ++i;
    if (i == count) {
      s.node->BitsTo(compiler->mCallee);
      routine(compiler, &arguments, &out);
      return;
    }
  }
  compiler->CallFunction(*s.node, &arguments, &out);
}

// A call of a built-in or handler: its arguments in the registers after its target.
[[gnu::always_inline]] inline void CallStep(RunState& state, const Step& s, std::size_t count, HandlerCallSite& site) {
  CCompiler* const compiler = state.compiler;
  ScriptValue* const registers = state.frame.registers;
  if (double number; s.inlined && compiler->mError != kErrUserBreak &&
                     InlineBuiltin(s.inlined, registers + s.other, count, number)) {
    ScriptValue& out = registers[s.target];
    Empty(out);
    out.kind = kValueNumber;
    out.payload.number = number;
    for (std::size_t i = 0; i < count; ++i) registers[s.other + i].kind = kValueEmpty;
    return;
  }
  if (s.handler && !gNoSideEffects && compiler->mError != kErrUserBreak) {
    // A handler's call: the arguments move from the registers into its parameters, and the
    // call sets the result (1 without one).
    ScriptValue* arguments = registers + s.other;
    std::size_t list = 0;
    while (list < count && arguments[list].kind != kValueList) ++list;
    if (list == count) {
      compiler->mNesting = state.base + s.level;
      CallHandlerAtSite(compiler, *s.node, site, arguments, static_cast<std::int32_t>(count), &registers[s.target]);
      compiler->mNesting = state.base;
      for (std::size_t i = 0; i < count; ++i) Empty(arguments[i]);
      return;
    }
  }
  ParameterArray& arguments = BuiltinArguments(registers, s, count);
  ScriptValue& out = registers[s.target];
  if (compiler->mError != kErrUserBreak) {
    if (s.table) state.Table();
    compiler->mNesting = state.base + s.level;
    CallBuiltin(compiler, s, registers + s.other, count, arguments, out);
    compiler->mNesting = state.base;
    if (s.table) state.Resync();
  }
  EndBuiltinCall(registers, s, count);
}

// The call of a text-view built-in (kCallTextView), whose first argument may view its
// local's text (kReadView): as a built-in's call, the view given back unreleased.
[[gnu::always_inline]] inline void CallTextView(RunState& state, const Step& s, std::size_t count) {
  CCompiler* const compiler = state.compiler;
  ScriptValue* const registers = state.frame.registers;
  ParameterArray& arguments = BuiltinArguments(registers, s, count);
  ScriptValue& out = registers[s.target];
  {
    // The first argument views its local's text when it holds it still (nothing ran since).
    const ScriptValue* viewed = ViewableText(state.slots, s.slot);
    ScriptValue& first = registers[s.other];
    const StViewedArgument view(viewed && first.kind == kValueText && first.payload.handle == viewed->payload.handle
                                    ? &first
                                    : nullptr);
    if (compiler->mError != kErrUserBreak) {
      compiler->mNesting = state.base + s.level;
      CallBuiltin(compiler, s, registers + s.other, count, arguments, out);
      compiler->mNesting = state.base;
    }
  }
  EndBuiltinCall(registers, s, count);
}

// An array's element read: the array held in one register, the key in the target.
[[gnu::always_inline]] inline void ReadElement(RunState& state, const Step& s) {
  CCompiler* const compiler = state.compiler;
  ScriptValue* const registers = state.frame.registers;
  auto* array = Held<CVariable>(registers[s.other]);
  registers[s.other].payload.pointer = nullptr;
  ScriptValue& value = registers[s.target];
  CVariable* element;
  if (value.kind == kValueNumber && IsPlainVariable(*array)) {
    const double key = value.payload.number;
    if (array->mValue.kind == kValueArray)
      if (const double* held = array->mValue.payload.array->CompactNumber(key)) {
        value.payload.number = *held;
        return;
      }
    element = array->NumberKeyElement(key);
  } else {
    compiler->mNesting = state.base + s.level;
    element = array->Element(value);
    compiler->mNesting = state.base;
  }
  Empty(value);
  state.Read(element, *s.node, s.level, value);
}

// The element an assignment stores into, held in the target register until the store; the
// index released unless it is a view (release false).
[[gnu::always_inline]] inline void FindElementTargetOf(RunState& state, const Step& s, bool release) {
  ScriptValue* const registers = state.frame.registers;
  auto* array = Held<CVariable>(registers[s.target]);
  ScriptValue& index = registers[s.a.index];
  ScriptValue& key = registers[s.b.index];
  CVariable* element;
  if (index.kind == kValueNumber && IsPlainVariable(*array)) {
    const double number = index.payload.number;
    if (array->mValue.kind == kValueArray && array->mValue.payload.array->CompactNumber(number)) {
      // Its compact place: found again by key at the store.
      key.SetNumber(number);
      index.kind = kValueEmpty;
      return;
    }
    element = array->NumberKeyElement(number);
  } else {
    element = array->Element(index);
  }
  if (release) Empty(index);
  Hold(registers[s.target], element);
}

// The same for an index read by kReadView (the step's slot: its local): one that views the
// local's text is given back unreleased, also when the find throws.
[[gnu::noinline]] void FindViewedElementTarget(RunState& state, const Step& s) {
  ScriptValue& index = state.frame.registers[s.a.index];
  const ScriptValue* viewed = index.kind == kValueText ? ViewableText(state.slots, s.slot) : nullptr;
  if (!viewed || viewed->payload.handle != index.payload.handle) return FindElementTargetOf(state, s, true);
  const StViewedArgument view(&index);
  FindElementTargetOf(state, s, false);
}

[[gnu::always_inline]] inline void FindElementTarget(RunState& state, const Step& s) {
  if (s.slot >= 0) return FindViewedElementTarget(state, s);
  FindElementTargetOf(state, s, true);
}

// The element of an array variable for a text key of these bytes, as Element finds or makes
// it for a text value of them.
[[gnu::always_inline]] inline CVariable* ElementOfText(CVariable* array, std::string_view text) {
  Str255 keyText;
  TextSortKey(text, keyText);
  return array->ElementOfKeyText(keyText, kValueText);
}

// The element an assignment stores into for a loop field's text where its loop reads it
// (kElementTargetOfField): found by the text's key text as the field's read (the next step)
// and the element's find (the step after) would find it, with no text value made, and held in
// the target register for the store; declined (the next step) for a field not read so and
// for a variable other than a plain one.
[[gnu::noinline]] const Step* ElementTargetOfField(RunState& state, const Step& s) {
  const Step& read = (&s)[1];
  ScriptValue& held = state.frame.registers[s.target];
  auto* array = Held<CVariable>(held);
  std::string_view text;
  bool ascii = false;
  if (state.compiler->mBuildTree || !IsPlainVariable(*array) ||
      !LoopFieldText(state.compiler, state.Find(read.slot, *read.node, kWholeChain), *read.node, text, ascii))
    return &s + 1;
  Hold(held, ElementOfText(array, text));
  return &s + 3;
}

// A number into a local that holds one in its slot, as the general store stores it.
[[gnu::always_inline]] inline bool StoreNumberInLocal(std::int32_t op, FrameLocal* local, const ScriptValue& value) {
  if (!local || local->value.kind != kValueNumber || value.kind != kValueNumber) return false;
  if (op == kOpAddAssign)
    local->value.payload.number += value.payload.number;
  else
    local->value.payload.number = value.payload.number;
  return true;
}

// The store into a target found before the value was computed.
[[gnu::always_inline]] inline void AssignFound(RunState& state, const Step& s) {
  ScriptValue* const registers = state.frame.registers;
  ScriptValue& value = registers[s.target];
  ScriptValue& held = registers[s.a.index];
  RunState::Target target;
  if (held.auxiliary.bytes[0]) {
    // The local's slot: its variable now, when the value has made one.
    auto* local = Held<FrameLocal>(held);
    if (local->identifier)
      target.variable = VariableOf(local->identifier);
    else if (local->value.kind != kLocalAbsent)
      target.local = local;
  } else {
    target.variable = Held<CVariable>(held);
  }
  held.payload.pointer = nullptr;
  held.auxiliary.bytes[0] = 0;
  if (RunState::StoreNumber(s.token, target.variable, value) || StoreNumberInLocal(s.token, target.local, value)) {
    value.kind = kValueEmpty;
    return;
  }
  state.Assign(s, target, value);
}

// The store into an array element found before the value was computed.
[[gnu::always_inline]] inline void AssignElement(RunState& state, const Step& s) {
  ScriptValue* const registers = state.frame.registers;
  ScriptValue& value = registers[s.target];
  ScriptValue& place = registers[s.a.index];
  ScriptValue& key = registers[s.b.index];
  CVariable* target = Held<CVariable>(place);
  place.payload.pointer = nullptr;
  if (key.kind == kValueNumber) {
    // A compact place, found again: the value may have changed the array.
    const double number = key.payload.number;
    key.kind = kValueEmpty;
    if (value.kind == kValueNumber && target->mValue.kind == kValueArray)
      if (double* held = target->mValue.payload.array->CompactNumber(number)) {
        *held = s.token == kOpAddAssign ? *held + value.payload.number : value.payload.number;
        value.kind = kValueEmpty;
        return;
      }
    target = target->NumberKeyElement(number);
  }
  if (value.kind == kValueLoopControl) {
    // Only a loop start makes one, and never for an element.
    value.payload.identifier->Dispose();
    value.kind = kValueEmpty;
    state.compiler->RuntimeError(kErrCompilerBug);
  }
  if (RunState::StoreNumber(s.token, target, value)) {
    value.kind = kValueEmpty;
    return;
  }
  state.Store(s.token, target->mValue, value);
}

// The end of a for-each loop: its iterator goes.
void EndLoop(RunState& state, const Step& s) {
  HandlerFrame& frame = state.frame;
  CIdentifier* loop = s.slot >= 0      ? frame.slots[s.slot].identifier
                      : frame.table ? FindReferenced(frame.table, *s.node, 1)
                                    : nullptr;
  if (loop && loop->IdentifierClass() == kClassLoopControl) {
    if (frame.table) {
      frame.table->Remove(loop);
      frame.synced = 0;
    }
    if (s.slot >= 0) frame.slots[s.slot].identifier = nullptr;
    loop->Dispose();
    state.Resync();
  }
}


// The operations of the dispatch below, in groups; each returns the step to go on with
// (inline: the dispatch is one loop, as fast as the cases written in it).

// The instruction at pc run the general way (its trees would meet the nesting limit):
// null when it returned (its value, or the number 1, in result), else the first step of
// the instruction it goes on with.
const Step* RunInstructionGenerally(RunState& state, const Step& s, ScriptValue* result, const Step* steps,
                                    const std::vector<std::int32_t>& starts, std::int32_t first) {
  CCompiler* const compiler = state.compiler;
  state.Table();
  // A return there without a value leaves the result as it finds it: the number 1, set
  // before the run.
  const bool returned = compiler->RunStep(compiler->mCode[static_cast<std::size_t>(s.pc)], result);
  compiler->ReleaseOperands();
  state.Resync();
  if (returned) return nullptr;
  const std::int32_t next = compiler->mPc - first;
  if (next < 0 || next >= static_cast<std::int32_t>(starts.size())) compiler->RuntimeError(kErrCompilerBug);
  return steps + starts[static_cast<std::size_t>(next)];
}

}  // namespace
