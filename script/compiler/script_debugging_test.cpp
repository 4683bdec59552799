// The run time's debugger hooks with a debugger that answers each stop from a list of
// commands: where runs stop (breakpoints that count, steps into, over and out of calls,
// the alert of a run-time error answered "Debugger"), what each stop shows (line, reason,
// the locals of the statement and the call stack), what stop and deactivate leave (and
// that deactivate is refused inside a web transfer's callback handler), that a
// stop never waits inside a database transaction, and that the hooks are off (compiled
// code runs) unless something asks for them.
#include "script/compiler/script_debugging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/app_flags.h"
#include "platform/testing/http_test_server.h"
#include "platform/ui_port.h"
#include "records/privileges.h"
#include "script/compiler/compiler_test_util.h"
#include "script/fast_paths.h"
#include "storage/session.h"

namespace {

using script_test::Arguments;
using script_test::LoggedErrors;
using script_test::ScriptTest;

// What a stop showed.
struct SeenStop {
  std::int32_t line = 0;
  std::string reason;
  std::int32_t error = 0;
  std::string stack;  // the frames' descriptions, joined by " "
  std::string watched;  // the value of the watched name from the innermost scope outwards
};

class AnsweringDebugger : public MScriptDebugger {
 public:
  std::vector<std::int32_t> answers;  // given in turn; Continue once they are used up
  std::string watchedName = "x";
  std::vector<SeenStop> stops;
  int posted = 0;

  void Stop(BreakContext& context) override {
    SeenStop seen{context.line, context.reason, context.errorCode, {}, {}};
    for (const DebuggerFrame& frame : context.callStack) seen.stack += (seen.stack.empty() ? "" : " ") + frame.description;
    Str255 name;
    CToPStr(watchedName.c_str(), name, 255);
    if (CIdentifier* found = CNameTable::Lookup(context.firstScope, name, kWholeChain))
      if (CVariable* variable = found->AsVariable()) variable->GetStringValue(seen.watched);
    stops.push_back(seen);
    context.command = stops.size() <= answers.size() ? answers[stops.size() - 1] : kDebugContinue;
  }
  void PostShowScriptError() override { ++posted; }
  void CloseIdle() override {}
};

class DebuggingTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    SetScriptDebugger(&debugger);
    mCompiler->mDebuggable = true;
    TheHeadlessUIPort().Reset();
  }
  void TearDown() override {
    SetScriptDebugger(nullptr);
    TheHeadlessUIPort().Reset();
    ScriptTest::TearDown();
  }
  // Compiles source with breakpoints on the lines, linked as an editor links them.
  void CompileWithBreakpoints(const char* source, std::vector<std::int32_t> lines) {
    ASSERT_EQ(Compile(source), "");
    mCompiler->mBreakpointEditor = this;
    for (std::int32_t line : lines) ASSERT_TRUE(SetBreakpointAtLine(*mCompiler, line, true));
  }
  std::vector<std::int32_t> StopLines() const {
    std::vector<std::int32_t> lines;
    for (const SeenStop& stop : debugger.stops) lines.push_back(stop.line);
    return lines;
  }
  AnsweringDebugger debugger;
};

constexpr char kCalls[] =
    "on helper(a)\n"        // 1
    "  let b = a * 2\n"     // 2
    "  return b\n"          // 3
    "end\n"                 // 4
    "on main\n"             // 5
    "  let x = 1\n"         // 6
    "  let y = helper(x)\n" // 7
    "  let z = y + 1\n"     // 8
    "  return z\n"          // 9
    "end\n";

struct StepCase {
  const char* name;
  std::int32_t breakpoint;
  std::vector<std::int32_t> answers;
  std::vector<std::int32_t> stops;
};

class StepTest : public DebuggingTest, public testing::WithParamInterface<StepCase> {};

TEST_P(StepTest, StopsWhereTheCommandsSay) {
  CompileWithBreakpoints(kCalls, {GetParam().breakpoint});
  debugger.answers = GetParam().answers;
  EXPECT_EQ(Call("main"), "3") << "a stop changes nothing of the run";
  EXPECT_EQ(StopLines(), GetParam().stops);
  // Nothing waits from the run that ended: the next run stops at the breakpoint only.
  debugger.stops.clear();
  debugger.answers.clear();
  EXPECT_EQ(Call("main"), "3");
  EXPECT_EQ(StopLines(), std::vector<std::int32_t>{GetParam().stops.front()});
}

