// Compiled scripts against Lua 5.4 on programs that exercise the language broadly: loops,
// handler calls and recursion, built-in calls, branches, numeric and text-keyed arrays,
// text functions, foreach over texts, arrays and a selection of the document's
// transactions with their fields. Each program is written the way each language is
// naturally written, as a handler "run(n)" and a Lua function run(n), both compiled once;
// ours run through CallScriptHandler, Lua's through lua_pcall. The two must give the same
// answer (the run fails otherwise). Each program is one benchmark (BM_Program/<i>) whose
// rounds run ours and then Lua, before the next program. Printed after the benchmarks: runs
// per processor second of both (at the median of each one's runs), their ratio (above 1:
// ours is faster), the geometric mean of the ratios and the worst. BV_BENCH_RECORDS sets n
// (the test suite's short run uses a small one), BV_BENCH_ROUNDS the rounds,
// BV_BENCH_ENGINE one engine alone ("scripts" or "lua").
//
// Instruction counts: run one program of one engine under callgrind with collection inside
// RunOurs and RunLua (bench/bench_script_callgrind.sh does it for every program).
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "bench/bench_shell.h"
#include "documents/document_open.h"
#include "foundation/app_flags.h"
#include "foundation/pstring.h"
#include "script/compiler/compiler.h"
#include "script/compiler/script_name_tables.h"
#include "script/compiler/script_runtime.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/operand_node.h"
#include "script/parser.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

const int kLength = bench_support::CountFromEnvironment("BV_BENCH_RECORDS", 200000);
// Transactions of the document the selection programs loop over.
const int kTransactions = std::max(100, std::min(2000, kLength / 100));

struct Program {
  const char* name;
  const char* ours;  // handler "run(n)"
  const char* lua;   // function run(n)
};

// Transactions of the books: a type, a name code, an amount in whole units and a reference.
struct Book {
  std::string type, name, ourRef;
  double gross;
};

Book BookEntry(int i) {
  static const char* const kTypes[] = {"SI", "PI", "JN", "SC", "SI"};
  return {kTypes[i % 5], "C" + std::to_string(i % 17), "R" + std::to_string(i), double(i * 37 % 1000 + 1)};
}

