// The run time's side of the script debugger: where a running script stops, what the
// debugger is shown of the stop, and how the command the user chose is carried out. The
// debugger window lives far above (the script editor's layer) behind MScriptDebugger,
// which the program installs; without one nothing ever stops.
//
// A script stops at a statement whose breakpoint flag is set while its breakpoints count
// (a script editor is linked to its compiler), at the next statement after a step command,
// and after a run-time error whose alert the user answered with "Debugger". The debugger
// then shows the break context (the script and its text, the stopped line, the scopes of
// the names visible there, the call stack) and waits on the main thread, in its own event
// loop, for one of the commands below, which EnterDebugger carries out:
//
//   continue    the run goes on
//   step in     stops again at the next statement run at a call depth up to one deeper
//   step over   ... at the same depth or shallower
//   step out    ... one shallower; when the caller is another script's, when it resumes
//   stop        ends the run with error 51 "user stopped script"
//   deactivate  the script runs no more code, the run ends with error 51 and the Scripts
//               window opens on the stopped line (the script is unloaded there); inside
//               the handler of a web transfer's callback only the alert "Cannot
//               deactivate" shows and the run goes on
//
// Cost. The hooks run only for a compiler whose hooks are on (CCompiler::mDebugHooks):
// while its breakpoints count and one is set, while a step command waits, and, for every
// loaded script, while a debugger window is open. Such a compiler's calls run the general
// steps, never compiled handler code; every other compiler runs exactly as before. The
// hooks are decided when what they depend on changes (UpdateDebugHooks, a new handler
// generation), never per step. A run already under way when they come on (a stop asked
// for while it runs, a step out into a caller) reaches them through the stop test: its
// counter stays at 0 while they are on, so the one branch each step takes past the count
// (compiled code's too) leads there; with no debugger attached no step tests anything more.
//
// Asking to stop. In the windowed program Escape (the stop test) and Ctrl+Shift held when
// an alert is answered (StopRunningScriptOnCtrlShift) stop the running script in the
// debugger before its next statement, for a user who may debug scripts; Escape ends the
// script (error 51) for anyone else, for a script that may not be debugged (a package's:
// the debugger would show its text), and in a run without windows.
//
// Transactions. The debugger never waits while the document is inside a database
// transaction (a handler run by an operation that holds one open): a stop reached there
// waits for the first statement run after the transaction has ended, so the document is
// never left mid-transaction while the user looks, and a Stop never cuts a unit of
// writing in two. A run-time error raised there offers "Edit" and "Ignore" without
// "Debugger". Main thread only, like the run time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CCompiler;
class CHandler;
class CNameTable;

// The debugger's commands (toolbar tools and keys of the debugger window).
constexpr std::int32_t kDebugDeactivate = 1024, kDebugContinue = 1026, kDebugStepIn = 1027, kDebugStepOut = 1028,
                       kDebugStepOver = 1034, kDebugStop = 10241;
// The Scripts window's command, which the "Edit" answer and Deactivate post.
constexpr std::int32_t kShowScriptsCommand = 1021;

// One active handler call, as the debugger's call stack lists it.
struct DebuggerFrame {
  // "%03d<handler name>:<line>" (the frame's index from 0, the line it was at), at most
  // 63 bytes: a longer one keeps its first 3 + n/2 bytes, "-" and its last 59 - n/2.
  std::string description;
  CNameTable* table = nullptr;  // the call's locals; null for a call that runs compiled code
  CCompiler* compiler = nullptr;
  std::int32_t line = 0;
};

// What the debugger is given at a stop. Pointers stay valid while it waits.
struct BreakContext {
  CCompiler* compiler = nullptr;
  std::string scriptName;
  std::string source;              // the script's text (LF line ends)
  CNameTable* firstScope = nullptr;  // the innermost table of the stopped statement
  CNameTable* lastScope = nullptr;   // the script's own table: the variable walk ends here
  std::int32_t line = 0;           // 1-based
  std::int32_t errorCode = 0;      // the run's pending error: 0 none, 51 stopped by the user
  std::int32_t command = 0;        // written by the debugger
  std::vector<DebuggerFrame> callStack;  // outermost first
  std::string reason;              // "Breakpoint", "Step" or the run-time error (98 bytes)
  std::string handlerName;         // "" when no handler runs
  std::vector<std::int32_t> breakpointLines;  // lines whose statements carry a breakpoint
};

// The debugger the program installs (the debugger window). Main thread.
class MScriptDebugger {
 public:
  virtual ~MScriptDebugger() = default;
  // Shows the stop and waits for the user's command, which it leaves in context.command.
  virtual void Stop(BreakContext& context) = 0;
  // Opens the Scripts window on the last reported script error once the current event is
  // done (the alert's "Edit", the debugger's Deactivate).
  virtual void PostShowScriptError() = 0;
  // Closes a window left on screen by a stop whose run went on (one that waits for no
  // command): the script's progress window is about to open.
  virtual void CloseIdle() = 0;
};
// The installed debugger (null: none, nothing stops).
void SetScriptDebugger(MScriptDebugger* debugger);
MScriptDebugger* ScriptDebugger();

// The script, line and message of the last run-time error offered for editing, and
// whether the debugger's Deactivate asked for the script to be unloaded. Process-wide.
struct ScriptErrorReport {
  std::string scriptName;  // "" when none is reported
  std::int32_t line = 0;
  std::string text;
  bool deactivate = false;
  std::string path;  // the script's file, for a script run from one ("" for others)
};
ScriptErrorReport& LastScriptError();

// While a debugger window is open every loaded script's hooks are on, so that a step
// into or out of another script stops there too (new scripts compiled meanwhile too).
void SetDebuggerOpen(bool open);
bool DebuggerOpen();

// The statement table of a compiled script as the editors keep its breakpoints: the
// first statement whose line is at least line (1-based) gets the flag; false when there
// is none.
bool SetBreakpointAtLine(CCompiler& compiler, std::int32_t line, bool on);
void ClearBreakpoints(CCompiler& compiler);
// The lines of the statements whose flag is set, each once, in order.
std::vector<std::int32_t> BreakpointLines(const CCompiler& compiler);

// The frames of the process's call stack, outermost first, currentLine being where the
// newest one stands.
std::vector<DebuggerFrame> MakeDebuggerFrameTable(std::int32_t currentLine);

// Stops the run of compiler at its current statement in the debugger and carries out the
// command (see above); stop and deactivate raise error 51, unless runEnded (the debugger
// shows a run-time error that has ended the run: nothing is raised, no step waits).
// locals: the innermost table of the statement. Nothing without a debugger.
void EnterDebugger(CCompiler* compiler, CNameTable* locals, bool runEnded = false);
// The debugger opens before the next statement compiler runs (its call depth or one
// deeper), when a debugger is installed.
void RequestDebuggerStop(CCompiler& compiler);
// Called when an alert is answered (the alert box's loop), held: Ctrl and Shift were held
// as it was. Held while a handler runs in the windowed program, a user who may debug
// scripts gets the debugger before the running handler's next statement.
void StopRunningScriptOnCtrlShift(bool held);
// The open document is inside a database transaction (local or on a server).
bool DocumentInTransaction();
// The general run's hook before each step of a compiler whose hooks are on: stops when
// the statement has a breakpoint that counts or a step waits for this depth (and the
// document is in no transaction).
void DebugStep(CCompiler* compiler);
