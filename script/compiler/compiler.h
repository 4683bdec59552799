// CCompiler: turns the text of a script into declarations (constants and properties in the
// script's own name table) and handlers, whose statements become instructions of one code
// array kept for the whole script. Every expression inside a statement is an operand tree
// of the parser (tree mode) that the run time (script_runtime.h) evaluates when the
// statement runs. The same object runs its code: handlers of one script nest on it.
//
// Statement grammar, one statement a line:
//   constant NAME = expr | [persistent [local|shared]] property NAME [= expr] | uses NAME
//   on [public] NAME [(P {, P})] [public] [library_function] [elevated] ... end
//   let T[=|+=]expr | let T[i] = expr | return [expr] | [do] [onserver] expr
//   while c ... endwhile | if c ... {elseif c ...} [else ...] endif
//   foreach V in (a, b[, step]) | text|array|textfile|TABLE expr ... endfor | break | continue
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "script/compiler/operand_stack.h"
#include "script/parser.h"

class CHandler;
class CHandlerCode;
class CIdentifier;
class CNameTable;
class CVariable;

// The stop poll's count of steps, 256 a round, wrapping: an enumeration, not a byte, so that the
// optimiser need not take a store to it as a change of any other value (as a character type's).
enum class StopStepCount : std::uint8_t {};

// Operation codes of instructions (the numbers of the statement tokens).
enum ScriptOp : std::int32_t {
  kOpAssign = 27,       // first: target reference or subscript node 85; second: value tree
  kOpAddAssign = 107,   // as kOpAssign, CVariable::AddAssign of the value
  kOpJumpIfFalse = 40,  // first: condition tree; second: label
  kOpEvaluate = 44,     // first: expression tree; an error value becomes a run-time error
  kOpJump = 48,         // first: label
  kOpReturn = 49,       // first: result tree or null
  kOpEndLoop = 50,      // first: loop-variable reference
};

// Statement blocks (handler bodies, loops, ifs) nest at most this deep; deeper is error 5.
constexpr std::int32_t kMaxBlockNesting = 256;

// One step of compiled code.
struct Instruction {
  std::int32_t op = 0;
  ScriptValue* first = nullptr;   // operand tree, identifier reference or label
  ScriptValue* second = nullptr;  // operand tree or label
  std::int32_t line = 0;
  std::int32_t breakpoint = 0;
  double time = 0;                // microseconds, summed while profiling
};

// One compiler per loaded script, on the main thread. Compile may run again: the earlier
// code, operand trees and locals are released first. The code stays valid until the next
// Compile or the compiler's end. A compile changes the parents of the global script tables
// (script_name_tables.h), so two compiles never overlap.
class CCompiler : public CParser {
 public:
  // Makes the global script tables when they do not exist yet.
  CCompiler();
  ~CCompiler() override;
  CCompiler(const CCompiler&) = delete;
  CCompiler& operator=(const CCompiler&) = delete;

  // Compiles the whole text into table (the script's own) and the code. errorText is empty
  // on success, else "<message> at line N, character C" (or the unknown-identifier and
  // reserved-word forms). In check-only mode every line is compiled, errors are dropped
  // line by line and no code is made. Afterwards table's parent is gScriptProperties.
  void Compile(std::string text, CNameTable* table, std::string& errorText);
  // Releases the code, the operand trees and the handlers' locals.
  void ReleaseCode();

  // ---- Hooks of CParser ----
  bool MayUseDocument() override { return !mNoDocumentAccess; }
  bool ReadNextLine() override;
  // Records the first error like CParser, then raises Exception(code): a compile error
  // ends the statement, a run-time one the handler run (script_runtime.h).
  void SetError(ScriptErrorCode code) override;
  void ReleaseOperands() override;
  ScriptValue* StoreOperand(ScriptValue& value) override;
  bool MayAccessFiles() override { return !mNoFileAccess; }
  ConstStr255Param ScriptName() override { return mScriptName; }
  void SetProgressMessage(ConstStr255Param message) override;
  ConstStr255Param GetProgressMessage() override;
  void RequestStopTest() override {
    // A deactivated script's counter stays 0, and so does one whose debugger's hooks are on.
    if (!mDeactivated && !mDebugHooks) SetStepCounter(255);
  }
  bool IsReservedWord(ConstStr255Param name) override;
  // A call of GetProfile in the code switches profiling on.
  void NoteCall(ScriptValue* callee) override;
  // A public handler of another script called from this one: this script's name goes
  // (once) into that script's compiler's mCallerScripts.
  void NoteHandlerCaller(CIdentifier* handler) override;

