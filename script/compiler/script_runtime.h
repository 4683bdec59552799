// The script run time: runs the instructions CCompiler made. A handler runs through
// CallScriptHandler, which gives the call its own table of locals holding the parameters
// and a frame on the one call stack of the process; CCompiler::Execute then steps through
// the code, evaluating operand trees with the parser's evaluator. Run-time errors are
// exceptions caught at each run, logged and shown once per outermost call, and handed to
// the caller as an error value. Main thread only: every handler run nests on these frames.
#pragma once

#include <cstdint>

#include "records/privileges.h"
#include "script/error_codes.h"

class CCompiler;
class CHandler;
class CNameTable;
class CParser;
struct ParameterArray;
struct ScriptValue;

// Nested runs of one compiler's handlers: the 300th fails with error 55.
constexpr std::int32_t kScriptStackLimit = 300;
// The frames of the process; a call that finds them full fails with error 55 too.
constexpr std::int32_t kScriptFrameCount = 301;

struct ScriptFrame {
  CHandler* handler = nullptr;
};

extern ScriptFrame gFrames[kScriptFrameCount];
// What the debugger shows of a call the general run of steps makes, by frame: the call's
// table of locals and the line its caller stood at. Set and cleared by the general run
// alone (compiled calls never touch it), so a table here belongs to a call that is still
// running at that frame; null for a call that runs compiled code.
struct ScriptFrameScope {
  CNameTable* locals = nullptr;
  std::int32_t callLine = 0;
};
extern ScriptFrameScope gFrameScopes[kScriptFrameCount];
extern std::int32_t gFrameTop;          // newest frame; -1 when no handler runs
// The frame the last call that ended returned to (-1: none since the reset). A frame pushed
// is above every frame a call returned to since the last end, so the newest frame is this
// one only once a call its handler made has ended.
extern std::int32_t gReturnedTo;
// The handler that runs (the newest frame's), null when none does.
inline CHandler* RunningHandler() { return gFrameTop >= 0 ? gFrames[gFrameTop].handler : nullptr; }
// The running handler's caller: null for the outermost call, and once a call the running
// handler made has ended.
inline CHandler* CallingHandler() {
  return gFrameTop >= 1 && gReturnedTo != gFrameTop ? gFrames[gFrameTop - 1].handler : nullptr;
}
// The running handler was declared elevated: the record model's flag of records/privileges.h
// under its run-time name, so the privilege test lets such a handler through (bound here,
// so that the steps that set it at every instruction write the flag itself).
inline bool& gElevated = gElevatedHandlerRunning;
extern bool gErrorReported;             // this run's error has been logged and shown

// Runs handler with its parameters bound to the arguments (their values are moved; missing
// ones are a handle of 0, extra ones dropped). result: the handler's result, the number 1
// without one, or an error value.
void CallScriptHandler(CHandler* handler, CNameTable* callerTable, ParameterArray* arguments, ScriptValue* result);
// The routine of every handler's callee descriptor: the evaluator calls it for a handler
// call. A compiled call finds its handler by name from the caller's table when it runs
// (script/handler_callee.h). Error 63 for a callee that is no handler, 54 for one that has
// no code or is gone.
void CallCompiledHandler(CParser* parser, ParameterArray* arguments, ScriptValue* result);
// The handler a call of compiled code reached last, from the caller's table it was found
// from, while no handler has been made, copied, renamed or disposed since
// (gHandlerGeneration): the next call from that table reaches it again without a search.
struct HandlerCallSite {
  CNameTable* from = nullptr;
  std::uint64_t generation = 0;
  CHandler* handler = nullptr;
  // The handler generation when the run loop found the handler its caller's own, with its
  // code current, and calls running compiled code (0: not yet): the loop tests that once a
  // generation.
  std::uint64_t loopSerial = 0;
  // Noted with loopSerial: the call gives the handler one argument for each parameter and
  // its code's frame is plain (CHandlerCode::PlainFrame).
  bool plainFrame = false;
};
// A call of a handler made by compiled code (script/compiler/handler_code.h): callee is the
// call's descriptor, the arguments are count values from values (moved). What
// CallCompiledHandler does for parser when CallFunction calls it with them; site remembers
// the handler reached, and a later call from the same table while it holds reaches it again.
void CallHandlerAtSite(CParser* parser, const ScriptValue& callee, HandlerCallSite& site, ScriptValue* values,
                       std::int32_t count, ScriptValue* result);
// Calls the handler named name in table (and its parents) with no arguments; false when
// the name is no handler (nothing runs). result as for CallScriptHandler.
bool CallNamedHandler(CNameTable* table, const char* name, ScriptValue* result);

// The user's request to stop a script in a run without windows (the shell's Ctrl+C);
// null: nobody can ask. A request ends the running script with error 51.
using ScriptStopRequest = bool (*)();
void SetScriptStopRequest(ScriptStopRequest request);
