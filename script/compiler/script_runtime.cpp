// The run time of compiled handlers: call frames, the step loop, the stop test and the
// reporting of run-time errors.
#include "script/compiler/script_runtime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <typeinfo>

#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/string_list.h"
#include "platform/startup_code.h"
#include "platform/ui_port.h"
#include "records/privileges.h"
#include "script/compiler/compiler.h"
#include "script/compiler/number_evaluation.h"
#include "script/compiler/script_name_tables.h"
#include "script/element_number.h"
#include "script/foreach_iterator.h"
#include "script/handler_callee.h"
#include "script/identifier.h"
#include "script/local_slots.h"
#include "script/name_table.h"
#include "script/operand_node.h"
#include "script/parser.h"
#include "script/token_kinds.h"
#include "script/value_conversions.h"

ScriptFrame gFrames[kScriptFrameCount];
std::int32_t gFrameTop = -1;
CHandler* gRunningHandler = nullptr;
CHandler* gCallingHandler = nullptr;
bool& gElevated = gElevatedHandlerRunning;
bool gErrorReported = false;

namespace {

ScriptStopRequest sStopRequest = nullptr;
std::uint32_t sLastStopCheck = 0;
bool sStopCheckStarted = false;

const ProcessStateReset kResetScriptRunTime([] {
  for (ScriptFrame& frame : gFrames) frame = ScriptFrame();
  gFrameTop = -1;
  gRunningHandler = gCallingHandler = nullptr;
  gElevated = gErrorReported = false;
  sStopRequest = nullptr;
  sLastStopCheck = 0;
  sStopCheckStarted = false;
});

constexpr std::uint32_t kStopCheckTicks = 10;

// The stop test of a round: the user's stop is asked for every 256 rounds, at most once a
// tick, and at every round while an error is recorded.
inline void PollStop(CCompiler* compiler) {
  const std::uint8_t before = compiler->mStepCounter++;
  if ((before == 0 && TicksElapsed(sLastStopCheck, kStopCheckTicks)) || compiler->mError != kScriptNoError) {
    sLastStopCheck = Ticks();
    if (compiler->PollUserStop()) {
      compiler->CParser::SetError(kErrUserBreak);
      throw Exception(kErrUserBreak, "user stopped script");
    }
  }
}

// PollStop of a direct loop's jump back at pc, whose test follows at once: mPc is the jump
// only while the stop is asked for (the one moment it may throw), the test's after it.
inline void PollStopAt(CCompiler* compiler, std::int32_t pc) {
  if (compiler->mStepCounter != 0 && compiler->mError == kScriptNoError) {
    ++compiler->mStepCounter;
    return;
  }
  const std::int32_t test = compiler->mPc;
  compiler->mPc = pc;
  PollStop(compiler);
  compiler->mPc = test;
}

// Where a handler called by name was found last, from which table: right while no handler
// has been made, copied, renamed or disposed since (the generation), so a loop calling a
// handler looks it up once. A small table indexed by the name's and the table's addresses.
struct FoundHandler {
  ConstStr255Param name = nullptr;  // interned
  CNameTable* from = nullptr;
  std::uint64_t generation = 0;
  CHandler* found = nullptr;
};
constexpr std::size_t kFoundHandlerSlots = 64;
FoundHandler sFoundHandlers[kFoundHandlerSlots];

const ProcessStateReset kResetFoundHandlers([] {
  for (FoundHandler& slot : sFoundHandlers) slot = FoundHandler();
});

// The identifier a call by name reaches from the caller's table: its own locals skipped
// (a call compiled against a handler was not shadowed by a local), then the tables up
// the chain as the lexer searched them. Null when the name is gone.
CIdentifier* FindCalledHandler(CNameTable* names, ConstStr255Param name) {
  while (names && names->mLocal) names = names->mParent;
  const auto key = reinterpret_cast<std::uintptr_t>(name) ^ (reinterpret_cast<std::uintptr_t>(names) >> 4);
  FoundHandler& slot = sFoundHandlers[(key >> 4) % kFoundHandlerSlots];
  if (slot.name == name && slot.from == names && slot.generation == gHandlerGeneration) return slot.found;
  CIdentifier* found = CNameTable::Lookup(names, name, kWholeChain);
  // Only a handler is kept: the generation says nothing about other identifiers.
  if (auto* handler = dynamic_cast<CHandler*>(found)) slot = FoundHandler{name, names, gHandlerGeneration, handler};
  return found;
}

// The message of a code, or "Error code = %d: %s" when the code has none.
std::string RunTimeMessage(std::int32_t code, const std::string& text) {
  const std::string_view message = code > 0 ? ScriptErrorText(code) : std::string_view();
  if (!message.empty()) return std::string(message);
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "Error code = %d: %s", code, text.c_str());
  return buffer;
}

