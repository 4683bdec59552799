// Compiled handlers: the code of a handler, its locals' variables, and its compiler's passes
// in order with the slots of its names (handler_code_builder.h: the compiler's other files).
// The code's steps and the loop that runs them: handler_code_run.cpp.
#include "script/compiler/handler_code.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "foundation/pstring.h"
#include "foundation/string_list.h"
#include "platform/tsv_table.h"
#include "script/compiler/compiler.h"
#include "script/compiler/data/name_free_builtins_table.h"
#include "script/compiler/data/text_view_builtins_table.h"
#include "script/compiler/handler_code_builder.h"
#include "script/compiler/handler_code_steps.h"
#include "script/compiler/script_runtime.h"
#include "script/handler_callee.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/operand_node.h"
#include "script/operators.h"
#include "script/record_evaluation.h"
#include "script/token_kinds.h"

using script_compiler_data::kNameFreeBuiltinsTable;
using script_compiler_data::kTextViewBuiltinsTable;

namespace {

// A name as the tables compare it: ASCII letters in upper case.
std::string CaselessKey(ConstStr255Param name) {
  // name is a Pascal string: byte 0 is the length and the text starts at byte 1. It must not be
  // null, so callers that accept null test for it first.
  std::string key(reinterpret_cast<const char*>(name + 1), name[0]);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

// The caseless names of a table's first column.
const std::unordered_map<std::string, bool>& NameSet(const TsvTable& table) {
  // Never freed: the callers keep a static reference to the set, which therefore stays valid until
  // the program ends.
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

// A name counts only if both tables list it; a row in the text view table alone has no effect.
bool IsTextViewBuiltin(ConstStr255Param name) {
  static const auto& names = NameSet(kTextViewBuiltinsTable);
  return name && IsNameFreeBuiltin(name) && names.count(CaselessKey(name)) > 0;
}

// The order of passes matters. Names get their slots before instructions are compiled, and jumps
// are translated only after fusing, while they still hold instruction numbers. The frame's sizes
// come last, from the final slot and register counts.
void CHandlerCode::Builder::Build() {
  const std::int32_t first = mHandler.mFirstInstruction;
  const std::int32_t end = first + mHandler.mInstructionCount;
  mCode.mFirst = first;
  NameSlots(first, end);
  // One pool of reusable variables per slot, so it is sized once the slots are all known.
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
  // Maps an instruction number to the index of its first step. With first 40, instruction 42 reads
  // starts[2]; a target before first or from end on goes to the bug step emitted above.
  const auto start = [&](std::int32_t pc) {
    return pc >= first && pc < end ? starts[static_cast<std::size_t>(pc - first)] : outside;
  };
  // The deepest tree's depth of any instruction (Step::level).
  std::int32_t deepest = 0;
  // Only these kinds of step are counted, and the larger of their two levels is taken.
  for (const Step& step : mCode.mSteps)
    if (step.op == Op::kStep || step.op >= Op::kLoopBackRange)
      deepest = std::max({deepest, std::int32_t{step.level}, std::int32_t{step.level2}});
  // Replaces instruction numbers by step indexes in place, so it may run only once. Operations
  // from kLoopBackRange on carry a second target, body, that needs the same translation.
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
  // True while parameter i sits in slot i. Parameters a, b, A get slots 0, 1, 0, since names
  // ignore case, so the third breaks it. A handler without parameters keeps it true.
  for (std::int32_t i = 0; i < mCode.mParameterCount; ++i)
    mCode.mParametersLead = mCode.mParametersLead && mCode.mParameterSlots[static_cast<std::size_t>(i)] == i;
  mCode.mLeadingParameters = mCode.mParametersLead ? static_cast<std::size_t>(mCode.mParameterCount) : 0;
  // A plain frame has no locals besides its parameters, and few enough registers to be cleared in
  // at most two fixed blocks.
  mCode.mPlainFrame = mCode.mParametersLead && mCode.mSlotCount == mCode.mParameterCount &&
                      mCode.mRegisters <= kRegistersClearedInTwo;
  mCode.mNestingRoom = kMaxExpressionNesting - deepest;
  // A frame is laid out as its slots followed by its registers, so the registers start where the
  // last slot ends.
  mCode.mRegistersAt = static_cast<std::size_t>(mCode.mSlotCount) * sizeof(FrameLocal);
  // Room for at least the registers a frame clears as one or two blocks of fixed size.
  const std::int32_t cleared = mCode.mRegisters <= kRegistersClearedWhole  ? kRegistersClearedWhole
                               : mCode.mRegisters <= kRegistersClearedInTwo ? kRegistersClearedInTwo
                                                                            : mCode.mRegisters;
  mCode.mFrameBytes = mCode.mRegistersAt + static_cast<std::size_t>(cleared) * sizeof(ScriptValue);
}

// Parameters are added before the names in the code, so that they take the lowest slots. ItemAt
// counts from 1.
void CHandlerCode::Builder::NameSlots(std::int32_t first, std::int32_t end) {
  if (mHandler.mParameters) {
    for (std::int32_t i = 1; i <= mHandler.mParameters->Count(); ++i) {
      auto* name = static_cast<CBCString*>(mHandler.mParameters->ItemAt(i));
      // A parameter without a name is entered as the empty string rather than skipped, so that
      // later parameters keep their positions.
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

// Walks an operand tree depth first, left before right, and gives slots only to identifier
// references whose own slot number is positive. Names met again keep the slot they have.
void CHandlerCode::Builder::CollectNumbered(const ScriptValue* node) {
  if (!node) return;
  if (IsNode(*node)) {
    CollectNumbered(NodeLeft(*node));
    CollectNumbered(NodeRight(*node));
    return;
  }
  if (IsIdentifierReference(*node) && ReferenceSlot(*node) > 0) AddSlot(ReferenceName(*node));
}

// Returns the existing slot for a name that differs only in case: after "Total" takes slot 0,
// "TOTAL" also gets 0, and mSlotNames keeps the first spelling.
std::int32_t CHandlerCode::Builder::AddSlot(ConstStr255Param name) {
  const std::string key = CaselessKey(name);
  if (auto found = mSlots.find(key); found != mSlots.end()) return found->second;
  const auto slot = static_cast<std::int32_t>(mCode.mSlotNames.size());
  mCode.mSlotNames.push_back(InternedName(name));
  mSlots.emplace(key, slot);
  return slot;
}

// Keeps one copy per exact spelling, length byte included, for the life of the program. The
// returned pointer stays valid as the map grows, because an unordered_map does not move its
// elements when it rehashes.
ConstStr255Param CHandlerCode::Builder::InternedName(ConstStr255Param name) {
  static auto* names = new std::unordered_map<std::string, std::string>;
  std::string& held = (*names)[std::string(reinterpret_cast<const char*>(name), name[0] + 1u)];
  // Empty only for a new entry: even an empty name is stored with its length byte.
  if (held.empty()) held.assign(reinterpret_cast<const char*>(name), name[0] + 1u);
  return reinterpret_cast<ConstStr255Param>(held.data());
}

// Uses the same caseless key as AddSlot; -1 means the name was given no slot.
std::int32_t CHandlerCode::Builder::SlotOfReference(const ScriptValue& reference) const {
  const auto found = mSlots.find(CaselessKey(ReferenceName(reference)));
  return found == mSlots.end() ? -1 : found->second;
}

CHandlerCode::CHandlerCode(const CCompiler& compiler, const CHandler& handler) {
  Builder builder(*this, compiler, handler);
  builder.Build();
}


// Frees just the pooled variables; those handed out by NewLocal have left the pool and belong to
// their frame.
CHandlerCode::~CHandlerCode() {
  for (std::vector<CVariable*>& kept : mKept)
    for (CVariable* variable : kept) variable->Dispose();
}

// Takes a variable from the slot's pool if there is one, otherwise makes a plain one. The caller
// owns it until it goes back through DisposeLocal.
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
  // Compares the bytes exactly, case included, after the lengths in byte 0 have matched.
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
  // Releases the value now, so a pooled variable holds no data and its next user starts without an
  // old value.
  identifier->mValue.Clear();
  mKept[static_cast<std::size_t>(slot)].push_back(static_cast<CVariable*>(identifier));
}

std::int32_t CHandlerCode::SlotOf(ConstStr255Param name) const {
  const std::string key = CaselessKey(name);
  for (std::size_t i = 0; i < mSlotNames.size(); ++i)
    if (CaselessKey(mSlotNames[i]) == key) return static_cast<std::int32_t>(i);
  return -1;
}

// A local lives either as a bare value in its slot or as a variable; this turns the first into the
// second on demand. An absent local without a variable yields null, and later calls return the
// same variable.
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
    // A variable owns the local's value, so the slot's value is cleared only when there is none.
    // Numbers and absent values hold nothing to release and skip the call.
    if (local.identifier)
      DisposeLocal(i, local.identifier);
    else if (local.value.kind != kLocalAbsent && local.value.kind != kValueNumber)
      local.value.Clear();
  }
}

// Marks registers that merely view a local's text as empty without releasing it, so the handle is
// left to the local. A register whose text has a handle of its own is left unchanged.
void CHandlerCode::ForgetViews(HandlerFrame& frame) const {
  for (const TextView& view : mViews) {
    ScriptValue& value = frame.registers[view.reg];
    if (value.kind != kValueText) continue;
    // The local's text itself: a handle has one owner, so a register holding it views it.
    const FrameLocal& local = frame.slots[view.slot];
    const ScriptValue& held = local.identifier ? local.identifier->mValue : local.value;
    if (held.kind == kValueText && held.payload.handle == value.payload.handle) value.kind = kValueEmpty;
  }
}

// Builds the frame's name table at most once; later calls return the same one. Locals must become
// variables for it, since it holds identifiers and not bare slot values; absent locals are left
// out.
CNameTable* CHandlerCode::MakeTable(CCompiler* compiler, const CHandlerCode& code, HandlerFrame& frame) {
  if (frame.table) return frame.table;
  auto* table = new CNameTable(frame.parent, "local");
  table->mLocal = true;
  for (std::int32_t i = 0; i < code.SlotCount(); ++i)
    if (CIdentifier* identifier = code.IdentifierOf(frame, i)) table->Insert(identifier);
  frame.table = table;
  // Taken after the inserts, so it records the generation as it stands with the table filled.
  frame.synced = gNameTablesGeneration;
  compiler->mNames = table;
  return table;
}
