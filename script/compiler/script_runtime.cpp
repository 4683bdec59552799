// The run time of compiled handlers: call frames, the general run of steps, the stop test
// and the reporting of run-time errors. With the fast paths on (script/fast_paths.h) a
// call runs its handler's compiled code (handler_code.h) over a frame of slots instead of
// the general run over a name table of its locals; both do the same step for step.
#include "script/compiler/script_runtime.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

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
#include "script/compiler/handler_code.h"
#include "script/compiler/script_name_tables.h"
#include "script/fast_paths.h"
#include "script/foreach_iterator.h"
#include "script/handler_callee.h"
#include "script/identifier.h"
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
  if (!gScriptFastPaths) return CNameTable::Lookup(names, name, kWholeChain);
  const auto key = reinterpret_cast<std::uintptr_t>(name) ^ (reinterpret_cast<std::uintptr_t>(names) >> 4);
  FoundHandler& slot = sFoundHandlers[(key >> 4) % kFoundHandlerSlots];
  if (slot.name == name && slot.from == names && slot.generation == gHandlerGeneration) return slot.found;
  CIdentifier* found = CNameTable::Lookup(names, name, kWholeChain);
  // Only a handler is kept: the generation says nothing about other identifiers.
  if (CHandler* handler = found ? found->AsHandler() : nullptr) slot = FoundHandler{name, names, gHandlerGeneration, handler};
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

// The arguments of a call: a parameter array (null: none), or the values compiled code
// holds in its registers.
struct ArrayArguments {
  ParameterArray* array;
  std::int32_t Count() const { return array ? array->Count() : 0; }
  ScriptValue& operator[](std::int32_t i) const { return *(*array)[i]; }
};
struct ValueArguments {
  ScriptValue* values;
  std::int32_t count;
  std::int32_t Count() const { return count; }
  ScriptValue& operator[](std::int32_t i) const { return values[i]; }
};

// Argument i's value (from 0) moved into a parameter's value, or, when there is none, a
// handle of 0.
template <class Arguments>
void TakeArgument(const Arguments& arguments, std::int32_t i, ScriptValue& value) {
  if (i >= arguments.Count())
    value.SetHandle(0);
  else
    arguments[i].MoveTo(value);
}

// The variable of the handler's parameter i (from 1), named by the handler's list.
template <class Arguments>
CVariable* NewParameter(CHandler* handler, std::int32_t i, const Arguments& arguments) {
  auto* parameter = new CVariable(CVariable::kPlain);
  auto* name = static_cast<CBCString*>(handler->mParameters->ItemAt(i));
  parameter->SetName(name && name->Text() ? name->Text() : PStrConstant(""));
  TakeArgument(arguments, i - 1, parameter->mValue);
  return parameter;
}

// The variable of an identifier (a plain one without asking).
CVariable* VariableOf(CIdentifier* identifier) {
  if (!identifier) return nullptr;
  if (IsPlainVariable(*identifier)) return static_cast<CVariable*>(identifier);
  return identifier->AsVariable();
}

