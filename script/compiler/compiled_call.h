// The frame of a compiled call and what a run of steps saves and restores around it: made
// by the run time for each call (script_runtime.cpp) and by the run loop of compiled code
// for a callee it runs itself (handler_code_run.cpp). Private to those two files.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/exceptions.h"
#include "script/compiler/compiler.h"
#include "script/compiler/handler_code.h"
#include "script/compiler/script_clock.h"
#include "script/compiler/script_progress.h"
#include "script/compiler/script_runtime.h"
#include "script/fast_paths.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/operand_node.h"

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
inline void TakeArgument(const Arguments& arguments, std::int32_t i, ScriptValue& value) {
  if (i >= arguments.Count())
    value.SetHandle(0);
  else
    arguments[i].MoveTo(value);
}

// What a run changes and restores on every way out but its step and its operands' floor:
// the names and the depth. A callee the step loop runs saves only these: its caller's step
// is its call step's instruction, which the call step holds, and the callee is entered only
// where its caller's operands stand at their floor, which it keeps as its own (its caller
// restores its own elevation).
struct SavedNames {
  CNameTable* names;

  // Saved as a run with names begins.
  [[gnu::always_inline]] static SavedNames Enter(CCompiler* compiler, CNameTable* names) {
    const SavedNames saved{compiler->mNames};
    ++compiler->mCallDepth;
    compiler->mNames = names;
    return saved;
  }
  // Restored as the run ends (the operands it left released).
  [[gnu::always_inline]] void Leave(CCompiler* compiler) const {
    if (compiler->mRunOperands.Size() > compiler->mRunFloor) compiler->ReleaseOperands();
    compiler->mNames = names;
    --compiler->mCallDepth;
  }
};
// The same, the step and the floor, raised to the operands the run begins over: what any
// run restores (StRunOf).
struct SavedRun {
  std::int32_t pc;
  std::size_t floor;
  SavedNames scope;

  [[gnu::always_inline]] static SavedRun Enter(CCompiler* compiler, CNameTable* names) {
    const SavedRun saved{compiler->mPc, compiler->mRunFloor, SavedNames::Enter(compiler, names)};
    compiler->mRunFloor = compiler->mRunOperands.Size();
    return saved;
  }
  [[gnu::always_inline]] void Leave(CCompiler* compiler) const {
    scope.Leave(compiler);
    compiler->mRunFloor = floor;
    compiler->mPc = pc;
  }
};

// Restores what a run changed, on every way out. A callee's run inside its caller's run
// (nested) finds the compiler out of tree mode with its operands unbounded, as its caller's
// run set them, and leaves them so; its caller's elevation is restored by the caller, which
// knows it (every step of its instruction runs with it).
template <bool nested>
class StRunOf {
 public:
  [[gnu::always_inline]] StRunOf(CCompiler* compiler, CNameTable* names) : mCompiler(compiler) {
    if constexpr (!nested) {
      mUnbounded = compiler->mOperandsUnbounded;
      mBuildTree = compiler->mBuildTree;
      mElevated = gElevated;
      compiler->mBuildTree = false;
      compiler->mOperandsUnbounded = true;
    }
    mSaved = SavedRun::Enter(compiler, names);
  }
  [[gnu::always_inline]] ~StRunOf() {
    mSaved.Leave(mCompiler);
    if constexpr (!nested) {
      mCompiler->mOperandsUnbounded = mUnbounded;
      mCompiler->mBuildTree = mBuildTree;
      // The caller's step goes on with the caller's elevation (none outside every run).
      gElevated = mElevated;
    }
  }
  StRunOf(const StRunOf&) = delete;
  StRunOf& operator=(const StRunOf&) = delete;

 private:
  CCompiler* mCompiler;
  SavedRun mSaved;
  bool mUnbounded;  // these three: not nested only
  bool mBuildTree;
  bool mElevated;
};
using StRun = StRunOf<false>;
using StNestedRun = StRunOf<true>;

// The frame of a call on the process's call stack, from the call's start to its end: the
// running handler (the calling one the running one before it), and on the way out the
// progress message the handler set and its compiler's pending error. A frame above the
// newest is never read: its end only moves the top, which it notes as the frame a call
// returned to.
class StCallFrame {
 public:
  [[gnu::always_inline]] StCallFrame(CHandler* handler, CCompiler* compiler) : mHandler(handler), mCompiler(compiler) {
    Enter(handler);
  }
  [[gnu::always_inline]] ~StCallFrame() { Leave(mHandler, mCompiler); }
  StCallFrame(const StCallFrame&) = delete;
  StCallFrame& operator=(const StCallFrame&) = delete;