  // ---- Settings a caller makes before compiling ----
  Str255 mScriptName = {0};     // the owning script's name; empty without one
  std::string mFilePath;        // the file a script run from one was read from; "" for others
  bool mNoFileAccess = false;   // the script was loaded without file access
  bool mNoDocumentAccess = false;  // loaded without document access (a user without Scripting)
  bool mDebuggable = false;
  bool mDeclarationsOnly = false;  // properties files: handlers are skipped
  // The run time runs no more code of this script. Whatever sets it sets mStepCounter to 0
  // with it: compiled code tests it only where the counter is 0 (the stop poll's round).
  bool mDeactivated = false;
  // Names of the scripts whose code calls this script's public handlers; unloading this
  // script unloads them first.
  std::vector<std::string> mCallerScripts;

  // ---- Code (read by the run time) ----
  std::vector<Instruction> mCode;
  // The handlers' compiled code, made as they are first called (HandlerCodeOf); a new
  // serial with every release of the code, by which a handler knows its code is current.
  std::vector<std::unique_ptr<CHandlerCode>> mHandlerCode;
  std::uint64_t mCodeSerial = 0;
  std::int32_t mLineNumber = 0;
  CNameTable* mScriptTable = nullptr;

  // ---- Run time (script_runtime.cpp) ----

  // Runs the instructions from first until a return, with locals as the current table.
  // Errors inside are logged and shown once per outermost call and become result's error
  // value; the 300th nested run of this compiler fails with error 55.
  void Execute(CHandler* handler, std::int32_t first, CNameTable* locals, ScriptValue* result);
  // Execute's loop over the steps from mPc, timed (each step's time added to its
  // instruction) or not, with the debugger's hooks or without.
  template <bool timed, bool debug>
  void RunSteps(CHandler* handler, ScriptValue* result);
  // The general run of one step at mPc (its trees walked, its names searched for from the
  // current table): true when it returned (its value in result); otherwise mPc is at the
  // next step to run.
  bool RunStep(const Instruction& step, ScriptValue* result);
  // A run of steps (from first, with names as the current table) inside the error handling
  // of Execute: the stack limit, and errors logged and shown once per outermost call.
  // makeLocals: the run's table of locals (made when the run has none), asked only when
  // the debugger shows an error of the run.
  template <class Steps, class MakeLocals>
  void RunGuarded(CNameTable* names, std::int32_t first, const Steps& steps, ScriptValue* result,
                  const MakeLocals& makeLocals);
  // Records code (when none is recorded) and raises it with "<message> at address <pc>".
  [[noreturn]] void RuntimeError(ScriptErrorCode code);
  // Whether the user asked to stop the script (headless: the installed stop request).
  bool PollUserStop();
  // The stop test of a step: the user is asked once in 256 steps, at most once in 10 ticks,
  // and at every step while an error is pending; a stop raises error 51, or, for a user who
  // may debug, asks for the debugger at the next statement. Whether it went past the count
  // (the debugger's hooks may have come on there).
  bool PollStop() {
    const std::uint8_t before = StepCounter();
    SetStepCounter(before + 1);
    if (before != 0 && mError == kScriptNoError) return false;
    PollStopNow(before == 0);
    return true;
  }
  void PollStopNow(bool round);
  // The compiled code of a handler of this compiler's code, made at its first call and
  // kept until the code is released.
  const CHandlerCode& HandlerCodeOf(const CHandler& handler);

  // ---- Run-time state ----
  std::int32_t mPc = 0;
  std::int32_t mCallDepth = 0;
  StopStepCount mStepCounter{};
  std::uint8_t StepCounter() const { return static_cast<std::uint8_t>(mStepCounter); }
  // Sets the count to count modulo 256.
  void SetStepCounter(unsigned count) {
    mStepCounter = static_cast<StopStepCount>(static_cast<std::uint8_t>(count));
  }
  bool mProfiling = false;  // every step is timed into its instruction (GetProfile)
  // Turns profiling, the only way to change mProfiling (a new handler generation when it
  // changes: call sites test it once a generation).
  void SetProfiling(bool on);
  // Calls run the general steps (profiling, or the debugger's hooks): no compiled code.
  bool mGeneralRun = false;