// The alert of a run-time error; a run without windows logs it instead (the UI port).
void ShowScriptRunTimeError(CCompiler* compiler, std::int32_t line, const std::string& message) {
  char title[400];
  std::snprintf(title, sizeof title, "Run-time error in script %s at line %d",
                PStrToString(compiler->ScriptName()).c_str(), line);
  std::string text = "Error: " + message;
  if (compiler->ScriptName()[0] && compiler->mScriptTable) {
    std::string meta;
    compiler->mScriptTable->GetStringValue("meta", meta);
    if (!meta.empty()) text += " \n\nMeta: " + meta.substr(0, 255);
  }
  DoAlert(title, text.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
}

[[gnu::noinline]] void MakeIndexCode(const Instruction& step) {
  step.indexCode = std::make_shared<const CExpressionCode>(NodeRight(*step.first));
}

// The code of the subscript of an assignment to an element, made at its first use.
inline const CExpressionCode& IndexCodeOf(const Instruction& step) {
  if (!step.indexCode) MakeIndexCode(step);
  return *step.indexCode;
}

// The variable an element target's array name finds (null: none, or no variable).
CVariable* TargetArray(CCompiler* compiler, const Instruction& step) {
  return VariableOf(FindReferenced(compiler->mNames, *NodeLeft(*step.first), kWholeChain));
}

// A number into a plain variable that holds one: what AddAssign and the move of the
// general assignment make of it.
void StoreNumber(ScriptValue& held, std::int32_t op, double number) {
  // (Laid out first: loops mostly add.)
  if (op == kOpAddAssign) [[likely]] {
    held.payload.number += number;
    return;
  }
  held = ScriptValue();
  held.kind = kValueNumber;
  held.payload.number = number;
}

// A number into an element's compact place, as StoreNumber stores it into a variable.
inline void StoreCompactNumber(double& place, std::int32_t op, double number) {
  place = op == kOpAddAssign ? place + number : number;
}

// Where an element target of a number key keeps its number: its array's compact place
// (found again by key when reading the value may have moved or made elements), or the
// value of its variable.
struct ElementPlace {
  CVariable* array = nullptr;
  CAssociativeArray* compact = nullptr;  // the elements are compact
  double key = 0;
  ScriptValue* held = nullptr;           // else: the element's value, which holds a number
  double* number = nullptr;              // compact: the place as it was found,
  const double* storage = nullptr;       // in this storage of the compact part
};

// The place of array's element for key, made as the general way makes it when missing;
// false when that element is no plain variable that holds a number.
inline bool FindElementPlace(CVariable* array, double key, ElementPlace& place) {
  place.array = array;
  place.key = key;
  CAssociativeArray* elements = array->mValue.payload.array;
  if ((place.number = elements->CompactNumber(key))) {
    place.compact = elements;
    place.storage = elements->CompactStorage();
    return true;
  }
  place.compact = nullptr;
  CVariable* element = array->NumberKeyElement(key);
  place.held = &element->mValue;
  return element->mValue.kind == kValueNumber && &typeid(*element) == &typeid(CVariable);
}

// Stores a number into a place FindElementPlace found, as StoreNumber stores it, a compact
// place found again by its key (elements may have been made, read or removed since).
void StoreElementNumberAgain(const ElementPlace& place, std::int32_t op, double number) {
  if (place.compact) {
    if (double* held = place.compact->CompactNumber(place.key)) {
      StoreCompactNumber(*held, op, number);
      return;
    }
    // The elements became variables: the element made is one of them.
    StoreNumber(place.array->NumberKeyElement(place.key)->mValue, op, number);
    return;
  }
  StoreNumber(*place.held, op, number);
}

// The same when only reads of numbers ran since the place was found: a compact place stays
// good while the compact part keeps its storage (a read may append to it, or make the
// elements variables, which lets the storage go).
inline void StoreElementNumber(const ElementPlace& place, std::int32_t op, double number) {
  if (place.compact && place.compact->CompactStorage() == place.storage) {
    StoreCompactNumber(*place.number, op, number);
    return;
  }
  StoreElementNumberAgain(place, op, number);
}

// The element an assignment to array[index] assigns, or its place in its array's compact
// part (made there when missing) in compact, with null.
CVariable* ElementTarget(CCompiler* compiler, const Instruction& step, ElementPlace& compact) {
  CVariable* array = TargetArray(compiler, step);
  if (!array || !array->IsArray()) compiler->RuntimeError(kErrExpectedArray);
  // A number index finds its element through the array's compact part or dense index
  // without a value.
  if (double key = 0; IndexCodeOf(step).EvaluateNumber(compiler, key)) {
    if (array->mValue.kind == kValueArray) {
      CAssociativeArray* elements = array->mValue.payload.array;
      if (double* place = elements->CompactNumber(key)) {
        compact = ElementPlace{array, elements, key, nullptr, place, elements->CompactStorage()};
        return nullptr;
      }
    }
    return array->NumberKeyElement(key);
  }
  ScopedValue index;
  compiler->EvaluateInto(NodeRight(*step.first), index.value);
  return array->Element(index.value);
}

// "+=" of a text constant to a plain variable that holds a value: the constant is read in
// place (adding only reads the operand unless the variable is empty), not copied first.
bool AddTextConstant(CCompiler* compiler, CVariable* target, const ScriptValue* constant) {
  if (!target || !constant || constant->kind != kValueText || target->mValue.kind == kValueEmpty ||
      &typeid(*target) != &typeid(CVariable))
    return false;
  ScriptValue borrowed = *constant;  // shares the tree's storage for the call
  const ScriptErrorCode code = target->AddAssign(borrowed, compiler->Modes());
  borrowed.kind = kValueEmpty;  // the tree keeps its storage
  if (code != kScriptNoError) compiler->RuntimeError(code);
  return true;
}

// The tree a step evaluates: an assignment's value, any other step's first tree.
const ScriptValue* EvaluatedTree(const Instruction& step) {
  return step.op == kOpAssign || step.op == kOpAddAssign ? step.second : step.first;
}

[[gnu::noinline]] void MakeCode(const Instruction& step) {
  step.code = std::make_shared<const CExpressionCode>(EvaluatedTree(step));
}

// The code of the tree the step evaluates, made at its first evaluation.
inline const CExpressionCode& CodeOf(const Instruction& step) {
  if (!step.code) MakeCode(step);
  return *step.code;
}

// The step's variable when its frame slot holds a plain variable that holds a number:
// assigning it a number changes nothing but the number.
[[gnu::always_inline]] inline CVariable* PlainNumberLocal(const LocalFrame* frame, const Instruction& step) {
  CIdentifier* local = frame && step.variable ? FrameSlot(*frame, *step.variable) : nullptr;
  if (!local || &typeid(*local) != &typeid(CVariable) || local->mValue.kind != kValueNumber) return nullptr;
  return static_cast<CVariable*>(local);
}

// numberRefused: the value's number code has already refused for this step.
// The value of an assignment into its target (null: a new variable of the step's name),
// once the value is not a number stored in place.
void AssignValue(CCompiler* compiler, const Instruction& step, CVariable* target, ScriptValue* value) {
  if (value->kind == kValueLoopControl) {
    // A new iterator from the loop start: it becomes the loop variable.
    auto* iterator = static_cast<CForLoopIdent*>(value->payload.identifier);
    value->kind = kValueEmpty;
    iterator->SetName(ReferenceName(*step.first));
    compiler->mNames->Insert(iterator);
    return;
  }
  if (!target) {
    target = new CVariable;
    target->SetName(ReferenceName(*step.first));
    compiler->mNames->Insert(target);
  }
  if (step.op == kOpAddAssign) {
    const ScriptErrorCode code = target->AddAssign(*value, compiler->Modes());
    value->Clear();
    if (code != kScriptNoError) compiler->RuntimeError(code);
    return;
  }
  target->mValue.Clear();
  value->MoveTo(target->mValue);
}

// An assignment to an element its array keeps compactly (made there, if missing, as the
// target): a number value stays there, anything else goes into the element's variable.
[[gnu::noinline]] void AssignCompactElement(CCompiler* compiler, const Instruction& step, const ElementPlace& compact,
                                            bool numberRefused) {
  // "+=" of a text constant: into the element's variable.
  if (step.op == kOpAddAssign && step.second && step.second->kind == kValueText &&
      AddTextConstant(compiler, compact.array->NumberKeyElement(compact.key), step.second))
    return;
  const CExpressionCode& code = CodeOf(step);
  double computed = 0;
  if (!numberRefused && code.EvaluateNumber(compiler, computed)) {
    StoreElementNumber(compact, step.op, computed);
    return;
  }
  ScriptValue* value = code.Evaluate(compiler);
  if (value->kind == kValueNumber) {
    StoreElementNumberAgain(compact, step.op, value->payload.number);  // the value may have run code
    value->Clear();
    return;
  }
  AssignValue(compiler, step, compact.array->NumberKeyElement(compact.key), value);
}

// numberRefused: the value's number code has already refused for this step.
void RunAssignment(CCompiler* compiler, const Instruction& step, bool numberRefused) {
  CVariable* target;
  if (IsNode(*step.first)) {
    ElementPlace compact;
    target = ElementTarget(compiler, step, compact);
    if (compact.compact) {
      AssignCompactElement(compiler, step, compact, numberRefused);
      return;
    }
  } else {
    target = VariableOf(FindReferenced(compiler->mNames, *step.first, 3));
  }
  if (step.op == kOpAddAssign && AddTextConstant(compiler, target, step.second)) return;
  // Numbers are computed on the spot; other values through the evaluator's operands.
  const CExpressionCode& code = CodeOf(step);
  ScriptValue number;
  double computed = 0;
  ScriptValue* value = &number;
  if (!numberRefused && code.EvaluateNumber(compiler, computed)) {
    if (target && target->mValue.kind == kValueNumber && HoldsPlainValue(*target)) {
      StoreNumber(target->mValue, step.op, computed);
      return;
    }
    number.SetNumber(computed);
  } else
    value = code.Evaluate(compiler);
  AssignValue(compiler, step, target, value);
}

// The range loop variable of a foreach step when the step's frame slot holds one.
[[gnu::always_inline]] inline CForLoopNumericRangeIdent* RangeLoopOf(const LocalFrame* frame, const Instruction& step) {
  CIdentifier* loop = frame ? FrameSlot(*frame, *step.variable) : nullptr;
  if (!loop || &typeid(*loop) != &typeid(CForLoopNumericRangeIdent)) return nullptr;
  return static_cast<CForLoopNumericRangeIdent*>(loop);
}

// The variable an assignment to a name assigns, when it holds a number as it is read:
// assigning it a number changes nothing but the number (RunAssignment's direct store).
CVariable* NumberTarget(CNameTable* names, const Instruction& step) {
  CVariable* target = VariableOf(FindReferenced(names, *step.variable, 3));
  return target && target->mValue.kind == kValueNumber && HoldsPlainValue(*target) ? target : nullptr;
}

// An assignment to an element of an array given by name (a[index]).
bool AssignsNamedArrayElement(const Instruction& step) {
  return !step.variable && IsNode(*step.first) && NodeOperator(*step.first) == kTokenOpenBracket &&
         NodeLeft(*step.first) && IsIdentifierReference(*NodeLeft(*step.first)) && NodeRight(*step.first);
}

// The subscript of a direct loop's element target: its number code, bound to its names
// when it can be.
struct DirectIndex {
  const CExpressionCode* code = nullptr;  // null: the target is a name
  CExpressionCode::BoundNumber bound;
  bool isBound = false;
};

// The step's target for a direct loop: a named variable that holds a number, or for an
// element target the array (found by name once) and index its subscript; null when it is
// neither.
CVariable* ResolveDirectTarget(CCompiler* compiler, const Instruction& step, DirectIndex& index) {
  index = DirectIndex();
  if (step.variable) return NumberTarget(compiler->mNames, step);
  CVariable* array = TargetArray(compiler, step);
  // Only a plain variable's elements are found as NumberKeyElement finds them.
  if (!array || &typeid(*array) != &typeid(CVariable) || !array->IsArray()) return nullptr;
  index.code = &IndexCodeOf(step);
  index.isBound = index.code->BindNumber(compiler, index.bound);
  return array;
}

// The place of the element of array a direct element target stores into this pass (found,
// or made as the general way makes it) when it holds a plain number. False: the step goes
// the general way (which finds the same element again, or raises the error of an array
// name that holds no array).
inline bool DirectElement(CCompiler* compiler, CVariable* array, const DirectIndex& index, ElementPlace& place) {
  double key = 0;
  if (index.isBound)
    key = index.bound.Value();
  else if (!index.code->EvaluateNumber(compiler, key))
    return false;
  return array->mValue.kind == kValueArray && FindElementPlace(array, key, place);
}

// Bodies of at most this many steps run as a direct loop (their targets held in an array).
constexpr std::int32_t kMaxDirectBody = 8;
// A step of a direct loop's body as its first pass found it: the target (a named variable,
// or the array of an element target with its subscript), and the value bound to the numbers
// its names hold (BindNumber), or an element read bound to its array (BindElement), or else
// computed each pass.
struct DirectStep {
  const Instruction* assignment = nullptr;
  CVariable* target = nullptr;
  CExpressionCode::BoundNumber value;
  bool bound = false;
  bool elementBound = false;
  bool stepsBound = false;
  // A named target with a bound value: the number stored, nothing looked for; when the
  // value is a name plus or less a number, that name's number and the number to add.
  bool boundNamed = false;
  bool offsetNamed = false;
  double addend = 0;
  // An element copied within its array (a[j + 1] = a[j]): both subscripts the bound element
  // read's index name plus these small integers, so one key check finds both places.
  bool copies = false;
  std::int16_t copyTarget = 0;
  std::int16_t copyValue = 0;
  // An element target of a bound subscript given a bound value: nothing runs between
  // finding the element's place and the store.
  bool storesBound = false;
  // A named target given a bound element read.
  bool readsNamed = false;
  union {  // made when the value binds so
    CExpressionCode::BoundElement element;
    CExpressionCode::BoundSteps steps;  // any other number tree, when it binds
  };
  DirectIndex index;
  DirectStep() {}
};
struct DirectBody {
  // The first count are made (and filled) at the first pass; the rest stay raw.
  union {
    DirectStep steps[kMaxDirectBody];
  };
  std::int32_t count = 0;
  bool elements = false;  // some target is an element, or some value is bound but not as a number
  DirectBody() {}
};

// A bound subscript of the form name, name + integer or name - integer (below 2^15): the
// name's number and the integer added to it; false for any other.
bool NameOffset(const CExpressionCode::BoundNumber& index, const double*& name, std::int16_t& offset) {
  constexpr double kMaxOffset = INT16_MAX;
  name = index.left;
  if (!name) return false;
  if (index.token == 0) {
    offset = 0;
    return true;
  }
  if ((index.token != kTokenPlus && index.token != kTokenMinus) || index.right || !(index.literal >= -kMaxOffset) ||
      !(index.literal <= kMaxOffset) || index.literal != static_cast<std::int16_t>(index.literal))
    return false;
  offset = static_cast<std::int16_t>(index.token == kTokenMinus ? -index.literal : index.literal);
  return true;
}

// Marks a bound direct step that copies an element of its target's array, both subscripts
// offsets from one name's number.
void FindElementCopy(DirectStep& step) {
  const double* targetName = nullptr;
  const double* valueName = nullptr;
  if (step.elementBound && step.index.isBound && step.element.array == step.target &&
      NameOffset(step.index.bound, targetName, step.copyTarget) &&
      NameOffset(step.element.index, valueName, step.copyValue) && targetName == valueName)
    step.copies = true;
}

// A copy step (FindElementCopy) when both its elements are held compactly: the target's
// place, the value read and the store in one, as the step's general course makes them.
// False (nothing done) otherwise.
inline bool CopyCompactElement(const DirectStep& step) {
  const ScriptValue& array = step.target->mValue;
  double* to;
  double* from;
  if (array.kind != kValueArray ||
      !array.payload.array->CompactPair(*step.element.index.left, step.copyTarget, step.copyValue, &to, &from))
    return false;
  StoreCompactNumber(*to, step.assignment->op, *from);
  return true;
}

// A step that stores a bound value into the element of its bound subscript
// (DirectStep::storesBound) while its array holds that element compactly, or appends it
// there (CompactNumber): the place found and the store made at once. False (nothing done,
// nothing made) otherwise.
inline bool StoreBoundCompactElement(const DirectStep& step) {
  const ScriptValue& array = step.target->mValue;
  if (array.kind != kValueArray) return false;
  double* place = array.payload.array->CompactNumber(step.index.bound.Value());
  if (!place) return false;
  StoreCompactNumber(*place, step.assignment->op, step.value.Value());
  return true;
}

// Finds the target of a direct body's step and binds its value at the first pass; false
// when the target is neither a named number nor an array's element.
[[gnu::noinline]] bool ResolveDirectStep(CCompiler* compiler, DirectStep& step, bool& elements) {
  if (!(step.target = ResolveDirectTarget(compiler, *step.assignment, step.index))) return false;
  const CExpressionCode& code = CodeOf(*step.assignment);
  step.bound = code.BindNumber(compiler, step.value);
  step.elementBound = !step.bound && code.BindElement(compiler, *new (&step.element) CExpressionCode::BoundElement);
  step.stepsBound = !step.bound && !step.elementBound &&
                    code.BindSteps(compiler, *new (&step.steps) CExpressionCode::BoundSteps);
  FindElementCopy(step);
  step.storesBound = step.bound && step.index.code && step.index.isBound;
  step.readsNamed = step.elementBound && !step.index.code;
  step.boundNamed = step.bound && !step.index.code;
  // a - b adds -b to the bit (a NaN literal, whose sign could show, is left out).
  const CExpressionCode::BoundNumber& value = step.value;
  step.offsetNamed = step.boundNamed && value.left && !value.right && !std::isnan(value.literal) &&
                     (value.token == kTokenPlus || value.token == kTokenMinus);
  step.addend = value.token == kTokenMinus ? -value.literal : value.literal;
  elements = elements || step.index.code || step.elementBound || step.stepsBound;
  return true;
}

// The number a direct step's bound element read gives, into out; false when it gives none.
inline bool ReadBoundElement(const CExpressionCode::BoundElement& element, double& out) {
  // A compact array's number read in place; anything else as Number() reads it.
  const CVariable* array = element.array;
  const double* held =
      array->mValue.kind == kValueArray ? array->mValue.payload.array->CompactNumber(element.index.Value()) : nullptr;
  if (!held && !(held = element.Number())) return false;
  out = *held;
  return true;
}

// The number code of the step's tree computed into out (kept out of the caller's registers).
[[gnu::noinline]] bool EvaluatedNumber(CCompiler* compiler, const Instruction& step, double& out) {
  return CodeOf(step).EvaluateNumber(compiler, out);
}

// The number of a direct step whose value is not bound as a number: through its bound
// element or steps, else computed; false when it gives none.
template <bool withElements>
inline bool BoundValue(CCompiler* compiler, const DirectStep& step, double& out) {
  if (withElements && step.elementBound) return ReadBoundElement(step.element, out);
  if (withElements && step.stepsBound) return step.steps.Evaluate(out);
  return EvaluatedNumber(compiler, *step.assignment, out);
}

// A while loop's test bound as a number, a test or steps (BindNumber, BindTest, BindSteps),
// or none of them: only the form bound is made.
struct DirectTest {
  bool number = false;
  bool test = false;
  bool steps = false;
  union {
    CExpressionCode::BoundNumber value;
    CExpressionCode::BoundTest boundTest;
    CExpressionCode::BoundSteps boundSteps;
  };
  DirectTest() {}
};

// The elements of a bound test read inline (ElementNumber).
constexpr auto kInlineElementNumber = [](CVariable* array, double key) { return ElementNumber(array, key); };

// How the passes of a direct loop answer its test: a range loop's next item, a while loop's
// test bound as a test, or any other while test (a bound number, bound steps, computed).
enum class PassTest { kRange, kBound, kOther };

// The passes of a direct loop after its test held, from its first pass on, while its test
// holds; in an instance without element targets, none is looked for. Each kind of test has
// its own instance, so that each pass loop keeps its own values in registers. True when a
// body step goes on the general way (mPc at it); false when the loop is left (mPc at its
// exit) or its test goes the general way (mPc at the test). range: a range loop's variable
// (its first item delivered); condition: a while loop's test bound.
template <bool withElements, PassTest kind>
bool RunDirectPasses(CCompiler* compiler, const DirectBody& direct, const Instruction& test,
                     CForLoopNumericRangeIdent* range, const DirectTest& condition) {
  constexpr bool byTest = kind == PassTest::kBound;
  const std::int32_t at = compiler->mPc;
  const std::int32_t count = direct.count;
  const std::int32_t jumpBack = at + 1 + count;
  const std::uint64_t generation = gNameTablesGeneration;
  const DirectStep* const end = direct.steps + count;
  // An element target's place, found anew (every field it reads set) at each store.
  ElementPlace place;
  // The step goes on the general way.
  const auto generalAt = [&](const DirectStep* step) {
    compiler->mPc = at + 1 + static_cast<std::int32_t>(step - direct.steps);
    return true;
  };
  for (;;) {
    for (const DirectStep* step = direct.steps; step != end; ++step) {
      // (Copies in place in the tested instance only: the others' loops stay as they were.)
      if (withElements && byTest && step->copies && CopyCompactElement(*step)) continue;
      // (Not in that instance: its named steps would pay for the test.)
      if (withElements && !byTest && step->storesBound && StoreBoundCompactElement(*step)) continue;
      if (withElements && !byTest && step->readsNamed) {
        double number;
        if (!ReadBoundElement(step->element, number)) return generalAt(step);
        StoreNumber(step->target->mValue, step->assignment->op, number);
        continue;
      }
      if (byTest && step->boundNamed) {
        const double number = step->offsetNamed ? *step->value.left + step->addend : step->value.Value();
        StoreNumber(step->target->mValue, step->assignment->op, number);
        continue;
      }
      // The target first, then the value, as the general way goes.
      const bool element = withElements && step->index.code;
      double number;
      if ((element && !DirectElement(compiler, step->target, step->index, place)) ||
          (!step->bound && !BoundValue<withElements>(compiler, *step, number)))
        return generalAt(step);
      if (step->bound) number = step->value.Value();
      if (element)
        StoreElementNumber(place, step->assignment->op, number);
      else
        StoreNumber(step->target->mValue, step->assignment->op, number);
    }
    // The jump back: a round of its own, with the test.
    PollStopAt(compiler, jumpBack);
    // (The stop test may have made its setting: then the general way finds the loop's
    // names again.)
    if (generation != gNameTablesGeneration) return false;
    bool holds = false;
    if constexpr (kind == PassTest::kRange) {
      holds = range->AdvanceStarted();
    } else if (byTest) {
      if (!condition.boundTest.HoldsWith(kInlineElementNumber, holds)) return false;  // the test, the general way
    } else if (condition.number) {
      holds = condition.value.Value() != 0;  // NaN counts as true
    } else {
      double number;
      if (!(condition.steps ? condition.boundSteps.Evaluate(number) : EvaluatedNumber(compiler, test, number)))
        return false;  // the test, the general way
      holds = number != 0;
    }
    if (!holds) {
      compiler->mPc = test.second->payload.integer;
      return false;
    }
  }
}

// RunDirectPasses of a loop whose test is bound as a test, out of RunDirectLoop's code.
template <bool withElements>
[[gnu::noinline]] bool RunTestedPasses(CCompiler* compiler, const DirectBody& direct, const Instruction& test,
                                       const DirectTest& condition) {
  return RunDirectPasses<withElements, PassTest::kBound>(compiler, direct, test, nullptr, condition);
}

// RunDirectPasses of a range loop, out of RunDirectLoop's code.
template <bool withElements>
[[gnu::noinline]] bool RunRangePasses(CCompiler* compiler, const DirectBody& direct, const Instruction& test,
                                      CForLoopNumericRangeIdent* range) {
  return RunDirectPasses<withElements, PassTest::kRange>(compiler, direct, test, range, DirectTest());
}

// A loop whose test (at mPc) held and whose body is count number assignments runs here
// pass after pass. No step of it runs code, so no name table changes and nothing named
// stops holding a number (an element made changes its array's table only): its targets,
// the arrays of its element targets and the numbers its trees read are found once, at the
// first pass, and the names are checked again only when a table changed all the same.
// Elements are found each pass by their subscript's number. A step that does not fit goes
// on the general way. Returns as RunDirectPasses.
[[gnu::noinline]] bool RunDirectLoop(CCompiler* compiler, const Instruction& test, std::int32_t count,
                                     CForLoopNumericRangeIdent* range) {
  DirectBody direct;
  direct.count = count;
  std::int32_t resolved = 0;
  for (; resolved < count; ++resolved) {
    new (&direct.steps[resolved]) DirectStep();
    direct.steps[resolved].assignment = &test + 1 + resolved;
    if (!ResolveDirectStep(compiler, direct.steps[resolved], direct.elements)) break;
  }
  if (resolved < count) {
    // A body that assigns something other than a number is not tried again.
    // (Its first pass goes the general way from its first step.)
    test.directBody = 0;
    compiler->mPc += 1;
    return true;
  }
  DirectTest condition;
  if (!range) {
    const CExpressionCode& code = CodeOf(test);
    condition.test = code.BindTest(compiler, *new (&condition.boundTest) CExpressionCode::BoundTest);
    condition.number =
        !condition.test && code.BindNumber(compiler, *new (&condition.value) CExpressionCode::BoundNumber);
    condition.steps = !condition.number && !condition.test &&
                      code.BindSteps(compiler, *new (&condition.boundSteps) CExpressionCode::BoundSteps);
  }
  if (condition.test)
    return direct.elements ? RunTestedPasses<true>(compiler, direct, test, condition)
                           : RunTestedPasses<false>(compiler, direct, test, condition);
  if (range)
    return direct.elements ? RunRangePasses<true>(compiler, direct, test, range)
                           : RunRangePasses<false>(compiler, direct, test, range);
  return direct.elements ? RunDirectPasses<true, PassTest::kOther>(compiler, direct, test, nullptr, condition)
                         : RunDirectPasses<false, PassTest::kOther>(compiler, direct, test, nullptr, condition);
}

// The steps of the body of the loop whose test is at pc, when they are all assignments to
// names or to elements of named arrays (at most kMaxDirectBody) and the step after them
// jumps back to the test; else 0. Found once per test step (Instruction::directBody).
[[gnu::noinline]] std::int32_t FindDirectLoopBody(const std::vector<Instruction>& code, std::int32_t pc) {
  const Instruction& test = code[static_cast<std::size_t>(pc)];
  auto at = static_cast<std::size_t>(pc) + 1;
  while (at < code.size() && (code[at].op == kOpAssign || code[at].op == kOpAddAssign) &&
         (code[at].variable || AssignsNamedArrayElement(code[at])))
    ++at;
  const auto count = static_cast<std::int32_t>(at - static_cast<std::size_t>(pc) - 1);
  const bool back = at < code.size() && code[at].op == kOpJump && code[at].first->payload.integer == pc;
  test.directBody = back && count <= kMaxDirectBody ? count : 0;
  return test.directBody;
}
inline std::int32_t DirectLoopBody(const std::vector<Instruction>& code, const Instruction& test, std::int32_t pc) {
  return test.directBody >= 0 ? test.directBody : FindDirectLoopBody(code, pc);
}

// Restores what a run changed, on every way out.
class StRun {
 public:
  StRun(CCompiler* compiler, CNameTable* locals)
      : mCompiler(compiler), mPc(compiler->mPc), mNames(compiler->mNames), mFloor(compiler->mRunFloor),
        mUnbounded(compiler->mOperandsUnbounded), mBuildTree(compiler->mBuildTree), mElevated(gElevated) {
    ++compiler->mCallDepth;
    compiler->mNames = locals;
    compiler->mBuildTree = false;
    compiler->mOperandsUnbounded = true;
    compiler->mRunFloor = compiler->mRunOperands.Size();
  }
  ~StRun() {
    mCompiler->ReleaseOperands();
    mCompiler->mRunFloor = mFloor;
    mCompiler->mOperandsUnbounded = mUnbounded;
    mCompiler->mBuildTree = mBuildTree;
    mCompiler->mPc = mPc;
    mCompiler->mNames = mNames;
    // The caller's step goes on with the caller's elevation (none outside every run).
    gElevated = mElevated;
    --mCompiler->mCallDepth;
  }
  StRun(const StRun&) = delete;
  StRun& operator=(const StRun&) = delete;

 private:
  CCompiler* mCompiler;
  std::int32_t mPc;
  CNameTable* mNames;
  std::size_t mFloor;
  bool mUnbounded;
  bool mBuildTree;
  bool mElevated;
};

}  // namespace

