// Compiled scripts against Lua 5.4: loop-heavy handlers (a sum over a range, a sum in a
// while loop, text building, filling and reading an array, sorting an array) are compiled
// once and run through CallScriptHandler; Lua loads the same programs once and runs them
// with lua_pcall. Runs per processor second are printed for both after the benchmarks,
// with their ratio (above 1: the script language is faster), and the run fails when the
// two engines answer a program differently. BV_BENCH_RECORDS sets the loop length (the
// test suite's short run uses a small one).
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

#include "bench/bench_support.h"
#include "foundation/app_flags.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "script/builtins/builtin_table.h"
#include "script/compiler/compiler.h"
#include "script/compiler/script_name_tables.h"
#include "script/compiler/script_runtime.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"

namespace {

const int kLength = bench_support::CountFromEnvironment("BV_BENCH_RECORDS", 200000);

struct Program {
  const char* name;
  const char* ours;  // handler "run(n)"
  const char* lua;   // function run(n)
};

const Program kPrograms[] = {
    {"range sum", "on run(n)\n let s = 0\n foreach i in (1, n)\n  let s += i * 2\n endfor\n return s\nend\n",
     "function run(n) local s = 0 for i = 1, n do s = s + i * 2 end return s end"},
    {"while sum", "on run(n)\n let i = 0\n let s = 0\n while i < n\n  let i += 1\n  let s += i - 1\n endwhile\n"
                  " return s\nend\n",
     "function run(n) local i, s = 0, 0 while i < n do i = i + 1 s = s + i - 1 end return s end"},
    {"text building", "on run(n)\n let t = \"\"\n foreach i in (1, n)\n  let t += \"x\"\n endfor\n return Length(t)\nend\n",
     "function run(n) local t = {} for i = 1, n do t[#t + 1] = 'x' end return #table.concat(t) end"},
    {"array fill and read", "on run(n)\n let a = CreateArray()\n foreach i in (1, n)\n  let a[i] = i\n endfor\n"
                            " let s = 0\n foreach i in (1, n)\n  let s += a[i]\n endfor\n return s\nend\n",
     "function run(n) local a = {} for i = 1, n do a[i] = i end local s = 0 for i = 1, n do s = s + a[i] end return s end"},
    // Insertion sort of a reversed array of n / 200 numbers (the quadratic worst case).
    {"array sorting", "on run(n)\n let m = Int(n / 200)\n let a = CreateArray()\n foreach i in (1, m)\n  let a[i] = m - i\n"
                      " endfor\n foreach i in (2, m)\n  let v = a[i]\n  let j = i - 1\n  while j >= 1 and a[j] > v\n"
                      "   let a[j + 1] = a[j]\n   let j = j - 1\n  endwhile\n  let a[j + 1] = v\n endfor\n"
                      " return a[1] + a[m]\nend\n",
     "function run(n) local m = n // 200 local a = {} for i = 1, m do a[i] = m - i end for i = 2, m do local v = a[i] "
     "local j = i - 1 while j >= 1 and a[j] > v do a[j + 1] = a[j] j = j - 1 end a[j + 1] = v end return a[1] + a[m] end"},
};

std::map<std::string, std::map<std::string, double>> gRates;
// The last answer of each program by engine: both engines must agree.
std::map<std::string, std::map<std::string, double>> gAnswers;

void Record(const char* program, const char* engine, double seconds) {
  double& rate = gRates[program][engine];
  rate = std::max(rate, 1 / seconds);
}

// Processor time of the process: on a shared machine wall time counts the other programs'
// load too, unevenly between the two engines.
double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double SecondsSince(double since) {
  return CpuSeconds() - since;
}

void BM_Script(benchmark::State& state) {
  const Program& program = kPrograms[state.range(0)];
  auto* compiler = new CCompiler;
  auto* table = new CNameTable(gScriptIntrinsics, "property");
  std::string error;
  compiler->Compile(program.ours, table, error);
  auto* handler = dynamic_cast<CHandler*>(CNameTable::Lookup(table, PStrConstant("run"), 1));
  if (!error.empty() || !handler) state.SkipWithError(error.c_str());
  for (auto _ : state) {
    if (!handler) break;
    ScriptValue length;
    length.SetNumber(kLength);
    ParameterArray arguments;
    arguments.values.push_back(&length);
    ScriptValue result;
    const double start = CpuSeconds();
    CallScriptHandler(handler, table, &arguments, &result);
    Record(program.name, "scripts", SecondsSince(start));
    if (result.kind != kValueNumber) state.SkipWithError("run failed");
    gAnswers[program.name]["scripts"] = result.kind == kValueNumber ? result.payload.number : -1;
    result.Clear();
  }
  table->DisposeAll();
  compiler->Dispose();
}

void BM_Lua(benchmark::State& state) {
  const Program& program = kPrograms[state.range(0)];
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  if (luaL_dostring(lua, program.lua) != LUA_OK) state.SkipWithError("lua load failed");
  for (auto _ : state) {
    lua_getglobal(lua, "run");
    lua_pushinteger(lua, kLength);
    const double start = CpuSeconds();
    if (lua_pcall(lua, 1, 1, 0) != LUA_OK) {
      state.SkipWithError("lua run failed");
      break;
    }
    Record(program.name, "lua", SecondsSince(start));
    gAnswers[program.name]["lua"] = lua_tonumber(lua, -1);
    lua_pop(lua, 1);
  }
  lua_close(lua);
}

BENCHMARK(BM_Script)->DenseRange(0, 4)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua)->DenseRange(0, 4)->Iterations(3)->Unit(benchmark::kMillisecond);

// Prints the rates and ratios; false when the engines answered a program differently.
bool PrintRates() {
  bool agree = true;
  std::printf("\n%-22s %14s %14s %8s\n", "runs per cpu second", "scripts", "lua", "ratio");
  for (const Program& program : kPrograms) {
    auto& rates = gRates[program.name];
    const double ours = rates["scripts"];
    const double lua = rates["lua"];
    std::printf("%-22s %14.2f %14.2f %8.3f\n", program.name, ours, lua, lua > 0 ? ours / lua : 0.0);
    auto& answers = gAnswers[program.name];
    if (answers.count("scripts") && answers.count("lua") && answers["scripts"] != answers["lua"]) {
      std::printf("%-22s answers differ: %.17g (scripts), %.17g (lua)\n", program.name, answers["scripts"],
                  answers["lua"]);
      agree = false;
    }
  }
  return agree;
}

}  // namespace

int main(int argc, char** argv) {
  StartNumFormatter();
  InstallBuiltinFunctions();
  HeadlessFlag = true;
  MakeParser();
  InitScriptNameTables();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const bool agree = PrintRates();
  DisposeScriptNameTables();
  DisposeParser();
  return agree ? 0 : 1;
}
