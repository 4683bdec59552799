// Compiled handlers: the loop that runs a handler's code over its frame (what each step does
// is what the general run does for the part of the instruction it stands for; see
// handler_code.h and script_runtime.cpp).
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "foundation/exceptions.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/process_state.h"
#include "script/builtins/text_builtins.h"
#include "script/compiler/compiled_call.h"
#include "script/compiler/compiler.h"
#include "script/compiler/handler_code.h"
#include "script/compiler/handler_code_steps.h"
#include "script/compiler/script_debugging.h"
#include "script/compiler/script_name_tables.h"
#include "script/compiler/script_runtime.h"
#include "script/foreach_iterator.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/operand_node.h"
#include "script/operators.h"
#include "script/record_evaluation.h"
#include "script/token_kinds.h"
#include "script/value_conversions.h"

namespace {

using Op = CHandlerCode::Op;
using Step = CHandlerCode::Step;

// The parameter arrays of calls made from compiled code, one per call in progress, kept
// with their storage (a call allocates nothing for its arguments).
std::vector<std::unique_ptr<ParameterArray>> sArgumentArrays;
std::size_t sArgumentArraysInUse = 0;

const ProcessStateReset kResetArgumentArrays([] {
  sArgumentArrays.clear();
  sArgumentArraysInUse = 0;
});

// An array of count arguments: kept at its last call's count, so that a call of as many
// (the same call again) resizes nothing; the caller sets every argument.
[[gnu::always_inline]] inline ParameterArray& AcquireArguments(std::size_t count) {
  if (sArgumentArraysInUse == sArgumentArrays.size()) sArgumentArrays.push_back(std::make_unique<ParameterArray>());
  ParameterArray& array = *sArgumentArrays[sArgumentArraysInUse++];
  if (array.values.size() != count) array.values.resize(count);
  return array;
}

// Empties a register: a number or date owns nothing.
inline void Empty(ScriptValue& value) {
  if (value.kind != kValueEmpty && value.kind != kValueNumber && value.kind != kValueDate) value.Clear();
  value.kind = kValueEmpty;
}

// fmod of two numbers; whole numbers below 2^53 by the integer remainder, which is the same
// number (the sign of the dividend, a zero's too).
inline double Remainder(double dividend, double divisor) {
  constexpr double kExact = 9007199254740992.0;
  // Below 2^53 a number is whole when it survives the trip through a 64-bit integer.
  const auto whole = [](double x) { return static_cast<double>(static_cast<std::int64_t>(x)) == x; };
  if (std::fabs(dividend) < kExact && std::fabs(divisor) < kExact && whole(dividend) && whole(divisor)) {
    const auto remainder = static_cast<double>(static_cast<std::int64_t>(dividend) % static_cast<std::int64_t>(divisor));
    return remainder == 0 ? std::copysign(0.0, dividend) : remainder;
  }
  return std::fmod(dividend, divisor);
}

// A number built-in's result computed from its count number arguments, as its routine
// computes it; false (nothing done) where the routine answers otherwise.
template <class Argument>
[[gnu::always_inline]] inline bool InlineNumbers(std::uint8_t which, const Argument& argument, std::size_t count,
                                                 double& out) {
  const double x = argument(0);
  switch (which) {
    case kInlinedMod: {
      const double divisor = argument(1);
      // The routine's whole divisor is 0 (error 8) for NaN and everything between -1 and 1.
      if (!(divisor <= -1 || divisor >= 1)) return false;
      out = Remainder(x, divisor);
      return true;
    }
    case kInlinedAbs:
      out = std::fabs(x);
      return true;
    case kInlinedInt:
      out = SaturatingInt32(x);
      return true;
    case kInlinedMax:
    case kInlinedMin: {
      const bool larger = which == kInlinedMax;
      out = x;
      for (std::size_t i = 1; i < count; ++i) {
        const double y = argument(i);
        if (larger ? y > out : y < out) out = y;
      }
      return true;
    }
    default:
      return false;
  }
}

// The same from count arguments in registers, when they are numbers.
bool InlineBuiltin(std::uint8_t which, const ScriptValue* arguments, std::size_t count, double& out) {
  for (std::size_t i = 0; i < count; ++i)
    if (arguments[i].kind != kValueNumber) return false;
  return InlineNumbers(which, [arguments](std::size_t i) { return arguments[i].payload.number; }, count, out);
}

// The variable of an identifier (a plain one without asking).
CVariable* VariableOf(CIdentifier* identifier) {
  if (!identifier) return nullptr;
  if (IsPlainVariable(*identifier)) return static_cast<CVariable*>(identifier);
  return identifier->AsVariable();
}

// The run's state: the compiler, the code, the frame, and what each step restores.
struct RunState {
  CCompiler* compiler;
  const CHandlerCode& code;
  HandlerFrame& frame;
  std::int32_t base;   // the parser's nesting where the run's trees start
  std::size_t arrays;  // argument arrays in use when the run began
  // The frame's slots, read by most steps: one load from the state (the frame is made
  // before its run and keeps its slots until the run ends).
  FrameLocal* const slots = frame.slots;