const Program kPrograms[] = {
    {"range sum",
     "on run(n)\n let s = 0\n foreach i in (1, n)\n  let s += i * 2\n endfor\n return s\nend\n",
     "function run(n) local s = 0 for i = 1, n do s = s + i * 2 end return s end"},
    {"while sum",
     "on run(n)\n let i = 0\n let s = 0\n while i < n\n  let i += 1\n  let s += i - 1\n endwhile\n return s\nend\n",
     "function run(n) local i, s = 0, 0 while i < n do i = i + 1 s = s + i - 1 end return s end"},
    {"text building",
     "on run(n)\n let t = \"\"\n foreach i in (1, n)\n  let t += \"x\"\n endfor\n return Length(t)\nend\n",
     "function run(n) local t = {} for i = 1, n do t[#t + 1] = 'x' end return #table.concat(t) end"},
    {"array fill and read",
     "on run(n)\n let a = CreateArray()\n foreach i in (1, n)\n  let a[i] = i\n endfor\n let s = 0\n"
     " foreach i in (1, n)\n  let s += a[i]\n endfor\n return s\nend\n",
     "function run(n) local a = {} for i = 1, n do a[i] = i end local s = 0 for i = 1, n do s = s + a[i] end "
     "return s end"},
    // Insertion sort of a reversed array of n / 200 numbers (the quadratic worst case).
    {"array sorting",
     "on run(n)\n let m = Int(n / 200)\n let a = CreateArray()\n foreach i in (1, m)\n  let a[i] = m - i\n endfor\n"
     " foreach i in (2, m)\n  let v = a[i]\n  let j = i - 1\n  while j >= 1 and a[j] > v\n   let a[j + 1] = a[j]\n"
     "   let j = j - 1\n  endwhile\n  let a[j + 1] = v\n endfor\n return a[1] + a[m]\nend\n",
     "function run(n) local m = n // 200 local a = {} for i = 1, m do a[i] = m - i end for i = 2, m do local v = a[i] "
     "local j = i - 1 while j >= 1 and a[j] > v do a[j + 1] = a[j] j = j - 1 end a[j + 1] = v end "
     "return a[1] + a[m] end"},
    // About 5 n calls.
    {"handler recursion",
     "on fib(k)\n if k < 2\n  return k\n endif\n return fib(k - 1) + fib(k - 2)\nend\n"
     "on run(n)\n let s = 0\n foreach r in (1, Int(n / 400))\n  let s += fib(15)\n endfor\n return s\nend\n",
     "local function fib(k) if k < 2 then return k end return fib(k - 1) + fib(k - 2) end "
     "function run(n) local s = 0 for r = 1, n // 400 do s = s + fib(15) end return s end"},
    {"handler calls",
     "on add(a, b)\n return a + b\nend\n"
     "on run(n)\n let s = 0\n foreach i in (1, n)\n  let s = add(s, i)\n endfor\n return s\nend\n",
     "local function add(a, b) return a + b end "
     "function run(n) local s = 0 for i = 1, n do s = add(s, i) end return s end"},
    {"built-in calls",
     "on run(n)\n let h = Int(n / 2)\n let s = 0\n foreach i in (1, n)\n  let s += Abs(h - i) + Max(i, h) + Int(i / 7)\n"
     " endfor\n return s\nend\n",
     "function run(n) local h = n // 2 local s = 0 for i = 1, n do s = s + math.abs(h - i) + math.max(i, h) + "
     "math.floor(i / 7) end return s end"},
    {"branches with Mod",
     "on run(n)\n let a = 0\n let b = 0\n let c = 0\n let d = 0\n foreach i in (1, n)\n  if Mod(i, 15) = 0\n"
     "   let a += 1\n  elseif Mod(i, 5) = 0\n   let b += 1\n  elseif Mod(i, 3) = 0\n   let c += 1\n  else\n"
     "   let d += i\n  endif\n endfor\n return a + b * 7 + c * 13 + d\nend\n",
     "function run(n) local a, b, c, d = 0, 0, 0, 0 for i = 1, n do if i % 15 == 0 then a = a + 1 "
     "elseif i % 5 == 0 then b = b + 1 elseif i % 3 == 0 then c = c + 1 else d = d + i end end "
     "return a + b * 7 + c * 13 + d end"},
    {"text-keyed array",
     "on run(n)\n let a = CreateArray()\n foreach i in (1, n)\n  let k = \"k\" + Mod(i, 500)\n  let a[k] += i\n endfor\n"
     " let s = 0\n foreach i in (0, 499)\n  let s += a[\"k\" + i]\n endfor\n return s\nend\n",
     "function run(n) local a = {} for i = 1, n do local k = 'k' .. (i % 500) a[k] = (a[k] or 0) + i end "
     "local s = 0 for i = 0, 499 do s = s + a['k' .. i] end return s end"},
    {"Upper and Length",
     "on run(n)\n let w = \"alpha beta gamma delta epsilon zeta\"\n let c = 0\n foreach i in (1, n)\n"
     "  let u = Upper(Mid(w, Mod(i, 20) + 1, 6))\n  let c += Length(u)\n  if u = \"GAMMA \"\n   let c += 100\n"
     "  endif\n endfor\n return c\nend\n",
     "function run(n) local w = 'alpha beta gamma delta epsilon zeta' local c = 0 for i = 1, n do "
     "local u = string.upper(string.sub(w, i % 20 + 1, i % 20 + 6)) c = c + #u "
     "if u == 'GAMMA ' then c = c + 100 end end return c end"},
    {"foreach over text",
     "on run(n)\n let list = \"\"\n foreach i in (1, 100)\n  let list += i + \",\"\n endfor\n let s = 0\n"
     " foreach r in (1, Int(n / 100))\n  foreach w in text list\n   let s += TextToNum(w)\n  endfor\n endfor\n"
     " return s\nend\n",
     "function run(n) local parts = {} for i = 1, 100 do parts[#parts + 1] = i .. ',' end "
     "local list = table.concat(parts) local s = 0 for r = 1, n // 100 do "
     "for w in string.gmatch(list, '[^,]+') do s = s + tonumber(w) end end return s end"},
    {"foreach over array",
     "on run(n)\n let a = CreateArray()\n foreach i in (1, 1000)\n  let a[i] = i * 3\n endfor\n let s = 0\n"
     " foreach r in (1, Int(n / 1000))\n  foreach k in array a\n   let s += a[k]\n  endfor\n endfor\n return s\nend\n",
     "function run(n) local a = {} for i = 1, 1000 do a[i] = i * 3 end local s = 0 for r = 1, n // 1000 do "
     "for k, v in pairs(a) do s = s + v end end return s end"},
    {"text compare and join",
     "on run(n)\n let c = 0\n foreach i in (1, n)\n  let t = \"item\" + Mod(i, 1000)\n  if t > \"item5\"\n"
     "   let c += 1\n  endif\n endfor\n return c\nend\n",
     "function run(n) local c = 0 for i = 1, n do local t = 'item' .. (i % 1000) if t > 'item5' then c = c + 1 end "
     "end return c end"},
    // m * m matrices in one array each, m the cube root of n.
    {"nested loops",
     "on run(n)\n let m = Int(Pow(n, 1 / 3)) + 1\n let a = CreateArray()\n let b = CreateArray()\n"
     " foreach i in (0, m * m - 1)\n  let a[i] = Mod(i, 7)\n  let b[i] = Mod(i, 5)\n endfor\n let s = 0\n"
     " foreach i in (0, m - 1)\n  foreach j in (0, m - 1)\n   let x = 0\n   foreach k in (0, m - 1)\n"
     "    let x += a[i * m + k] * b[k * m + j]\n   endfor\n   let s += x\n  endfor\n endfor\n return s\nend\n",
     "function run(n) local m = math.floor(n ^ (1 / 3)) + 1 local a, b = {}, {} for i = 0, m * m - 1 do "
     "a[i] = i % 7 b[i] = i % 5 end local s = 0 for i = 0, m - 1 do for j = 0, m - 1 do local x = 0 "
     "for k = 0, m - 1 do x = x + a[i * m + k] * b[k * m + j] end s = s + x end end return s end"},
    {"sieve",
     "on run(n)\n let f = CreateArray()\n foreach i in (1, n)\n  let f[i] = 0\n endfor\n let c = 0\n"
     " foreach i in (2, n)\n  if f[i] = 0\n   let c += 1\n   let j = i * i\n   while j <= n\n    let f[j] = 1\n"
     "    let j += i\n   endwhile\n  endif\n endfor\n return c\nend\n",
     "function run(n) local f = {} for i = 1, n do f[i] = 0 end local c = 0 for i = 2, n do if f[i] == 0 then "
     "c = c + 1 local j = i * i while j <= n do f[j] = 1 j = j + i end end end return c end"},
    // The books' transactions, n / 10 of them read in all.
    {"foreach over selection",
     "on run(n)\n let s = 0\n foreach r in (1, Int(n / 10 / CountOf) + 1)\n"
     "  foreach t in transaction CreateSelection(\"Transaction\", \"1\")\n   if t.Type = \"SI\"\n"
     "    let s += t.Gross\n   endif\n  endfor\n endfor\n return s\nend\n",
     "function run(n) local s = 0 for r = 1, n // 10 // CountOf + 1 do for _, t in ipairs(Books) do "
     "if t.Type == 'SI' then s = s + t.Gross end end end return s end"},
    {"record fields",
     "on run(n)\n let c = 0\n let s = 0\n foreach r in (1, Int(n / 10 / CountOf) + 1)\n"
     "  foreach t in transaction CreateSelection(\"Transaction\", \"1\")\n   if t.NameCode = \"C7\"\n"
     "    let c += 1\n   endif\n   let s += Length(t.OurRef) + t.Gross\n  endfor\n endfor\n return c * 100000 + s\nend\n",
     "function run(n) local c, s = 0, 0 for r = 1, n // 10 // CountOf + 1 do for _, t in ipairs(Books) do "
     "if t.NameCode == 'C7' then c = c + 1 end s = s + #t.OurRef + t.Gross end end return c * 100000 + s end"},
    // Arithmetic nested three deep over fractions, computed afresh at every step.
    {"nested arithmetic",
     "on run(n)\n let s = 0\n foreach i in (1, n)\n  let x = i * 0.5\n"
     "  let s += (x * x + 3 * x - 7) / (x + 1) - (x - 2) * (x + 3) / 4\n endfor\n return s\nend\n",
     "function run(n) local s = 0 for i = 1, n do local x = i * 0.5 "
     "s = s + ((x * x + 3 * x - 7) / (x + 1) - (x - 2) * (x + 3) / 4) end return s end"},
    // A count by a key joined from a text and two numbers, read back at once.
    {"text keys",
     "on run(n)\n let a = CreateArray()\n let c = 0\n foreach i in (1, n)\n"
     "  let k = \"name\" + Mod(i, 97) + \"-\" + Mod(i, 13)\n  let a[k] += 1\n  let c += a[k]\n endfor\n"
     " return c\nend\n",
     "function run(n) local a = {} local c = 0 for i = 1, n do local k = 'name' .. (i % 97) .. '-' .. (i % 13) "
     "a[k] = (a[k] or 0) + 1 c = c + a[k] end return c end"},
    // About 13,500 calls a round, the recursion 19 deep.
    {"Fibonacci",
     "on fib(k)\n if k < 3\n  return 1\n endif\n return fib(k - 1) + fib(k - 2)\nend\n"
     "on run(n)\n let s = 0\n foreach r in (1, Int(n / 20000) + 1)\n  let s += fib(20)\n endfor\n return s\nend\n",
     "local function fib(k) if k < 3 then return 1 end return fib(k - 1) + fib(k - 2) end "
     "function run(n) local s = 0 for r = 1, n // 20000 + 1 do s = s + fib(20) end return s end"},
    // Calls of three arguments with branches, one call's result the next one's argument.
    {"nested handler calls",
     "on clamp(x, low, high)\n if x < low\n  return low\n endif\n if x > high\n  return high\n endif\n"
     " return x\nend\n"
     "on square(x)\n return x * x\nend\n"
     "on run(n)\n let s = 0\n foreach i in (1, n)\n  let s += clamp(square(Mod(i, 50)), 100, 2000)\n endfor\n"
     " return s\nend\n",
     "local function clamp(x, low, high) if x < low then return low end if x > high then return high end "
     "return x end "
     "local function square(x) return x * x end "
     "function run(n) local s = 0 for i = 1, n do s = s + clamp(square(i % 50), 100, 2000) end return s end"},
    // A dictionary of n names, filled and then read back by name.
    {"dictionary",
     "on run(n)\n let d = CreateArray()\n foreach i in (1, n)\n  let d[\"key\" + i] = i\n endfor\n let s = 0\n"
     " foreach i in (1, n)\n  let s += d[\"key\" + i]\n endfor\n return s\nend\n",
     "function run(n) local d = {} for i = 1, n do d['key' .. i] = i end local s = 0 "
     "for i = 1, n do s = s + d['key' .. i] end return s end"},
    // Quicksort of n / 20 scrambled numbers in place, the array shared by the recursion.
    {"quicksort",
     "on qsort(a, lo, hi)\n if lo >= hi\n  return 0\n endif\n let p = a[Int((lo + hi) / 2)]\n let i = lo\n"
     " let j = hi\n while i <= j\n  while a[i] < p\n   let i += 1\n  endwhile\n  while a[j] > p\n   let j = j - 1\n"
     "  endwhile\n  if i <= j\n   let t = a[i]\n   let a[i] = a[j]\n   let a[j] = t\n   let i += 1\n   let j = j - 1\n"
     "  endif\n endwhile\n qsort(a, lo, j)\n qsort(a, i, hi)\n return 0\nend\n"
     "on run(n)\n let m = Int(n / 20)\n let a = CreateArray()\n foreach i in (1, m)\n  let a[i] = Mod(i * 7919, 10007)\n"
     " endfor\n qsort(a, 1, m)\n let s = 0\n foreach i in (2, m)\n  if a[i - 1] <= a[i]\n   let s += 1\n  endif\n"
     " endfor\n return s * 100000 + a[1] + a[m]\nend\n",
     "local function qsort(a, lo, hi) if lo >= hi then return 0 end local p = a[(lo + hi) // 2] local i, j = lo, hi "
     "while i <= j do while a[i] < p do i = i + 1 end while a[j] > p do j = j - 1 end "
     "if i <= j then a[i], a[j] = a[j], a[i] i = i + 1 j = j - 1 end end qsort(a, lo, j) qsort(a, i, hi) return 0 end "
     "function run(n) local m = n // 20 local a = {} for i = 1, m do a[i] = i * 7919 % 10007 end qsort(a, 1, m) "
     "local s = 0 for i = 2, m do if a[i - 1] <= a[i] then s = s + 1 end end return s * 100000 + a[1] + a[m] end"},
    // Euclid's greatest common divisor by recursion, of n / 4 pairs.
    {"greatest common divisor",
     "on gcd(a, b)\n if b = 0\n  return a\n endif\n return gcd(b, Mod(a, b))\nend\n"
     "on run(n)\n let s = 0\n foreach i in (1, Int(n / 4))\n  let s += gcd(i * 7 + 3, 1000 + Mod(i, 97))\n endfor\n"
     " return s\nend\n",
     "local function gcd(a, b) if b == 0 then return a end return gcd(b, a % b) end "
     "function run(n) local s = 0 for i = 1, n // 4 do s = s + gcd(i * 7 + 3, 1000 + i % 97) end return s end"},
    // Each of ten words counted into a dictionary by name, n / 10 times, then read back.
    {"word counts",
     "on run(n)\n let words = \"apple,pear,plum,fig,kiwi,lime,date,sloe,yuzu,quince\"\n let counts = CreateArray()\n"
     " foreach r in (1, Int(n / 10))\n  foreach w in text words\n   let counts[w] += r\n  endfor\n endfor\n"
     " let s = 0\n foreach k in array counts\n  let s += counts[k] * Length(k)\n endfor\n return s\nend\n",
     "function run(n) local words = 'apple,pear,plum,fig,kiwi,lime,date,sloe,yuzu,quince' local counts = {} "
     "for r = 1, n // 10 do for w in string.gmatch(words, '[^,]+') do counts[w] = (counts[w] or 0) + r end end "
     "local s = 0 for k, v in pairs(counts) do s = s + v * #k end return s end"},
    // A line of text joined from literals, numbers and a built-in's result, n / 4 of them.
    {"line building",
     "on run(n)\n let total = 0\n foreach i in (1, Int(n / 4))\n"
     "  let line = \"INV\" + Mod(i, 1000) + \" \" + Upper(\"net\") + \":\" + i * 3\n  let total += Length(line)\n"
     " endfor\n return total\nend\n",
     "function run(n) local total = 0 for i = 1, n // 4 do "
     "local line = 'INV' .. (i % 1000) .. ' ' .. string.upper('net') .. ':' .. (i * 3) total = total + #line end "
     "return total end"},
    // The books' transactions totalled by their type into a dictionary, n / 10 read in all.
    {"totals by type",
     "on run(n)\n let totals = CreateArray()\n foreach r in (1, Int(n / 10 / CountOf) + 1)\n"
     "  foreach t in transaction CreateSelection(\"Transaction\", \"1\")\n   let totals[t.Type] += t.Gross\n"
     "  endfor\n endfor\n return totals[\"SI\"] * 3 + totals[\"PI\"] * 2 + totals[\"JN\"]\nend\n",
     "function run(n) local totals = {} for r = 1, n // 10 // CountOf + 1 do for _, t in ipairs(Books) do "
     "totals[t.Type] = (totals[t.Type] or 0) + t.Gross end end "
     "return totals['SI'] * 3 + totals['PI'] * 2 + totals['JN'] end"},
};
constexpr int kProgramCount = int(sizeof kPrograms / sizeof kPrograms[0]);