INSTANTIATE_TEST_SUITE_P(
    Commands, StepTest,
    testing::Values(StepCase{"continue", 7, {kDebugContinue}, {7}},
                    StepCase{"step_in", 7, {kDebugStepIn}, {7, 2}},
                    StepCase{"step_over", 7, {kDebugStepOver}, {7, 8}},
                    StepCase{"step_out_to_the_caller", 2, {kDebugStepOut}, {2, 8}},
                    StepCase{"step_in_then_over_to_the_end", 8, {kDebugStepIn, kDebugStepOver, kDebugStepOver}, {8, 9}},
                    StepCase{"step_out_of_the_outermost", 9, {kDebugStepOut}, {9}}),
    [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST_F(DebuggingTest, AStopShowsTheLineItsReasonTheLocalsAndTheCallStack) {
  CompileWithBreakpoints(kCalls, {2});
  debugger.watchedName = "a";
  EXPECT_EQ(Call("main"), "3");
  ASSERT_EQ(debugger.stops.size(), 1u);
  const SeenStop& stop = debugger.stops[0];
  EXPECT_EQ(stop.line, 2);
  EXPECT_EQ(stop.reason, "Breakpoint");
  EXPECT_EQ(stop.error, 0);
  EXPECT_EQ(stop.watched, "1") << "the parameter of the stopped call";
  EXPECT_EQ(stop.stack, "000main:7 001helper:2");
}

TEST_F(DebuggingTest, BreakpointsCountOnlyWhileAnEditorIsLinked) {
  CompileWithBreakpoints(kCalls, {7});
  mCompiler->mBreakpointEditor = nullptr;
  mCompiler->UpdateDebugHooks();
  EXPECT_FALSE(mCompiler->mDebugHooks);
  EXPECT_FALSE(mCompiler->mGeneralRun) << "compiled code runs as before";
  EXPECT_EQ(Call("main"), "3");
  EXPECT_TRUE(debugger.stops.empty());
  // A compile drops the breakpoints with the code.
  mCompiler->mBreakpointEditor = this;
  ASSERT_EQ(Compile(kCalls), "");
  EXPECT_FALSE(mCompiler->mDebugHooks);
  EXPECT_TRUE(BreakpointLines(*mCompiler).empty());
}

TEST_F(DebuggingTest, WithoutADebuggerNothingStops) {
  SetScriptDebugger(nullptr);
  CompileWithBreakpoints(kCalls, {7});
  EXPECT_FALSE(mCompiler->mDebugHooks);
  EXPECT_EQ(Call("main"), "3");
}

TEST_F(DebuggingTest, StopEndsTheRunWithError51WithoutAnAlert) {
  CompileWithBreakpoints(kCalls, {2});
  debugger.answers = {kDebugStop};
  EXPECT_EQ(Call("main"), "error 51");
  EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty());
  EXPECT_NE(std::find(LoggedErrors().begin(), LoggedErrors().end(), "[ERROR] runtime exception in Test at line 2"),
            LoggedErrors().end());
  EXPECT_EQ(Call("main"), "3") << "the next run goes on past the breakpoint";
}

TEST_F(DebuggingTest, DeactivateEndsTheRunAndTheScriptRunsNoMore) {
  CompileWithBreakpoints(kCalls, {8});
  debugger.answers = {kDebugDeactivate};
  EXPECT_EQ(Call("main"), "error 51");
  EXPECT_EQ(debugger.posted, 1) << "the Scripts window opens on the line";
  EXPECT_TRUE(LastScriptError().deactivate);
  EXPECT_EQ(LastScriptError().line, 8);
  EXPECT_TRUE(mCompiler->mDeactivated);
  EXPECT_EQ(Call("main"), "1") << "no code of the script runs";
}

// Inside the handler a web transfer calls back, Deactivate only says it cannot: the handler
// and the transfer run on and the script stays active.
TEST_F(DebuggingTest, DeactivateInsideATransfersCallbackHandlerOnlyAlerts) {
  http_test::HttpTestServer server = http_test::HttpTestServer::Echo();
  ASSERT_TRUE(server.Running());
  CompileWithBreakpoints(
      "property got = \"\"\n"                    // 1
      "on take(text, target)\n"                   // 2
      "  let got += text\n"                       // 3
      "  return 1\n"                              // 4
      "end\n"                                     // 5
      "on main(url)\n"                            // 6
      "  let ch = Curl_Init(url)\n"               // 7
      "  Curl_SetOpt(ch, CURLOPT_WRITEFUNCTION, \"take\")\n"
      "  let code = Curl_Exec(ch)\n"
      "  Curl_Close(ch)\n"
      "  return code + \"|\" + got\n"
      "end\n",
      {3});
  debugger.answers = {kDebugDeactivate};
  ScriptValue url;
  url.SetText(server.URL("127.0.0.1", "/hello"));
  Arguments arguments;
  arguments.push_back(url.Bits());
  const std::string result = Call("main", std::move(arguments));
  EXPECT_EQ(result.rfind("0|GET /hello\n", 0), 0u) << "the run went on: " << result;
  ASSERT_GE(debugger.stops.size(), 1u);
  EXPECT_EQ(debugger.stops[0].line, 3);
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].message, "Cannot deactivate");
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].detail, "Can't deactivate from a library callback handler");
  EXPECT_FALSE(mCompiler->mDeactivated);
  EXPECT_EQ(debugger.posted, 0);
}