  // The argument arrays in use again as the run ends. Its nesting is put back by the run's
  // own handler's run (CHandlerCode::Run); a callee's caller sets its own past the call.
  ~RunState() { sArgumentArraysInUse = arrays; }

  // A name searched for as the general run searches from the call's table, which holds
  // the slots' identifiers: from the table when there is one, else from its parent.
  // depth counts the call's table.
  CIdentifier* Search(const ScriptValue& reference, std::int32_t depth) const {
    if (frame.table) return FindReferenced(frame.table, reference, depth);
    return FindReferenced(frame.parent, reference, depth == kWholeChain ? depth : depth - 1);
  }

  // The identifier a reference to a name finds: its local's (made its variable when the
  // local holds its value itself), else searched for.
  CIdentifier* Find(std::int32_t slot, const ScriptValue& reference, std::int32_t depth) {
    if (slot >= 0) {
      if (CIdentifier* held = slots[slot].identifier) return held;  // without the call
      if (CIdentifier* local = code.IdentifierOf(frame, slot)) return local;
    }
    return Search(reference, depth);
  }

  // The call's table, made now when there is none.
  CNameTable* Table() { return CHandlerCode::MakeTable(compiler, code, frame); }

  // The locals taken again from the table after something ran with it that may have
  // changed a name table (the table holds every local then).
  void Resync() {
    if (!frame.table || frame.synced == gNameTablesGeneration) return;
    for (std::int32_t i = 0; i < code.SlotCount(); ++i) {
      const std::int32_t at = frame.table->IndexOf(code.SlotName(i));
      slots[i].identifier = at >= 0 ? frame.table->IdentifierAt(at + 1) : nullptr;
    }
    frame.synced = gNameTablesGeneration;
  }

  // Puts an identifier where the general run's insert into the call's table puts it: a
  // holder of its name replaced (and disposed), unless the holder is fixed, which stays
  // while the newcomer is disposed.
  void Insert(std::int32_t slot, CIdentifier* identifier) {
    if (frame.table || slot < 0) {
      Table()->Insert(identifier);
      frame.synced = 0;
      Resync();
      return;
    }
    FrameLocal& local = slots[slot];
    if (local.identifier && local.identifier->mFixed) {
      code.DisposeLocal(slot, identifier);
      return;
    }
    if (local.identifier)
      code.DisposeLocal(slot, local.identifier);
    else if (local.value.kind != kLocalAbsent)
      local.value.Clear();
    local.identifier = identifier;
    local.value.kind = kLocalAbsent;
  }

  // The value of a reference to a name, as the walk reads it at level: a local's own value,
  // else the identifier's that the name finds.
  void ReadName(std::int32_t slot, const ScriptValue& reference, std::int32_t level, ScriptValue& out) {
    if (slot >= 0) {
      const FrameLocal& local = slots[slot];
      if (!local.identifier && local.value.kind != kLocalAbsent) {
        if (local.value.kind == kValueNumber || local.value.kind == kValueDate)
          local.value.BitsTo(out);  // what reading a number or a date copies
        else
          ReadHeldValue(local.value, out);
        return;
      }
    }
    Read(Find(slot, reference, kWholeChain), reference, level, out);
  }

  // The value an identifier found holds, as the walk reads a name at level.
  void Read(CIdentifier* found, const ScriptValue& reference, std::int32_t level, ScriptValue& out) {
    if (found && (found->mValue.kind == kValueNumber || found->mValue.kind == kValueDate) && HoldsPlainValue(*found)) {
      found->mValue.BitsTo(out);
      return;
    }
    compiler->mNesting = base + level;
    ReadFoundValue(compiler, found, reference, out);
    compiler->mNesting = base;
  }