// Processor seconds of each run, by program and engine.
std::map<std::string, std::map<std::string, std::vector<double>>> gRuns;
// The last answer of each program by engine: both engines must agree.
std::map<std::string, std::map<std::string, double>> gAnswers;

void Record(const char* program, const char* engine, double seconds) { gRuns[program][engine].push_back(seconds); }

// Runs per second at the median of the runs' times; 0 without runs.
double MedianRate(const std::vector<double>& seconds) {
  const double median = bench_support::Median(seconds);
  return median > 0 ? 1 / median : 0;
}

// Processor time of the process: on a shared machine wall time counts the other programs'
// load too, unevenly between the two engines.
double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One run of each engine; out of line, so that callgrind can collect inside them alone.
[[gnu::noinline]] void RunOurs(CHandler* handler, CNameTable* table, ParameterArray* arguments, ScriptValue* result) {
  CallScriptHandler(handler, table, arguments, result);
}
[[gnu::noinline]] int RunLua(lua_State* lua) { return lua_pcall(lua, 1, 1, 0); }

// The document with the books' transactions, made once by the first program that needs it.
bool MakeBooks() {
  static const bool made = [] {
    const std::string path = bench_support::Folder() + "/Books.brantovale";
    if (!NewDocument(path.c_str(), bench_support::CommandLineOpen()).opened) return false;
    const std::int16_t period = CPeriods::Installed()->Current();
    posting_books::AddAccount("1000", "BK");
    StSessionTransaction transaction(kTransAddRecord);
    for (int i = 0; i < kTransactions; ++i) {
      const Book entry = BookEntry(i);
      posting_books::STransaction spec;
      spec.type = entry.type;
      spec.ourRef = entry.ourRef;
      spec.name = entry.name;
      spec.gross = entry.gross;
      spec.period = period;
      if (posting_books::AddTransaction(spec) == 0) return false;
    }
    return true;
  }();
  return made;
}