  // The frame's start and end by themselves, for a call that holds its handler elsewhere.
  [[gnu::always_inline]] static void Enter(CHandler* handler) { gFrames[++gFrameTop].handler = handler; }
  [[gnu::always_inline]] static void Leave(CHandler* handler, CCompiler* compiler) {
    gReturnedTo = --gFrameTop;
    if (gFrameTop < 0) [[unlikely]] EndScriptProgress();  // the busy stretch ends with the outermost call
    LeaveHandler(handler, compiler);
  }
  // The same for a call with a caller's frame below it (never the outermost), its handler
  // the newest frame's.
  [[gnu::always_inline]] static void LeaveNested(CCompiler* compiler) {
    CHandler* const handler = gFrames[gFrameTop].handler;
    gReturnedTo = --gFrameTop;
    LeaveHandler(handler, compiler);
  }

 private:
  // The handler's progress message and its compiler's pending error cleared as its call ends.
  [[gnu::always_inline]] static void LeaveHandler(CHandler* handler, CCompiler* compiler) {
    if (compiler->mProgressHandler == handler) {
      compiler->mProgressMessage[0] = 0;
      compiler->mProgressHandler = nullptr;
    }
    if (compiler->mError != kScriptNoError) compiler->mError = kScriptNoError;  // (most calls: no store)
  }

  CHandler* mHandler;
  CCompiler* mCompiler;
};

// The storage of the frames of compiled calls: a stack of chunks, so that a frame never
// moves while calls nest on it (main thread). A push moves a cursor within the current
// chunk; only a frame that does not fit there goes to the next chunk.
class CFrameStack {
 public:
  struct Mark {
    std::size_t chunk;
    char* cursor;
  };
  Mark Top() const { return {mChunk, mCursor}; }
  // In the current chunk while it has room (inline: every call pushes its frame).
  [[gnu::always_inline]] void* Push(std::size_t bytes) { return PushWhole((bytes + 15) & ~std::size_t{15}); }
  // The same for bytes a multiple of 16.
  [[gnu::always_inline]] void* PushWhole(std::size_t bytes) {
    if (static_cast<std::size_t>(mLimit - mCursor) < bytes) MoveToRoom(bytes);
    void* at = mCursor;
    mCursor += bytes;
    return at;
  }
  // Back to mark: most pops stay in the current chunk, whose end stays.
  void Pop(const Mark& mark) {
    if (mark.chunk != mChunk) PopChunks(mark);
    mCursor = mark.cursor;
  }
  // Back to where the newest push began, at: a push at a chunk's start is the one that
  // moved to it, so that one goes back to where the chunk was entered from. No mark is
  // kept for the pop: a call stores none.
  [[gnu::always_inline]] void PopTo(void* at) {
    if (at == mBase) [[unlikely]]
      PopChunk();
    else
      mCursor = static_cast<char*>(at);
  }
  void Reset() {
    mChunks.clear();
    mSizes.clear();
    mEntered.clear();
    mChunk = kNoChunk;
    mCursor = mLimit = mBase = nullptr;
  }

 private:
  static constexpr std::size_t kChunkBytes = 64 * 1024;
  static constexpr std::size_t kNoChunk = ~std::size_t{0};  // before the first push
  // The current chunk becomes mark's again, and its start and end with it.
  [[gnu::noinline]] void PopChunks(const Mark& mark) {
    mChunk = mark.chunk;
    mBase = mChunk == kNoChunk ? nullptr : reinterpret_cast<char*>(mChunks[mChunk].get());
    mLimit = mChunk == kNoChunk ? nullptr : mBase + mSizes[mChunk];
  }
  // Back to where the current chunk was entered from.
  [[gnu::noinline]] void PopChunk() {
    const Mark from = mEntered[mChunk];
    PopChunks(from);
    mCursor = from.cursor;
  }
  // The next chunk with room for bytes becomes the current one, a new one if none has
  // (the first push has no current chunk), noting where it was entered from.
  [[gnu::noinline]] void MoveToRoom(std::size_t bytes) {
    std::size_t next = mCursor ? mChunk + 1 : 0;
    while (next < mChunks.size() && mSizes[next] < bytes) ++next;
    if (next == mChunks.size()) {
      const std::size_t size = std::max(bytes, kChunkBytes);
      mChunks.push_back(std::make_unique<std::max_align_t[]>(size / sizeof(std::max_align_t) + 1));
      mSizes.push_back(size);
      mEntered.emplace_back();
    }
    mEntered[next] = Top();
    mChunk = next;
    mBase = mCursor = reinterpret_cast<char*>(mChunks[next].get());
    mLimit = mCursor + mSizes[next];
  }