constexpr char kFailing[] =
    "on main\n"
    "  let x = 41\n"
    "  let y = x[1]\n"
    "  return y\n"
    "end\n";

TEST_F(DebuggingTest, ARunTimeErrorOffersTheDebuggerWhichShowsItsLocals) {
  ASSERT_EQ(Compile(kFailing), "");
  TheHeadlessUIPort().QueueAnswer(1);
  debugger.answers = {kDebugStepOver};  // ignored: the run has failed
  EXPECT_EQ(Call("main"), "error 40");
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  const AlertRequest& alert = TheHeadlessUIPort().Alerts()[0];
  EXPECT_EQ(alert.message, "Run-time error in script Test at line 3");
  EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Debugger", "Edit", "Ignore"}));
  EXPECT_EQ(alert.helpTopic, "RORorudu Debugger");
  ASSERT_EQ(debugger.stops.size(), 1u);
  EXPECT_EQ(debugger.stops[0].line, 3);
  EXPECT_EQ(debugger.stops[0].error, 40);
  EXPECT_EQ(debugger.stops[0].reason, LastScriptError().text);
  EXPECT_EQ(debugger.stops[0].watched, "41") << "the failed call's local, compiled or not";
}

TEST_F(DebuggingTest, EditAndIgnoreLeaveTheDebuggerClosed) {
  ASSERT_EQ(Compile(kFailing), "");
  TheHeadlessUIPort().QueueAnswer(2);
  EXPECT_EQ(Call("main"), "error 40");
  EXPECT_EQ(debugger.posted, 1);
  EXPECT_EQ(LastScriptError().scriptName, "Test");
  EXPECT_EQ(LastScriptError().line, 3);
  TheHeadlessUIPort().QueueAnswer(3);
  EXPECT_EQ(Call("main"), "error 40");
  EXPECT_EQ(debugger.posted, 1);
  EXPECT_TRUE(debugger.stops.empty());
}

TEST_F(DebuggingTest, AScriptThatMayNotBeDebuggedShowsThePlainAlert) {
  mCompiler->mDebuggable = false;
  ASSERT_EQ(Compile(kFailing), "");
  EXPECT_EQ(Call("main"), "error 40");
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  EXPECT_TRUE(TheHeadlessUIPort().Alerts()[0].buttons.empty());
}

// A built-in that ends the transaction the test opened.
CSession* sOpenSession = nullptr;
void EndTestTransaction(CParser*, ParameterArray*, ScriptValue* result) {
  if (sOpenSession) sOpenSession->depth = 0;
  result->SetNumber(1);
}