// Ours compiled once for a program: run by Run, disposed with the object.
class OurProgram {
 public:
  explicit OurProgram(const Program& program) : mProgram(program) {
    mTable->Insert(NewIdentifier(PStrConstant("CountOf"), kValueNumber, double(kTransactions)));
    mCompiler->Compile(program.ours, mTable, mError);
    mHandler = dynamic_cast<CHandler*>(CNameTable::Lookup(mTable, PStrConstant("run"), 1));
    if (mError.empty() && !mHandler) mError = "no handler run";
  }
  ~OurProgram() {
    mTable->DisposeAll();
    mCompiler->Dispose();
  }
  OurProgram(const OurProgram&) = delete;
  OurProgram& operator=(const OurProgram&) = delete;

  // Empty when compiled, else why not.
  const std::string& Error() const { return mError; }
  // One run, its processor time recorded; false when it gave no number.
  bool Run() {
    ScriptValue length;
    length.SetNumber(kLength);
    ParameterArray arguments;
    arguments.values.push_back(&length);
    ScriptValue result;
    const double start = CpuSeconds();
    RunOurs(mHandler, mTable, &arguments, &result);
    Record(mProgram.name, "scripts", CpuSeconds() - start);
    const bool number = result.kind == kValueNumber;
    if (!number) {
      Str255 text;
      result.Describe(text);
      std::fprintf(stderr, "%s: the run gave %s\n", mProgram.name, PStrToString(text).c_str());
    }
    gAnswers[mProgram.name]["scripts"] = number ? result.payload.number : -1;
    result.Clear();
    return number;
  }