  std::vector<std::unique_ptr<std::max_align_t[]>> mChunks;
  std::vector<std::size_t> mSizes;
  std::vector<Mark> mEntered;  // by chunk: the top when the push that moved to it began
  std::size_t mChunk = kNoChunk;
  char* mCursor = nullptr;  // the current chunk's first free byte (null before the first push)
  char* mLimit = nullptr;   // the current chunk's end
  char* mBase = nullptr;    // the current chunk's start
};
// The frames of compiled calls (main thread).
extern CFrameStack gFrameStack;
// The stop test's clock: started at the first run (its last check's ticks).
extern bool gStopCheckStarted;
extern std::uint32_t gLastStopCheck;


// Registers from first, kRegistersClearedWhole of them, emptied: their kinds set, one store
// each. Their other bytes are left as they were, as Empty leaves a register it empties during
// the run: nothing reads an empty value's payload or auxiliary bytes. (The stores are what a
// call waits for: all 32 bytes of each, eight 16-byte stores, took the divisor's calls about
// 7 % longer.)
[[gnu::always_inline]] inline void ClearWhole(ScriptValue* first) {
  static_assert(kRegistersClearedWhole == 4, "four registers a block");
  first[0].kind = kValueEmpty, first[1].kind = kValueEmpty, first[2].kind = kValueEmpty, first[3].kind = kValueEmpty;
}

// A frame's registers emptied: one or two blocks of kRegistersClearedWhole in place (the
// frame has room for them), more by memset.
[[gnu::always_inline]] inline void ClearRegisters(ScriptValue* first, std::size_t registers) {
  ClearWhole(first);
  if (registers <= static_cast<std::size_t>(kRegistersClearedWhole)) return;
  if (registers <= static_cast<std::size_t>(kRegistersClearedInTwo))
    ClearWhole(first + kRegistersClearedWhole);
  else
    std::memset(static_cast<void*>(first + kRegistersClearedWhole), 0,
                (registers - kRegistersClearedWhole) * sizeof(ScriptValue));
}

// A slot made holding its parameter's argument, moved (the argument emptied by its kind, as
// a frame's registers are).
[[gnu::always_inline]] inline void MoveArgument(ScriptValue& argument, ConstStr255Param name, FrameLocal& local) {
  argument.BitsTo(local.value);
  argument.kind = kValueEmpty;
  local.identifier = nullptr;
  local.name = name;
}
// The same for the arguments from the fourth to given (out of line: most calls pass at most
// three, and their moves need nothing of this loop).
template <class Arguments>
[[gnu::noinline]] void MoveLaterArguments(const ConstStr255Param* names, const Arguments& arguments, std::size_t given,
                                          FrameLocal* slots) {
  for (std::size_t i = 3; i < given; ++i) MoveArgument(arguments[static_cast<std::int32_t>(i)], names[i], slots[i]);
}

// The first given slots of a frame made holding the arguments of the parameters that lead
// them, moved.
template <class Arguments>
[[gnu::always_inline]] inline void MoveLeadingArguments(const CHandlerCode& code, const Arguments& arguments,
                                                        std::size_t given, FrameLocal* slots) {
  const ConstStr255Param* const names = code.ParameterNames();
  // The first three without a loop, and without a closure, which would be laid out on the
  // stack at every call.
  if (given > 0) MoveArgument(arguments[0], names[0], slots[0]);
  if (given > 1) MoveArgument(arguments[1], names[1], slots[1]);
  if (given > 2) MoveArgument(arguments[2], names[2], slots[2]);
  if (given > 3) MoveLaterArguments(names, arguments, given, slots);
}

// The frame of code in storage (the code's frame bytes) below parent, its contents not yet
// made: made whole where it is declared, so that no field is stored twice.
[[gnu::always_inline]] inline HandlerFrame FrameIn(const CHandlerCode& code, CNameTable* parent, char* storage) {
  return HandlerFrame{reinterpret_cast<FrameLocal*>(storage),
                      reinterpret_cast<ScriptValue*>(storage + code.RegistersAt()), parent};
}

