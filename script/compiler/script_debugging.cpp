#include "script/compiler/script_debugging.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "foundation/app_flags.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/startup_code.h"
#include "platform/ui_port.h"
#include "records/privileges.h"
#include "records/record_services.h"
#include "script/builtins/curl_builtins.h"
#include "script/compiler/compiled_call.h"
#include "script/compiler/compiler.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/native_script.h"
#include "script/compiler/script_progress.h"
#include "script/compiler/script_runtime.h"
#include "script/identifier.h"
#include "storage/session.h"

namespace {

MScriptDebugger* sDebugger = nullptr;
ScriptErrorReport sLastError;
bool sDebuggerOpen = false;
bool sStopRaised = false;
bool sWaitLogged = false;

const ProcessStateReset kReset([] {
  sDebugger = nullptr;
  sLastError = ScriptErrorReport();
  sDebuggerOpen = false;
  sStopRaised = false;
  sWaitLogged = false;
});

// Any step at any depth: a stop that waits for a transaction to end.
constexpr std::int32_t kAnyDepth = kScriptStackLimit + 1;
constexpr std::size_t kReasonBytes = 98;
constexpr std::size_t kFrameNameBytes = 63;

// "%03d<name>:<line>", shortened to 63 bytes with a "-" in the middle.
std::string FrameDescription(std::int32_t index, const std::string& name, std::int32_t line) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%03d%s:%d", index, name.c_str(), line);
  std::string text = buffer;
  if (text.size() <= kFrameNameBytes) return text;
  const std::size_t half = text.size() / 2;
  return text.substr(0, 3 + half) + "-" + text.substr(text.size() - (kFrameNameBytes - 4 - half));
}

// The compiler of the newest frame but one (the running handler's caller); the compiler
// itself when there is none.
CCompiler* CallerCompiler(CCompiler* compiler) {
  if (gFrameTop < 1) return compiler;
  CHandler* caller = gFrames[gFrameTop - 1].handler;
  return caller && caller->mCompiler ? caller->mCompiler : compiler;
}

// The script entry of a compiler in the chain of hosts (null for a compiler of its own).
CNativeScript* ScriptOf(const CCompiler* compiler) {
  for (NativeHelperScript* host = HeadHost(); host; host = host->mNext)
    for (CNativeScript* script : host->mScripts)
      if (script->mCompiler == compiler) return script;
  return nullptr;
}

}  // namespace

bool DocumentInTransaction() {
  return (gSession && gSession->depth > 0) || RecordServices().ServerTransactionDepth() > 0;
}

BV_STARTUP_CODE void SetScriptDebugger(MScriptDebugger* debugger) { sDebugger = debugger; }
MScriptDebugger* ScriptDebugger() { return sDebugger; }

ScriptErrorReport& LastScriptError() { return sLastError; }

void NoteDebuggerStop() { sStopRaised = true; }
bool TakeDebuggerStop() { return std::exchange(sStopRaised, false); }

void SetDebuggerOpen(bool open) {
  sDebuggerOpen = open;
  for (NativeHelperScript* host = HeadHost(); host; host = host->mNext)
    for (CNativeScript* script : host->mScripts)
      if (script->mCompiler) script->mCompiler->UpdateDebugHooks();
}

bool DebuggerOpen() { return sDebuggerOpen; }

void CCompiler::UpdateDebugHooks() {
  bool breakpoint = false;
  if (mBreakpointEditor)
    for (const Instruction& step : mCode) breakpoint = breakpoint || step.breakpoint != 0;
  const bool hooks = sDebugger && (breakpoint || mStopDepth != 0 || sDebuggerOpen);
  if (hooks == mDebugHooks) return;
  mDebugHooks = hooks;
  // A run under way reaches the hooks at its next step's stop test (see CCompiler).
  if (hooks) SetStepCounter(0);
  mGeneralRun = mProfiling || hooks;
  NewHandlerGeneration();  // call sites test what the calls run once a generation
}

bool SetBreakpointAtLine(CCompiler& compiler, std::int32_t line, bool on) {
  for (Instruction& step : compiler.mCode) {
    if (step.line < line) continue;
    step.breakpoint = on ? 1 : 0;
    compiler.UpdateDebugHooks();
    return true;
  }
  return false;
}

void ClearBreakpoints(CCompiler& compiler) {
  for (Instruction& step : compiler.mCode) step.breakpoint = 0;
  compiler.UpdateDebugHooks();
}

std::vector<std::int32_t> BreakpointLines(const CCompiler& compiler) {
  std::vector<std::int32_t> lines;
  for (const Instruction& step : compiler.mCode)
    if (step.breakpoint) lines.push_back(step.line);
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  return lines;
}

std::vector<DebuggerFrame> MakeDebuggerFrameTable(std::int32_t currentLine) {
  std::vector<DebuggerFrame> frames;
  for (std::int32_t i = 0; i <= gFrameTop; ++i) {
    CHandler* handler = gFrames[i].handler;
    DebuggerFrame frame;
    frame.compiler = handler ? handler->mCompiler : nullptr;
    frame.table = gFrameScopes[i].locals;
    if (i == gFrameTop) {
      frame.line = currentLine;
    } else if (gFrameScopes[i + 1].locals) {
      frame.line = gFrameScopes[i + 1].callLine;  // where this frame stood when it called
    } else if (frame.compiler) {
      // A compiled call above: this frame's compiler stands where it called when no later
      // frame runs in it.
      bool later = false;
      for (std::int32_t j = i + 1; j <= gFrameTop; ++j)
        later = later || (gFrames[j].handler && gFrames[j].handler->mCompiler == frame.compiler);
      if (!later) frame.line = frame.compiler->LineAt(frame.compiler->mPc);
    }
    frame.description = FrameDescription(i, handler ? PStrToString(handler->mName) : std::string(), frame.line);
    frames.push_back(std::move(frame));
  }
  return frames;
}