BV_STARTUP_CODE void SetScriptStopRequest(ScriptStopRequest request) { sStopRequest = request; }

void CCompiler::RuntimeError(ScriptErrorCode code) {
  CParser::SetError(code);
  char text[400];
  std::snprintf(text, sizeof text, "%s at address %d", std::string(ScriptErrorText(code)).c_str(), mPc);
  throw Exception(code, text);
}

bool CCompiler::PollUserStop() {
  if (!HeadlessFlag) return false;  // the windowed stop test comes with the progress window
  bool stop = sStopRequest && sStopRequest();
  if (!mInterruptDisable) {
    CIdentifier* setting = CNameTable::Lookup(mScriptTable, PStrConstant("script_interrupt_disable"), kWholeChain);
    if (!setting) {
      setting = NewIdentifier(PStrConstant("script_interrupt_disable"), kValueConst, 0.0);
      setting->mHidden = true;
      mScriptTable->Insert(setting);
    }
    mInterruptDisable = setting;
  }
  stop = stop || mError == kErrUserBreak;
  CVariable* disable = mInterruptDisable->AsVariable();
  return stop && (!disable || disable->GetLong() == 0);
}

// The step loop of Execute, inside its error handling; timed: each step's time is added
// to its instruction (GetProfile).
template <bool timed>
void CCompiler::RunSteps(CHandler* handler, ScriptValue* result) {
  // While profiling, the step that ran last and when it started: its time is added when
  // the next step begins or the run returns.
  std::int32_t timedPc = -1;
  std::chrono::steady_clock::time_point timedStart;
  auto endTiming = [&] {
    if (!timed || timedPc < 0 || timedPc >= static_cast<std::int32_t>(mCode.size())) return;
    mCode[static_cast<std::size_t>(timedPc)].time +=
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - timedStart).count();
    timedPc = -1;
  };
  // Fixed for the call: the handler's elevation.
  const bool elevated = handler && handler->mElevated;
  // The last step may have left operands (the direct paths leave none).
  bool operandsLeft = true;
  // The step at pc; compared in bytes, which spares a division by the step's size.
  const auto stepAt = [this](std::int32_t pc) -> const Instruction& {
    const auto bytes = static_cast<std::size_t>(reinterpret_cast<const char*>(std::to_address(mCode.cend())) -
                                                reinterpret_cast<const char*>(mCode.data()));
    if (static_cast<std::size_t>(static_cast<std::uint32_t>(pc)) * sizeof(Instruction) >= bytes)
      RuntimeError(kErrCompilerBug);
    return mCode[static_cast<std::size_t>(pc)];
  };
  // The code's end, read again at each round (a step that runs code may compile).
  const Instruction* codeEnd = nullptr;
  // Moves on to the next step; true when it runs in the round of the step before, which
  // ran directly (it left no operand and ran no code). A jump starts a round of its own,
  // so every loop polls the stop once a pass; timed steps each take a round.
  const auto nextInRound = [&](const Instruction*& next) {
    ++mPc;
    if (timed || ++next == codeEnd) return false;
    return next->op != kOpJump;
  };
  const auto pollStop = [this] { PollStop(this); };
  for (;;) {
    if (mDeactivated) {
      endTiming();
      return;
    }
    gElevated = elevated;
    pollStop();
    if (operandsLeft && (mRunOperands.Size() > mRunFloor || !mOperandsUnbounded)) ReleaseOperands();
    operandsLeft = true;
    const Instruction* current = &stepAt(mPc);
    codeEnd = std::to_address(mCode.cend());
    // The call's own frame, for the slots of its locals (the round's steps keep it).
    const LocalFrame* frame = OwnFrame(mNames);
    if constexpr (timed) {
      endTiming();  // the last step's
      timedPc = mPc;
      timedStart = std::chrono::steady_clock::now();
    } else if (current->op == kOpJump) {
      // A jump and the step it reaches count as one: a loop's jump back runs its test at once.
      mPc = current->first->payload.integer;
      current = &stepAt(mPc);
    }
  run:  // a step that ran directly goes on here with the next one, in its round
    const Instruction& step = *current;
    switch (step.op) {
      case kOpAssign:
      case kOpAddAssign: {
        bool refused = false;
        if (CVariable* local = PlainNumberLocal(frame, step)) {
          double number = 0;
          if (CodeOf(step).EvaluateNumber(this, number)) {
            StoreNumber(local->mValue, step.op, number);
            operandsLeft = false;
            if (nextInRound(current)) goto run;
            continue;
          }
          refused = true;
        }
        RunAssignment(this, step, refused);
        break;
      }
      case kOpJumpIfFalse: {
        bool holds = false;
        bool known = false;        // the condition, without the evaluator
        bool numbersOnly = false;  // and only numbers were touched: no operand is left
        CForLoopNumericRangeIdent* range = nullptr;
        if (step.variable && mError != kErrUserBreak) {
          if ((range = RangeLoopOf(frame, step))) {
            holds = range->Advance();
            known = numbersOnly = true;
          } else {
            known = StepLoopDirectly(this, step.first, holds);
          }
        }
        if (double number = 0; !known && CodeOf(step).EvaluateNumber(this, number)) {
          holds = number != 0;  // NaN counts as true
          known = numbersOnly = true;
        }
        if (known) {
          if (!holds) {
            if (numbersOnly) operandsLeft = false;
            mPc = step.second->payload.integer;
            continue;
          }
          if (!numbersOnly) break;
          operandsLeft = false;
          if (const std::int32_t count = timed ? 0 : DirectLoopBody(mCode, step, mPc); count > 0) {
            if (RunDirectLoop(this, step, count, range)) {
              current = &mCode[static_cast<std::size_t>(mPc)];
              goto run;
            }
            continue;
          }
          if (nextInRound(current)) goto run;
          continue;
        }
        ScopedValue condition;
        CodeOf(step).EvaluateInto(this, condition.value);
        if (condition.value.kind != kValueNumber) ValueToNumber(condition.value);
        if (condition.value.IsError()) RuntimeError(condition.value.payload.code);
        // NaN counts as true.
        if (condition.value.kind == kValueNumber && condition.value.payload.number == 0) {
          mPc = step.second->payload.integer;
          continue;
        }
        break;
      }
      case kOpEvaluate: {
        ScriptValue* value = CodeOf(step).Evaluate(this);
        if (value->IsError()) {
          CParser::SetError(value->payload.code);
          throw Exception(value->payload.code, GetLastMessage().c_str());
        }
        break;
      }
      case kOpJump:
        mPc = step.first->payload.integer;
        operandsLeft = false;
        continue;
      case kOpReturn:
        if (step.first) {
          ScopedValue value;
          CodeOf(step).EvaluateInto(this, value.value);
          value.value.MoveTo(*result);
        }
        endTiming();
        return;
      case kOpEndLoop:
        if (CIdentifier* loop = FindReferenced(mNames, *step.first, 1)) {
          if (loop->IdentifierClass() == kClassLoopControl) {
            mNames->Remove(loop);
            loop->Dispose();
          }
        }
        break;
      default:
        break;
    }
    ++mPc;
  }
}