// A compiled call's frame (FrameIn) made: its registers empty, each local absent but the
// parameters, which hold their arguments (moved).
template <class Arguments>
[[gnu::always_inline]] inline void MakeFrame(const CHandlerCode& code, const Arguments& arguments,
                                             HandlerFrame& frame) {
  const auto registers = static_cast<std::size_t>(code.RegisterCount());
  // A few registers are emptied with the frame's room after them as blocks of fixed size.
  ClearRegisters(frame.registers, registers);
  // Parameters that lead the slots: each slot made holding its argument, moved.
  const std::size_t parameters = code.LeadingParameters();
  const std::size_t given = std::min(parameters, static_cast<std::size_t>(arguments.Count()));
  MoveLeadingArguments(code, arguments, given, frame.slots);
  for (std::size_t i = given; i < parameters; ++i) {
    FrameLocal& local = *new (&frame.slots[i]) FrameLocal;
    local.value.SetHandle(0);
    local.name = code.ParameterName(static_cast<std::int32_t>(i));
  }
  for (std::size_t i = parameters; i < static_cast<std::size_t>(code.SlotCount()); ++i) {
    FrameLocal& local = *new (&frame.slots[i]) FrameLocal;
    local.value.kind = kLocalAbsent;
  }
  if (code.ParametersLead()) return;
  for (std::int32_t i = 0; i < code.ParameterCount(); ++i) {
    // As the general run's insert: a later parameter of the same name replaces it.
    FrameLocal& local = frame.slots[code.ParameterSlot(i)];
    if (local.value.kind != kLocalAbsent) local.value.Clear();
    TakeArgument(arguments, i, local.value);
    local.name = code.ParameterName(i);
  }
}

// The same for a plain frame (CHandlerCode::PlainFrame) given one argument for each
// parameter: its registers cleared as one or two blocks, its slots the parameters.
[[gnu::always_inline]] inline void MakePlainFrame(const CHandlerCode& code, const ValueArguments& arguments,
                                                  HandlerFrame& frame) {
  ClearWhole(frame.registers);
  if (code.RegisterCount() > kRegistersClearedWhole) ClearWhole(frame.registers + kRegistersClearedWhole);
  MoveLeadingArguments(code, arguments, static_cast<std::size_t>(arguments.count), frame.slots);
}

// The end of a frame MakeFrame made: the locals disposed (with the call's table when one was
// made) and the registers emptied (finished: the run came to its end, not stopped by an
// error).
[[gnu::always_inline]] inline void EndFrame(const CHandlerCode& code, HandlerFrame& frame, bool finished) {
  if (!finished) [[unlikely]]
    code.ForgetViews(frame);
  if (frame.table) {
    frame.table->DisposeAll();  // every local's variable
    for (std::int32_t i = 0; i < code.SlotCount(); ++i)
      if (!frame.slots[i].identifier && frame.slots[i].value.kind != kLocalAbsent) frame.slots[i].value.Clear();
  } else {
    // Locals that hold a number or nothing end with the frame; the others are released.
    // The kind plus 2 is 0 or 4 for those two kinds only: one test a slot.
    static_assert(kLocalAbsent == kValueNumber - 4 && kLocalAbsent + 2 == 0, "the kinds a frame's end leaves");
    const auto holds = [](const FrameLocal& local) {
      return (reinterpret_cast<std::uintptr_t>(local.identifier) |
              (static_cast<std::uint32_t>(local.value.kind + 2) & ~std::uint32_t{4})) != 0;
    };
    // The first two slots (most handlers have at most two) without a loop.
    const FrameLocal* const slots = frame.slots;
    const std::int32_t count = code.SlotCount();
    bool held = (count > 0 && holds(slots[0])) || (count > 1 && holds(slots[1]));
    for (std::int32_t i = 2; !held && i < count; ++i) held = holds(slots[i]);
    if (held) code.EndLocals(frame);
  }
  // A run that ended at a return left every register owning nothing (each step releases
  // what it reads); one that stopped on an error may have left values in them.
  if (!finished) {
    const std::int32_t registers = code.RegisterCount();
    for (std::int32_t i = 0; i < registers; ++i) {
      ScriptValue& value = frame.registers[i];
      if (value.kind != kValueEmpty && value.kind != kValueNumber) value.Clear();
    }
  }
}

// A compiled call's frame: its slots and registers on the frame stack, the parameters in
// their slots (MakeFrame), ended as EndFrame ends it.
class StCompiledFrame {
 public:
  // The bytes of code's frame on the frame stack.
  static std::size_t Bytes(const CHandlerCode& code) { return code.FrameBytes(); }
  static_assert(sizeof(FrameLocal) % 16 == 0 && sizeof(ScriptValue) % 16 == 0, "frames of whole 16 bytes");
  template <class Arguments>
  [[gnu::always_inline]] StCompiledFrame(const CHandlerCode& code, CNameTable* parent, const Arguments& arguments)
      : mCode(code), mMark(gFrameStack.Top()) {
    frame = FrameIn(code, parent, static_cast<char*>(gFrameStack.Push(Bytes(code))));
    MakeFrame(code, arguments, frame);
  }
  [[gnu::always_inline]] ~StCompiledFrame() {
    EndFrame(mCode, frame, finished);
    gFrameStack.Pop(mMark);
  }
  StCompiledFrame(const StCompiledFrame&) = delete;
  StCompiledFrame& operator=(const StCompiledFrame&) = delete;