// The general run's assignment: the target (a name's variable, found in the call's table,
// its parent and grandparent, or an array's element), then the value, then the store.
void RunAssignment(CCompiler* compiler, const Instruction& step) {
  CVariable* target;
  if (IsNode(*step.first)) {
    CVariable* array = VariableOf(FindReferenced(compiler->mNames, *NodeLeft(*step.first), kWholeChain));
    if (!array || !array->IsArray()) compiler->RuntimeError(kErrExpectedArray);
    ScopedValue index;
    compiler->EvaluateInto(NodeRight(*step.first), index.value);
    target = array->Element(index.value);
  } else {
    target = VariableOf(FindReferenced(compiler->mNames, *step.first, 3));
  }
  ScriptValue* value = compiler->EvaluateNode(step.second);
  if (value->kind == kValueLoopControl) {
    // A new iterator from the loop start: it becomes the loop variable.
    auto* iterator = static_cast<CForLoopIdent*>(value->payload.identifier);
    value->kind = kValueEmpty;
    iterator->SetName(ReferenceName(*step.first));
    compiler->mNames->Insert(iterator);
    return;
  }
  if (!target) {
    target = new CVariable(CVariable::kPlain);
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

// Restores what a run changed, on every way out.
class StRun {
 public:
  [[gnu::always_inline]] StRun(CCompiler* compiler, CNameTable* names)
      : mCompiler(compiler), mPc(compiler->mPc), mNames(compiler->mNames), mFloor(compiler->mRunFloor),
        mUnbounded(compiler->mOperandsUnbounded), mBuildTree(compiler->mBuildTree), mElevated(gElevated) {
    ++compiler->mCallDepth;
    compiler->mNames = names;
    compiler->mBuildTree = false;
    compiler->mOperandsUnbounded = true;
    compiler->mRunFloor = compiler->mRunOperands.Size();
  }
  [[gnu::always_inline]] ~StRun() {
    if (mCompiler->mRunOperands.Size() > mCompiler->mRunFloor) mCompiler->ReleaseOperands();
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

// The frame of a call on the process's call stack, from the call's start to its end: the
// running and calling handlers, the call line, and on the way out the progress message
// the handler set and its compiler's pending error.
class StCallFrame {
 public:
  [[gnu::always_inline]] StCallFrame(CHandler* handler, CCompiler* compiler, CNameTable* locals)
      : mHandler(handler), mCompiler(compiler), mCalling(gRunningHandler) {
    CCompiler* previous = gRunningHandler ? gRunningHandler->mCompiler : compiler;
    gCallingHandler = gRunningHandler;
    gRunningHandler = handler;
    ScriptFrame& frame = gFrames[++gFrameTop];
    frame.handler = handler;
    frame.locals = locals;
    if (gFrameTop > 0 && previous && previous->mPc >= 0 &&
        previous->mPc < static_cast<std::int32_t>(previous->mCode.size()))
      frame.callLine = previous->mCode[static_cast<std::size_t>(previous->mPc)].line;
  }
  [[gnu::always_inline]] ~StCallFrame() {
    gFrames[gFrameTop] = ScriptFrame();
    --gFrameTop;
    if (mCompiler->mProgressHandler == mHandler) {
      mCompiler->mProgressMessage[0] = 0;
      mCompiler->mProgressHandler = nullptr;
    }
    mCompiler->mError = kScriptNoError;
    gRunningHandler = mCalling;
    gCallingHandler = nullptr;
  }
  StCallFrame(const StCallFrame&) = delete;
  StCallFrame& operator=(const StCallFrame&) = delete;

 private:
  CHandler* mHandler;
  CCompiler* mCompiler;
  CHandler* mCalling;
};

// The storage of the frames of compiled calls: a stack of chunks, so that a frame never
// moves while calls nest on it (main thread). A push moves a cursor within the current
// chunk; only a frame that does not fit there goes to the next chunk.
class CFrameStack {
 public:
  struct Mark {
    std::size_t chunk;
    char* cursor;
    char* limit;
  };
  Mark Top() const { return {mChunk, mCursor, mLimit}; }
  // In the current chunk while it has room (inline: every call pushes its frame).
  [[gnu::always_inline]] void* Push(std::size_t bytes) {
    bytes = (bytes + 15) & ~std::size_t{15};
    if (static_cast<std::size_t>(mLimit - mCursor) < bytes) MoveToRoom(bytes);
    void* at = mCursor;
    mCursor += bytes;
    return at;
  }
  void Pop(const Mark& mark) {
    mChunk = mark.chunk;
    mCursor = mark.cursor;
    mLimit = mark.limit;
  }
  void Reset() {
    mChunks.clear();
    mSizes.clear();
    mChunk = 0;
    mCursor = mLimit = nullptr;
  }

 private:
  static constexpr std::size_t kChunkBytes = 64 * 1024;
  // The next chunk with room for bytes becomes the current one, a new one if none has
  // (the first push has no current chunk: its index is past the end until then).
  [[gnu::noinline]] void MoveToRoom(std::size_t bytes) {
    std::size_t next = mCursor ? mChunk + 1 : 0;
    while (next < mChunks.size() && mSizes[next] < bytes) ++next;
    if (next == mChunks.size()) {
      const std::size_t size = std::max(bytes, kChunkBytes);
      mChunks.push_back(std::make_unique<std::max_align_t[]>(size / sizeof(std::max_align_t) + 1));
      mSizes.push_back(size);
    }
    mChunk = next;
    mCursor = reinterpret_cast<char*>(mChunks[next].get());
    mLimit = mCursor + mSizes[next];
  }

  std::vector<std::unique_ptr<std::max_align_t[]>> mChunks;
  std::vector<std::size_t> mSizes;
  std::size_t mChunk = 0;
  char* mCursor = nullptr;  // the current chunk's first free byte (null before the first push)
  char* mLimit = nullptr;   // the current chunk's end
};

CFrameStack sFrameStack;
const ProcessStateReset kResetFrameStack([] { sFrameStack.Reset(); });

// A compiled call's frame: its slots and registers on the frame stack, the parameters in
// their slots. On the way out the locals are disposed (with the call's table when one was
// made) and the registers emptied.
class StCompiledFrame {
 public:
  template <class Arguments>
  [[gnu::always_inline]] StCompiledFrame(const CHandlerCode& code, CNameTable* parent, const Arguments& arguments)
      : mCode(code), mMark(sFrameStack.Top()) {
    const auto slots = static_cast<std::size_t>(code.SlotCount());
    const auto registers = static_cast<std::size_t>(code.RegisterCount());
    auto* storage = static_cast<char*>(sFrameStack.Push((slots + registers) * sizeof(ScriptValue) + slots * 16));
    frame.slots = reinterpret_cast<FrameLocal*>(storage);
    frame.registers = reinterpret_cast<ScriptValue*>(storage + slots * sizeof(FrameLocal));
    // All bytes 0 is the empty value.
    std::memset(static_cast<void*>(frame.registers), 0, registers * sizeof(ScriptValue));
    frame.parent = parent;
    // Parameters that lead the slots: each slot made holding its argument, moved.
    const bool lead = code.ParametersLead();
    const auto parameters = lead ? static_cast<std::size_t>(code.ParameterCount()) : 0;
    for (std::size_t i = 0; i < parameters; ++i) {
      FrameLocal& local = *new (&frame.slots[i]) FrameLocal;
      if (i < static_cast<std::size_t>(arguments.Count()))
        arguments[static_cast<std::int32_t>(i)].HandOver(local.value);
      else
        local.value.SetHandle(0);
      local.name = code.ParameterName(static_cast<std::int32_t>(i));
    }
    for (std::size_t i = parameters; i < slots; ++i) {
      FrameLocal& local = *new (&frame.slots[i]) FrameLocal;
      local.value.kind = kLocalAbsent;
    }
    if (lead) return;
    for (std::int32_t i = 0; i < code.ParameterCount(); ++i) {
      // As the general run's insert: a later parameter of the same name replaces it.
      FrameLocal& local = frame.slots[code.ParameterSlot(i)];
      if (local.value.kind != kLocalAbsent) local.value.Clear();
      TakeArgument(arguments, i, local.value);
      local.name = code.ParameterName(i);
    }
  }
  [[gnu::always_inline]] ~StCompiledFrame() {
    if (frame.table) {
      frame.table->DisposeAll();  // every local's variable
      for (std::int32_t i = 0; i < mCode.SlotCount(); ++i)
        if (!frame.slots[i].identifier && frame.slots[i].value.kind != kLocalAbsent) frame.slots[i].value.Clear();
    } else {
      // Locals that hold a number or nothing end with the frame; the others are released.
      const std::int32_t slots = mCode.SlotCount();
      for (std::int32_t i = 0; i < slots; ++i) {
        const FrameLocal& local = frame.slots[i];
        if (local.identifier || (local.value.kind != kLocalAbsent && local.value.kind != kValueNumber)) {
          mCode.EndLocals(frame);
          break;
        }
      }
    }
    // A run that ended at a return left every register owning nothing (each step releases
    // what it reads); one that stopped on an error may have left values in them.
    if (!finished) {
      const std::int32_t registers = mCode.RegisterCount();
      for (std::int32_t i = 0; i < registers; ++i) {
        ScriptValue& value = frame.registers[i];
        if (value.kind != kValueEmpty && value.kind != kValueNumber) value.Clear();
      }
    }
    sFrameStack.Pop(mMark);
  }
  StCompiledFrame(const StCompiledFrame&) = delete;
  StCompiledFrame& operator=(const StCompiledFrame&) = delete;

  HandlerFrame frame;
  bool finished = false;  // the run came to its end (not stopped by an error)

 private:
  const CHandlerCode& mCode;
  CFrameStack::Mark mMark;
};

// The result of a call that returns nothing: the number 1 (a number or nothing there
// releases nothing).
[[gnu::always_inline]] inline void SetNoReturnValue(ScriptValue* result) {
  if (result->kind != kValueEmpty && result->kind != kValueNumber) result->Clear();
  result->kind = kValueNumber;
  result->payload.number = 1;
}

// The first table above a caller's that is no call's table: a call's names go on there.
[[gnu::always_inline]] inline CNameTable* NonLocalParent(CNameTable* table) {
  while (table && table->mLocal) table = table->mParent;
  return table;
}

// A handler's compiled code run over a new frame that its arguments move into, inside
// the run's error handling.
template <class Arguments>
[[gnu::always_inline]] inline void RunCompiledCall(CCompiler* compiler, CHandler* handler, const CHandlerCode& code,
                                                   CNameTable* parent, const Arguments& arguments,
                                                   ScriptValue* result) {
  StCompiledFrame locals(code, parent, arguments);
  StCallFrame frame(handler, compiler, nullptr);
  compiler->RunGuarded(parent, handler->mFirstInstruction, [&] {
    code.Run(compiler, handler, locals.frame, result);
    locals.finished = true;
  }, result);
}

// Calls run their handler's compiled code: the fast paths are on, and neither profiling
// (which times the general run's steps) nor the debugger wants the general run.
bool RunsCompiledCode(const CCompiler* compiler) {
  return gScriptFastPaths && !compiler->mProfiling && compiler->mStopDepth == 0;
}

}  // namespace

BV_STARTUP_CODE void SetScriptStopRequest(ScriptStopRequest request) { sStopRequest = request; }

void CCompiler::RuntimeError(ScriptErrorCode code) {
  CParser::SetError(code);
  char text[400];
  std::snprintf(text, sizeof text, "%s at address %d", std::string(ScriptErrorText(code)).c_str(), mPc);
  throw Exception(code, text);
}

void CCompiler::PollStopNow(bool round) {
  if (!((round && TicksElapsed(sLastStopCheck, kStopCheckTicks)) || mError != kScriptNoError)) return;
  sLastStopCheck = Ticks();
  if (PollUserStop()) {
    CParser::SetError(kErrUserBreak);
    throw Exception(kErrUserBreak, "user stopped script");
  }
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

// The general run of the steps from mPc, each tree walked by the evaluator and each name
// searched for in the call's table; timed: each step's time is added to its instruction
// (GetProfile).
template <bool timed>
void CCompiler::RunSteps(CHandler* handler, ScriptValue* result) {
  std::int32_t timedPc = -1;
  std::chrono::steady_clock::time_point timedStart;
  auto endTiming = [&] {
    if (!timed || timedPc < 0 || timedPc >= static_cast<std::int32_t>(mCode.size())) return;
    mCode[static_cast<std::size_t>(timedPc)].time +=
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - timedStart).count();
    timedPc = -1;
  };
  const bool elevated = handler && handler->mElevated;
  for (;;) {
    if (mDeactivated) {
      endTiming();
      return;
    }
    gElevated = elevated;
    PollStop();
    ReleaseOperands();
    if (mPc < 0 || mPc >= static_cast<std::int32_t>(mCode.size())) RuntimeError(kErrCompilerBug);
    if constexpr (timed) {
      endTiming();  // the last step's
      timedPc = mPc;
      timedStart = std::chrono::steady_clock::now();
    }
    if (RunStep(mCode[static_cast<std::size_t>(mPc)], result)) {
      endTiming();
      return;
    }
  }
}

bool CCompiler::RunStep(const Instruction& step, ScriptValue* result) {
  switch (step.op) {
    case kOpAssign:
    case kOpAddAssign:
      RunAssignment(this, step);
      break;
    case kOpJumpIfFalse: {
      ScriptValue* condition = EvaluateNode(step.first);
      ValueToNumber(*condition);
      if (condition->IsError()) RuntimeError(condition->payload.code);
      // NaN counts as true.
      if (condition->kind == kValueNumber && condition->payload.number == 0) {
        mPc = step.second->payload.integer;
        return false;
      }
      break;
    }
    case kOpEvaluate: {
      ScriptValue* value = EvaluateNode(step.first);
      if (value->IsError()) {
        CParser::SetError(value->payload.code);
        throw Exception(value->payload.code, GetLastMessage().c_str());
      }
      break;
    }
    case kOpJump:
      mPc = step.first->payload.integer;
      return false;
    case kOpReturn:
      if (step.first) EvaluateNode(step.first)->MoveTo(*result);
      return true;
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
  return false;
}

template <class Steps>
[[gnu::always_inline]] inline void CCompiler::RunGuarded(CNameTable* names, std::int32_t first, const Steps& steps, ScriptValue* result) {
  StRun run(this, names);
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
    steps();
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

void CCompiler::Execute(CHandler* handler, std::int32_t first, CNameTable* locals, ScriptValue* result) {
  RunGuarded(locals, first, [&] {
    // Timed steps run in the loop's other instance: the untimed one carries no timing.
    if (mProfiling)
      RunSteps<true>(handler, result);
    else
      RunSteps<false>(handler, result);
  }, result);
}

namespace {

// CallScriptHandler with the arguments of a parameter array or of compiled code.
template <class Arguments>
void CallHandler(CHandler* handler, CNameTable* callerTable, const Arguments& arguments, ScriptValue* result) {
  SetNoReturnValue(result);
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
  CNameTable* parent = NonLocalParent(callerTable);
  if (RunsCompiledCode(compiler)) {
    // The code made at an earlier call, while the compiler's code is the same.
    const CHandlerCode& code = handler->mCode && handler->mCodeSerial == compiler->mCodeSerial
                                   ? *handler->mCode
                                   : compiler->HandlerCodeOf(*handler);
    RunCompiledCall(compiler, handler, code, parent, arguments, result);
    return;
  }
  auto* locals = new CNameTable(parent, "local");
  locals->mLocal = true;
  const std::int32_t count = handler->mParameters ? handler->mParameters->Count() : 0;
  for (std::int32_t i = 1; i <= count; ++i) locals->Insert(NewParameter(handler, i, arguments));
  // The call's table goes after its frame, on every way out.
  struct Locals {
    CNameTable* table;
    ~Locals() { table->DisposeAll(); }
  } table{locals};
  StCallFrame frame(handler, compiler, locals);
  compiler->Execute(handler, handler->mFirstInstruction, locals, result);
}

// A handler its call reaches and can run: its value still a handler's, its code loaded.
bool RunnableHandler(const CHandler& handler) {
  return handler.mValue.kind == kValueHandler && handler.mCompiler && handler.mInstructionCount != 0;
}

// The handler a call site remembers is still the one its call reaches from parser's table.
bool ReachesSite(const CParser* parser, const HandlerCallSite& site) {
  return site.handler && site.from == parser->mNames && site.generation == gHandlerGeneration &&
         RunnableHandler(*site.handler);
}

// CallCompiledHandler of parser's callee with the arguments of a parameter array or of
// compiled code; site (when given) remembers the handler reached.
template <class Arguments>
void CallCalledHandler(CParser* parser, const Arguments& arguments, ScriptValue* result,
                       HandlerCallSite* site = nullptr) {
  CIdentifier* identifier = CalleeIdentifier(parser->mCallee);
  if (ConstStr255Param name = HandlerCalleeName(parser->mCallee)) {
    identifier = FindCalledHandler(parser->mNames, name);
    if (!identifier) {
      LogMessage("[ERROR] handler %s not defined or not loaded", PStrToString(name).c_str());
      result->SetError(kErrHandlerNotDefined);
      return;
    }
  }
  CHandler* handler = identifier ? identifier->AsHandler() : nullptr;
  if (!handler || handler->IdentifierClass() != kClassHandler) {
    parser->SetError(kErrNotAHandler);
    return;
  }
  if (!handler->mCompiler || handler->mInstructionCount == 0) {
    // Declared by "uses", or in a script not loaded: the qualified name may name a handler
    // further out.
    const bool qualified = std::memchr(handler->mName + 1, ':', handler->mName[0]) != nullptr;
    CIdentifier* other = qualified ? CNameTable::FindNamesake(parser->mNames, handler->mName, handler) : nullptr;
    auto* namesake = HandlerOf(other);
    if (!namesake || !namesake->mCompiler || namesake->mInstructionCount == 0) {
      LogMessage("[ERROR] handler %s not defined or not loaded", PStrToString(handler->mName).c_str());
      result->SetError(kErrHandlerNotDefined);
      return;
    }
    handler = namesake;
  } else if (site && RunnableHandler(*handler)) {
    *site = HandlerCallSite{parser->mNames, gHandlerGeneration, handler};
  }
  CCompiler* own = handler->mCompiler;
  CNameTable* callerTable = parser == own ? parser->mNames : own->mNames;
  CallHandler(handler, callerTable, arguments, result);
}

}  // namespace

void CallScriptHandler(CHandler* handler, CNameTable* callerTable, ParameterArray* arguments, ScriptValue* result) {
  CallHandler(handler, callerTable, ArrayArguments{arguments}, result);
}

void CallCompiledHandler(CParser* parser, ParameterArray* arguments, ScriptValue* result) {
  CallCalledHandler(parser, ArrayArguments{arguments}, result);
}

bool CallCodeInRun(CCompiler* compiler, HandlerCallSite& site, ScriptValue* values, std::int32_t count,
                   ScriptValue* result) {
  CHandler* const handler = site.handler;
  // What CallHandlerAtSite and CallHandler would find before they run the code: the site
  // still reaching its handler, of this compiler, with its code current; a frame free.
  if (!ReachesSite(compiler, site) || handler->mCompiler != compiler || !handler->mCode ||
      handler->mCodeSerial != compiler->mCodeSerial || !RunsCompiledCode(compiler) ||
      gFrameTop + 1 >= kScriptFrameCount)
    return false;
  SetNoReturnValue(result);
  RunCompiledCall(compiler, handler, *handler->mCode, NonLocalParent(compiler->mNames), ValueArguments{values, count},
                  result);
  return true;
}

void CallHandlerAtSite(CParser* parser, const ScriptValue& callee, HandlerCallSite& site, ScriptValue* values,
                       std::int32_t count, ScriptValue* result) {
  const ValueArguments arguments{values, count};
  if (ReachesSite(parser, site)) {
    CCompiler* own = site.handler->mCompiler;
    CallHandler(site.handler, parser == own ? parser->mNames : own->mNames, arguments, result);
    return;
  }
  result->SetNumber(1);  // what a call that reaches no handler leaves
  callee.BitsTo(parser->mCallee);
  CallCalledHandler(parser, arguments, result, &site);
}

bool CallNamedHandler(CNameTable* table, const char* name, ScriptValue* result) {
  Str255 pname;
  CToPStr(name, pname, 255);
  auto* handler = HandlerOf(CNameTable::Lookup(table, pname, 1));
  if (!handler || !handler->mCompiler) {
    result->SetNumber(1);
    return false;
  }
  CallScriptHandler(handler, table, nullptr, result);
  return true;
}