void CCompiler::Execute(CHandler* handler, std::int32_t first, CNameTable* locals, ScriptValue* result) {
  StRun run(this, locals);
  if (mDeactivated) return;
  gErrorReported = false;
  mPc = first;
  if (!sStopCheckStarted) {
    sStopCheckStarted = true;
    sLastStopCheck = Ticks();
  }
  try {
    if (mCallDepth >= kScriptStackLimit) {
      CParser::SetError(kErrStackLimit);
      throw Exception(kErrStackLimit, "stack overflow (recursive handler?)");
    }
    // Timed steps run in the loop's other instance: the untimed one carries no timing.
    if (mProfiling)
      RunSteps<true>(handler, result);
    else
      RunSteps<false>(handler, result);
  } catch (const Exception& failure) {
    gElevated = false;
    const auto code = static_cast<ScriptErrorCode>(failure.Code() ? failure.Code() : kErrSyntax);
    result->SetError(code);
    if (mError == kScriptNoError) mError = code;
    if (gErrorReported) return;
    gErrorReported = true;
    const std::int32_t line =
        mPc >= 0 && mPc < static_cast<std::int32_t>(mCode.size()) ? mCode[static_cast<std::size_t>(mPc)].line : 0;
    LogMessage("[ERROR] runtime exception in %s at line %d", PStrToString(ScriptName()).c_str(), line);
    ShowScriptRunTimeError(this, line, RunTimeMessage(code, failure.Message()));
  }
}