TEST_F(DebuggingTest, AStopInsideADatabaseTransactionWaitsForItsEnd) {
  CVariable* function = NewIdentifier(PStrConstant("EndTestTransaction"), kValueFunction);
  function->mValue = MakeCalleeDescriptor(kValueFunction, function, &EndTestTransaction);
  gScriptIntrinsics->Insert(function);
  CompileWithBreakpoints("on main\n  let x = 1\n  EndTestTransaction()\n  let x = 2\n  return x\nend\n", {2});
  auto* session = new CSession;
  session->depth = 1;
  CSession* const saved = gSession;
  gSession = sOpenSession = session;
  EXPECT_EQ(Call("main"), "2");
  gSession = saved;
  sOpenSession = nullptr;
  session->Dispose();
  ASSERT_EQ(StopLines(), std::vector<std::int32_t>{4}) << "the first statement after the transaction";
  EXPECT_EQ(debugger.stops[0].watched, "1");
}

// ---- Asking to stop while a run goes on ----

// An alert answered with Ctrl and Shift held, as the alert box reports it.
void AnswerAlertHoldingCtrlShift(CParser*, ParameterArray*, ScriptValue* result) {
  StopRunningScriptOnCtrlShift(CurrentUIPort().KeyIsDown(kKeyControl) && CurrentUIPort().KeyIsDown(kKeyShift));
  result->SetNumber(1);
}

// The windowed program's run: not headless, the keys read from the headless port.
class WindowedRunTest : public DebuggingTest {
 protected:
  void SetUp() override {
    DebuggingTest::SetUp();
    CVariable* function = NewIdentifier(PStrConstant("AnswerAlert"), kValueFunction);
    function->mValue = MakeCalleeDescriptor(kValueFunction, function, &AnswerAlertHoldingCtrlShift);
    gScriptIntrinsics->Insert(function);
    mHeadless = HeadlessFlag;
    SetHeadlessFlag(false);
  }
  void TearDown() override {
    SetHeadlessFlag(mHeadless);
    SetCheckPrivilegeHook(nullptr);
    SetUIPort(nullptr);
    DebuggingTest::TearDown();
  }
  bool mHeadless = true;
};

constexpr char kAsksInMain[] =
    "on main\n"           // 1
    "  let x = 1\n"       // 2
    "  AnswerAlert()\n"   // 3
    "  let x = 2\n"       // 4
    "  let x = x + 1\n"   // 5
    "  return x\n"        // 6
    "end\n";
constexpr char kAsksInCallee[] =
    "on helper(a)\n"        // 1
    "  AnswerAlert()\n"     // 2
    "  let b = a * 2\n"     // 3
    "  return b\n"          // 4
    "end\n"                 // 5
    "on main\n"             // 6
    "  let x = 1\n"         // 7
    "  let y = helper(x)\n" // 8
    "  let z = y + 1\n"     // 9
    "  return z\n"          // 10
    "end\n";

// Compiled code or not, a stop asked for while the handler runs opens the debugger before
// the next statement, and the steps after it stop as they do in a run that began under the
// debugger (a step out into a caller that runs compiled code too); only with both keys held,
// for a user who may debug scripts and in a script that may be debugged.
TEST_F(WindowedRunTest, CtrlShiftAtAnAlertStopsBeforeTheNextStatement) {
  struct Case {
    const char* name;
    const char* script;
    bool held, mayDebug;
    std::vector<std::int32_t> answers, stops;
    const char* result;
    bool debuggable = true;
  };
  const Case kCases[] = {
      {"step over", kAsksInMain, true, true, {kDebugStepOver}, {4, 5}, "3"},
      {"continue", kAsksInMain, true, true, {kDebugContinue}, {4}, "3"},
      {"stop", kAsksInMain, true, true, {kDebugStop}, {4}, "error 51"},
      {"step over past the end", kAsksInMain, true, true, {kDebugStepOver, kDebugStepOver, kDebugStepOver}, {4, 5, 6},
       "3"},
      {"step out of a callee", kAsksInCallee, true, true, {kDebugStepOut}, {3, 9}, "3"},
      {"shift alone", kAsksInMain, false, true, {}, {}, "3"},
      {"no Scripting privilege", kAsksInMain, true, false, {}, {}, "3"},
      {"a script that may not be debugged", kAsksInMain, true, true, {}, {}, "3", false},
  };
  for (const Case& c : kCases) {
    for (const bool fast : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (fast ? ", compiled" : ", general"));
      StScriptFastPaths paths(fast);
      TheHeadlessUIPort().SetKeyDown(kKeyShift, true);
      TheHeadlessUIPort().SetKeyDown(kKeyControl, c.held);
      SetCheckPrivilegeHook(c.mayDebug ? CheckPrivilegeHook{} : +[](std::int16_t, bool) { return false; });
      debugger.stops.clear();
      debugger.answers = c.answers;
      ASSERT_EQ(Compile(c.script), "");
      mCompiler->mDebuggable = c.debuggable;
      EXPECT_EQ(Call("main"), c.result);
      EXPECT_EQ(StopLines(), c.stops);
      if (!c.stops.empty()) EXPECT_EQ(debugger.stops[0].reason, "Step");
      TheHeadlessUIPort().SetKeyDown(kKeyShift, false);
      TheHeadlessUIPort().SetKeyDown(kKeyControl, false);
      debugger.stops.clear();
      EXPECT_EQ(Call("main"), "3") << "once more";
      EXPECT_TRUE(debugger.stops.empty()) << "nothing waits from the run before";
      EXPECT_FALSE(mCompiler->mDebugHooks);
    }
  }
}