  // The number an operand holds, into out; false when it holds none (or is not found).
  bool Number(const Step& step, const CHandlerCode::Operand& operand, bool right, double& out) const {
    switch (operand.kind) {
      case kRegister: {
        const ScriptValue& value = frame.registers[operand.index];
        if (value.kind != kValueNumber) return false;
        out = value.payload.number;
        return true;
      }
      case kLiteralOperand: {
        const ScriptValue& literal = right ? step.literal2 : step.literal;
        if (literal.kind != kValueNumber) return false;
        out = literal.payload.number;
        return true;
      }
      default: {
        CIdentifier* found = nullptr;
        if (operand.kind == kSlotOperand) {
          const FrameLocal& local = slots[operand.index];
          if (!local.identifier && local.value.kind != kLocalAbsent) {
            if (local.value.kind != kValueNumber) return false;
            out = local.value.payload.number;
            return true;
          }
          found = local.identifier;
        }
        if (!found) found = Search(right ? *step.right : *step.node, kWholeChain);
        if (!found || found->mValue.kind != kValueNumber || !HoldsPlainValue(*found)) return false;
        out = found->mValue.payload.number;
        return true;
      }
    }
  }

  // An operand's value into its register (a register operand is there already).
  void Load(const Step& step, const CHandlerCode::Operand& operand, bool right, ScriptValue& out) {
    switch (operand.kind) {
      case kRegister:
        return;
      case kLiteralOperand:
        (right ? step.literal2 : step.literal).BitsTo(out);
        return;
      default: {
        const ScriptValue& leaf = right ? *step.right : *step.node;
        ReadName(operand.kind == kSlotOperand ? operand.index : -1, leaf, step.level + 1, out);
        return;
      }
    }
  }

  // A value operator on operands that do not both hold numbers: into the step's target.
  void General(const Step& step) {
    ScriptValue& left = frame.registers[step.target];
    ScriptValue& right = frame.registers[step.other];
    Load(step, step.b, true, right);
    Load(step, step.a, false, left);
    if (left.kind == kValueNumber && right.kind == kValueNumber) {
      left.payload.number = ApplyNumberOperator(step.token, left.payload.number, right.payload.number);
      return;
    }
    compiler->mNesting = base + step.level;
    if (ApplyBinaryOperator(compiler, step.token, &left, &right) == &right) right.MoveTo(left);
    compiler->mNesting = base;
    Empty(right);
  }

  // The walk of node (at the level below level) into out.
  void Walk(const ScriptValue* node, std::int32_t level, ScriptValue& out) {
    Table();
    compiler->mNesting = base + level;
    ScriptValue* value = compiler->EvaluateNode(const_cast<ScriptValue*>(node));
    Empty(out);
    value->MoveTo(out);
    compiler->ReleaseOperands();
    compiler->mNesting = base;
    Resync();
  }

  // Where an assignment to a name stores: a variable, or a local's own value; neither:
  // the name is new.
  struct Target {
    CVariable* variable = nullptr;
    FrameLocal* local = nullptr;
  };

  // The target of an assignment to a name as the general run finds it: in the call's table
  // (its local), its parent or grandparent.
  Target FindTarget(std::int32_t slot, const ScriptValue& reference) {
    if (slot >= 0) {
      FrameLocal& local = slots[slot];
      if (local.identifier) return {VariableOf(local.identifier), nullptr};
      if (local.value.kind != kLocalAbsent) return {nullptr, &local};
    }
    return {VariableOf(Search(reference, 3)), nullptr};
  }

  // The general run's assignment of value to a name's target (neither: a new variable of
  // the name, put into the call's table, or a new local of the frame).
  void Assign(const Step& step, Target target, ScriptValue& value) {
    if (value.kind == kValueLoopControl) {
      // A new iterator from the loop start: it becomes the loop variable.
      auto* iterator = static_cast<CForLoopIdent*>(value.payload.identifier);
      value.kind = kValueEmpty;
      iterator->SetName(ReferenceName(*step.node));
      Insert(step.slot, iterator);
      return;
    }
    if (!target.variable && !target.local) target = NewTarget(step);
    Store(step.token, target.variable ? target.variable->mValue : target.local->value, value);
  }

  Target NewTarget(const Step& step) {
    ConstStr255Param name = ReferenceName(*step.node);
    if (step.slot >= 0 && !frame.table) {
      FrameLocal& local = slots[step.slot];
      local.value = ScriptValue();  // absent before: holds nothing
      local.name = name;
      return {nullptr, &local};
    }
    CVariable* variable;
    if (step.slot >= 0) {
      variable = code.NewLocal(step.slot, name);
    } else {
      variable = new CVariable(CVariable::kPlain);
      variable->SetName(name);
    }
    Insert(step.slot, variable);
    return {variable, nullptr};
  }

  void Store(std::int32_t op, ScriptValue& held, ScriptValue& value) {
    if (op == kOpAddAssign) {
      const ScriptErrorCode code = AddAssignValue(held, value, compiler->Modes());
      Empty(value);
      if (code != kScriptNoError) compiler->RuntimeError(code);
      return;
    }
    held.Clear();
    value.MoveTo(held);
  }