void CallScriptHandler(CHandler* handler, CNameTable* callerTable, ParameterArray* arguments, ScriptValue* result) {
  result->SetNumber(1);
  CCompiler* compiler = handler->mCompiler;
  if (gFrameTop + 1 >= kScriptFrameCount) {
    // Calls alternating between scripts can pass every compiler's own limit: no frame is
    // ever written past the array.
    if (!gErrorReported) {
      gErrorReported = true;
      LogMessage("[ERROR] runtime exception in %s: %s", PStrToString(compiler->ScriptName()).c_str(),
                 std::string(ScriptErrorText(kErrStackLimit)).c_str());
    }
    result->SetError(kErrStackLimit);
    return;
  }
  CNameTable* parent = callerTable;
  while (parent && parent->mLocal) parent = parent->mParent;
  auto* locals = new CNameTable(parent, "local");
  locals->mLocal = true;
  const std::int32_t count = handler->mParameters ? handler->mParameters->Count() : 0;
  for (std::int32_t i = 1; i <= count; ++i) {
    auto* parameter = new CVariable;
    auto* name = static_cast<CBCString*>(handler->mParameters->ItemAt(i));
    parameter->SetName(name && name->Text() ? name->Text() : PStrConstant(""));
    if (!arguments || i > arguments->Count())
      parameter->mValue.SetHandle(0);
    else
      (*arguments)[i - 1]->MoveTo(parameter->mValue);
    locals->Insert(parameter);
  }

  // The call's slots of its numbered locals (the frame of local_slots.h), on the stack.
  constexpr std::int32_t kInlineSlots = 16;
  LocalSlot inlineSlots[kInlineSlots];
  std::unique_ptr<LocalSlot[]> moreSlots;
  const std::int32_t slotCount = std::max(handler->mLocalSlotCount, 0);
  if (slotCount > kInlineSlots) moreSlots.reset(new LocalSlot[static_cast<std::size_t>(slotCount)]);
  LocalFrame localFrame{locals, moreSlots ? moreSlots.get() : inlineSlots, slotCount};
  LocalFrame* outerFrame = gLocalFrame;
  gLocalFrame = &localFrame;

  gCallingHandler = gRunningHandler;
  CHandler* calling = gCallingHandler;
  CCompiler* previous = gRunningHandler ? gRunningHandler->mCompiler : compiler;
  gRunningHandler = handler;
  ScriptFrame& frame = gFrames[++gFrameTop];
  frame.handler = handler;
  frame.locals = locals;
  if (gFrameTop > 0 && previous && previous->mPc >= 0 &&
      previous->mPc < static_cast<std::int32_t>(previous->mCode.size()))
    frame.callLine = previous->mCode[static_cast<std::size_t>(previous->mPc)].line;

  // The frame and the call's table go on every way out.
  struct EndOfCall {
    CCompiler* compiler;
    CHandler* handler;
    CHandler* calling;
    CNameTable* locals;
    LocalFrame* outerFrame;
    ~EndOfCall() {
      gLocalFrame = outerFrame;
      gFrames[gFrameTop] = ScriptFrame();
      --gFrameTop;
      if (compiler->mProgressHandler == handler) {
        compiler->mProgressMessage[0] = 0;
        compiler->mProgressHandler = nullptr;
      }
      compiler->mError = kScriptNoError;
      gRunningHandler = calling;
      gCallingHandler = nullptr;
      locals->DisposeAll();
    }
  } end{compiler, handler, calling, locals, outerFrame};
  compiler->Execute(handler, handler->mFirstInstruction, locals, result);
}