  HandlerFrame frame;
  bool finished = false;  // the run came to its end (not stopped by an error)

 private:
  const CHandlerCode& mCode;
  CFrameStack::Mark mMark;
};

// A call's result made to own nothing before the call sets it (a number or nothing there
// releases nothing).
[[gnu::always_inline]] inline void ReleaseResult(ScriptValue* result) {
  if (result->kind != kValueEmpty && result->kind != kValueNumber) result->Clear();
}
// The result of a call that returns nothing: the number 1.
[[gnu::always_inline]] inline void SetNoReturnValue(ScriptValue* result) {
  ReleaseResult(result);
  result->kind = kValueNumber;
  result->payload.number = 1;
}

// The first table above a caller's that is no call's table: a call's names go on there.
[[gnu::always_inline]] inline CNameTable* NonLocalParent(CNameTable* table) {
  while (table && table->mLocal) table = table->mParent;
  return table;
}

// The start of a run of steps from first nested in a run that started the stop test's
// clock, inside its error handling: false when the script runs no more code; the stack
// limit raised.
[[gnu::always_inline]] inline bool StartNestedRun(CCompiler* compiler, std::int32_t first) {
  if (compiler->mDeactivated) return false;
  gErrorReported = false;
  compiler->mPc = first;
  if (compiler->mCallDepth >= kScriptStackLimit) {
    compiler->CParser::SetError(kErrStackLimit);
    throw Exception(kErrStackLimit, "stack overflow (recursive handler?)");
  }
  return true;
}
// The same for any run: the clock started by the first.
[[gnu::always_inline]] inline bool StartRun(CCompiler* compiler, std::int32_t first) {
  if (!compiler->mDeactivated && !gStopCheckStarted) {
    gStopCheckStarted = true;
    gLastStopCheck = ScriptTicks();
  }
  return StartNestedRun(compiler, first);
}

// Calls run their handler's compiled code: the fast paths are on, and neither profiling
// (which times the general run's steps) nor the debugger's hooks want the general run.
inline bool RunsCompiledCode(const CCompiler* compiler) { return gFastPaths.script && !compiler->mGeneralRun; }

// A handler its call reaches and can run: its value still a handler's, its code loaded.
inline bool RunnableHandler(const CHandler& handler) {
  return handler.mValue.kind == kValueHandler && handler.mCompiler && handler.mInstructionCount != 0;
}

// The handler a call site remembers is still the one its call reaches from parser's table
// (Holds), and can run.
inline bool SiteHolds(const CParser* parser, const HandlerCallSite& site) {
  return site.handler && site.from == parser->mNames && site.generation == gHandlerGeneration;
}
inline bool ReachesSite(const CParser* parser, const HandlerCallSite& site) {
  return SiteHolds(parser, site) && RunnableHandler(*site.handler);
}

// Where the debugger finds the locals of a run an error ended: a callable answering the
// run's table (made from a compiled call's frame when it has none), asked only when the
// debugger shows the error.
class RunLocals {
 public:
  template <class Make>
  explicit RunLocals(const Make& make)
      : mContext(&make), mCall([](const void* context) { return (*static_cast<const Make*>(context))(); }) {}
  CNameTable* Table() const { return mCall(mContext); }

 private:
  const void* mContext;
  CNameTable* (*mCall)(const void*);
};

// What an error that ended a run leaves: result its error value, the compiler's pending
// error, and the error logged and shown once per outermost call (at the run's step).
void ReportRunFailure(CCompiler* compiler, const Exception& failure, ScriptValue* result, const RunLocals& locals);

// The frame scope of a call the general run makes (gFrameScopes), cleared on every way out.
class StFrameScope {
 public:
  StFrameScope(CNameTable* locals, std::int32_t callLine) : mFrame(gFrameTop) {
    gFrameScopes[mFrame] = ScriptFrameScope{locals, callLine};
  }
  ~StFrameScope() { gFrameScopes[mFrame] = ScriptFrameScope(); }
  StFrameScope(const StFrameScope&) = delete;
  StFrameScope& operator=(const StFrameScope&) = delete;

 private:
  std::int32_t mFrame;
};

// A stop the user chose in the debugger raises error 51, which its run logs without the
// alert: noted as it is raised, taken once by the report.
void NoteDebuggerStop();
bool TakeDebuggerStop();