  // A number into a plain variable that holds one, as Store stores it.
  static bool StoreNumber(std::int32_t op, CIdentifier* target, const ScriptValue& value) {
    if (!target || value.kind != kValueNumber || target->mValue.kind != kValueNumber || !IsPlainVariable(*target))
      return false;
    if (op == kOpAddAssign)
      target->mValue.payload.number += value.payload.number;
    else
      target->mValue.payload.number = value.payload.number;
    return true;
  }
};

// The number of an operand of a shaped step (kind 0 a register, 1 a local's slot, 2 a
// number literal), into out; false when it holds none as it is read.
template <int kind>
[[gnu::always_inline]] inline bool Fetch(const CHandlerCode::Operand& operand, const ScriptValue& literal,
                                         const ScriptValue* registers, const FrameLocal* slots, double& out) {
  if constexpr (kind == 0) {
    const ScriptValue& value = registers[operand.index];
    if (value.kind != kValueNumber) return false;
    out = value.payload.number;
  } else if constexpr (kind == 1) {
    const FrameLocal& local = slots[operand.index];
    if (!local.identifier) {
      if (local.value.kind != kValueNumber) return false;
      out = local.value.payload.number;
      return true;
    }
    const CIdentifier* held = local.identifier;
    if (held->mValue.kind != kValueNumber || !HoldsPlainValue(*held)) return false;
    out = held->mValue.payload.number;
  } else {
    out = literal.payload.number;
  }
  return true;
}

// The number of an operand of any kind but a searched name, into out; false when it holds
// none as it is read.
[[gnu::always_inline]] inline bool OperandNumber(const CHandlerCode::Operand& operand, const ScriptValue& literal,
                                                 const ScriptValue* registers, const FrameLocal* slots, double& out) {
  switch (operand.kind) {
    case kRegister: return Fetch<0>(operand, literal, registers, slots, out);
    case kSlotOperand: return Fetch<1>(operand, literal, registers, slots, out);
    case kLiteralOperand: return literal.kind == kValueNumber && Fetch<2>(operand, literal, registers, slots, out);
    default: return false;
  }
}

// The number of an operand of a kind the compiler chose (Fetch's), or of any kind but a
// searched name (kind -1, OperandNumber's).
template <int kind>
[[gnu::always_inline]] inline bool NumberOfKind(const CHandlerCode::Operand& operand, const ScriptValue& literal,
                                                const ScriptValue* registers, const FrameLocal* slots, double& out) {
  if constexpr (kind < 0)
    return OperandNumber(operand, literal, registers, slots, out);
  else
    return Fetch<kind>(operand, literal, registers, slots, out);
}

// Both numbers of a shaped step, b's first.
template <int a, int b>
[[gnu::always_inline]] inline bool Numbers(const Step& step, const ScriptValue* registers, const FrameLocal* slots,
                                           double& left, double& right) {
  return Fetch<b>(step.b, step.literal2, registers, slots, right) && Fetch<a>(step.a, step.literal, registers, slots, left);
}

// Both numbers of a shaped instruction's operator, whose operands are locals and literals.
[[gnu::always_inline]] inline bool ShapedNumbers(const Step& step, const ScriptValue* registers, const FrameLocal* slots, double& left,
                          double& right) {
  switch (step.shape) {
    case Op::kBinarySS: return Numbers<1, 1>(step, registers, slots, left, right);
    case Op::kBinarySL: return Numbers<1, 2>(step, registers, slots, left, right);
    case Op::kBinaryLS: return Numbers<2, 1>(step, registers, slots, left, right);
    default: return false;
  }
}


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

struct CHandlerCode::Activation {
  RunState state;
  const Step* steps;
  ScriptValue* registers;  // the frame's
  ScriptValue* result;
  bool elevated;
  bool mayNest;  // whether any instruction's trees can meet the nesting limit from its depth
  const Step* step;               // where it goes on when the loop switches to it
  Activation* caller = nullptr;   // null: the run's own handler
  const Step* call = nullptr;     // the caller's call step

  Activation(CCompiler* compiler, const CHandlerCode& code, HandlerFrame& frame, CHandler* handler,
             ScriptValue* into)
      : state{compiler, code, frame, compiler->mNesting, sArgumentArraysInUse}, steps(code.mSteps.data()),
        registers(frame.registers), result(into), elevated(handler && handler->mElevated),
        mayNest(state.base > code.mNestingRoom), step(steps) {}