 private:
  const Program& mProgram;
  CCompiler* mCompiler = new CCompiler;
  // With the count of the books' transactions, which the selection programs divide by.
  CNameTable* mTable = new CNameTable(gScriptIntrinsics, "property");
  CHandler* mHandler = nullptr;
  std::string mError;
};

// Lua's state with the program loaded and the books as a list of records.
class LuaProgram {
 public:
  explicit LuaProgram(const Program& program) : mProgram(program) {
    luaL_openlibs(mLua);
    lua_pushinteger(mLua, kTransactions);
    lua_setglobal(mLua, "CountOf");
    lua_createtable(mLua, kTransactions, 0);
    for (int i = 0; i < kTransactions; ++i) {
      const Book entry = BookEntry(i);
      lua_createtable(mLua, 0, 4);
      lua_pushstring(mLua, entry.type.c_str());
      lua_setfield(mLua, -2, "Type");
      lua_pushstring(mLua, entry.name.c_str());
      lua_setfield(mLua, -2, "NameCode");
      lua_pushstring(mLua, entry.ourRef.c_str());
      lua_setfield(mLua, -2, "OurRef");
      lua_pushnumber(mLua, entry.gross);
      lua_setfield(mLua, -2, "Gross");
      lua_rawseti(mLua, -2, i + 1);
    }
    lua_setglobal(mLua, "Books");
    if (luaL_dostring(mLua, program.lua) != LUA_OK) mError = lua_tostring(mLua, -1);
  }
  ~LuaProgram() { lua_close(mLua); }
  LuaProgram(const LuaProgram&) = delete;
  LuaProgram& operator=(const LuaProgram&) = delete;