void RequestDebuggerStop(CCompiler& compiler) {
  if (!sDebugger || compiler.mDeactivated) return;
  compiler.mStopDepth = compiler.mCallDepth + 1;
  compiler.UpdateDebugHooks();
}

void StopRunningScriptOnCtrlShift(bool held) {
  CHandler* running = RunningHandler();
  if (!held || !running || !running->mCompiler || !running->mCompiler->mDebuggable || HeadlessFlag) return;
  if (!RecordPrivilegeCheck(kScriptingPrivilege, true)) return;
  RequestDebuggerStop(*running->mCompiler);
}

void EnterDebugger(CCompiler* compiler, CNameTable* locals, bool runEnded) {
  MScriptDebugger* debugger = sDebugger;
  if (!debugger) return;
  compiler->mStopDepth = 0;
  BreakContext context;
  context.compiler = compiler;
  context.scriptName = PStrToString(compiler->ScriptName());
  context.source = compiler->Source();
  context.firstScope = locals;
  context.lastScope = compiler->mScriptTable;
  context.line = compiler->LineAt(compiler->mPc);
  context.errorCode = compiler->mError;
  const bool atBreakpoint = compiler->mBreakpointEditor && compiler->mPc >= 0 &&
                            compiler->mPc < static_cast<std::int32_t>(compiler->mCode.size()) &&
                            compiler->mCode[static_cast<std::size_t>(compiler->mPc)].breakpoint;
  context.reason = atBreakpoint ? "Breakpoint" : "Step";
  if (compiler->mError != kScriptNoError && !sLastError.text.empty()) context.reason = CutUTF8(sLastError.text, kReasonBytes);
  if (CHandler* running = RunningHandler()) context.handlerName = PStrToString(running->mName);
  context.callStack = MakeDebuggerFrameTable(context.line);
  context.breakpointLines = BreakpointLines(*compiler);
  // After a run-time error the run ends whatever is chosen: only what the error left is
  // shown (the error is being reported, so nothing may be raised from here).
  const bool afterError = runEnded || (context.errorCode != kScriptNoError && context.errorCode != kErrUserBreak);
  EndScriptProgress();  // the debugger is never behind the script's progress window
  debugger->Stop(context);
  CCompiler* caller = CallerCompiler(compiler);
  compiler->mError = kScriptNoError;
  switch (context.command) {
    case kDebugDeactivate:
      // A transfer's callback handler runs inside the library's call, which must return
      // to it: the script is not deactivated there and the run goes on.
      if (CurlCallbackDepth() > 0) {
        DoAlert("Cannot deactivate", "Can't deactivate from a library callback handler", 0, nullptr, nullptr, nullptr,
                nullptr, 0);
        break;
      }
      compiler->mDeactivated = true;
      compiler->SetStepCounter(0);  // a deactivated script's counter stays 0
      if (CNativeScript* script = ScriptOf(compiler)) script->mDeactivated = true;
      sLastError = ScriptErrorReport{context.scriptName, context.line, context.reason, true, compiler->mFilePath};
      debugger->PostShowScriptError();
      if (afterError) break;
      compiler->UpdateDebugHooks();
      NoteDebuggerStop();
      throw Exception(kErrUserBreak, context.reason.c_str());
    case kDebugStepIn:
      if (!afterError) compiler->mStopDepth = compiler->mCallDepth + 1;
      break;
    case kDebugStepOver:
      if (!afterError) compiler->mStopDepth = compiler->mCallDepth;
      break;
    case kDebugStepOut:
      if (afterError) break;
      if (caller == compiler) {
        compiler->mStopDepth = compiler->mCallDepth - 1;
      } else {
        caller->mStopDepth = caller->mCallDepth;
        caller->UpdateDebugHooks();
      }
      break;
    case kDebugStop:
      if (afterError) break;
      compiler->mError = kErrUserBreak;
      compiler->UpdateDebugHooks();
      NoteDebuggerStop();
      throw Exception(kErrUserBreak, "user stopped script");
    default: break;
  }
  compiler->UpdateDebugHooks();
}

void DebugStep(CCompiler* compiler) {
  const Instruction& step = compiler->mCode[static_cast<std::size_t>(compiler->mPc)];
  const bool breakpoint = step.breakpoint && compiler->mBreakpointEditor;
  const bool stepping = compiler->mStopDepth != 0 && compiler->mCallDepth <= compiler->mStopDepth;
  if (!breakpoint && !stepping) return;
  if (DocumentInTransaction()) {
    // The stop waits for the first statement after the transaction.
    compiler->mStopDepth = kAnyDepth;
    if (!std::exchange(sWaitLogged, true))
      LogMessage("[INFO] the debugger waits for the document's database transaction to end");
    return;
  }
  sWaitLogged = false;
  EnterDebugger(compiler, compiler->mNames);
}