  // The call step s of the caller (its arguments in registers) entering its handler to run
  // in the loop: the callee; null when the call goes the ordinary way (CallStep).
  static Activation* Enter(Activation* caller, const Step& s, ScriptValue* registers);
  // The callee's end (failure: the error that ended it, reported at its level as its own
  // run reports it), and the caller going on past its call step.
  static Activation* Return(Activation* callee, const Exception* failure);
  // The same for an exception no run catches: the callee's call ended as it unwinds.
  static Activation* Abandon(Activation* callee);

  // Past a call step whose handler's call ended: what CallStep does after a call (the
  // arguments moved into the callee's parameters, those it has none for released when it
  // was entered), and the caller's elevation again, which the callee's run leaves.
  Activation* PastCall(const Step& s) {
    state.compiler->mNesting = state.base;
    gElevated = elevated;
    step = &s + 1;
    return this;
  }
};

namespace {

// What a handler's call made by the run time around its run (CallHandler, RunGuarded), for
// a callee the loop runs: its frame (the arguments moved into it), its call frame and its
// run's saved state, made in that order and ended in the reverse (the compiler and the
// code are its activation's).
struct CalleeCall {
  HandlerFrame frame;
  CFrameStack::Mark mark;
  CHandler* handler;
  SavedRun run;
  bool finished = false;  // the callee's run came to its end (not stopped by an error)
  CalleeCall(CCompiler* compiler, CHandler* handler, CNameTable* parent, const ValueArguments& arguments,
             const CFrameStack::Mark& mark, char* storage, bool plain)
      : mark(mark), handler(handler) {
    if (plain)
      MakePlainFrame(*handler->mCode, parent, arguments, storage, frame);
    else
      MakeFrame(*handler->mCode, parent, arguments, storage, frame);
    StCallFrame::Enter(handler);
    run = SavedRun::Enter(compiler, parent);
  }
  void End(CCompiler* compiler, const CHandlerCode& code) {
    run.Leave(compiler);
    StCallFrame::Leave(handler, compiler);
    EndFrame(code, frame, finished);
    gFrameStack.Pop(mark);
  }
};

// A callee's activation, on the frame stack before its frame (the call first, so that the
// run's state goes before it).
struct CalleeActivation : CalleeCall, CHandlerCode::Activation {
  CalleeActivation(CCompiler* compiler, CHandler* handler, CNameTable* parent, const ValueArguments& arguments,
                   const CFrameStack::Mark& mark, char* storage, ScriptValue* result, bool plain)
      : CalleeCall(compiler, handler, parent, arguments, mark, storage, plain),
        Activation(compiler, *handler->mCode, frame, handler, result) {}
  ~CalleeActivation() { End(state.compiler, state.code); }
};
constexpr std::size_t kCalleeBytes = (sizeof(CalleeActivation) + 15) & ~std::size_t{15};

// Whether the loop runs the handler site reaches, tested once a handler generation (every
// change of what it tests makes a new one): the site still reaching its handler from the
// compiler's table, runnable, of this compiler, with its code current, and calls running
// compiled code; noted with it, whether the call of count arguments makes a plain frame.
[[gnu::noinline]] bool LoopReachesSite(CCompiler* compiler, HandlerCallSite& site, std::int32_t count) {
  if (!ReachesSite(compiler, site) || !RunsCompiledCode(compiler)) return false;
  const CHandler& handler = *site.handler;
  if (handler.mCompiler != compiler || !handler.mCode || handler.mCodeSerial != compiler->mCodeSerial) return false;
  site.plainFrame = handler.mCode->PlainFrame() && handler.mCode->ParameterCount() == count;
  site.loopSerial = gHandlerGeneration;
  return true;
}

}  // namespace

[[gnu::always_inline]] inline CHandlerCode::Activation* CHandlerCode::Activation::Enter(Activation* caller, const Step& s, ScriptValue* registers) {
  RunState& state = caller->state;
  CCompiler* const compiler = state.compiler;
  // (A deactivated script's call, and one past the stack limit, which the callee's run
  // refuses or fails as it starts, go the ordinary way.)
  if (gNoSideEffects || compiler->mError == kErrUserBreak || compiler->mDeactivated) return nullptr;
  ScriptValue* const arguments = registers + s.other;
  const auto count = static_cast<std::int32_t>(s.token2);
  if (AnyList(arguments, count)) return nullptr;
  // What CallHandlerAtSite and CallHandler would find before they run the code: the site
  // still reaching its handler from this table (the rest tested once a generation); a
  // frame free.
  HandlerCallSite& site = state.code.mSites[static_cast<std::size_t>(s.token)];
  if ((site.loopSerial != gHandlerGeneration || site.from != compiler->mNames) &&
      !LoopReachesSite(compiler, site, count))
    return nullptr;
  CHandler* const handler = site.handler;
  if (gFrameTop + 1 >= kScriptFrameCount || compiler->mCallDepth + 1 >= kScriptStackLimit) return nullptr;
  // The result is the number 1 until the callee's return or its failure's report sets it
  // (a return without a value, a declined run and every instruction run the general way
  // leave it so).
  ScriptValue* const result = &registers[s.target];
  SetNoReturnValue(result);
  compiler->mNesting = state.base + s.level;
  // One push: the activation and the callee's frame.
  const CFrameStack::Mark mark = gFrameStack.Top();
  auto* storage = static_cast<char*>(gFrameStack.PushWhole(kCalleeBytes + StCompiledFrame::Bytes(*handler->mCode)));
  auto* callee = new (storage) CalleeActivation(compiler, handler, NonLocalParent(compiler->mNames),
                                                ValueArguments{arguments, count}, mark, storage + kCalleeBytes, result,
                                                site.plainFrame);
  callee->caller = caller;
  callee->call = &s;
  // (A plain frame has a parameter for each argument.)
  if (!site.plainFrame)
    for (std::int32_t i = handler->mCode->ParameterCount(); i < count; ++i) Empty(arguments[i]);
  // The run's start (StartNestedRun, its refusals tested above).
  gErrorReported = false;
  compiler->mPc = handler->mFirstInstruction;
  return callee;
}

[[gnu::always_inline]] inline CHandlerCode::Activation* CHandlerCode::Activation::Return(Activation* callee, const Exception* failure) {
  auto* call = static_cast<CalleeActivation*>(callee);
  Activation* const caller = callee->caller;
  const Step& s = *callee->call;
  if (failure) {
    // As the callee's own run: its state restored before the error is reported.
    callee->state.compiler->mNesting = callee->state.base;
    sArgumentArraysInUse = callee->state.arrays;
    ReportRunFailure(callee->state.compiler, *failure, callee->result,
                     RunLocals([callee] { return callee->state.Table(); }));
  } else {
    call->finished = true;
  }
  call->~CalleeActivation();
  return caller->PastCall(s);
}

CHandlerCode::Activation* CHandlerCode::Activation::Abandon(Activation* callee) {
  Activation* const caller = callee->caller;
  static_cast<CalleeActivation*>(callee)->~CalleeActivation();
  return caller;
}

void CHandlerCode::Run(CCompiler* compiler, CHandler* handler, HandlerFrame& frame, ScriptValue* result) const {
  Activation own(compiler, *this, frame, handler, result);
  // The run's nesting put back on every way out.
  struct StNesting {
    CCompiler* compiler;
    std::int32_t base;
    ~StNesting() { compiler->mNesting = base; }
  } const nesting{compiler, own.state.base};
  // Callees of the same script run in this loop: an error that ends one is caught here and
  // reported at its level, and its caller goes on.
  Activation* top = &own;
  // Any other exception (or one raised while an error is reported) ends every callee's call.
  const auto unwind = [&] {
    while (top != &own) top = Activation::Abandon(top);
  };
  for (;;) {
    try {
      Dispatch(top);
      return;
    } catch (const Exception& failure) {
      if (top == &own) throw;
      try {
        top = Activation::Return(top, &failure);
      } catch (...) {
        unwind();
        throw;
      }
    } catch (...) {
      unwind();
      throw;
    }
  }
}

void CHandlerCode::Dispatch(Activation*& top) {
  Activation* a = top;
  CCompiler* const compiler = a->state.compiler;
  // The innermost activation's code and frame become the loop's.
#define BV_SWITCH()                                                                                                \
  (top = a, state = &a->state, registers = a->registers, steps = a->steps, step = a->step, elevated = a->elevated, \
   mayNest = a->mayNest)
  RunState* state;
  ScriptValue* registers;
  const Step *steps, *step;
  bool elevated, mayNest;
  BV_SWITCH();
  // The code of each operation, by its number. Each one ends by going on to the code of the
  // next step (BV_NEXT) or of the step it chose (BV_GO): one indirect jump per step, from
  // where the step ends. The operations of more than a few lines are the functions above.
#define BV_OPERATION_ADDRESS(op) &&op_##op,
#define BV_SHAPED_ADDRESS(name, kind, a, b, token) &&op_##name,
  static const void* const kOperations[] = {BV_HANDLER_OPERATIONS(BV_OPERATION_ADDRESS)
                                                BV_SHAPED_OPERATIONS(BV_SHAPED_ADDRESS)};
#undef BV_SHAPED_ADDRESS
#undef BV_OPERATION_ADDRESS
#define BV_GO() goto* kOperations[static_cast<std::size_t>(step->op)]
#define BV_NEXT() \
  do {            \
    ++step;       \
    BV_GO();      \
  } while (false)
  BV_GO();
op_kStep:
  compiler->mPc = step->pc;
  gElevated = elevated;
  switch (PollAtStep(compiler)) {
    case Poll::kEnds: goto op_kReturnNone;
    case Poll::kDebugs: DebugAtStep(*state); break;
    case Poll::kGoesOn: break;
  }
  if (mayNest && state->base + step->level > kMaxExpressionNesting) {
    // The walk meets the nesting limit in the step's trees: it goes the general way.
    if (!(step = RunInstructionGenerally(*state, *step, a->result, steps, state->code.mStarts, state->code.mFirst)))
      goto returned;
    BV_GO();
  }
  BV_NEXT();
op_kLiteral:
  step->literal.BitsTo(registers[step->target]);
  BV_NEXT();
op_kCopy:
  step->node->CopyTo(registers[step->target]);
  BV_NEXT();
op_kRead:
  state->ReadName(step->slot, *step->node, step->level, registers[step->target]);
  BV_NEXT();
op_kReadView: step = ReadView(*state, *step, registers); BV_GO();
op_kNumberIn: NumberIn(*step, registers, state->slots); BV_NEXT();
op_kCopyElementIn: step = CopyElementIn(*state, *step, registers, steps); BV_GO();
op_kCallTextView: CallTextView(*state, *step, static_cast<std::size_t>(step->token2)); BV_NEXT();
op_kLoopFieldView: step = LoopFieldView(*state, *step, registers); BV_GO();
op_kLoopField:
  ReadLoopField(*state, *step, state->Find(step->slot, *step->node, kWholeChain), registers[step->target]);
  BV_NEXT();
op_kLoopArgument: {
  ScriptValue& loop = registers[step->target];
  loop.kind = kValueLoopControl;
  loop.payload.identifier = state->Find(step->slot, *step->node, kWholeChain);
  BV_NEXT();
}
op_kWalk:
  state->Walk(step->node, step->level, registers[step->target]);
  BV_NEXT();
op_kBinary: BinaryValue(*state, *step, registers); BV_NEXT();
op_kBinaryRR: ShapedValue<0, 0>(*state, *step, registers); BV_NEXT();
op_kBinaryRS: ShapedValue<0, 1>(*state, *step, registers); BV_NEXT();
op_kBinaryRL: ShapedValue<0, 2>(*state, *step, registers); BV_NEXT();
op_kBinarySR: ShapedValue<1, 0>(*state, *step, registers); BV_NEXT();
op_kBinarySS: ShapedValue<1, 1>(*state, *step, registers); BV_NEXT();
op_kBinarySL: ShapedValue<1, 2>(*state, *step, registers); BV_NEXT();
op_kBinaryLR: ShapedValue<2, 0>(*state, *step, registers); BV_NEXT();
op_kBinaryLS: ShapedValue<2, 1>(*state, *step, registers); BV_NEXT();
op_kBinaryTest: step = BinaryTest(*state, *step, registers, steps); BV_GO();
op_kBinaryTestRR: step = ShapedTest<0, 0>(*state, *step, registers, steps); BV_GO();
op_kBinaryTestRS: step = ShapedTest<0, 1>(*state, *step, registers, steps); BV_GO();
op_kBinaryTestRL: step = ShapedTest<0, 2>(*state, *step, registers, steps); BV_GO();
op_kBinaryTestSR: step = ShapedTest<1, 0>(*state, *step, registers, steps); BV_GO();
op_kBinaryTestSS: step = ShapedTest<1, 1>(*state, *step, registers, steps); BV_GO();
op_kBinaryTestSL: step = ShapedTest<1, 2>(*state, *step, registers, steps); BV_GO();
op_kBinaryTestLR: step = ShapedTest<2, 0>(*state, *step, registers, steps); BV_GO();
op_kBinaryTestLS: step = ShapedTest<2, 1>(*state, *step, registers, steps); BV_GO();
op_kAndOr: step = AndOr(*step, registers, steps); BV_GO();
op_kToNumber:
  if (registers[step->target].kind != kValueNumber) ValueToNumber(registers[step->target]);
  BV_NEXT();
op_kNot: NotValue(compiler, &registers[step->target]); BV_NEXT();
op_kNegate: NegateValue(compiler, &registers[step->target]); BV_NEXT();
op_kRange: Range(compiler, *step, registers); BV_NEXT();
op_kCall:
  // A handler of the same script whose code runs here: the loop goes on in the callee.
  if (Activation* next = step->handler ? Activation::Enter(a, *step, registers) : nullptr) {
    a = next, BV_SWITCH(); BV_GO();
  }
  CallStep(*state, *step, static_cast<std::size_t>(step->token2), state->code.mSites[static_cast<std::size_t>(step->token)]);
  BV_NEXT();
op_kInlinedCall: step = InlinedCall(*state, *step, registers, steps); BV_GO();
op_kModByLiteral: step = ModByLiteral(*state, *step, registers, steps); BV_GO();
op_kCompareTextIn: step = CompareTextIn(*state, *step, registers, steps); BV_GO();
op_kElementIn: step = ElementInPlace<Op::kElementIn>(*state, *step, registers, steps); BV_GO();
op_kElementTargetIn: step = ElementInPlace<Op::kElementTargetIn>(*state, *step, registers, steps); BV_GO();
op_kCompareLoopFieldIn: step = CompareLoopFieldIn(*state, *step, registers, steps); BV_GO();
op_kFindArray:
op_kFindTargetArray: FindArray(*state, *step, registers); BV_NEXT();
op_kElement: ReadElement(*state, *step); BV_NEXT();
op_kFindTarget: FindTarget(*state, *step, registers); BV_NEXT();
op_kElementTarget: FindElementTarget(*state, *step); BV_NEXT();
op_kAssignName: AssignName(*state, *step, registers); BV_NEXT();
op_kAssignFound: AssignFound(*state, *step); BV_NEXT();
op_kAssignElement: AssignElement(*state, *step); BV_NEXT();
op_kJumpIfFalse: step = JumpIfFalse(compiler, *step, registers, steps); BV_GO();
op_kLoopNext:
  step = LoopNext(*state, *step, steps, step->other != 0 ? &state->code.mLoopFields[step->other - 1u] : nullptr);
  BV_GO();
op_kEvaluate: Evaluate(compiler, *step, registers); BV_NEXT();
op_kJump: step = steps + step->jump; BV_GO();
op_kReturnNone:
  goto returned;  // the result holds the number 1, set before the run
op_kReturn:
  registers[step->target].BitsTo(*a->result);  // over the number 1; the ended frame is not read
returned:
  if (!a->caller) return;  // the run's own handler; a callee's returns into its caller's register
  a = Activation::Return(a, nullptr), BV_SWITCH(); BV_GO();
op_kEndLoop: EndLoop(*state, *step); BV_NEXT();
op_kCompilerBug:
  compiler->mPc = step->pc;
  compiler->RuntimeError(kErrCompilerBug);
op_kAssignBinary: step = AssignInPlace<Op::kAssignBinary>(*state, *step, registers, steps, elevated, mayNest); BV_GO();
op_kAssignElementRead: step = AssignElementRead(*state, *step, registers, steps, elevated, mayNest); BV_GO();
op_kAssignOperand: step = AssignInPlace<Op::kAssignOperand>(*state, *step, registers, steps, elevated, mayNest); BV_GO();
op_kLoopBackRange: step = LoopBack<Op::kLoopBackRange>(*state, *step, registers, steps, elevated, mayNest); BV_GO();
op_kLoopBackTest: step = LoopBack<Op::kLoopBackTest>(*state, *step, registers, steps, elevated, mayNest); BV_GO();
op_kLoopBackJump: step = LoopBack<Op::kLoopBackJump>(*state, *step, registers, steps, elevated, mayNest); BV_GO();
op_kAssignElementIn: step = AssignElementInPlace(*state, *step, registers, steps, elevated, mayNest); BV_GO();
op_kTestElementIn: step = TestElementIn(*state, *step, registers, steps, elevated, mayNest); BV_GO();
op_kTestModIn: step = TestModIn(*state, *step, registers, steps, elevated, mayNest); BV_GO();
op_kLoopBackRecords: step = LoopBackRecords(*state, *step, steps, elevated, mayNest, state->code.mLoopFields); BV_GO();
op_kReturnIn: step = ReturnIn(*state, *step, registers, steps, elevated, mayNest); BV_GO();
#define BV_SHAPED_CODE(name, kind, a, b, token)                                  \
  op_##name:                                                                     \
  step = kind<a, b, token>(*state, *step, registers, steps, elevated, mayNest); \
  BV_GO();
  BV_SHAPED_OPERATIONS(BV_SHAPED_CODE)
#undef BV_SHAPED_CODE
op_kArgumentsIn: step = ArgumentsIn(*state, *step, registers, steps); BV_GO();
#undef BV_NEXT
#undef BV_GO
#undef BV_SWITCH
}