  // ---- The debugger (script_debugging.h) ----
  // The script editor whose breakpoints count for this script (null: none count).
  const void* mBreakpointEditor = nullptr;
  // A step command's target: the debugger opens at the next statement run at this call
  // depth or shallower (0: none).
  std::int32_t mStopDepth = 0;
  // The general run stops at breakpoints and steps. Decided by UpdateDebugHooks whenever
  // what it depends on changes, never per step. While it is on the stop test's counter
  // stays at 0, so that every step, compiled code's too, goes past the test's one branch to
  // the hook; with it off nothing of the hooks is on any step's way.
  bool mDebugHooks = false;
  // The hooks on exactly while breakpoints count and one is set, a step waits, or a
  // debugger is open (script_debugging.h); a change is a new handler generation.
  void UpdateDebugHooks();
  // The text compiled last (LF line ends), which the debugger shows.
  const std::string& Source() const { return mSource; }
  // The line of instruction pc (0 outside the code).
  std::int32_t LineAt(std::int32_t pc) const {
    return pc >= 0 && pc < static_cast<std::int32_t>(mCode.size()) ? mCode[static_cast<std::size_t>(pc)].line : 0;
  }
  Str255 mProgressMessage = {0};
  CHandler* mProgressHandler = nullptr;
  CIdentifier* mInterruptDisable = nullptr;   // cached setting script_interrupt_disable
  CIdentifier* mProgressThreshold = nullptr;  // cached setting script_progress_threshold_ticks
  // Run-time operands: every run evaluates into this stack; a nested run keeps the
  // operands of the runs it nests in by raising the floor. Unbounded like the trees, so the
  // depth of handler calls is limited by the call stack, not by operand slots.
  COperandStack mRunOperands;
  std::size_t mRunFloor = 0;
  // While running, mOperandsUnbounded (CParser's) is set: operands go to mRunOperands.

 private:
  // One statement line at a time; see the grammar above.
  void CompileDeclarations();
  void CompileDeclarationLine();
  void CompileConstant();
  void CompileProperty();
  void CompileUses();
  void CompileHandler();
  void CompileStatement();
  void CompileLet();
  void CompileReturn();
  void CompileWhile();
  void CompileLoopBody(ScriptValue* top, ScriptValue* exit, std::int32_t endWord);
  void CompileIf();
  void CompileForeach();
  void CompileJump(ScriptValue* label, ScriptErrorCode missing);
  void CompileExpressionStatement();
  // Statements until the token is one of the given words (or the end of the text).
  void CompileStatementsUntil(std::initializer_list<std::int32_t> words);

  bool NextLine();
  void FetchFirstToken();
  void Require(std::int32_t kind, ScriptErrorCode code);
  void RequireEndOfLine();
  ScriptValue* ParseScriptExpression();
  // Computes an expression at once (constant and property values) into value.
  void ComputeValue(ScriptValue& value);
  void Emit(std::int32_t op, ScriptValue* first, ScriptValue* second);
  ScriptValue* NewLabel(std::int32_t target);
  static void SetLabel(ScriptValue* label, std::int32_t target);
  // A node or leaf kept in the tree store for the life of the code.
  ScriptValue* StoreTree(ScriptValue value);
  void SetParent(CNameTable* parent);
  std::string ErrorText() const;
  // Numbers the locals of the handler just compiled (those still in locals and the loop
  // variables kept since firstLocal) in the references among the trees made since
  // firstTree, one number per name (the slots of script/compiler/handler_code.h).
  void NumberLocals(std::size_t firstTree, std::size_t firstLocal, CNameTable* locals);

  std::string mSource;
  std::size_t mReadPos = 0;     // next line's start in mSource
  std::string mLineText;
  std::deque<ScriptValue> mTreeOperands;  // kept for the life of the code
  std::vector<CIdentifier*> mLocals;      // identifiers declared inside handlers; owned
  ScriptValue* mBreakLabel = nullptr;
  ScriptValue* mContinueLabel = nullptr;
  std::int32_t mBlockDepth = 0;
};

// The routines of the two calls a foreach compiles to (built-in routine shape).
void ForEachStart(CParser* parser, struct ParameterArray* parameters, ScriptValue* result);
void ForEachNext(CParser* parser, struct ParameterArray* parameters, ScriptValue* result);
// Loop-type token to record table number, -1 for the others.
std::int16_t LoopTableNumber(std::int32_t loopType);
