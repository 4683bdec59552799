// Fuzz target of the script compiler: any text is compiled (also in check-only mode), and
// when it compiles every handler runs once without arguments, without file access and
// with a stop request that ends runaway loops, twice: with the fast paths on (compiled
// handler code) and off (the general run). The two runs must give the same results and log
// the same lines, unless the user's stop ended one of them or one of their callees (it comes
// with the clock) or the text reads the clock or makes a unique name (Random is seeded alike
// for both runs).
// Compile and run-time errors are expected; crashes, sanitizer reports, a call stack left
// behind and runs that differ are not. The lines compared are those logged and the alerts
// shown (a run-time error's alert names the error). A stop ends only the handler it meets, so
// a text whose handlers call on after each stop (a recursion that doubles at every level and
// fails at the stack limit) would run for ever: a run is cut off, its script deactivated, once
// the stop has been asked a bounded number of times or for a bounded time, or lines logged a
// bounded number of times, and then counts as stopped. A loop around a recursion that fails
// at the stack limit spends 300 calls and their unwinding on every failure: a run is also cut
// off at a bounded number of such failures, a point both runs reach alike, so such a run is
// still compared.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "script/builtins/builtin_table.h"
#include "script/compiler/compiler.h"
#include "script/compiler/script_handler_services.h"
#include "script/compiler/script_name_tables.h"
#include "script/compiler/script_runtime.h"
#include "script/error_codes.h"
#include "script/fast_paths.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"

namespace {

// What a run left: each handler's result described, and the lines logged.
struct Outcome {
  std::vector<std::string> results;
  std::vector<std::string> logged;
  bool stopped = false;  // the user's stop ended a handler
};

std::vector<std::string>* sLogged = nullptr;

// The run's budget, and what it is spent on. The stop is asked at least 10 ticks apart
// while no stop is pending, so the asks are bounded in time too.
constexpr int kStopAsks = 2000;
constexpr auto kStopAskTime = std::chrono::seconds(1);
constexpr std::size_t kLoggedLines = 20000;
constexpr int kStackLimitFailures = 50;
CCompiler* sRunning = nullptr;
std::chrono::steady_clock::time_point sRunStart;
int sStopAsks = 0;
int sStackLimitFailures = 0;
bool sCut = false;

// Ends the run: its script deactivated, so every handler on the stack returns and no other
// runs. stopped: the cut counts as a stop (a point the two runs need not reach alike).
void CutOff(bool stopped = true) {
  sCut = sCut || stopped;
  if (sRunning && !sRunning->mDeactivated) {
    sRunning->mDeactivated = true;
    sRunning->SetStepCounter(0);  // a deactivated script's counter stays 0
  }
}

// A line of the run, logged or an alert's; a failure at the stack limit is counted.
void NoteLine(std::string line) {
  if (sLogged->size() >= kLoggedLines) return CutOff();
  const bool stackLimit = line.find(ScriptErrorText(kErrStackLimit)) != std::string::npos;
  sLogged->push_back(std::move(line));
  if (stackLimit && ++sStackLimitFailures >= kStackLimitFailures) CutOff(false);
}

// The headless port with its alerts among the run's lines instead of on standard error.
class RunUIPort : public HeadlessUIPort {
 public:
  int Alert(const AlertRequest& request) override {
    NoteLine("[ALERT] " + request.message + " " + request.detail);
    return 0;
  }
};

void CompileAndRun(const std::string& text, bool checkOnly, Outcome& outcome) {
  Owned<CCompiler> compiler(new CCompiler);
  compiler->mCheckOnly = checkOnly;
  compiler->mNoFileAccess = true;
  sRunning = compiler.get();
  CNameTable* table = new CNameTable(gScriptIntrinsics, "property");
  std::string error;
  compiler->Compile(text, table, error);
  outcome.results.push_back(error);
  if (!checkOnly && error.empty()) {
    for (std::int32_t i = 1; i <= table->Count(); ++i) {
      auto* handler = dynamic_cast<CHandler*>(table->IdentifierAt(i));
      if (!handler || !handler->mCompiler) continue;
      ScriptValue result;
      CallScriptHandler(handler, table, nullptr, &result);
      Str255 shown;
      result.Describe(shown);
      outcome.results.push_back(PStrToString(handler->mName) + " " + PStrToString(shown));
      outcome.stopped = outcome.stopped || (result.IsError() && result.payload.code == kErrUserBreak);
      result.Clear();
      // Every way out of a call gives back its frame, its depth, its nesting levels and its
      // operands: what one call leaves behind would stand in every later one.
      if (gFrameTop != -1 || compiler->mCallDepth != 0 || compiler->mNesting != 0 ||
          compiler->mRunOperands.Size() != 0)
        std::abort();
    }
  }
  table->DisposeAll();
  sRunning = nullptr;
}

Outcome Run(const std::string& text, bool fast) {
  ResetProcessState();
  InstallBuiltinFunctions();
  // As the program does at start: the handler built-ins ask the run time which handlers are
  // on the call stack before they free one (a handler may delete itself while it runs).
  InstallRunTimeHandlerServices();
  HeadlessFlag = true;
  MakeParser();
  InitScriptNameTables();
  sRunStart = std::chrono::steady_clock::now();
  sStopAsks = 0;
  sStackLimitFailures = 0;
  sCut = false;
  SetScriptStopRequest([] {
    if (++sStopAsks >= kStopAsks || std::chrono::steady_clock::now() - sRunStart >= kStopAskTime) CutOff();
    return true;
  });
  std::srand(1);  // Random answers the same sequence to both runs
  Outcome outcome;
  sLogged = &outcome.logged;
  // The lines are the run's own: none echoed on standard error.
  QuietFlag = true;
  MessageCallback = [](bool isError, const char* line) { NoteLine(std::string(isError ? "[ERROR] " : "") + line); };
  RunUIPort port;
  SetUIPort(&port);
  {
    StScriptFastPaths paths(fast);
    CompileAndRun(text, true, outcome);
    CompileAndRun(text, false, outcome);
  }
  SetUIPort(nullptr);
  MessageCallback = nullptr;
  sLogged = nullptr;
  DisposeScriptNameTables();
  DisposeParser();
  outcome.stopped = outcome.stopped || sCut;
  // A stop that ended a called handler is logged as its error while its caller goes on.
  for (const std::string& line : outcome.logged)
    outcome.stopped = outcome.stopped || line.find("user stopped script") != std::string::npos ||
                      line.find("User Break") != std::string::npos;
  return outcome;
}

// Built-ins whose answers change from call to call (the profile reports times).
bool CallsForChance(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* word : {"guid", "now", "time", "tick", "today", "clock", "date", "profile"})
    if (text.find(word) != std::string::npos) return true;
  return false;
}

void Differ(const std::vector<std::string>& fast, const std::vector<std::string>& general, const char* what) {
  std::fprintf(stderr, "the runs' %s differ\n", what);
  for (std::size_t i = 0; i < std::max(fast.size(), general.size()); ++i)
    std::fprintf(stderr, "  fast: %s\n  general: %s\n", i < fast.size() ? fast[i].c_str() : "-",
                 i < general.size() ? general[i].c_str() : "-");
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Outcome fast = Run(text, true);
  const Outcome general = Run(text, false);
  if (fast.stopped || general.stopped || CallsForChance(text)) return 0;
  if (fast.results != general.results) Differ(fast.results, general.results, "results");
  if (fast.logged != general.logged) Differ(fast.logged, general.logged, "logs");
  return 0;
}