void CallCompiledHandler(CParser* parser, ParameterArray* arguments, ScriptValue* result) {
  CIdentifier* identifier = CalleeIdentifier(parser->mCallee);
  if (ConstStr255Param name = HandlerCalleeName(parser->mCallee)) {
    identifier = FindCalledHandler(parser->mNames, name);
    if (!identifier) {
      LogMessage("[ERROR] handler %s not defined or not loaded", PStrToString(name).c_str());
      result->SetError(kErrHandlerNotDefined);
      return;
    }
  }
  auto* handler = dynamic_cast<CHandler*>(identifier);
  if (!handler || handler->IdentifierClass() != kClassHandler) {
    parser->SetError(kErrNotAHandler);
    return;
  }
  if (!handler->mCompiler || handler->mInstructionCount == 0) {
    // Declared by "uses", or in a script not loaded: the qualified name may name a handler
    // further out.
    const bool qualified = std::memchr(handler->mName + 1, ':', handler->mName[0]) != nullptr;
    CIdentifier* other = qualified ? CNameTable::FindNamesake(parser->mNames, handler->mName, handler) : nullptr;
    auto* namesake = dynamic_cast<CHandler*>(other);
    if (!namesake || !namesake->mCompiler || namesake->mInstructionCount == 0) {
      LogMessage("[ERROR] handler %s not defined or not loaded", PStrToString(handler->mName).c_str());
      result->SetError(kErrHandlerNotDefined);
      return;
    }
    handler = namesake;
  }
  CCompiler* own = handler->mCompiler;
  CNameTable* callerTable = parser == own ? parser->mNames : own->mNames;
  CallScriptHandler(handler, callerTable, arguments, result);
}

bool CallNamedHandler(CNameTable* table, const char* name, ScriptValue* result) {
  Str255 pname;
  CToPStr(name, pname, 255);
  auto* handler = dynamic_cast<CHandler*>(CNameTable::Lookup(table, pname, 1));
  if (!handler || !handler->mCompiler) {
    result->SetNumber(1);
    return false;
  }
  CallScriptHandler(handler, table, nullptr, result);
  return true;
}