  const std::string& Error() const { return mError; }
  // One run, its processor time recorded; false on an error (kept in Error).
  bool Run() {
    lua_getglobal(mLua, "run");
    lua_pushinteger(mLua, kLength);
    const double start = CpuSeconds();
    if (RunLua(mLua) != LUA_OK) {
      mError = lua_tostring(mLua, -1);
      return false;
    }
    Record(mProgram.name, "lua", CpuSeconds() - start);
    gAnswers[mProgram.name]["lua"] = lua_tonumber(mLua, -1);
    lua_pop(mLua, 1);
    return true;
  }

 private:
  const Program& mProgram;
  lua_State* mLua = luaL_newstate();
  std::string mError;
};

// Which engines a benchmark runs (BV_BENCH_ENGINE: "scripts" or "lua" for one alone, as
// the instruction counts want; both by default).
struct Engines {
  bool ours, lua;
};
Engines EnginesFromEnvironment() {
  const char* only = std::getenv("BV_BENCH_ENGINE");
  const std::string engine = only ? only : "";
  return {engine != "lua", engine != "scripts"};
}

// A program's runs, ours and Lua's taking turns: each round runs ours and then Lua, so
// that the two sample the machine alike. A shared machine's speed moves by half and more
// over seconds (other processes on the processor, the host's clocks); with every round of
// one engine before every round of the other, one such change made a single run's ratio
// a half or a double of the next one's.
void BM_Program(benchmark::State& state) {
  const Program& program = kPrograms[state.range(0)];
  const Engines engines = EnginesFromEnvironment();
  if (engines.ours && !MakeBooks()) return bench_support::Wrong(state, "the books could not be made");
  std::unique_ptr<OurProgram> ours(engines.ours ? new OurProgram(program) : nullptr);
  std::unique_ptr<LuaProgram> lua(engines.lua ? new LuaProgram(program) : nullptr);
  if (ours && !ours->Error().empty()) return state.SkipWithError(ours->Error().c_str());
  if (lua && !lua->Error().empty()) return state.SkipWithError(lua->Error().c_str());
  for (auto _ : state) {
    if (ours && !ours->Run()) return state.SkipWithError("run failed");
    if (lua && !lua->Run()) return state.SkipWithError(lua->Error().c_str());
  }
}

