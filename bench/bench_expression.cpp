// Expression evaluation against Lua 5.4: a few typical expressions (arithmetic, text
// concatenation, a comparison chain with and/or, a date sum) are parsed once into an
// operand tree, compiled once (CExpressionCode) and evaluated a million times, releasing
// the evaluation's slots each time; the tree walk (CParser::EvaluateNode) runs the same
// trees for comparison. Lua loads the same expressions once (luaL_loadstring) and runs
// each with lua_pcall. Evaluations per second are printed for both after the runs,
// with their ratio (above 1: the expression language is faster). BV_BENCH_EVALUATIONS sets
// the count (the test suite's short run uses BV_BENCH_RECORDS as a small count).
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "bench/bench_support.h"
#include "foundation/dates.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "script/expression_code.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"

namespace {

const int kEvaluations = bench_support::CountFromEnvironment(
    "BV_BENCH_EVALUATIONS", bench_support::CountFromEnvironment("BV_BENCH_RECORDS", 1000000));

struct Expression {
  const char* name;
  const char* ours;  // the expression language
  const char* lua;   // the same in Lua (dates as seconds)
};

const Expression kExpressions[] = {
    {"arithmetic", "(x + 3) * 2 - y / 4", "return (x + 3) * 2 - y / 4"},
    {"text concatenation", "s + \"-\" + t", "return s .. '-' .. t"},
    {"comparison chain", "x > 1 & y < 10 | s = \"abc\"", "return (x > 1 and y < 10) or s == 'abc'"},
    {"date sum", "d + 30", "return d + 30 * 86400"},
};

// Evaluations per second by expression and engine, best run kept.
std::map<std::string, std::map<std::string, double>> gRates;

void Record(const char* expression, const char* engine, double evaluations, double seconds) {
  double& rate = gRates[expression][engine];
  rate = std::max(rate, evaluations / seconds);
}

double SecondsSince(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The names the expressions read: x, y, s, t, d.
CNameTable* MakeNames() {
  auto* names = new CNameTable(gNameTable, "bench");
  Str255 name;
  CToPStr("x", name);
  names->Insert(NewIdentifier(name, kValueNumber, 7.0));
  CToPStr("y", name);
  names->Insert(NewIdentifier(name, kValueNumber, 2.5));
  names->Insert(NewVariableWithText("s", "abc"));
  names->Insert(NewVariableWithText("t", "defgh"));
  CToPStr("d", name);
  names->Insert(NewIdentifier(name, kValueDate, static_cast<std::int32_t>(MakeDate(31, 1, 2024))));
  return names;
}

// The expression of state.range(0) evaluated by its code, or by the tree walk.
void RunExpression(benchmark::State& state, bool walk) {
  const Expression& expression = kExpressions[state.range(0)];
  CNameTable* names = MakeNames();
  CParser parser;
  parser.mBuildTree = true;
  ScriptValue root;
  if (!parser.ParseExpression(expression.ours, root, names)) state.SkipWithError("parse failed");
  parser.mBuildTree = false;
  parser.mOperandFloor = parser.mOperandCount;  // the tree stays; each evaluation is released
  {
    const CExpressionCode code(&root);  // held beside the tree, dropped before it
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < kEvaluations; ++i) {
        benchmark::DoNotOptimize(walk ? parser.EvaluateNode(&root) : code.Evaluate(&parser));
        parser.ReleaseOperands();
      }
      Record(expression.name, walk ? "walk" : "expressions", kEvaluations, SecondsSince(start));
    }
  }
  state.SetItemsProcessed(state.iterations() * kEvaluations);
  if (parser.mError) state.SkipWithError("evaluation failed");
  root.Clear();
  parser.mOperandFloor = 0;
  names->DisposeAll();
}

void BM_ExpressionLanguage(benchmark::State& state) { RunExpression(state, false); }
void BM_ExpressionWalk(benchmark::State& state) { RunExpression(state, true); }

void BM_Lua(benchmark::State& state) {
  const Expression& expression = kExpressions[state.range(0)];
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  lua_pushnumber(lua, 7.0);
  lua_setglobal(lua, "x");
  lua_pushnumber(lua, 2.5);
  lua_setglobal(lua, "y");
  lua_pushstring(lua, "abc");
  lua_setglobal(lua, "s");
  lua_pushstring(lua, "defgh");
  lua_setglobal(lua, "t");
  lua_pushnumber(lua, static_cast<double>(MakeDate(31, 1, 2024)));
  lua_setglobal(lua, "d");
  if (luaL_loadstring(lua, expression.lua) != LUA_OK) state.SkipWithError("lua load failed");
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kEvaluations; ++i) {
      lua_pushvalue(lua, -1);
      if (lua_pcall(lua, 0, 1, 0) != LUA_OK) {
        state.SkipWithError("lua run failed");
        break;
      }
      lua_pop(lua, 1);
    }
    Record(expression.name, "lua", kEvaluations, SecondsSince(start));
  }
  state.SetItemsProcessed(state.iterations() * kEvaluations);
  lua_close(lua);
}

BENCHMARK(BM_ExpressionLanguage)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpressionWalk)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);

void PrintRates() {
  std::printf("\n%-22s %18s %18s %18s %8s\n", "evaluations per second", "expressions", "walk", "lua", "ratio");
  for (const Expression& expression : kExpressions) {
    auto& rates = gRates[expression.name];
    const double ours = rates["expressions"];
    const double lua = rates["lua"];
    std::printf("%-22s %18.0f %18.0f %18.0f %8.2f\n", expression.name, ours, rates["walk"], lua,
                lua > 0 ? ours / lua : 0.0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  StartNumFormatter();
  MakeParser();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRates();
  DisposeParser();
  return 0;
}
