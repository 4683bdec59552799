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
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/string_list.h"
#include "platform/startup_code.h"
#include "platform/ui_port.h"
#include "records/privileges.h"
#include "script/compiler/compiled_call.h"
#include "script/compiler/compiler.h"
#include "script/compiler/handler_code.h"
#include "script/compiler/script_clock.h"
#include "script/compiler/script_debugging.h"
#include "script/compiler/script_name_tables.h"
#include "script/compiler/script_progress.h"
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
ScriptFrameScope gFrameScopes[kScriptFrameCount];
std::int32_t gFrameTop = -1;
std::int32_t gReturnedTo = -1;
bool gErrorReported = false;
std::uint32_t gLastStopCheck = 0;
bool gStopCheckStarted = false;
CFrameStack gFrameStack;

namespace {

ScriptStopRequest sStopRequest = nullptr;

const ProcessStateReset kResetScriptRunTime([] {
  for (ScriptFrame& frame : gFrames) frame = ScriptFrame();
  for (ScriptFrameScope& scope : gFrameScopes) scope = ScriptFrameScope();
  gFrameTop = -1;
  gReturnedTo = -1;
  gElevated = gErrorReported = false;
  sStopRequest = nullptr;
  gLastStopCheck = 0;
  gStopCheckStarted = false;
});

const ProcessStateReset kResetFrameStack([] { gFrameStack.Reset(); });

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
  if (!gFastPaths.script) return CNameTable::Lookup(names, name, kWholeChain);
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

// The alert of a run-time error; a run without windows logs it instead (the UI port). A
// debuggable script's alert offers "Debugger" (the stop shown in the debugger, the
// statement's locals made by locals when asked), "Edit" (the Scripts window on the line)
// and "Ignore" to a user who may debug scripts; with a debugger already open the error
// shows there at once. Inside a database transaction the debugger may not wait: "Edit"
// and "Ignore" alone.
void ShowScriptRunTimeError(CCompiler* compiler, std::int32_t line, const std::string& message,
                            const RunLocals& locals) {
  char title[400];
  std::snprintf(title, sizeof title, "Run-time error in script %s at line %d",
                PStrToString(compiler->ScriptName()).c_str(), line);
  std::string text = "Error: " + message;
  if (compiler->ScriptName()[0] && compiler->mScriptTable) {
    std::string meta;
    compiler->mScriptTable->GetStringValue("meta", meta);
    if (!meta.empty()) text += " \n\nMeta: " + meta.substr(0, 255);
  }
  MScriptDebugger* debugger = ScriptDebugger();
  if (!debugger || !compiler->ScriptName()[0] || !compiler->mDebuggable ||
      !RecordPrivilegeCheck(kScriptingPrivilege, true)) {
    DoAlert(title, text.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    return;
  }
  LastScriptError() = {PStrToString(compiler->ScriptName()), line, message, false, compiler->mFilePath};
  if (DocumentInTransaction()) {
    if (DoAlert(title, text.c_str(), 0, "RORorudu Debugger", "Edit", "Ignore", nullptr, 0) == 1)
      debugger->PostShowScriptError();
    return;
  }
  const int answer = DebuggerOpen() ? 1
                                    : DoAlert(title, text.c_str(), 0, "RORorudu Debugger", "Debugger", "Edit",
                                              "Ignore", 0);
  if (answer == 1) {
    EnterDebugger(compiler, locals.Table(), true);
  } else if (answer == 2) {
    debugger->PostShowScriptError();
  }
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


// A step that waited past the end of the outermost run waits for no later run.
void EndWaitingStep(CCompiler* compiler) {
  if (compiler->mStopDepth == 0 || compiler->mCallDepth != 0) return;
  compiler->mStopDepth = 0;
  compiler->UpdateDebugHooks();
}

// A handler's compiled code run over a new frame that its arguments move into, inside
// the run's error handling (a step asked for while it ran ends with the outermost run).
template <class Arguments>
[[gnu::always_inline]] inline void RunCompiledCall(CCompiler* compiler, CHandler* handler, const CHandlerCode& code,
                                                   CNameTable* parent, const Arguments& arguments,
                                                   ScriptValue* result) {
  StCompiledFrame locals(code, parent, arguments);
  StCallFrame frame(handler, compiler);
  compiler->RunGuarded(parent, handler->mFirstInstruction, [&] {
    code.Run(compiler, handler, locals.frame, result);
    locals.finished = true;
  }, result, [&] { return CHandlerCode::MakeTable(compiler, code, locals.frame); });
  if (compiler->mStopDepth != 0) [[unlikely]] EndWaitingStep(compiler);
}

}  // namespace

// What an error that ended a run leaves: result its error value, the compiler's pending
// error, and the error logged and shown once per outermost call (at the run's step); a
// stop the user chose in the debugger is logged, not shown again.
void ReportRunFailure(CCompiler* compiler, const Exception& failure, ScriptValue* result, const RunLocals& locals) {
  gElevated = false;
  const auto code = static_cast<ScriptErrorCode>(failure.Code() ? failure.Code() : kErrSyntax);
  result->SetError(code);
  if (compiler->mError == kScriptNoError) compiler->mError = code;
  if (gErrorReported) return;
  gErrorReported = true;
  const std::int32_t pc = compiler->mPc;
  const std::int32_t line =
      pc >= 0 && pc < static_cast<std::int32_t>(compiler->mCode.size()) ? compiler->mCode[static_cast<std::size_t>(pc)].line : 0;
  LogMessage("[ERROR] runtime exception in %s at line %d", PStrToString(compiler->ScriptName()).c_str(), line);
  if (code == kErrUserBreak && TakeDebuggerStop()) return;
  ShowScriptRunTimeError(compiler, line, RunTimeMessage(code, failure.Message()), locals);
}

BV_STARTUP_CODE void SetScriptStopRequest(ScriptStopRequest request) { sStopRequest = request; }

void CCompiler::RuntimeError(ScriptErrorCode code) {
  CParser::SetError(code);
  char text[400];
  std::snprintf(text, sizeof text, "%s at address %d", std::string(ScriptErrorText(code)).c_str(), mPc);
  throw Exception(code, text);
}

void CCompiler::PollStopNow(bool round) {
  // While the debugger's hooks are on the counter stays at 0, so that every step, compiled
  // or not, comes here and on to the hook (script_debugging.h).
  if (mDebugHooks) SetStepCounter(0);
  if (!((round && ScriptTicksElapsed(gLastStopCheck, kStopCheckTicks)) || mError != kScriptNoError)) return;
  gLastStopCheck = ScriptTicks();
  if (ScriptProgressHandledByScript() || !PollUserStop()) return;
  // A user who may debug scripts gets the debugger at the next statement instead; a run
  // without windows, or one no debugger can show, ends. So does a script that may not be
  // debugged (a package's, whose text the debugger would show).
  if (!HeadlessFlag && ScriptDebugger() && mDebuggable && RecordPrivilegeCheck(kScriptingPrivilege, true)) {
    RequestDebuggerStop(*this);
    return;
  }
  CParser::SetError(kErrUserBreak);
  throw Exception(kErrUserBreak, "user stopped script");
}

namespace {

// A setting of the script found in its table or a parent, else made in the script's own
// table with its default, once per compilation.
CIdentifier* CachedSetting(CIdentifier*& cache, CNameTable* scriptTable, const char* name, double byDefault) {
  if (cache) return cache;
  const ConstStr255Param key = PStrConstant(name);
  CIdentifier* setting = CNameTable::Lookup(scriptTable, key, kWholeChain);
  if (!setting) {
    CVariable* made = NewIdentifier(key, kValueConst);
    made->mValue.SetNumber(byDefault);
    made->mHidden = true;
    setting = made;
    scriptTable->Insert(setting);
  }
  return cache = setting;
}

std::int32_t SettingValue(CIdentifier* setting) {
  CVariable* variable = setting->AsVariable();
  return variable ? variable->GetLong() : 0;
}

}  // namespace

bool CCompiler::PollUserStop() {
  // Headless: the installed request (the shell's Ctrl+C); windowed: Escape, which a user
  // without the Scripting privilege may not use on a handler that is not elevated.
  const bool mayStop = HeadlessFlag || RecordPrivilegeCheck(kScriptingPrivilege, true);
  bool stop = HeadlessFlag ? sStopRequest && sStopRequest() : CurrentUIPort().StopRequested() && mayStop;
  CIdentifier* disable = CachedSetting(mInterruptDisable, mScriptTable, "script_interrupt_disable", 0);
  CIdentifier* threshold = CachedSetting(mProgressThreshold, mScriptTable, "script_progress_threshold_ticks", 40);
  stop = stop || mError == kErrUserBreak;
  if (stop && !HeadlessFlag) RepaintUnderSpoolWait();
  // The script progress window, whose Stop (or its going away) stops the script too.
  if (!stop && !HeadlessFlag) {
    const ConstStr255Param message = GetProgressMessage();
    stop = PollScriptProgress(static_cast<std::uint32_t>(std::max(0, SettingValue(threshold))), mayStop,
                              message ? PStrToString(message) : std::string());
  }
  return stop && SettingValue(disable) == 0;
}

// The general run of the steps from mPc, each tree walked by the evaluator and each name
// searched for in the call's table; timed: each step's time is added to its instruction
// (GetProfile); debug: the debugger's hook runs before each step (script_debugging.h).
template <bool timed, bool debug>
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
    if (PollStop()) {
      // The hooks came on during the run (a stop asked for, a debugger opened): the rest of
      // the run goes with them.
      if constexpr (!debug) {
        if (mDebugHooks) {
          endTiming();
          RunSteps<false, true>(handler, result);
          return;
        }
      }
    }
    ReleaseOperands();
    if (mPc < 0 || mPc >= static_cast<std::int32_t>(mCode.size())) RuntimeError(kErrCompilerBug);
    if constexpr (debug) DebugStep(this);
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

template <class Steps, class MakeLocals>
[[gnu::always_inline]] inline void CCompiler::RunGuarded(CNameTable* names, std::int32_t first, const Steps& steps,
                                                         ScriptValue* result, const MakeLocals& makeLocals) {
  StRun run(this, names);
  try {
    if (!StartRun(this, first)) return;
    steps();
  } catch (const Exception& failure) {
    ReportRunFailure(this, failure, result, RunLocals(makeLocals));
  }
}

void CCompiler::Execute(CHandler* handler, std::int32_t first, CNameTable* locals, ScriptValue* result) {
  RunGuarded(locals, first, [&] {
    // Timed steps and the debugger's hooks run in the loop's other instances: the plain
    // one carries neither.
    if (mDebugHooks)
      RunSteps<false, true>(handler, result);
    else if (mProfiling)
      RunSteps<true, false>(handler, result);
    else
      RunSteps<false, false>(handler, result);
  }, result, [&] { return locals; });
  EndWaitingStep(this);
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
  // The line the caller stands at, for the debugger's call stack.
  const CHandler* caller = RunningHandler();
  const CCompiler* callerCompiler = caller && caller->mCompiler ? caller->mCompiler : compiler;
  StCallFrame frame(handler, compiler);
  const StFrameScope scope(locals, callerCompiler->LineAt(callerCompiler->mPc));
  compiler->Execute(handler, handler->mFirstInstruction, locals, result);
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
