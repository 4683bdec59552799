// Compiled handlers' in-place reads and calls: an array's element or a number built-in's
// arguments read in place before the general steps, and the steps of a call
// (handler_code_builder.h).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/pstring.h"
#include "script/compiler/compiler.h"
#include "script/compiler/handler_code_builder.h"
#include "script/compiler/handler_code_steps.h"
#include "script/compiler/script_runtime.h"
#include "script/foreach_iterator.h"
#include "script/handler_callee.h"
#include "script/identifier.h"
#include "script/operand_node.h"
#include "script/operators.h"
#include "script/record_evaluation.h"
#include "script/token_kinds.h"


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

// The array's slot is tested first and NumberIndex emits nothing when it declines, so a kNone
// answer leaves the steps as they were. Otherwise steps that compute the index may come before
// this one. Its position is returned as an index, since a reference into mSteps would not survive
// the vector growing; the caller hands it to EndInPlace once the general steps are emitted.
std::size_t CHandlerCode::Builder::ElementInPlace(Op op, const ScriptValue& array, const ScriptValue* index,
                                                  std::int32_t target) {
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

// Gives the index as an operand: a leaf that can be read where it lies, or else arithmetic emitted
// into the register `into`. The whole tree is checked before the first Emit, so that an unsuitable
// part deep inside cannot leave half of the arithmetic behind.
bool CHandlerCode::Builder::NumberIndex(const ScriptValue* index, std::int32_t into, Operand& operand,
                                        const ScriptValue*& leaf) {
  std::int32_t slot = -1;
  if (!IsNumberIndex(index, 0)) return false;
  if (DirectOperand(index, operand, leaf, slot)) return true;
  EmitNumberIn(*index, into);
  operand = {kRegister, static_cast<std::uint16_t>(into)};
  // A computed index has no literal to copy, so callers look at leaf only when the operand is a
  // literal.
  leaf = nullptr;
  return true;
}

// Accepts trees of the four arithmetic operators over number literals and references with a slot,
// as in (i + 1) * 2. The root has depth 0 and nodes down to depth 8 are taken, which bounds this
// recursion and that of EmitNumberIn. A null side, such as an operator's absent operand, refuses
// the whole tree.
bool CHandlerCode::Builder::IsNumberIndex(const ScriptValue* node, int depth) const {
  if (!node || depth > 8) return false;
  if (IsNode(*node)) {
    const std::int32_t op = NodeOperator(*node);
    return op >= kTokenPlus && op <= kTokenDivide && IsNumberIndex(NodeLeft(*node), depth + 1) &&
           IsNumberIndex(NodeRight(*node), depth + 1);
  }
  if (node->kind == kValueNumber) return true;
  return IsIdentifierReference(*node) && SlotOfReference(*node) >= 0;
}

// Computes the tree bottom up: both sides' steps come before the operator's own. For i * 2 + 1 the
// product goes into a temporary register, then the sum of that register and the literal 1 goes
// into `into`. The tree must have passed IsNumberIndex, as a refusal could not be reported from
// here.
void CHandlerCode::Builder::EmitNumberIn(const ScriptValue& node, std::int32_t into) {
  const std::int32_t free = mFree;
  Operand a, b;
  const ScriptValue* left = NodeLeft(node);
  const ScriptValue* right = NodeRight(node);
  // Both operands are settled before the Emit below, because a side may emit steps of its own.
  IndexSide(left, a);
  IndexSide(right, b);
  Step& step = Emit(Op::kNumberIn, into);
  step.token = NodeOperator(node);
  step.a = a;
  step.b = b;
  if (a.kind == kLiteralOperand) left->BitsTo(step.literal);
  if (b.kind == kLiteralOperand) right->BitsTo(step.literal2);
  // The sides' temporary registers are given back; their values are read by this step and not
  // afterwards.
  mFree = free;
}

void CHandlerCode::Builder::IndexSide(const ScriptValue* side, Operand& operand) {
  const ScriptValue* leaf = nullptr;
  std::int32_t slot = -1;
  if (DirectOperand(side, operand, leaf, slot)) return;
  const std::int32_t reg = Take();
  EmitNumberIn(*side, reg);
  operand = {kRegister, static_cast<std::uint16_t>(reg)};
}

// The jump goes to the index the next emitted step will have, past the general steps that the
// in-place one replaces. It must therefore be called right after the last of those steps. With
// kNone it does nothing, so callers need not test whether an in-place step was made.
void CHandlerCode::Builder::EndInPlace(std::size_t inPlace) {
  if (inPlace != kNone) mCode.mSteps[inPlace].jump = static_cast<std::int32_t>(mCode.mSteps.size());
}

// Finds the trailing arguments that can be read where they lie; those before them are taken from
// registers first + i. For max(a * 2, 5) the literal makes inPlaceFrom 1, and a * 2 stops the scan
// and is read from register first. For max(5, a * 2) the scan stops at once, inPlaceFrom is 2 and
// both are registers. Nothing is emitted here. When the answer is false inPlaceFrom has no
// meaning.
bool CHandlerCode::Builder::InlinedInPlace(const std::vector<const ScriptValue*>& cells, std::uint8_t inlined,
                                           std::int32_t first, std::int32_t target, std::size_t& inPlaceFrom) {
  inPlaceFrom = cells.size();
  // The step has two operands, so max or min of three or more values goes through the call alone.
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

// Turns mPendingInlined into a step, and so must follow a true answer of InlinedInPlace before
// another one replaces the pending call. The count and first register go along with the operands.
std::size_t CHandlerCode::Builder::EmitInlined() {
  const PendingInlined& p = mPendingInlined;
  Step& step = Emit(Op::kInlinedCall, p.target);
  step.inlined = p.inlined;
  step.token2 = static_cast<std::int16_t>(p.count);
  step.other = static_cast<std::uint16_t>(p.first);
  step.a = p.a;
  step.b = p.b;
  if (p.a.kind == kLiteralOperand) p.left->BitsTo(step.literal);
  // With one argument p.right is null, so the count is tested before it is read.
  if (p.count > 1 && p.b.kind == kLiteralOperand) p.right->BitsTo(step.literal2);
  if (p.inlined == kInlinedMod && p.b.kind == kLiteralOperand) {
    // A whole divisor known now: the routine's divisor tests are made here, once.
    const double divisor = step.literal2.payload.number;
    // The divisor must fit the step's 32-bit token: mod by 3 or by -3 takes kModByLiteral with
    // that token, while 0, 2.5 or 3000000000 stay with kInlinedCall, whose literal2 is already
    // filled.
    if (std::fabs(divisor) >= 1 && std::fabs(divisor) <= 2147483647.0 && std::trunc(divisor) == divisor) {
      step.op = Op::kModByLiteral;
      step.token = static_cast<std::int32_t>(divisor);
    }
  }
  return mCode.mSteps.size() - 1;
}

// Recognizes the routine by its address, not by the callee's name, and only with a count of
// arguments it can be computed from. Any other count, such as mod with one argument, is left to
// the routine itself.
std::uint8_t CHandlerCode::Builder::InlinedOf(BuiltinRoutine routine, std::size_t count) {
  if (routine == &IntrinsicMod && count == 2) return kInlinedMod;
  if (routine == &IntrinsicAbs && count == 1) return kInlinedAbs;
  if (routine == &IntrinsicInt && count == 1) return kInlinedInt;
  if (routine == &IntrinsicMax && count >= 1) return kInlinedMax;
  if (routine == &IntrinsicMin && count >= 1) return kInlinedMin;
  return kNotInlined;
}

// Tells whether the call step may carry the routine's address. Compiled handlers and the functions
// named as having side effects are kept out; a function without a name is bound.
bool CHandlerCode::Builder::BindsRoutine(const ScriptValue& callee, BuiltinRoutine routine) {
  if (callee.kind != kValueFunction || !routine || routine == &CallCompiledHandler) return false;
  ConstStr255Param name = CalleeName(callee);
  return !name || !IsSideEffectFunction(name);
}

// The answer goes into a kReadView step's token; 0 means that the text is passed as a view without
// being counted.
std::int32_t CHandlerCode::Builder::MeasuredView(BuiltinRoutine routine, std::size_t count) {
  if (count != 1) return 0;
  if (routine == &IntrinsicLength) return kMeasureCharacters;
  return routine == &IntrinsicByteLength ? kMeasureBytes : 0;
}

// The first argument is read before the others, so the others may run no code that could change
// the local whose text is viewed.
bool CHandlerCode::Builder::ViewsFirstArgument(const ScriptValue& callee,
                                               const std::vector<const ScriptValue*>& cells) const {
  if (callee.kind != kValueFunction || cells.empty() || !IsTextViewBuiltin(CalleeName(callee))) return false;
  return std::all_of(cells.begin() + 1, cells.end(), [this](const ScriptValue* cell) { return RunsNoCode(cell); });
}

// Literals, references with a slot, and operators over them qualify. A call qualifies when its
// built-in is name-free and its arguments qualify in turn. Whatever isn't recognized counts as
// running code, which costs the caller its view but not correctness.
bool CHandlerCode::Builder::RunsNoCode(const ScriptValue* node) const {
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

// Fills the two argument registers of a handler's call with one step. Both arguments are examined
// before the Emit, so that declining the second leaves nothing behind. Unlike the other in-place
// steps its jump goes to the call, not past it, as the call has still to run; CompileCall sets
// that.
std::size_t CHandlerCode::Builder::EmitArgumentsIn(const std::vector<const ScriptValue*>& cells, std::int32_t first,
                                                   std::int32_t level) {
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

// Handles a call whose arguments can all be read in place: the inlined step, then the walk of the
// whole node as its general step. An inPlaceFrom above 0 is declined because nothing here would
// fill the registers of the earlier arguments.
bool CHandlerCode::Builder::CompileInlinedInPlace(const ScriptValue& node, const ScriptValue& callee,
                                                  const std::vector<const ScriptValue*>& cells, std::int32_t target,
                                                  std::int32_t level) {
  std::size_t inPlaceFrom = cells.size();
  if (!InlinedInPlace(cells, InlinedOf(CalleeRoutine(callee), cells.size()), mFree, target, inPlaceFrom) ||
      inPlaceFrom != 0)
    return false;
  const std::size_t inPlace = EmitInlined();
  Walk(&node, target, level);
  EndInPlace(inPlace);
  return true;
}

void CHandlerCode::Builder::CompileCall(const ScriptValue& callee, const std::vector<const ScriptValue*>& cells,
                                        std::int32_t target, std::int32_t level) {
  // The arguments take consecutive registers from here, one Take for each cell. InlinedInPlace,
  // EmitArgumentsIn and the call step all rely on argument i being in register first + i.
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
    // The arguments before this one are in their registers now, and the rest are read in place.
    // Compiling those earlier ones can't have replaced mPendingInlined, since InlinedInPlace
    // declines arguments holding calls.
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
  // No argument could be read in place (inPlaceFrom is cells.size()), so the loop did not reach
  // its place and the step comes after the last argument.
  if (inlinedInPlace && inPlace == kNone) inPlace = EmitInlined();
  // Upper or Lower of an argument its register owns (not a view): its case changed there.
  std::size_t caseInPlace = kNone;
  if ((routine == &IntrinsicUpper || routine == &IntrinsicLower) && cells.size() == 1 && viewed < 0 &&
      !inlinedInPlace) {
    // The step's index, taken just before it is emitted.
    caseInPlace = mCode.mSteps.size();
    Step& change = Emit(routine == &IntrinsicUpper ? Op::kCaseInPlaceUpper : Op::kCaseInPlaceLower, target);
    change.other = static_cast<std::uint16_t>(first);
    change.node = &callee;
    change.level = StepLevel(level);
  }
  // The argument registers are free again for what follows; the target may be one of them, as the
  // call reads its arguments from `other` on.
  mFree = first;
  // This reference is used down to the end of the method, so nothing may be emitted after it. The
  // call being the last step also makes the jump indices below right.
  Step& call = Emit(Op::kCall, target);
  call.node = &callee;
  call.other = static_cast<std::uint16_t>(first);
  // Each call has an entry of its own in mSites; the index is read before the entry is added.
  call.token = static_cast<std::int32_t>(mCode.mSites.size());
  call.token2 = static_cast<std::int16_t>(cells.size());  // the count of arguments (CompileNode's limit)
  call.level = StepLevel(level);
  call.pc = mInstruction;  // the caller's step again when a callee the loop ran returns
  mCode.mSites.emplace_back();
  mCode.mRegisters = std::max(mCode.mRegisters, first + static_cast<std::int32_t>(cells.size()));
  if (viewed >= 0) {
    call.op = Op::kCallTextView;
    call.slot = viewed;  // the local whose text the first argument may view
    // Kept beside the step so that the register is known to view this local's text.
    mCode.mViews.push_back({call.other, viewed});
  }
  call.handler = routine == &CallCompiledHandler;
  call.inlined = InlinedOf(routine, cells.size());
  if (BindsRoutine(callee, routine)) call.literal.payload.pointer = reinterpret_cast<void*>(routine);
  // To the call step itself, the last one emitted, whose arguments are then in their registers.
  if (argumentsIn != kNone) mCode.mSteps[argumentsIn].jump = static_cast<std::int32_t>(mCode.mSteps.size() - 1);
  // Both go past the call: their step has put the answer into the target already.
  EndInPlace(caseInPlace);
  EndInPlace(inPlace);
  // Handlers and the loop routines never read the caller's names; built-ins only when
  // they are not known to leave them alone.
  call.table = !(callee.kind == kValueHandler || routine == &CallCompiledHandler || routine == &ForEachStart ||
                 routine == &ForEachNext || (callee.kind == kValueFunction && IsNameFreeBuiltin(CalleeName(callee))));
}