// Each program's rounds of both engines, before the next program. BV_BENCH_ROUNDS sets the
// rounds (three by default; the ratio is of medians).
void RegisterPrograms() {
  const int rounds = bench_support::CountFromEnvironment("BV_BENCH_ROUNDS", 3);
  for (int i = 0; i < kProgramCount; ++i)
    benchmark::RegisterBenchmark("BM_Program", BM_Program)->Arg(i)->Iterations(rounds)->Unit(benchmark::kMillisecond);
}

// Prints the rates, ratios, their geometric mean and the worst; false when the engines
// answered a program differently.
bool PrintRates() {
  bool agree = true;
  std::printf("\n%-24s %14s %14s %8s   (medians)\n", "runs per cpu second", "scripts", "lua", "ratio");
  double logSum = 0;
  int count = 0;
  double worst = 0;
  const char* worstName = "";
  for (const Program& program : kPrograms) {
    auto& runs = gRuns[program.name];
    const double ours = MedianRate(runs["scripts"]);
    const double lua = MedianRate(runs["lua"]);
    if (ours <= 0 || lua <= 0) continue;
    const double ratio = ours / lua;
    std::printf("%-24s %14.2f %14.2f %8.3f\n", program.name, ours, lua, ratio);
    logSum += std::log(ratio);
    ++count;
    if (count == 1 || ratio < worst) {
      worst = ratio;
      worstName = program.name;
    }
    auto& answers = gAnswers[program.name];
    if (answers.count("scripts") && answers.count("lua") && answers["scripts"] != answers["lua"]) {
      std::printf("%-24s answers differ: %.17g (scripts), %.17g (lua)\n", program.name, answers["scripts"],
                  answers["lua"]);
      agree = false;
    }
  }
  if (count > 0)
    std::printf("%d programs, n = %d: geometric mean %.3f, worst %.3f (%s)\n", count, kLength,
                std::exp(logSum / count), worst, worstName);
  return agree;
}

}  // namespace

int main(int argc, char** argv) {
  bench_support::PrivateFolders folders;
  bench_support::Folder() = folders.Root();
  InstallProgramServices();
  HeadlessFlag = true;
  LaunchOptions options;
  options.windowless = options.QuietFlag = true;
  CShellApp app(options, stdin, stdout, stderr);
  app.IApplication();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RegisterPrograms();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const bool agree = PrintRates();
  CloseDocument(false);
  return agree && !bench_support::WrongRun() ? 0 : 1;
}
