// The step loop's state (script/compiler/handler_code_run.cpp): the argument arrays of calls made
// from compiled code, a run's state (its compiler, code and frame, and how a name is read, found
// and assigned as the general run does it) and how a shaped step reads its operands.
// Internal to the step loop: included by handler_code_run.cpp alone, so that the loop and every
// step's code stay one translation unit and the steps inline into it.
#pragma once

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
  // The frame's slots, read by most steps: one load from the state (the frame is made
  // before its run and keeps its slots until the run ends).
  FrameLocal* const slots = frame.slots;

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

}  // namespace