// The windowed program's port, whose Escape is always down.
class EscapePort : public HeadlessUIPort {
 public:
  bool StopRequested() override { return true; }
};

// Escape stops an endless loop, compiled or not: in the debugger at a statement of the loop
// for a user who may debug (Stop then ends it), with error 51 when no debugger is there or
// the script may not be debugged (its text is never shown).
TEST_F(WindowedRunTest, EscapeStopsAnEndlessLoop) {
  EscapePort port;
  SetUIPort(&port);
  // A loop of general steps, and one of number assignments alone, whose turns run in one step.
  constexpr const char* kSpins[] = {"on main\n let s = 0\n while 1\n  let s += 1\n endwhile\n return s\nend\n",
                                    "on main\n let s = 0\n while s >= 0\n  let s += 1\n endwhile\n return s\nend\n"};
  const struct {
    const char* name;
    bool withDebugger, debuggable;
  } kCases[] = {{"debugger", true, true}, {"none", false, true}, {"not debuggable", true, false}};
  for (const auto& c : kCases) {
    for (const int way : {0, 1, 2, 3}) {
      const bool fast = way < 2;
      const char* const kSpin = kSpins[way % 2];
      SCOPED_TRACE(std::string(c.name) + (fast ? ", compiled: " : ", general: ") + kSpin);
      StScriptFastPaths paths(fast);
      SetScriptDebugger(c.withDebugger ? &debugger : nullptr);
      debugger.stops.clear();
      debugger.answers = {kDebugStop};
      ASSERT_EQ(Compile(kSpin), "");
      mCompiler->mDebuggable = c.debuggable;
      EXPECT_EQ(Call("main"), "error 51");
      if (c.withDebugger && c.debuggable) {
        ASSERT_EQ(debugger.stops.size(), 1u);
        EXPECT_GE(debugger.stops[0].line, 3);
        EXPECT_LE(debugger.stops[0].line, 5);
        EXPECT_EQ(debugger.stops[0].reason, "Step");
      } else {
        EXPECT_TRUE(debugger.stops.empty());
      }
    }
  }
}

// A run-time error inside a database transaction offers no debugger: the document may not
// wait mid-transaction.
TEST_F(DebuggingTest, AnErrorInsideATransactionOffersEditAndIgnore) {
  ASSERT_EQ(Compile(kFailing), "");
  auto* session = new CSession;
  session->depth = 1;
  CSession* const saved = gSession;
  gSession = session;
  TheHeadlessUIPort().QueueAnswer(1);
  EXPECT_EQ(Call("main"), "error 40");
  gSession = saved;
  session->Dispose();
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].buttons, (std::vector<std::string>{"Edit", "Ignore"}));
  EXPECT_TRUE(debugger.stops.empty());
  EXPECT_EQ(debugger.posted, 1) << "Edit opens the Scripts window on the line";
}

}  // namespace
