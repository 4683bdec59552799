#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/dates.h"
#include "foundation/process_state.h"
#include "records/privileges.h"
#include "script/compact_elements.h"
#include "script/compiler/compiled_call.h"
#include "script/compiler/compiler_test_util.h"
#include "script/fast_paths.h"
#include "script/record_evaluation.h"
#include "script/text_handle_pool.h"

namespace {

using script_test::LoggedErrors;
using script_test::ScriptTest;

// A corpus of small scripts: the handler "main" of each, called with no arguments, and the
// result it must give.
struct RunCase {
  const char* name;
  const char* source;
  const char* result;
};

void PrintTo(const RunCase& c, std::ostream* out) { *out << c.name; }

class ScriptCorpusTest : public ScriptTest, public testing::WithParamInterface<RunCase> {};

// Built-ins that read, set, replace and remove the caller's locals by name, and define and
// remove the script's names (below).
void InstallLocalBuiltins();

TEST_P(ScriptCorpusTest, GivesItsResult) {
  InstallLocalBuiltins();
  ASSERT_EQ(Compile(GetParam().source), "");
  EXPECT_EQ(Call("main"), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, ScriptCorpusTest,
    testing::Values(
        RunCase{"while_sum", "on main\n let i = 0\n let s = 0\n while i < 100\n  let i += 1\n  let s += i\n endwhile\n"
                             " return s\nend\n", "5050"},
        RunCase{"range", "on main\n let t = \"\"\n foreach i in (1, 3)\n  let t += i\n endfor\n return t\nend\n", "123"},
        RunCase{"range_step", "on main\n let t = \"\"\n foreach i in (10, 1, -3)\n  let t += i\n endfor\n return t\nend\n",
                "10741"},
        RunCase{"text_items", "on main\n let t = \"\"\n foreach w in text \"a,b,c\"\n  let t += w + \"|\"\n endfor\n"
                              " return t\nend\n", "a|b|c|"},
        RunCase{"array_keys", "on main\n let a = CreateArray(\"x\", 1, \"y\", 2)\n let t = \"\"\n foreach k in array a\n"
                              "  let t += k + a[k]\n endfor\n return t\nend\n", "x1y2"},
        RunCase{"if_chain", "on kind(n)\n if n < 0\n  return \"neg\"\n elseif n = 0\n  return \"zero\"\n elseif n < 10\n"
                            "  return \"small\"\n else\n  return \"big\"\n endif\nend\n"
                            "on main\n return kind(-1) + kind(0) + kind(5) + kind(50)\nend\n", "negzerosmallbig"},
        RunCase{"break_continue", "on main\n let t = \"\"\n foreach i in (1, 10)\n  if i = 3\n   continue\n  endif\n"
                                  "  if i = 6\n   break\n  endif\n  let t += i\n endfor\n return t\nend\n", "1245"},
        RunCase{"nested_loops", "on main\n let s = 0\n foreach i in (1, 3)\n  foreach j in (1, 3)\n   let s += i * j\n"
                                "  endfor\n endfor\n return s\nend\n", "36"},
        RunCase{"loop_name_again", "on main\n let s = 0\n foreach i in (1, 2)\n  let s += i\n endfor\n"
                                   " foreach i in (5, 6)\n  let s += i\n endfor\n return s\nend\n", "14"},
        RunCase{"recursion", "on fact(n)\n if n <= 1\n  return 1\n endif\n return n * fact(n - 1)\nend\n"
                             "on main\n return fact(10)\nend\n", "3628800"},
        RunCase{"no_return", "on g\n let x = 5\nend\non main\n return g()\nend\n", "1"},
        RunCase{"bare_return", "on g\n return\nend\non main\n return g()\nend\n", "1"},
        RunCase{"element_assign", "on main\n let a = CreateArray()\n let a[\"k\"] = 5\n let a[\"k\"] += 2\n return a[\"k\"]\nend\n",
                "7"},
        RunCase{"nan_is_true", "on main\n if Sqrt(-1)\n  return \"true\"\n endif\n return \"false\"\nend\n", "true"},
        RunCase{"text_zero_is_false", "on main\n if \"0\"\n  return \"true\"\n endif\n return \"false\"\nend\n", "false"},
        RunCase{"let_over_builtin", "on main\n let Upper = 3\n return Upper\nend\n", "3"},
        RunCase{"property_assign", "property p = 1\non bump\n let p += 10\nend\non main\n bump()\n bump()\n return p\nend\n",
                "21"},
        RunCase{"do_call", "property p = 0\non set\n let p = 9\nend\non main\n do set()\n return p\nend\n", "9"},
        // Arithmetic on variables that hold numbers is computed on the spot: the same
        // tolerance, NaN, short-circuit and fall-back rules as the evaluator's.
        RunCase{"numbers_within_tolerance", "on main\n let a = 1\n let b = 1.00001\n if a = b\n  return \"eq\"\n endif\n"
                                            " return \"ne\"\nend\n", "eq"},
        RunCase{"nan_variable_is_true", "on main\n let x = Sqrt(-1)\n if x\n  return \"true\"\n endif\n"
                                        " return \"false\"\nend\n", "true"},
        RunCase{"and_or_numbers", "on main\n let a = 2\n let b = 5\n let z = 0\n"
                                  " return (a and b) + (z or b) * 10 + (a or b) * 100 + (z and b) * 1000\nend\n", "155"},
        RunCase{"text_variable_joins", "on main\n let t = \"4\"\n let n = 2\n return t + n\nend\n", "42"},
        RunCase{"divide_by_zero", "on main\n let z = 0\n let x = 1 / z\n if x > 1000000\n  return \"inf\"\n endif\n"
                                  " return x\nend\n", "inf"},
        RunCase{"negation", "on main\n let x = 3\n return -x * 2\nend\n", "-6"},
        RunCase{"text_constant_appended", "on main\n let t = \"a\"\n let n = 5\n foreach i in (1, 3)\n  let t += \"xy\"\n"
                                          " endfor\n let n += \"z\"\n return t + n\nend\n", "axyxyxy5z"},
        // A variable's text on the right of "+" is read before the left side runs.
        RunCase{"right_text_before_left_call", "property p = \"a\"\non f\n let p = \"b\"\n return \"x\"\nend\n"
                                               "on main\n return f() + p\nend\n", "xa"},
        RunCase{"texts_joined_in_place", "on main\n let s = \"ab\"\n let t = \"-\"\n let u = s + t + \"c\" + 1\n"
                                         " return u + s + t\nend\n", "ab-c1ab-"},
        // The error leaves the half-computed texts of the statement behind it, released.
        RunCase{"error_inside_an_expression", "on main\n let n = 5\n return n[1] + (\"abc\" + \"d\")\nend\n",
                "error 40"},
        // Number subscripts: keys in order whichever way they were made, a fraction cut
        // toward zero, a text of the padded key naming the same element.
        RunCase{"array_number_keys_in_order",
                "on main\n let a = CreateArray()\n foreach i in (10, 1, -3)\n  let a[i] = i * 2\n endfor\n"
                " let a[-2] = 5\n let a[0.5] = 9\n let a[\"00000000000004\"] = 44\n let t = \"\"\n"
                " foreach k in array a\n  let t += k\n  let t += \"=\"\n  let t += a[k]\n  let t += \",\"\n endfor\n"
                " return t\nend\n",
                "-2=5,0=9,1=2,4=44,7=14,10=20,"},
        RunCase{"array_holes_left_by_deletion",
                "on main\n let a = CreateArray()\n foreach i in (1, 100)\n  let a[i] = i\n endfor\n"
                " foreach i in (1, 100, 2)\n  let d = DeleteElement(a, i)\n endfor\n let s = 0\n"
                " foreach k in array a\n  let s += a[k]\n endfor\n"
                " return CountElements(a) * 100000 + s + ElementExists(a, 3) * 10 + ElementExists(a, 4)\nend\n",
                "5002551"},
        RunCase{"array_insertion_sort",
                "on main\n let m = 30\n let a = CreateArray()\n foreach i in (1, m)\n  let a[i] = m - i\n endfor\n"
                " foreach i in (2, m)\n  let v = a[i]\n  let j = i - 1\n  while j >= 1 and a[j] > v\n"
                "   let a[j + 1] = a[j]\n   let j = j - 1\n  endwhile\n  let a[j + 1] = v\n endfor\n"
                " let bad = 0\n foreach i in (1, m - 1)\n  if a[i] > a[i + 1]\n   let bad += 1\n  endif\n endfor\n"
                " return bad * 1000000 + CountElements(a) * 10000 + a[1] + a[m] * 100\nend\n",
                "302900"},
        // Each arithmetic operator and relation of locals and literals in its own step: within
        // the tolerance, on a local that stops holding a number, a divisor of zero.
        RunCase{"shaped_operators_and_loop_tests",
                "on main\n let x = 7\n let y = 2\n let s = 0\n let s += x + y\n let s += x - 2\n let s += 3 * y\n"
                " let s += x / y\n let s = s * 2\n let s = 1 - s\n let s = s / 0.5\n let i = 0\n while i < 5\n"
                "  let i += 1\n endwhile\n let j = 10\n while j > i\n  let j = j - 1\n endwhile\n let k = 0\n"
                " while 3 >= k\n  let k += 1\n endwhile\n while k <> 8\n  let k += 2\n endwhile\n while k <= 10\n"
                "  let k += 1\n endwhile\n let m = 0\n while m = 0\n  let m = 1\n endwhile\n while 1 > m\n  let m = 5\n"
                " endwhile\n while 6 <> m\n  let m += 1\n endwhile\n while m >= k\n  let m = m / 0\n endwhile\n"
                " let e = 0\n while e < 1\n  let e += 0.99995\n endwhile\n let w = 3\n while w < 5\n  let w = \"9\"\n"
                " endwhile\n let z = 0\n let z = y / z\n"
                " return s + \",\" + i + \",\" + j + \",\" + k + \",\" + m + \",\" + e + \",\" + w + \",\" + (z > 1)\nend\n",
                "-92,5,5,11,6,0.99995,9,1"},
        // A loop's jump back to a test of any other kind goes on past the test's poll.
        RunCase{"jumps_back_to_other_tests",
                "on main\n let t = \"\"\n let i = 0\n while i < 9 and Mod(i, 7) <> 6\n  let i += 1\n  if i = 2\n"
                "   continue\n  endif\n  let t += i\n endwhile\n foreach w in text \"a,b,c\"\n  if w = \"b\"\n   continue\n"
                "  endif\n  let t += w\n endfor\n let a = CreateArray(\"x\", 1, \"y\", 2)\n foreach k in array a\n"
                "  let t += k\n endfor\n let n = 3\n while n\n  let n = n - 1\n endwhile\n return t + n\nend\n",
                "13456acxy0"},
        // "let local = array[index]" in place, on a compact array, one whose table is made, a
        // missing element, an index that is no number and a local that holds none.
        RunCase{"element_read_into_a_local",
                "on main\n let a = CreateArray()\n foreach i in (1, 4)\n  let a[i] = i * 10\n endfor\n let s = 0\n"
                " foreach i in (1, 5)\n  let s += a[i]\n endfor\n let n = CountElements(a)\n let t = \"x\"\n"
                " let t += a[2]\n let k = \"3\"\n let s += a[k]\n foreach e in array a\n  let s += a[e]\n endfor\n"
                " let v = a[1.5]\n let v += a[4]\n return s + \",\" + n + \",\" + t + \",\" + v + \",\" + CountElements(a)\nend\n",
                "200,5,x20,50,6"},
        RunCase{"element_read_makes_it", "on main\n let a = CreateArray()\n let s = 0\n let s += a[3]\n"
                                         " return CountElements(a) * 10 + s\nend\n", "10"},
        // An array as a number is 1 in every operation that converts it, never its address,
        // and two arrays compare as themselves; a text index names its own element and a
        // read past the end makes one.
        RunCase{"array_as_a_number",
                "on main\n let a = CreateArray()\n foreach i in (1, 6)\n  let a[i] = i\n endfor\n let k = \"2\"\n"
                " let x = a[k]\n let t = \"\"\n let t += a[1] + a + a[8]\n let s = 0\n let s += a\n let m = a * 3\n"
                " let n = -a\n if a\n  let s += 10\n endif\n let c = CreateArray()\n"
                " return t + \",\" + s + \",\" + m + \",\" + n + \",\" + (not a) + \",\" + x + \",\" + CountElements(a)"
                " + \",\" + (a = a) + (a = c) + (a <> c) + (a = 1)\nend\n",
                "2,11,3,-1,0,0,8,1011"}));

TEST_F(ScriptTest, AMissingArgumentIsAHandleOfZeroAndExtraOnesAreDropped) {
  ASSERT_EQ(Compile("on g(a, b)\n return Concat(TypeOf(b), \":\", b)\nend\n"), "");
  ScriptValue handle;
  handle.SetHandle(0);
  const std::string missing = Call("g", {Number(1)});
  EXPECT_EQ(missing, Call("g", {Number(1), handle.Bits()}));
  EXPECT_NE(missing, Call("g", {Number(1), Number(0)}));
  EXPECT_EQ(Call("g", {Number(1), Number(2), Number(3)}), Call("g", {Number(1), Number(2)}));
}

TEST_F(ScriptTest, CompiledCodeOutlivesTheIdentifiersItWasCompiledAgainst) {
  // Redefining a global disposes the identifier the handler was compiled against; the
  // handler goes on by the name (no read of the freed identifier).
  gNameTable->Insert(NewIdentifier(PStrConstant("Outlived"), kValueNumber, 1.0));
  ASSERT_EQ(Compile("on main\n let q = Outlived\n foreach i in (1, 2)\n  let q += Outlived\n endfor\n"
                    " return q\nend\n"), "");
  EXPECT_EQ(Call("main"), "3");
  gNameTable->Insert(NewIdentifier(PStrConstant("Outlived"), kValueNumber, 10.0));
  EXPECT_EQ(Call("main"), "30");
}

TEST_F(ScriptTest, ACompiledCallFindsItsHandlerByNameWhenItRuns) {
  // SwizzleHandler renames and deletes handlers under calls compiled against them.
  ASSERT_EQ(Compile("on g\n return 5\nend\non main\n return g()\nend\n"
                    "on swap\n SwizzleHandler(\"g\", \"old\")\n SwizzleHandler(\"k\", \"g\")\nend\n"
                    "on k\n return 7\nend\non drop\n SwizzleHandler(\"g\", \"\")\nend\n"),
            "");
  EXPECT_EQ(Call("main"), "5");
  EXPECT_EQ(Call("swap"), "1");
  EXPECT_EQ(Call("main"), "7");
  EXPECT_EQ(Call("drop"), "1");
  EXPECT_EQ(Call("main"), "error 54");
}

// A call site run in its caller's loop tests what decides how its call runs once a handler
// generation: each change of that, between calls or while a handler runs, makes a new one.
TEST_F(ScriptTest, EachChangeOfHowACallRunsMakesANewHandlerGeneration) {
  const char* const kSource = "on g\n return 5\nend\non main\n return g() + g()\nend\n"
                              "on swap\n SwizzleHandler(\"g\", \"h\")\n SwizzleHandler(\"h\", \"g\")\nend\n";
  ASSERT_EQ(Compile(kSource), "");
  std::optional<StScriptFastPaths> turned;
  const struct {
    const char* change;
    std::function<void()> make;
  } kChanges[] = {
      {"profiling turned on", [&] { mCompiler->SetProfiling(true); }},
      {"profiling turned off", [&] { mCompiler->SetProfiling(false); }},
      {"the fast paths turned", [&] { turned.emplace(!gFastPaths.script); }},
      {"the fast paths turned back", [&] { turned.reset(); }},
      {"the script compiled again", [&] { EXPECT_EQ(Compile(kSource), ""); }},
      {"a handler renamed while one runs", [&] { EXPECT_EQ(Call("swap"), "1"); }},
  };
  for (const auto& c : kChanges) {
    EXPECT_EQ(Call("main"), "10") << c.change;
    const std::uint64_t before = gHandlerGeneration;
    c.make();
    EXPECT_NE(gHandlerGeneration, before) << c.change;
  }
  // Turned to what it is already: nothing changes.
  const std::uint64_t before = gHandlerGeneration;
  mCompiler->SetProfiling(mCompiler->mProfiling);
  EXPECT_EQ(gHandlerGeneration, before);
}

TEST_F(ScriptTest, APropertyReplacedByInsertIsWhatTheHandlersSee) {
  // The script's own names come before the script properties: a property of the same name
  // put among the script properties is shadowed; one put in the script's table replaces it.
  // (PStrConstant skips a leading 'p': "pp" is the name p.)
  ASSERT_EQ(Compile("property p = 1\non get\n return p\nend\non bump\n let p += 10\n return p\nend\n"), "");
  EXPECT_EQ(Call("get"), "1");
  gScriptProperties->Insert(NewIdentifier(PStrConstant("pp"), kValueNumber, 2.0));
  EXPECT_EQ(Call("get"), "1");
  mTable->Insert(NewIdentifier(PStrConstant("pp"), kValueNumber, 5.0));
  EXPECT_EQ(Call("get"), "5");
  EXPECT_EQ(Call("bump"), "15");
  EXPECT_EQ(mTable->GetLong("p"), 15);
  // Without the script's own, the handlers read and assign the script property.
  CIdentifier* own = CNameTable::Lookup(mTable, PStrConstant("pp"), 1);
  mTable->Remove(own);
  own->Dispose();
  EXPECT_EQ(Call("bump"), "12");
  EXPECT_EQ(gScriptProperties->GetLong("p"), 12);
}

// Built-ins that read and replace a local of the calling handler by name, in the call's
// own table, as the debugger and by-name built-ins do.
void PeekLocal(CParser* parser, ParameterArray* arguments, ScriptValue* result) {
  Str255 name;
  StringToPStr((*arguments)[0]->Text(), name);
  CIdentifier* local = CNameTable::Lookup(parser->mNames, name, 1);
  if (local) local->mValue.CopyTo(*result);
  else result->SetText("none");
}
void ReplaceLocal(CParser* parser, ParameterArray* arguments, ScriptValue*) {
  Str255 name;
  StringToPStr((*arguments)[0]->Text(), name);
  parser->mNames->Insert(NewIdentifier(name, kValueNumber, (*arguments)[1]->payload.number));  // disposes the old
}

void RemoveLocal(CParser* parser, ParameterArray* arguments, ScriptValue*) {
  Str255 name;
  StringToPStr((*arguments)[0]->Text(), name);
  if (CIdentifier* local = CNameTable::Lookup(parser->mNames, name, 1)) {
    parser->mNames->Remove(local);
    local->Dispose();
  }
}

// Sets a local's value in place, as the debugger does.
void SetLocal(CParser* parser, ParameterArray* arguments, ScriptValue*) {
  Str255 name;
  StringToPStr((*arguments)[0]->Text(), name);
  if (CIdentifier* local = CNameTable::Lookup(parser->mNames, name, 1)) {
    local->mValue.Clear();
    (*arguments)[1]->CopyTo(local->mValue);
  }
}

// Defines a variable of the script by name (in the first table above the calls' tables),
// or removes the one there giving its value ("none"), as another script's by-name built-in
// may while a handler runs.
CNameTable* ScriptNames(CParser* parser) {
  CNameTable* names = parser->mNames;
  while (names->mLocal) names = names->mParent;
  return names;
}
void DefineScriptName(CParser* parser, ParameterArray* arguments, ScriptValue*) {
  Str255 name;
  StringToPStr((*arguments)[0]->Text(), name);
  ScriptNames(parser)->Insert(NewIdentifier(name, kValueNumber, (*arguments)[1]->payload.number));
}
void RemoveScriptName(CParser* parser, ParameterArray* arguments, ScriptValue* result) {
  Str255 name;
  StringToPStr((*arguments)[0]->Text(), name);
  result->SetText("none");
  if (CIdentifier* held = CNameTable::Lookup(ScriptNames(parser), name, 1)) {
    result->Clear();  // CopyTo writes over the value without releasing its text
    held->mValue.CopyTo(*result);
    ScriptNames(parser)->Remove(held);
    held->Dispose();
  }
}

// The stop test's count of steps as a step reads it, and the request that the stop test be
// made at the next step (as a long wait asks for it).
void StepCount(CParser* parser, ParameterArray*, ScriptValue* result) {
  result->SetNumber(static_cast<CCompiler*>(parser)->StepCounter());
}
void AskStopTest(CParser* parser, ParameterArray*, ScriptValue* result) {
  parser->RequestStopTest();
  result->SetText("");
}

void InstallLocalBuiltins() {
  for (auto [name, routine] : {std::pair{"PeekLocal", &PeekLocal}, {"ReplaceLocal", &ReplaceLocal},
                               {"RemoveLocal", &RemoveLocal}, {"SetLocal", &SetLocal}, {"StepCount", &StepCount},
                               {"AskStopTest", &AskStopTest}, {"DefineScriptName", &DefineScriptName},
                               {"RemoveScriptName", &RemoveScriptName}}) {
    Str255 pname;
    CToPStr(name, pname);
    CVariable* function = NewIdentifier(pname, kValueFunction);
    function->mValue = MakeCalleeDescriptor(kValueFunction, function, routine);
    gScriptIntrinsics->Insert(function);
  }
}

TEST_F(ScriptTest, LocalsInFrameSlotsStayTheCallsNamedLocals) {
  InstallLocalBuiltins();
  // A local assigned through its slot is the one read by name; one replaced by name is the
  // one its slot then reads (the old one is freed); each nested call has its own.
  ASSERT_EQ(Compile("on main(n)\n let x = n\n let seen = PeekLocal(\"x\")\n ReplaceLocal(\"x\", x + 40)\n"
                    " let x += 1\n if n > 0\n  let inner = main(n - 1)\n else\n  let inner = \"\"\n endif\n"
                    " return seen + \"/\" + x + \" \" + inner\nend\n"
                    "on loops\n let t = \"\"\n foreach i in (1, 2)\n  foreach j in (1, 2)\n   let t += PeekLocal(\"j\")\n"
                    "   let t += j\n  endfor\n endfor\n return t + PeekLocal(\"j\")\nend\n"),
            "");
  EXPECT_EQ(Call("main", {Number(2)}), "2/43 1/42 0/41 ");
  EXPECT_EQ(Call("loops"), "11221122none");
}

// The run time's direct paths (range steps, numbers into plain locals, a jump with the step
// it reaches) give what the general statements give when the loop variable or a local
// changes under them.
INSTANTIATE_TEST_SUITE_P(
    DirectPaths, ScriptCorpusTest,
    testing::Values(
        // A range loop counts on from its own item whatever the body assigns its variable.
        RunCase{"loop_variable_set", "on main\n let t = \"\"\n foreach i in (1, 3)\n  SetLocal(\"i\", 10)\n  let t += i\n"
                                     "  SetLocal(\"i\", \"x\")\n  let t += i\n endfor\n return t\nend\n", "10x10x10x"},
        RunCase{"loop_variable_set_counts_on", "on main\n let t = \"\"\n foreach i in (1, 3)\n  let t += i\n"
                                               "  SetLocal(\"i\", \"x\")\n endfor\n return t\nend\n", "123"},
        RunCase{"fractional_bounds", "on main\n let t = \"\"\n foreach i in (1.7, 4.2)\n  let t += i\n endfor\n return t\nend\n",
                "1234"},
        RunCase{"reversed_bounds", "on main\n let s = 0\n foreach i in (5, 1)\n  let s += i\n endfor\n return s\nend\n", "0"},
        RunCase{"reversed_with_step", "on main\n let s = 0\n foreach i in (5, 1, -2)\n  let s = s * 10 + i\n endfor\n"
                                      " return s\nend\n", "531"},
        RunCase{"fractional_step_is_zero", "on main\n let s = 0\n foreach i in (1, 3, 0.5)\n  let s += i\n endfor\n"
                                           " return s\nend\n", "0"},
        RunCase{"end_at_the_largest_step", "on main\n let s = 0\n foreach i in (9007199254740990, 9007199254740992)\n"
                                           "  let s += 1\n endfor\n return s\nend\n", "3"},
        // A number local turned into a text mid-loop is joined to from then on.
        RunCase{"text_into_number_local", "on main\n let s = 0\n foreach i in (1, 4)\n  let s += i\n  if i = 2\n"
                                          "   let s = \"x\"\n  endif\n endfor\n return s\nend\n", "x34"},
        RunCase{"text_added_to_number_local", "on main\n let s = 1\n foreach i in (1, 2)\n  let s += \"a\"\n endfor\n"
                                              " return s\nend\n", "1aa"},
        // Built-ins read, replace and remove locals by name between direct steps.
        RunCase{"read_by_name_mid_loop", "on main\n let s = 0\n let t = \"\"\n foreach i in (1, 3)\n  let s += i\n"
                                         "  let t += PeekLocal(\"s\")\n  let t += PeekLocal(\"i\")\n endfor\n"
                                         " return t\nend\n",
                "113263"},
        RunCase{"replaced_mid_loop", "on main\n let s = 0\n foreach i in (1, 3)\n  let s += i\n  if i = 2\n"
                                     "   ReplaceLocal(\"s\", 100)\n  endif\n endfor\n return s\nend\n", "103"},
        RunCase{"removed_mid_loop", "on main\n let s = 0\n foreach i in (1, 3)\n  let s += i\n  if i = 2\n"
                                    "   RemoveLocal(\"s\")\n  endif\n endfor\n return s\nend\n", "3"},
        RunCase{"loop_variable_replaced", "on main\n let s = 0\n foreach i in (1, 3)\n  let s += i\n"
                                          "  ReplaceLocal(\"i\", 7)\n endfor\n return s\nend\n", "error 65"},
        // An element of a number local is no plain target: the number holds no array.
        RunCase{"element_of_number_local", "on main\n let a = 1\n foreach i in (1, 2)\n  let a[i] = i\n endfor\n"
                                           " return a\nend\n", "error 40"},
        // Each nested call's loops step their own variables.
        RunCase{"recursion_in_loops", "on f(n)\n let s = 0\n foreach i in (1, n)\n  let s += i\n  if i = n and n > 1\n"
                                      "   let s += f(n - 1)\n  endif\n endfor\n return s\nend\n"
                                      "on main\n return f(4)\nend\n", "20"},
        // Compiled number code and steps run in one round: what the general statements give.
        RunCase{"loop_variable_set_read_as_number", "on main\n let s = 0\n foreach i in (1, 3)\n  SetLocal(\"i\", 10 * i)\n"
                                                    "  let s += i * 2\n endfor\n return s\nend\n", "120"},
        RunCase{"condition_local_retyped", "on main\n let i = 0\n let n = 3\n let t = \"\"\n while i < n\n  let i += 1\n"
                                           "  let t += i\n  if i = 2\n   SetLocal(\"n\", \"5\")\n  endif\n endwhile\n"
                                           " return t\nend\n", "12345"},
        RunCase{"condition_local_replaced", "on main\n let i = 0\n let n = 10\n while i < n\n  let i += 1\n  if i = 3\n"
                                            "   ReplaceLocal(\"n\", 5)\n  endif\n endwhile\n return i\nend\n", "5"},
        RunCase{"text_into_number_local_in_while", "on main\n let i = 0\n let s = 0\n while i < 4\n  let i += 1\n"
                                                   "  let s += i\n  if i = 2\n   let s = \"x\"\n  endif\n endwhile\n"
                                                   " return s\nend\n", "x34"},
        RunCase{"text_condition", "on main\n let t = \"\"\n let i = 0\n while t <> \"aaa\" and i < 10\n  let t += \"a\"\n"
                                  "  let i += 1\n endwhile\n return i\nend\n", "3"},
        RunCase{"reversed_huge_range", "on main\n let s = 0\n foreach i in (9007199254740992, 9007199254740990, -1)\n"
                                       "  let s += i - 9007199254740990\n endfor\n return s\nend\n", "3"},
        RunCase{"element_sum_in_loop", "on main\n let a = CreateArray()\n let a[2] = 5\n let s = 0\n foreach i in (1, 3)\n"
                                       "  let s += a[i] * 2 + -i\n endfor\n return s * 10 + CountElements(a)\nend\n", "43"},
        // Loops whose bodies are only number assignments run pass after pass directly; a
        // step that does not fit goes the general way from where the pass stands.
        RunCase{"direct_body_meets_a_text_element", "on main\n let a = CreateArray()\n let a[2] = \"x\"\n let s = 0\n"
                                                    " let c = 0\n foreach i in (1, 3)\n  let s += a[i]\n  let c += 1\n endfor\n"
                                                    " return s + \"/\" + c\nend\n", "0x0/3"},
        RunCase{"direct_body_with_a_text_target", "on main\n let s = 0\n let t = \"\"\n foreach i in (1, 3)\n  let s += i\n"
                                                  "  let t += i\n endfor\n return s + t\nend\n", "6123"},
        RunCase{"direct_bodies_in_nested_calls", "on f(n)\n let s = 0\n foreach i in (1, n)\n  let s += i * n\n endfor\n"
                                                 " if n > 1\n  let s += f(n - 1)\n endif\n return s\nend\n"
                                                 "on main\n return f(3)\nend\n", "25"},
        RunCase{"stack_limit_in_a_loop", "on down(n)\n let s = 0\n foreach i in (1, 2)\n  let s += down(n + 1)\n endfor\n"
                                         " return s\nend\non main\n return down(0)\nend\n", "error 55"},
        // Upper and Lower of a text their call owns change it where it is; of a local's text,
        // a number, a text with other characters or an empty one, as the routine gives them.
        // Tests of Mod by a literal divisor against a number, of each relation, over a
        // loop variable and a local that holds a text for one pass (the general way there).
        RunCase{"mod_tests_of_every_relation",
                "on main\n let t = \"\"\n let x = 0\n foreach i in (1, 7)\n  let x = i\n  if i = 4\n   let x = \"9\"\n"
                "  endif\n  if Mod(i, 3) = 0\n   let t += \"e\"\n  endif\n  if Mod(i, 3) <> 1\n   let t += \"n\"\n"
                "  endif\n  if Mod(x, 4) < 2\n   let t += \"l\"\n  endif\n  if Mod(x, 4) <= 2\n   let t += \"m\"\n"
                "  endif\n  if Mod(i, -3) > -2\n   let t += \"g\"\n  endif\n  if Mod(x, 2) >= 1\n   let t += \"h\"\n"
                "  endif\n  let t += i\n endfor\n return t\nend\n",
                "lmgh1nmg2engh3lmgh4nlmgh5enmg6gh7"},
        RunCase{"case_of_owned_texts",
                "on main\n let w = \"alpha Beta\"\n let t = \"\"\n foreach i in (1, 3)\n"
                "  let u = Upper(Mid(w, i, 4))\n  let t += u + Lower(u + \"Q\") + Upper(w) + Upper(i * 5) + \",\"\n"
                " endfor\n let t += Upper(Mid(w, 9, 0)) + Lower(\"\xC3\x89t\xC3\x89\" + \"X\") + Upper(\"\") + Length(w)\n"
                " return t\nend\n",
                "ALPHalphqALPHA BETA5,LPHAlphaqALPHA BETA10,PHA pha qALPHA BETA15,\xC3\xA9t\xC3\xA9x10"},
        RunCase{"while_with_jumps", "on main\n let i = 0\n let s = 0\n while i < 10\n  let i += 1\n  if i = 3\n"
                                    "   continue\n  endif\n  if i > 7\n   break\n  endif\n  let s += i\n endwhile\n"
                                    " return s * 100 + i\nend\n", "2508"}));

// Loops whose bodies assign array elements (a[index] = number) or read them run pass
// after pass directly, and arrays filled with numbers of consecutive keys keep them
// compactly until something else reads or changes them; each script gives what the
// general statements give with every element a variable from the start (the same run with
// profiling on, which times every step on its own, and compact arrays off), elements, key
// texts and order included.
struct ElementLoopCase {
  const char* name;
  const char* body;  // statements of main, which returns a text
};

void PrintTo(const ElementLoopCase& c, std::ostream* out) { *out << c.name; }

class ElementLoopTest : public ScriptTest, public testing::WithParamInterface<ElementLoopCase> {
 protected:
  // main's result run directly, then with profiling on (the general way).
  std::pair<std::string, std::string> BothWays() {
    const std::string source = std::string("on dump(a)\n let t = \"\"\n foreach k in array a\n"
                                           "  let t += k + \"=\" + a[k] + \";\"\n endfor\n return t\nend\n"
                                           "on bump(x)\n let x += 1\n return x\nend\n"
                                           "on main\n") +
                               GetParam().body + "end\n";
    EXPECT_EQ(Compile(source), "");
    std::string direct = Call("main");
    mCompiler->SetProfiling(true);
    gCompactArrayElements = false;
    std::string general = Call("main");
    gCompactArrayElements = true;
    mCompiler->SetProfiling(false);
    return {direct, general};
  }
};

TEST_P(ElementLoopTest, GivesWhatTheGeneralWayGives) {
  InstallLocalBuiltins();
  const auto [direct, general] = BothWays();
  EXPECT_EQ(direct, general);
  EXPECT_NE(direct, "") << "main returned nothing";
  // Only the cases named so end in an error.
  EXPECT_EQ(direct.rfind("error", 0) == 0, std::string(GetParam().name).find("error") != std::string::npos) << direct;
}

INSTANTIATE_TEST_SUITE_P(
    Elements, ElementLoopTest,
    testing::Values(
        ElementLoopCase{"fill_ascending", " let a = CreateArray()\n foreach i in (1, 70)\n  let a[i] = i * i\n"
                                          " endfor\n let s = 0\n foreach i in (1, 70)\n  let s += a[i]\n endfor\n"
                                          " return s + \"/\" + CountElements(a) + \"/\" + dump(a)\n"},
        // Bound values stored into elements by range loops down and up, into keys held, past
        // the next one and before the first: the same keys, order and kinds.
        ElementLoopCase{"range_loops_store_bound_values", " let a = CreateArray()\n let s = 0\n"
                                                          " foreach i in (40, 1, -3)\n  let a[i] = i - 0.5\n"
                                                          "  let s += i\n  let a[i + 1] += s\n endfor\n"
                                                          " foreach i in (1, 20)\n  let a[i] = i\n"
                                                          "  let a[i + 20] = -i\n endfor\n let b = CreateArray()\n"
                                                          " let b[1] = 0.25\n foreach i in (1, 40)\n"
                                                          "  let b[i + 1] += i\n  let b[i] += i * 2\n endfor\n"
                                                          " let c = CreateArray()\n foreach i in (1, 5)\n"
                                                          "  let c[i] = i\n endfor\n let c[3] = \"7\"\n"
                                                          " let t = 0\n foreach i in (0, 45)\n  let s += b[i]\n"
                                                          "  let t += c[i]\n endfor\n"
                                                          " return s + \"/\" + t + \"/\" + dump(a) + \"|\" + dump(b) +"
                                                          " \"|\" + dump(c)\n"},
        ElementLoopCase{"fill_descending", " let a = CreateArray()\n foreach i in (70, 0, -1)\n  let a[i] = i\n"
                                           "  let a[i] += 0.5\n endfor\n return dump(a)\n"},
        // Reads of missing keys make elements (number 0) as the general read makes them.
        ElementLoopCase{"holes_filled_by_reads", " let a = CreateArray()\n foreach i in (1, 5)\n  let a[i * 3] = i\n"
                                                 " endfor\n let s = 0\n foreach i in (0, 16)\n  let s += a[i]\n endfor\n"
                                                 " return s + \"/\" + dump(a)\n"},
        // An element retyped between passes of the inner loop takes the general way there.
        ElementLoopCase{"element_retyped_to_text", " let a = CreateArray()\n foreach r in (1, 3)\n"
                                                   "  foreach i in (1, 4)\n   let a[i] += r\n  endfor\n"
                                                   "  let a[2] = \"x\"\n  DeleteElement(a, 3)\n endfor\n"
                                                   " return dump(a)\n"},
        // An element that holds an array is replaced by the number (read as a number, the
        // array gives one that differs from run to run).
        ElementLoopCase{"nested_array_replaced", " let a = CreateArray()\n let a[2] = CreateArray(\"k\", 1)\n"
                                                 " foreach i in (1, 3)\n  let a[i] = i\n endfor\n return dump(a)\n"},
        ElementLoopCase{"array_replaced_by_a_number_error", " let a = CreateArray()\n foreach r in (1, 2)\n"
                                                            "  foreach i in (1, 3)\n   let a[i] = i\n  endfor\n"
                                                            "  ReplaceLocal(\"a\", 5)\n endfor\n return dump(a)\n"},
        ElementLoopCase{"number_local_as_array_error", " let a = 1\n let s = 0\n foreach i in (1, 2)\n  let s += 1\n"
                                                       "  let a[i] = s\n endfor\n return s\n"},
        ElementLoopCase{"odd_keys", " let a = CreateArray()\n foreach i in (1, 3)\n  let a[i - 2.5] = i\n"
                                    "  let a[i * 1000000000000] = i\n  let a[-i] += i\n  let a[i / 4] += 1\n endfor\n"
                                    " let s = 0\n foreach i in (1, 3)\n  let s += a[-i] + a[i - 2.5]\n endfor\n"
                                    " return s + \"/\" + dump(a)\n"},
        ElementLoopCase{"text_keys", " let a = CreateArray()\n let k = \"1\"\n foreach i in (1, 3)\n  let a[k] += i\n"
                                     "  let a[i] += 10\n endfor\n let a[\"00000000000002\"] += 100\n"
                                     " return dump(a) + CountElements(a)\n"},
        ElementLoopCase{"prefix_sums_in_place", " let a = CreateArray()\n foreach i in (0, 9)\n  let a[i] = i\n"
                                                " endfor\n foreach i in (1, 9)\n  let a[i] = a[i] + a[i - 1]\n endfor\n"
                                                " return dump(a)\n"},
        // Element stores of every kind of index and value (a local, a number literal; "=" and
        // "+="), reads by a computed, a local and a literal index, and tests of each relation
        // by a local and a literal index, past the compact places and over a text element.
        ElementLoopCase{"element_steps_of_every_operand_kind",
                        " let a = CreateArray()\n let v = 2.5\n let k = 3\n foreach i in (1, 6)\n  let a[i] = v\n"
                        "  let a[i] += 1\n  let a[k] += v\n  let a[7] = i\n  let a[8] += 2\n  let a[9] = 4\n"
                        "  let a[0] += i\n endfor\n let a[5] = \"x\"\n let s = 0\n let c = \"\"\n foreach i in (1, 10)\n"
                        "  let s += a[i] * a[i - 1] + a[3]\n  if a[i] = 3.5\n   let c += \"e\"\n  endif\n"
                        "  if a[i] <> 3.5\n   let c += \"n\"\n  endif\n  if a[i] < 4\n   let c += \"l\"\n  endif\n"
                        "  if a[i] <= 3.5\n   let c += \"m\"\n  endif\n  if a[i] > 6\n   let c += \"g\"\n  endif\n"
                        "  if a[i] >= 6\n   let c += \"h\"\n  endif\n  if a[8] > 11\n   let c += \"L\"\n  endif\n"
                        "  if a[0] <= 21\n   let c += \"M\"\n  endif\n  let c += \";\"\n endfor\n"
                        " return s + \"/\" + c + \"/\" + dump(a)\n"},
        ElementLoopCase{"while_over_elements", " let a = CreateArray(1, 5, 2, 7, 3, 0)\n let j = 1\n let c = 0\n"
                                               " while a[j] > 0 and j < 9\n  let c += a[j]\n  let j += 1\n endwhile\n"
                                               " return c + \"/\" + j + \"/\" + dump(a)\n"},
        ElementLoopCase{"insertion_sort", " let m = 25\n let a = CreateArray()\n foreach i in (1, m)\n"
                                          "  let a[i] = (i * 7) - Int(i * 7 / 11) * 11\n endfor\n foreach i in (2, m)\n"
                                          "  let v = a[i]\n  let j = i - 1\n  while j >= 1 and a[j] > v\n"
                                          "   let a[j + 1] = a[j]\n   let j = j - 1\n  endwhile\n  let a[j + 1] = v\n"
                                          " endfor\n return dump(a)\n"},
        // Elements copied within their array by one name's number plus constants: kept in
        // place while both keys are held, else the general way (past the end, before the
        // first key, fractional keys, another array, a constant too large to pair).
        ElementLoopCase{"element_copies", " let a = CreateArray()\n let b = CreateArray()\n foreach i in (1, 8)\n"
                                          "  let a[i] = i * 10\n  let b[i] = i\n endfor\n let j = 1\n"
                                          " while j < 7 and a[j] > 0\n  let a[j] = a[j + 1]\n  let j += 1\n endwhile\n"
                                          " let j = 6\n while j >= 2 and j < 99\n  let a[j + 2] += a[j - 1]\n"
                                          "  let j = j - 1\n endwhile\n let j = 7\n while j < 11 and j > 0\n"
                                          "  let a[j + 1] = a[j]\n  let j += 1\n endwhile\n let j = 1.5\n"
                                          " while j < 4\n  let b[j + 1] = b[j]\n  let b[j - 1] = a[j]\n  let j += 1\n"
                                          " endwhile\n let j = 1\n while j < 3\n  let b[j - 1] = b[j]\n"
                                          "  let a[j + 40000] = a[j]\n  let j += 1\n endwhile\n"
                                          " return dump(a) + \"|\" + dump(b)\n"},
        // Loops whose bodies are number assignments of locals and literals alone run their
        // turns in one step: ranges up, down and to the last representable item, fractions,
        // a division by zero, a bound the body changes, an outer loop's variable read, a
        // local holding a text at the start (the general way), and the locals' values after
        // the loops.
        ElementLoopCase{"number_loops", " let s = 0\n let t = 0\n let u = 0\n foreach i in (1000, 1, -3)\n"
                                        "  let s += i / 7\n  let t = s - i\n  let u += 0.5\n endfor\n"
                                        " let r = s + \"/\" + t + \"/\" + u\n let q = 0\n let w = 0\n"
                                        " foreach k in (9223372036854770688, 9223372036854774784, 1024)\n  let q += 1\n"
                                        "  let w = k - 9223372036854770688\n endfor\n let n = 900\n let j = 0\n"
                                        " while j < n\n  let j += 1\n  let n = n - 0.25\n endwhile\n let z = 0\n"
                                        " foreach i in (1, 300)\n  let z = i / 0\n  let z = z - i\n endfor\n let p = 0\n"
                                        " foreach i in (1, 30)\n  foreach k in (1, 40)\n   let p += i * k\n  endfor\n"
                                        " endfor\n"
                                        " let x = \"x\"\n foreach i in (1, 300)\n  let x += i\n endfor\n"
                                        " while Length(x) > 0 and j < 2000\n  let j += 1\n endwhile\n"
                                        " return r + \"/\" + q + \"/\" + w + \"/\" + j + \"/\" + n + \"/\" + (z > 1000) + \"/\" + p +"
                                        " \"/\" + Length(x)\n"},
        // The same over elements: reads at computed keys past the ends (elements made), a text
        // element amid an instruction and stores past the compact places (the general way
        // from that instruction), in nested loops and a while loop.
        ElementLoopCase{"number_loops_over_elements",
                        " let m = 7\n let a = CreateArray()\n let b = CreateArray()\n foreach i in (0, m * m - 1)\n"
                        "  let a[i] = i / 4\n  let b[i] = m - i\n endfor\n let a[20] = \"5\"\n let s = 0\n"
                        " foreach i in (0, m - 1)\n  foreach j in (0, m - 1)\n   let x = 0\n   foreach k in (0, m)\n"
                        "    let x += a[i * m + k] * b[k * m + j]\n   endfor\n   let s += x\n  endfor\n endfor\n"
                        " let f = CreateArray()\n foreach i in (1, 60)\n  let f[i] = 0\n endfor\n let j = 4\n"
                        " while j <= 90\n  let f[j] = 1\n  let j += 2\n  let f[j - 1] += j\n endwhile\n"
                        " return s + \"/\" + j + \"/\" + dump(a) + \"|\" + dump(b) + \"|\" + dump(f)\n"},
        // The same with ifs of Mod and of elements (of every relation, over a text element
        // and keys past the ends) and their other branches.
        ElementLoopCase{"number_loops_with_ifs",
                        " let a = CreateArray()\n foreach i in (1, 30)\n  let a[i] = Mod(i, 4)\n endfor\n"
                        " let a[7] = \"2\"\n let p = 0\n let q = 0\n let r = 0\n let t = 0\n foreach i in (1, 400)\n"
                        "  if Mod(i, 15) = 0\n   let p += 1\n  elseif Mod(i, 5) <> 0\n   let q += i\n  else\n"
                        "   let r += 1\n  endif\n  if Mod(i, -7) <= -3\n   let t += 1\n  endif\n endfor\n let c = 0\n"
                        " let j = 0\n while j < 40\n  let j += 1\n  if a[j] > 1\n   let c += 1\n  endif\n"
                        "  if a[j] >= 3\n   let c += 10\n  endif\n  if a[j] < 1\n   let c += 100\n  endif\n"
                        " endwhile\n"
                        " return p + \"/\" + q + \"/\" + r + \"/\" + t + \"/\" + c + \"/\" + dump(a)\n"},
        // Tests of comparisons joined by And and Or: NaN (equal to anything), nesting, truth
        // of a name, a text element (the general way), elements made by the right side's
        // reads only where the left side does not decide.
        ElementLoopCase{"while_tests_and_or_nan", " let n = 0 / 0\n let a = CreateArray()\n foreach i in (1, 6)\n"
                                                  "  let a[i] = i * 2\n endfor\n let j = 0\n let c = 0\n"
                                                  " while (j < 6 and (a[j] <> n or j = n)) or (c < 0 and j)\n"
                                                  "  let j += 1\n  let c += 1\n endwhile\n let k = 1\n let e = 0\n"
                                                  " while k < 9 and a[k] >= n and k\n  let k += 1\n  let e += k\n"
                                                  " endwhile\n return c + \"/\" + j + \"/\" + e + \"/\" + dump(a)\n"},
        // Named steps of a name plus or less a number in tested loops: signed zeros, NaN,
        // the comparisons' tolerance (0.99999 is not below 1).
        ElementLoopCase{"tested_loops_add_to_names", " let i = 0\n let c = 0\n while i < 1\n  let i = i + 0.33333\n"
                                                     "  let c = c + 1\n endwhile\n let z = -0\n let w = -0\n"
                                                     " let n = 0 / 0\n let q = 1\n let k = 0\n while k < 3\n"
                                                     "  let z = z - 0\n  let w = w + 0\n  let q = q - (0 / 0)\n"
                                                     "  let n = n + 1\n  let k = k + 1\n endwhile\n"
                                                     " return i + \"/\" + c + \"/\" + (1 / z < 0) + (1 / w < 0) +"
                                                     " \"/\" + q + n + k\n"},
        ElementLoopCase{"while_test_reads_make_elements", " let a = CreateArray()\n foreach i in (1, 3)\n  let a[i] = i\n"
                                                          " endfor\n let j = 1\n while j < 5 or a[j] = 0 and j < 8\n"
                                                          "  let j += 1\n endwhile\n return j + \"/\" + dump(a)\n"},
        ElementLoopCase{"while_test_meets_a_text_element", " let a = CreateArray()\n foreach i in (1, 6)\n  let a[i] = i\n"
                                                           " endfor\n let a[4] = \"x\"\n let j = 1\n let c = 0\n"
                                                           " while j < 6 and a[j] <> 99\n  let c += a[j]\n  let j += 1\n"
                                                           " endwhile\n return c + \"/\" + j + \"/\" + dump(a)\n"},
        // Compact fills from other first keys, then each kind of reader or change.
        ElementLoopCase{"fill_from_zero_and_from_five", " let a = CreateArray()\n let b = CreateArray()\n"
                                                        " foreach i in (0, 9)\n  let a[i] = i / 4\n  let b[i + 5] += i\n"
                                                        " endfor\n return dump(a) + dump(b) + _NTDump(b)\n"},
        ElementLoopCase{"counted_and_searched", " let a = CreateArray()\n foreach i in (3, 7)\n  let a[i] = i\n endfor\n"
                                                " return CountElements(a) + \"/\" + ElementExists(a, 5) +"
                                                " ElementExists(a, 8) + ElementExists(a, \"00000000000004\") + \"/\" + a\n"},
        ElementLoopCase{"foreach_over_a_compact_array", " let a = CreateArray()\n foreach i in (1, 5)\n  let a[i] = i * i\n"
                                                        " endfor\n let t = \"\"\n foreach k in array a\n  let t += k + \":\"\n"
                                                        " endfor\n let a[6] = 1\n return t + dump(a)\n"},
        ElementLoopCase{"element_given_to_a_handler", " let a = CreateArray()\n foreach i in (1, 3)\n  let a[i] = i\n endfor\n"
                                                      " let r = bump(a[2])\n return r + \"/\" + dump(a)\n"},
        ElementLoopCase{"text_and_fractional_keys", " let a = CreateArray()\n foreach i in (1, 4)\n  let a[i] = i\n endfor\n"
                                                    " let s = a[\"2\"] + a[2.5]\n let a[3.5] += 10\n let a[\"x\"] = 1\n"
                                                    " return s + \"/\" + dump(a)\n"},
        ElementLoopCase{"keys_past_the_end_and_before_the_start", " let a = CreateArray()\n foreach i in (5, 8)\n"
                                                                  "  let a[i] = i\n endfor\n let s = a[9]\n let a[10] = 10\n"
                                                                  " let a[100] = 1\n let a[4] += 4\n let s += a[2]\n"
                                                                  " return s + \"/\" + dump(a)\n"},
        ElementLoopCase{"reads_past_the_end_make_elements", " let a = CreateArray()\n let s = 0\n foreach i in (1, 6)\n"
                                                            "  let s += a[i]\n endfor\n let a[7] = a[8] + 1\n"
                                                            " return s + \"/\" + CountElements(a) + dump(a)\n"},
        ElementLoopCase{"texts_dates_and_arrays_into_elements", " let a = CreateArray()\n foreach i in (1, 4)\n"
                                                                "  let a[i] = i\n endfor\n let a[2] = \"x\"\n"
                                                                " let a[3] = Date(4, 3, 2020)\n let a[4] = CreateArray(1, 2)\n"
                                                                " let a[1] += \"y\"\n return dump(a)\n"},
        ElementLoopCase{"deleted_element", " let a = CreateArray()\n foreach i in (1, 5)\n  let a[i] = i\n endfor\n"
                                           " let d = DeleteElement(a, 3)\n foreach i in (1, 5)\n  let a[i] += 1\n endfor\n"
                                           " return d + \"/\" + dump(a)\n"},
        ElementLoopCase{"shared_by_a_copy", " let a = CreateArray()\n foreach i in (1, 3)\n  let a[i] = i\n endfor\n"
                                            " let b = a\n let b[2] = 20\n let b[4] = 4\n let a[5] = 5\n"
                                            " return dump(a) + \"|\" + dump(b)\n"},
        ElementLoopCase{"array_inside_an_array", " let o = CreateArray()\n let a = CreateArray()\n foreach i in (1, 3)\n"
                                                 "  let a[i] = i * 2\n endfor\n let o[1] = a\n let o[2] = 7\n let a[4] = 8\n"
                                                 " return dump(o) + \"|\" + dump(a) + \"|\" + o\n"},
        // Number built-ins and elements whose operands are locals and literals read in place:
        // texts, fractions, a local retyped mid-loop, one not made yet, arguments computed
        // before and after one read in place, keys past the end and texts.
        ElementLoopCase{"inlined_builtins_read_locals_in_place",
                        " let h = \"2\"\n let s = \"\"\n foreach i in (1, 4)\n  if i = 1\n   let u = \"-4\"\n  endif\n"
                        "  let x = i / 2\n"
                        "  let s += Mod(i, 3) + Mod(x, 1.5) + Max(i, h) + Min(i, 2) + Abs(h - i) + Int(x) +"
                        " Max(h - i, i) + Max(i, h - i) + Mod(x + 3, i) + Min(u, 1) + \";\"\n  if i = 2\n   let h = -7.5\n"
                        "  endif\n endfor\n return s\n"},
        ElementLoopCase{"inlined_builtin_of_a_local_not_made_error", " foreach i in (1, 2)\n  if i = 9\n   let u = 1\n"
                                                                     "  endif\n  let s = Abs(u)\n endfor\n return s\n"},
        // Remainders of negative, fractional and huge numbers; a number literal compared with
        // what a call returns is read after the call.
        ElementLoopCase{"inlined_mod_signs_fractions_and_literals_after_calls",
                        " let s = \"\"\n let x = 4\n foreach i in (-3, 4)\n  if Mod(i, 2) = 0\n   let s += \"e\"\n  endif\n"
                        "  if bump(i) > 3\n   let s += \"b\"\n  endif\n  let s += Mod(i * 2.5, 2) + Mod(-x, i + 5) +"
                        " Mod(9007199254740993, i + 9) + Mod(i, -1.5) + (bump(i) * 2 < 4) + \";\"\n endfor\n return s\n"},
        // Tests of "and": comparisons, texts and numbers as sides, nested, a side that
        // fails.
        ElementLoopCase{"tests_of_and",
                        " let s = \"\"\n let t = \"b\"\n foreach i in (0, 6)\n  if i > 2 and Mod(i, 2) = 0 and t < \"c\"\n"
                        "   let s += i\n  endif\n  if i and t\n   let s += \"t\"\n  endif\n"
                        "  if (i < 4 and \"1\") and i\n   let s += \"x\"\n  endif\n  let j = i\n"
                        "  while j > 0 and bump(j) > 2\n   let j = j - 2\n   let s += \"w\"\n  endwhile\n"
                        "  if i = 5\n   let t = \"d\"\n  endif\n endfor\n return s\n"},
        ElementLoopCase{"test_of_and_with_a_failing_side_error", " let z = 0\n let s = 0\n foreach i in (1, 2)\n"
                                                                 "  if i > 0 and Mod(i, z) = 1\n   let s += 1\n"
                                                                 "  endif\n endfor\n return s\n"},
        // Whole divisor literals, their tests made when compiled: signs, a zero of either
        // sign, fractions, huge and text dividends, the largest divisor and one past it.
        ElementLoopCase{"inlined_mod_by_whole_literals",
                        " let s = \"\"\n let t = \"7\"\n foreach i in (-4, 4)\n  let x = i * 1.75\n"
                        "  let s += Mod(i, 3) + Mod(i, -3) + Mod(x, 2) + Mod(i * 100000000000000000000, 7) + Mod(t, 4) + Mod(i, 1) +"
                        " Mod(-i, -1) + Mod(9007199254740993 + i, 10) + Mod(i, 2147483647) + Mod(i, 2147483648) + \";\"\n"
                        "  if Mod(i, 2) = 0\n   let s += \"e\"\n  endif\n  if i = 0\n   let t = \"x\"\n  endif\n endfor\n"
                        " return s\n"},
        ElementLoopCase{"inlined_mod_by_a_fraction_error", " let z = -0.5\n let s = 0\n foreach i in (1, 2)\n"
                                                           "  let s += Mod(i, z)\n endfor\n return s\n"},
        ElementLoopCase{"inlined_mod_by_a_zero_local_error", " let z = 0\n let s = 0\n foreach i in (1, 2)\n"
                                                             "  let s += Mod(i, z)\n endfor\n return s\n"},
        // Number built-ins whose arguments are all locals or number literals, walked where
        // their in-place step declines (texts, a local retyped mid-loop): values, handlers'
        // arguments, nested in other calls, beside calls whose arguments are computed.
        ElementLoopCase{"inlined_builtins_walked_where_declined",
                        " let s = \"\"\n let t = \"12\"\n foreach i in (1, 5)\n  let v = Mod(t, i)\n"
                        "  let s += v + bump(Mod(t, 5)) + Mod(Mod(i * 9, 7), Max(i, t)) + Abs(t) + Int(t) +"
                        " Max(t, i, 3) + Min(i, t) + Mod(bump(i), t) + Mod(t, i + 1) + \";\"\n"
                        "  if i = 3\n   let t = \"-7.5\"\n  endif\n endfor\n return s + Mod(t, 4)\n"},
        ElementLoopCase{"inlined_builtin_walked_where_declined_error",
                        " let t = \"x\"\n let z = 0\n let s = 0\n foreach i in (1, 2)\n  let s = Mod(t, z)\n"
                        " endfor\n return s\n"},
        // Element assignments of one step: locals and literals as indexes and values, texts,
        // keys past the end and below the first.
        ElementLoopCase{"element_assignments_of_locals_and_literals",
                        " let a = CreateArray()\n let v = 2\n let t = \"x\"\n foreach i in (1, 6)\n  let a[i] = v\n"
                        "  let a[i] += i\n  let a[i + 1] = 7\n  let a[3] += v\n  let a[9] = t\n  let a[v] = i\n"
                        "  if i = 4\n   let v = \"3\"\n  endif\n endfor\n let a[0] = 1\n let a[-1] += 2\n let a[20] = v\n"
                        " return dump(a)\n"},
        ElementLoopCase{"elements_at_locals_and_literals_in_place",
                        " let a = CreateArray()\n foreach i in (1, 5)\n  let a[i] = i * 3\n endfor\n let k = \"2\"\n"
                        " let f = 1.5\n let s = a[k] + a[f] + a[3] + a[0]\n foreach i in (1, 7)\n  let s += a[i]\n"
                        "  let a[i] += 1\n  let a[k] += 1\n  let a[7] = s\n endfor\n let a[f] = 7\n let a[2] = \"t\"\n"
                        " let s += a[2] + a[1]\n"
                        " return s + \"/\" + dump(a)\n"},
        // Comparisons with a text literal read a text where it is held: locals, a local a
        // built-in made a variable, results of calls; numbers, dates and empty texts take the
        // general way; in tests, in values, in while tests.
        ElementLoopCase{"comparisons_with_text_literals",
                        " let t = \"\"\n let w = \"Beta\"\n foreach i in (1, 6)\n  let u = Mid(\"alphabetagamma\", i * 2, 4)\n"
                        "  if u = \"HABE\"\n   let t += \"=\"\n  elseif u > \"b\"\n   let t += \">\"\n  endif\n"
                        "  let t += (u <> \"ETAG\") + (u == \"etag\") + (Upper(u) < \"M\") + (w = \"beta\") + (i = \"3\") +"
                        " (i < \"10\") + (Date(1, 2, 2020) > \"x\") + (u >= \"\") + \";\"\n"
                        "  if i = 3\n   let w = PeekLocal(\"w\") + \"x\"\n   let u = 7\n  endif\n endfor\n"
                        " let k = 0\n while w <> \"Betaxxx\" and k < 5\n  let w += \"x\"\n  let k += 1\n endwhile\n"
                        " return t + w + k\n"},
        // Items of array and text loops are read as they are held: numbers and texts in
        // subscripts, built-ins and comparisons.
        ElementLoopCase{"loop_items_read_as_held",
                        " let a = CreateArray()\n foreach i in (1, 4)\n  let a[i] = i * 5\n endfor\n let a[\"x\"] = 2\n"
                        " let s = 0\n let t = \"\"\n foreach k in array a\n  let s += a[k] + Max(k, 2)\n  let t += k\n"
                        " endfor\n foreach w in text \"b,a,c,10\"\n  if w > \"a\"\n   let t += w\n  endif\n"
                        "  let s += Abs(w) + w\n endfor\n return s + \"/\" + t\n"},
        ElementLoopCase{"element_in_place_of_a_text_local_error", " let a = \"x\"\n let i = 1\n return a[i]\n"},
        // Elements at indexes of arithmetic on locals and literals, read and assigned in
        // place: fractions, negative keys, a local retyped to a text mid-loop, keys past the
        // end, a divisor of zero.
        ElementLoopCase{"elements_at_arithmetic_indexes",
                        " let m = 3\n let z = 0\n let a = CreateArray()\n foreach i in (0, 8)\n  let a[i * 2 - i] = i + 1\n"
                        " endfor\n let s = \"\"\n foreach i in (0, 2)\n  foreach k in (0, 2)\n"
                        "   let s += a[i * m + k] + a[(k + 1) * m - i - 1] * 2 + a[i / 2] + a[k / z] + \",\"\n"
                        "   let a[k * m + i] += 10\n   let a[i - k - 1] += 1\n   let a[m * m + k] = a[k + 1]\n  endfor\n"
                        "  if i = 1\n   let m = \"3\"\n  endif\n endfor\n let a[m * 4] = 5\n"
                        " return s + \"/\" + dump(a)\n"},
        ElementLoopCase{"element_at_an_arithmetic_index_of_a_number_local_error",
                        " let a = 1\n foreach i in (1, 2)\n  let a[i + 1] = i\n endfor\n return a\n"},
        // Text built-ins given a local's text where it is: a local a built-in made a variable,
        // one retyped to a number or emptied, loop items, arguments computed after it.
        ElementLoopCase{"text_builtins_read_locals_in_place",
                        " let w = \"Alpha Beta\"\n let n = 4\n let t = \"\"\n foreach i in (1, 5)\n"
                        "  let u = Upper(Mid(w, Mod(i, 3) + 1, n))\n"
                        "  let t += Length(u) + Lower(w) + Left(w, i) + Right(u, 3 - i) + Mid(w, i, n + Abs(i)) + \";\"\n"
                        "  let t += Length(n) + Upper(i) + Proper(w) + RemoveLeading(w, i) + ByteLength(w) + \";\"\n"
                        "  if i = 2\n   let w = 42\n  elseif i = 3\n   let w = PeekLocal(\"t\")\n  elseif i = 4\n"
                        "   let w = \"\"\n  endif\n endfor\n foreach e in text \"ab,cd\"\n  let t += Upper(e) + Length(e)\n"
                        " endfor\n return t\n"},
        // Elements added and copied within their array at a local's number plus or less a
        // constant: past the end, below the first key, a text local, a text element.
        ElementLoopCase{"element_copies_added_and_offset",
                        " let a = CreateArray()\n foreach i in (1, 6)\n  let a[i] = i\n endfor\n foreach j in (2, 6)\n"
                        "  let a[j] += a[j - 1]\n  let a[1 + j] += a[j]\n  let a[2 + j] = a[j - 2]\n endfor\n"
                        " let k = \"2\"\n let a[k + 1] = a[k]\n let a[4] = \"t\"\n foreach j in (1, 5)\n"
                        "  let a[j + 1] = a[j]\n endfor\n return dump(a)\n"},
        // Tests of a local array's element at a local or a literal against a number: compact
        // and not, a text element, keys past the end (the read makes them), NaN.
        ElementLoopCase{"tests_of_elements_in_place",
                        " let a = CreateArray()\n foreach i in (1, 5)\n  let a[i] = Mod(i, 3)\n endfor\n let s = \"\"\n"
                        " foreach r in (1, 2)\n  foreach i in (0, 7)\n   if a[i] = 0\n    let s += \"z\"\n"
                        "   elseif a[i] > 1.5\n    let s += i\n   elseif a[2] <> 2\n    let s += \"!\"\n   endif\n"
                        "  endfor\n  let a[3] = \"1\"\n  let a[4] = 0 / 0\n endfor\n return s + \"/\" + dump(a)\n"},
        // Tests of a local's remainder by a whole literal against a number: signs, fractions,
        // a text local (the general way), NaN, a test within "and", each relation.
        ElementLoopCase{"tests_of_remainders_of_locals",
                        " let s = \"\"\n let t = \"7\"\n foreach i in (-4, 6)\n  let x = i * 1.5\n  if Mod(i, 3) = 0\n"
                        "   let s += \"a\"\n  elseif Mod(x, -4) < -1\n   let s += \"b\"\n  elseif Mod(t, 4) >= 3\n"
                        "   let s += \"c\"\n  elseif Mod(i, 2) <> 1 and Mod(i, 5) == 4\n   let s += \"d\"\n"
                        "  elseif Mod(i, 4) > 0.5\n   let s += \"e\"\n  else\n   let s += i\n  endif\n"
                        "  if i = 2\n   let t = \"x\"\n  endif\n  let n = 0 / 0\n  if Mod(n, 3) <= 0\n   let s += \"n\"\n"
                        "  endif\n endfor\n return s\n"},
        // Remainders that are zeros of either sign (negative dividends, a huge one that fmod
        // takes) tested against zero by each relation, and given as values.
        ElementLoopCase{"tests_of_zero_remainders",
                        " let s = \"\"\n let h = -9007199254740994\n foreach i in (-6, 3)\n  let x = i * 0.5\n"
                        "  if Mod(i, 3) < 0\n   let s += \"n\"\n  elseif Mod(i, -3) >= 0\n   let s += \"p\"\n  endif\n"
                        "  if Mod(i, 2) <= 0\n   let s += \"z\"\n  endif\n  if Mod(x, 1) > -0.00005\n   let s += \"x\"\n"
                        "  endif\n  if Mod(h, 2) = 0\n   let s += \"h\"\n  endif\n  if Mod(i, 3) <> 0\n   let s += \"o\"\n"
                        "  endif\n  let s += Mod(i, 3) + \"/\" + Mod(x, 1) + \"/\" + Mod(h, 4) + \";\"\n endfor\n return s\n"},
        // Built-ins called straight from their steps, given value lists to expand (to the
        // first argument, a later one, all of them), and beside them the same calls plain.
        ElementLoopCase{"builtins_given_value_lists",
                        " let a = CreateArray(\"Alpha Beta\", 2, 4)\n let b = CreateArray(3, 9, 4)\n let w = \"xyz\"\n"
                        " let s = \"\"\n foreach i in (1, 3)\n  let s += Length(ParamsFromArray(a)) + Max(ParamsFromArray(b), i * 4)\n"
                        "  let s += Length(w, ParamsFromArray(b)) + Min(i, ParamsFromArray(b)) + Upper(w) + \",\"\n"
                        "  let s += Mid(w, i, 1) + Length(w) + Left(w, i) + Max(i, 2) + \";\"\n endfor\n return s\n"},
        ElementLoopCase{"builtin_given_a_value_list_error",
                        " let a = CreateArray(\"Alpha Beta\", 2, 4)\n let s = \"\"\n foreach i in (1, 2)\n"
                        "  let s += Mid(ParamsFromArray(a))\n endfor\n return s\n"},
        // Loops over the keys of compact arrays: from 0 and from 1, empty, nested over the
        // same array, a body that appends the next key (compact still) and then a key far
        // past the end or a text element (the elements made between two items).
        ElementLoopCase{"foreach_over_compact_arrays",
                        " let a = CreateArray()\n let b = CreateArray()\n let e = CreateArray()\n foreach i in (0, 3)\n"
                        "  let a[i] = i * 2\n  let b[i + 1] = i\n endfor\n let s = \"\"\n foreach k in array e\n"
                        "  let s += \"e\"\n endfor\n foreach k in array a\n  foreach j in array a\n   let s += k * j + \",\"\n"
                        "  endfor\n  if k < 6\n   let a[k + 4] = k\n  endif\n endfor\n foreach k in array b\n"
                        "  let s += k + \":\" + b[k] + \";\"\n  if k = 2\n   let b[5] = 9\n  elseif k = 3\n"
                        "   let b[40] = 1\n  elseif k = 5\n   let b[6] = \"t\"\n  endif\n endfor\n"
                        " return s + \"/\" + dump(a) + \"/\" + dump(b)\n"},
        // Length and ByteLength of a local's text counted where it lies: empty, multi-byte
        // (two, three and four bytes a character), at and past eight bytes, a number, a
        // local a built-in made a variable, and beside them the calls of two arguments.
        ElementLoopCase{"lengths_of_locals_in_place",
                        " let t = \"\"\n let w = \"\"\n foreach i in (1, 8)\n"
                        "  let t += Length(w) + \",\" + ByteLength(w) + \",\" + Length(w, 1) + \",\" + Length(w, 0) + \";\"\n"
                        "  if i = 1\n   let w = \"Gr\u00fc\u00dfe \u20acuro \U0001F600\"\n  elseif i = 2\n   let w = \"abcdefgh\"\n"
                        "  elseif i = 3\n   let w = \"abcdefg\u00e9\"\n  elseif i = 4\n   let w = 12.5\n  elseif i = 5\n"
                        "   let w = \"\u65e5\u672c\u8a9e\u30c6\u30ad\u30b9\u30c8\"\n  elseif i = 6\n   let w = PeekLocal(\"t\")\n"
                        "  elseif i = 7\n   let w = \"\"\n  endif\n endfor\n return t\n"},
        // A local's text as an element's key read where it lies: the key retyped, multi-byte,
        // held by a variable a built-in made, empty, and set or removed by name while the value
        // after the element's find is computed.
        ElementLoopCase{"text_keys_of_locals_in_place",
                        " let a = CreateArray()\n let k = \"k1\"\n let s = \"\"\n foreach i in (1, 7)\n  let a[k] += i\n"
                        "  let a[k] = a[k] + Length(k)\n  if i = 2\n   let k = 7\n  elseif i = 3\n"
                        "   let k = \"Gr\u00fc\u00dfe\"\n  elseif i = 4\n   let k = PeekLocal(\"s\")\n  elseif i = 5\n"
                        "   let k = \"\"\n  endif\n  let a[k] = SetLocal(\"k\", \"z\" + i)\n  let a[k] += i\n"
                        "  if i = 7\n   let a[k] = RemoveLocal(\"k\")\n  endif\n endfor\n return dump(a)\n"},
        // A failing call leaves the local's text as it was.
        ElementLoopCase{"text_builtin_of_a_local_failing",
                        " let w = \"abc\"\n let t = \"\"\n foreach i in (1, 2)\n  let t += Mid(w, \"x\", 2) + Length(w, \"y\")\n"
                        " endfor\n return t + w\n"}));

// Fills, reads and sorts by number subscripts leave an array compact (its elements are made
// only when something reads it by name afterwards) in compiled code; the general run, which
// reads elements by name, gives the same.
// A tree just within the nesting limit and one past it run as the general run runs them:
// the same value, the same error.
TEST_F(ScriptTest, DeepTreesRunAsTheGeneralRunRunsThem) {
  for (int terms : {900, 1100}) {
    std::string sum = "1";
    for (int i = 1; i < terms; ++i) sum += "+1";
    ASSERT_EQ(Compile("on main\n let x = 0\n let x += " + sum + "\n return x\nend\n"), "") << terms;
    const std::string direct = Call("main");
    mCompiler->SetProfiling(true);
    const std::string general = Call("main");
    mCompiler->SetProfiling(false);
    EXPECT_EQ(direct, general) << terms;
    if (terms < 1000) EXPECT_EQ(direct, std::to_string(terms));
  }
}

TEST_F(ScriptTest, NumberSubscriptsAloneKeepAnArrayCompact) {
  ASSERT_EQ(Compile("on fill(a, n)\n foreach i in (1, n)\n  let a[i] = n - i\n endfor\n let s = 0\n"
                    " foreach i in (1, n)\n  let s += a[i]\n endfor\n return s\nend\n"
                    "on sorted(a, n)\n foreach i in (2, n)\n  let v = a[i]\n  let j = i - 1\n"
                    "  while j >= 1 and a[j] > v\n   let a[j + 1] = a[j]\n   let j = j - 1\n  endwhile\n"
                    "  let a[j + 1] = v\n endfor\n return a[1] + a[n]\nend\n"
                    "on general(a)\n let a[1] = Abs(-5)\n let a[2] += a[1] * 2\n let a[3] = a[2]\n return a[3]\nend\n"),
            "");
  for (const bool profiling : {false, true}) {
    mCompiler->SetProfiling(profiling);  // the general run
    auto* array = new CAssociativeArray;
    auto arrayArgument = [&array] {
      array->Retain();  // the call's argument releases its own reference
      ScriptValue value;
      value.SetArray(array);
      return value;
    };
    const bool compact = !profiling && gFastPaths.script;
    EXPECT_EQ(Call("fill", {arrayArgument(), Number(100)}), "4950");
    EXPECT_EQ(array->Compact(), compact);
    EXPECT_EQ(Call("sorted", {arrayArgument(), Number(100)}), "99");
    EXPECT_EQ(array->Compact(), compact);
    EXPECT_EQ(array->Count(), 100);  // a reader by name: the elements are made
    EXPECT_FALSE(array->Compact());
    EXPECT_EQ(PStrToString(array->IdentifierAt(100)->mName), "00000000000100");
    EXPECT_EQ(array->IdentifierAt(100)->mValue.payload.number, 99);
    array->Release();
    auto* other = new CAssociativeArray;
    array = other;
    EXPECT_EQ(Call("general", {arrayArgument()}), "10");
    EXPECT_EQ(other->Compact(), compact);
    other->Release();
  }
  mCompiler->SetProfiling(false);
}

// The user's stop ends a long loop of each kind (over elements, over a range, while loops
// of numbers and of elements) at one of its steps, both ways.
TEST_F(ScriptTest, AStopRequestEndsEachKindOfLoop) {
  const struct {
    const char* script;
    int first, last;  // the loop's lines
  } kLoops[] = {
      {"on spin\n let a = CreateArray()\n foreach i in (1, 1000000000000)\n  let a[1] += i\n endfor\n"
       " return a[1]\nend\n", 3, 5},
      {"on spin\n let s = 0\n foreach i in (1, 1000000000000)\n  let s += i\n endfor\n return s\nend\n", 3, 5},
      {"on spin\n let i = 0\n let s = 0\n while i < 1000000000000\n  let i += 1\n  let s += i * 2\n"
       " endwhile\n return s\nend\n", 4, 7},
      {"on spin\n let a = CreateArray()\n let j = 1\n while j >= 1 and a[j] >= 0\n  let a[j] += 1\n"
       "  let j = j - 0\n endwhile\n return j\nend\n", 4, 7},
      // A range loop whose body has no single step of its own.
      {"on spin\n let s = 0\n foreach i in (1, 1000000000000)\n  let s += Abs(i) - 1\n endfor\n return s\nend\n",
       3, 5},
  };
  SetScriptStopRequest([] { return true; });
  for (const bool fast : {true, false}) {
    StScriptFastPaths paths(fast);
    for (const auto& loop : kLoops) {
      SCOPED_TRACE(loop.script);
      ASSERT_EQ(Compile(loop.script), "");
      LoggedErrors().clear();
      EXPECT_EQ(Call("spin"), "error 51");
      int line = 0;
      for (const std::string& logged : LoggedErrors())
        if (logged.find("runtime exception") != std::string::npos) line = std::atoi(logged.c_str() + logged.rfind(' '));
      EXPECT_GE(line, loop.first);
      EXPECT_LE(line, loop.last);
    }
  }
  SetScriptStopRequest(nullptr);
}

// The stop test's count of steps: loops of single-step instructions count their polls
// apart from the compiler's counter and put them into it before other steps may read it.
// From any count, every step that reads the counter (note, each pass or some) finds it where
// the general run has it, and a run leaves it there, so the user is asked at the same steps:
// steps going on at single steps, at general ones, past a test's poll, declining (a text
// where a number was, an element with no compact place), and a stop test asked for.
TEST_F(ScriptTest, LoopsCountTheirStepsAsTheGeneralRunCountsThem) {
  InstallLocalBuiltins();
  const std::string note = "on note\n return StepCount() + \",\"\nend\n";
  const char* const kMains[] = {
      "on main\n let s = 0\n let t = \"\"\n foreach i in (1, 700)\n  let s += i * 2\n  if Mod(i, 5) = 0\n"
      "   let t += note()\n  endif\n endfor\n return t + s\nend\n",
      "on main\n let i = 0\n let s = 0\n let t = \"\"\n while i < 600\n  let i += 1\n  let s += i - 1\n"
      "  if i = 300\n   let t += note()\n  endif\n endwhile\n return t + s\nend\n",
      // The body a general instruction, then a loop within a loop.
      "on main\n let s = 0\n let t = \"\"\n foreach i in (1, 300)\n  let t += note()\n  foreach j in (1, 3)\n"
      "   let s += j\n  endfor\n endfor\n return t + s\nend\n",
      // A while test of a call (on past its poll) that reads the count.
      "on more(k)\n if k > 40\n  return 0\n endif\n return Mod(StepCount(), 7) <> 3\nend\n"
      "on main\n let t = 0\n foreach i in (1, 30)\n  let k = 0\n  while more(k)\n   let k += 1\n  endwhile\n"
      "  let t += k\n endfor\n return t\nend\n",
      // A test of "and" (on past its poll) and an if's jump over its other branch.
      "on main\n let a = CreateArray()\n foreach i in (1, 50)\n  let a[i] = 50 - i\n endfor\n let c = 0\n"
      " let t = \"\"\n foreach i in (1, 50)\n  let j = i\n  while j >= 1 and a[j] > 10\n   let j = j - 1\n"
      "  endwhile\n  if Mod(i, 3) = 0\n   let c += j\n  else\n   let t += note()\n  endif\n endfor\n"
      " return t + c\nend\n",
      // A local that turns into a text: its single step declines from then on.
      "on main\n let s = 0\n foreach i in (1, 400)\n  let s += i\n  if i = 200\n   let s = \"x\"\n"
      "  endif\n endfor\n return note() + s\nend\n",
      // Elements read where they have no compact place, and returns of a local.
      "on get(a, k)\n let v = a[k]\n return v\nend\n"
      "on main\n let a = CreateArray()\n let a[\"k\"] = 1\n foreach i in (1, 300)\n  let a[i * 2] = i\n"
      " endfor\n let s = 0\n foreach i in (1, 300)\n  let s += a[i * 2]\n  let s += get(a, i * 2)\n"
      " endfor\n return note() + s\nend\n",
      // A stop test asked for amid a loop of single steps.
      "on main\n let s = 0\n let t = \"\"\n foreach i in (1, 900)\n  let s += i\n  if Mod(i, 97) = 0\n"
      "   let t += AskStopTest()\n  endif\n  let s += 1\n  if Mod(i, 89) = 0\n   let t += note()\n  endif\n"
      " endfor\n return t + s\nend\n",
      // Loops of whole assignments alone, which count a turn's polls at its jump back: the
      // counter passing 0 at each step of the turn in turn, and elements with no compact place
      // and an empty local declining in the middle of a turn, then turns counted again.
      "on main\n let a = CreateArray()\n let s = 0\n let u = 0\n foreach i in (1, 700)\n  let s += i\n"
      "  let u = s - i\n  let a[i] = u\n endfor\n return note() + s + a[700]\nend\n",
      "on main\n let a = CreateArray()\n foreach i in (1, 40)\n  let a[i * 2] = i\n endfor\n let t = \"\"\n"
      " foreach r in (1, 6)\n  let i = 0\n  let s = 0\n  let v = 0\n  while i < 80\n   let i += 1\n   let v = a[i]\n"
      "   let s += v\n  endwhile\n  let t += note() + s\n endfor\n return t\nend\n",
      // A while loop whose bound changes in its body.
      "on main\n let i = 0\n let n = 900\n while i < n\n  let i += 1\n  let n = n - 0.5\n endwhile\n"
      " return note() + i + n\nend\n",
      // Loops of number assignments alone, whose turns run in one step: the counter passing 0
      // at each poll of a turn in turn, and a loop that ends with room for its test alone.
      "on main\n let s = 0\n let u = 0\n foreach i in (1, 700)\n  let s += i * 2\n  let u = s - i\n endfor\n"
      " let t = note()\n foreach r in (1, 9)\n  foreach i in (1, r * 37)\n   let u += i\n  endfor\n"
      "  let t += note()\n endfor\n return t + s + u\nend\n",
      "on main\n let i = 0\n let s = 0\n let v = 1\n while i < 650\n  let i += 1\n  let s += i - 1\n"
      "  let v = v * 1.001\n endwhile\n return note() + s + v\nend\n",
      "on main\n let a = 0\n let b = 0\n foreach i in (1, 900)\n  if Mod(i, 3) = 0\n   let a += 1\n  else\n"
      "   let b += i\n  endif\n endfor\n return note() + a + b\nend\n",
      // A text element declining an instruction amid a turn, its poll not made.
      "on main\n let a = CreateArray()\n foreach i in (1, 400)\n  let a[i] = i\n endfor\n let a[150] = \"5\"\n"
      " let a[310] = \"6\"\n let s = 0\n let u = 0\n foreach i in (1, 400)\n  let u += 1\n  let s += a[i] * 2\n"
      " endfor\n return note() + s + u\nend\n",
  };
  for (const char* main : kMains) {
    for (const int start : {0, 1, 17, 200, 254, 255}) {
      SCOPED_TRACE(std::string(main).substr(0, 70) + " from " + std::to_string(start));
      // The general run, compiled code, and compiled code whose loops run every turn's steps.
      std::string result[3];
      int counter[3];
      for (const int way : {0, 1, 2}) {
        StScriptFastPaths paths(way != 0);
        StPathSwitch<&SFastPaths::numberLoops> loops(way == 1);
        ASSERT_EQ(Compile(note + main), "");
        mCompiler->SetStepCounter(start);
        result[way] = Call("main");
        counter[way] = mCompiler->StepCounter();
      }
      for (const int way : {1, 2}) {
        EXPECT_EQ(result[way], result[0]) << "way " << way;
        EXPECT_EQ(counter[way], counter[0]) << "way " << way;
      }
    }
  }
}

// A text-view built-in's first argument views its local's text in a register until the call;
// an error in a later argument ends the run with the view there, which the frame's end lets
// go of without releasing the local's text: each text keeps one owner (a handle given back
// twice would be taken again for two texts at once).
TEST_F(ScriptTest, AnErrorAfterATextViewLeavesTheLocalItsOwnText) {
  InstallLocalBuiltins();
  ASSERT_EQ(Compile("on m(n)\n let w = Upper(\"abc\") + n\n let x = Mid(w, Mod())\n return x\nend\n"
                    "on main\n let s = \"\"\n foreach i in (1, 3)\n  let e = m(i)\n  let s += Upper(\"d\") + i\n"
                    " endfor\n return s\nend\n"),
            "");
  for (const bool fast : {true, false}) {
    StScriptFastPaths paths(fast);
    EXPECT_EQ(Call("main"), "D1D2D3") << fast;
    std::vector<Handle> taken;
    for (int i = 0; i < 8; ++i) taken.push_back(TakeTextHandle(4));
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(std::adjacent_find(taken.begin(), taken.end()), taken.end()) << fast;
    for (Handle h : taken) GiveBackTextHandle(h);
  }
}

// A call's frame popped by the address its push gave: within a chunk the top goes back to
// it, and from a push that moved to another chunk (the next, or a larger one past a chunk
// too small) back to where that push began, also after pops by mark in between.
TEST(FrameStackTest, APopToWhereAPushBeganGoesBackAcrossChunks) {
  constexpr std::size_t kChunk = 64 * 1024;
  CFrameStack stack;
  const auto top = [&stack] { return stack.Top().cursor; };
  auto* const first = static_cast<char*>(stack.PushWhole(64));
  auto* const filler = static_cast<char*>(stack.PushWhole(kChunk - 128));
  char* const end = top();  // 64 bytes short of the first chunk's end
  auto* const moved = static_cast<char*>(stack.PushWhole(128));
  EXPECT_NE(moved, end);
  auto* const inner = static_cast<char*>(stack.PushWhole(64));
  EXPECT_EQ(inner, moved + 128);
  stack.PopTo(inner);
  EXPECT_EQ(top(), inner);
  stack.PopTo(moved);
  EXPECT_EQ(top(), end);
  EXPECT_EQ(stack.PushWhole(64), end);  // the first chunk's room used again
  stack.PopTo(end);
  // A pop by mark out of the second chunk, then the push that moves again by address.
  const CFrameStack::Mark mark = stack.Top();
  EXPECT_EQ(stack.PushWhole(128), moved);
  stack.PushWhole(kChunk / 2);
  stack.Pop(mark);
  EXPECT_EQ(top(), end);
  EXPECT_EQ(stack.PushWhole(128), moved);
  // From the second chunk past room no chunk has: a larger chunk of its own, and back.
  char* const second = top();
  auto* const large = static_cast<char*>(stack.PushWhole(2 * kChunk));
  stack.PopTo(large);
  EXPECT_EQ(top(), second);
  stack.PopTo(moved);
  stack.PopTo(filler);
  stack.PopTo(first);  // the first push's, which no chunk was entered before
  EXPECT_EQ(top(), nullptr);
  EXPECT_EQ(stack.PushWhole(64), first);
}

TEST_F(ScriptTest, EndlessRecursionStopsWithError55LoggedOnce) {
  ASSERT_EQ(Compile("on down(n)\n return down(n + 1)\nend\n"), "");
  EXPECT_EQ(Call("down", {Number(0)}), "error 55");
  const auto runtime = std::count_if(LoggedErrors().begin(), LoggedErrors().end(), [](const std::string& line) {
    return line.find("runtime exception") != std::string::npos;
  });
  EXPECT_EQ(runtime, 1);
  EXPECT_EQ(gFrameTop, -1);
  EXPECT_EQ(mCompiler->mCallDepth, 0);
}

// Calls of compiled handlers from compiled handlers: the same results, logged lines, call
// stack and nesting both ways, errors of a callee handed to its caller as a value.
TEST_F(ScriptTest, NestedHandlerCallsGiveWhatTheGeneralWayGives) {
  InstallLocalBuiltins();
  const struct {
    const char* script;
    const char* result;
  } kCases[] = {
      {"uses odd\non even(n)\n if n = 0\n  return 1\n endif\n return odd(n - 1)\nend\n"
       "on odd(n)\n if n = 0\n  return 0\n endif\n return even(n - 1)\nend\n"
       "on main\n return even(10) * 10 + odd(7)\nend\n", "11"},
      // A callee's error is its caller's value; the caller goes on.
      {"on bad(n)\n return n[1]\nend\non main\n let x = bad(3)\n let y = 7\n return y\nend\n", "7"},
      // Extra arguments are dropped; a repeated parameter name holds the later argument.
      {"on two(a, b)\n return a + \",\" + b\nend\non same(a, a)\n return a\nend\n"
       "on main\n return two(1, 2, 3) + \"|\" + same(4, 5)\nend\n", "1,2|5"},
      // Texts and arrays move into the callee and its result moves back.
      {"on join(t, a)\n let a[2] = t + a[1]\n return a\nend\n"
       "on main\n let a = CreateArray()\n let a[1] = \"y\"\n let b = join(\"x\", a)\n return b[2] + a[2]\nend\n",
       "xyxy"},
      // A callee whose built-in call is given its names in a table, called in a loop.
      {"on twice(k)\n return k * 2\nend\non named(k)\n let v = k + 1\n return CallHandler(\"twice\", v)\nend\n"
       "on main\n let s = 0\n foreach i in (1, 3)\n  let s += named(i)\n endfor\n return s\nend\n", "18"},
      // An error two calls deep is its caller's value there and is logged once, at its line;
      // each caller goes on, again at every turn of a loop.
      {"on inner(n)\n let z = 1\n return n[1]\nend\non middle(n)\n let x = inner(n)\n return 5\nend\n"
       "on main\n let s = 0\n foreach i in (1, 3)\n  let s += middle(i)\n endfor\n return s + 1\nend\n", "16"},
      // A caller failing after its callee returned, in the call's instruction and in the
      // next, after a callee that failed: each error logged at its own line, at every turn
      // of a loop.
      {"on f(n)\n if n > 1\n  return n[1]\n endif\n return n\nend\n"
       "on g(n)\n let x = Mod(f(n), 0)\n return x\nend\n"
       "on h(n)\n let x = f(n + 1)\n let y = f(n)\n let z = y[3]\n return 4\nend\n"
       "on main\n foreach i in (1, 3)\n  let a = g(1)\n  let b = h(1)\n endfor\n return 1\nend\n", "1"},
      // A callee's callee that fails after calls of its own returned.
      {"on one(n)\n return n\nend\non two(n)\n let a = one(n)\n let b = one(a)\n return b[1]\nend\n"
       "on main\n let r = two(4)\n return one(3) + 1\nend\n", "4"},
      // A call site whose handler is replaced, then deleted by itself, between turns of a loop
      // (the handler renamed away deleted at the end, so that the script compiles again alike).
      {"on g\n return 5\nend\non k\n return 7\nend\non gone\n SwizzleHandler(\"g\", \"\")\n return 2\nend\n"
       "on main\n let s = 0\n foreach i in (1, 3)\n  let s += g()\n  if i = 1\n   SwizzleHandler(\"g\", \"old\")\n"
       "   SwizzleHandler(\"k\", \"g\")\n  elseif i = 2\n   SwizzleHandler(\"g\", \"k\")\n"
       "   SwizzleHandler(\"gone\", \"g\")\n  endif\n endfor\n SwizzleHandler(\"old\", \"\")\n return s\nend\n",
       "14"},
      // A callee that returns nothing (at its end, or by a plain return) gives the number 1,
      // into the register where a text was before, at every turn of a loop.
      {"on none(n)\n let z = n\nend\non bare(n)\n if n > 1\n  return\n endif\n return \"b\"\nend\n"
       "on main\n let s = \"\"\n foreach i in (1, 3)\n  let s += Upper(\"t\") + none(i) + bare(i)\n"
       "  let s += bare(i) + Upper(\"u\")\n endfor\n return s\nend\n",
       "T1bbUT111UT111U"},
      // A callee of many registers fails holding texts in them; callees of few registers then
      // run in the same place of the frame stack and find their registers empty.
      {"on wide(t, n)\n return n[1] + Upper(t) + Lower(t) + Upper(t + \"w\")\nend\n"
       "on narrow(t)\n return t + Upper(t)\nend\n"
       "on main\n let a = wide(\"q\", 3)\n return narrow(\"r\") + narrow(\"s\")\nend\n",
       "rRsS"},
      // ... and callees of five to eight registers (two blocks cleared), recursing, after
      // such failures in the same place.
      {"on wide(t, n)\n return n[1] + Upper(t) + Lower(t) + Upper(t + \"w\") + Lower(t + \"v\")\nend\n"
       "on gcd(a, b)\n if b = 0\n  return a\n endif\n return gcd(b, Mod(a, b))\nend\n"
       "on main\n let x = wide(\"q\", 3)\n let s = gcd(12, 18)\n let y = wide(\"r\", 4)\n"
       " return s + gcd(35, 14) + gcd(Upper(\"9\"), 6)\nend\n",
       "16"},
      // "return local" of a number, a text, a local its variable holds (the call's table made
      // for a built-in given the caller's names) and an absent local (not found, logged).
      {"on keep(n)\n return n\nend\non txt(n)\n let t = n + \"t\"\n return t\nend\n"
       "on held(n)\n let v = n\n let w = CallHandler(\"keep\", v)\n return v\nend\n"
       "on maybe(n)\n if n > 2\n  let m = n * 10\n endif\n return m\nend\n"
       "on main\n let s = \"\"\n foreach i in (1, 3)\n  let s += keep(i) + txt(i) + held(i)\n endfor\n"
       " let e = maybe(1)\n return s + \"|\" + maybe(3)\nend\n",
       "11t122t233t3|30"},
      // A list argument spreads into the parameters from its place (the first, second or
      // third argument), and a call gives fewer or more arguments than its callee has
      // parameters (a missing one is a handle of 0, shown as twenty zeros), in a loop.
      {"on three(a, b, c)\n return a + \"|\" + b + \"|\" + c\nend\non none\n return 9\nend\n"
       "on main\n let s = \"\"\n let l = CreateArray()\n let l[1] = 7\n let l[2] = 8\n foreach i in (1, 2)\n"
       "  let s += three(ParamsFromArray(l), i) + three(i, ParamsFromArray(l)) + three(i, i, ParamsFromArray(l))\n"
       "  let s += three(i) + three(i, 5, 6, 7) + none(i, i) + three()\n endfor\n return s\nend\n",
       "7|8|1" "1|7|8" "1|1|7" "1|00000000000000000000|00000000000000000000"
       "1|5|6" "9" "00000000000000000000|00000000000000000000|00000000000000000000"
       "7|8|2" "2|7|8" "2|2|7" "2|00000000000000000000|00000000000000000000"
       "2|5|6" "9" "00000000000000000000|00000000000000000000|00000000000000000000"},
      // Two arguments read by one step where both hold numbers (locals, also one its variable
      // holds once a built-in was given the caller's names, a loop variable, number
      // literals), and read by their own steps where one does not (a text, an absent local),
      // in a loop.
      {"on pair(a, b)\n return a + \"/\" + b + \";\"\nend\n"
       "on absent(i)\n if i > 5\n  let g = 0\n endif\n return pair(i, g)\nend\n"
       "on main\n let s = \"\"\n let n = 2\n let t = \"t\"\n foreach i in (1, 2)\n  let e = absent(i)\n"
       "  let s += pair(n, i) + pair(i, 5) + pair(7, n) + pair(t, i) + pair(i, t)\n"
       "  if i = 2\n   let w = CallHandler(\"pair\", n, n)\n   let n = 4\n  endif\n"
       "  let s += pair(n, n)\n endfor\n return s\nend\n",
       "2/1;1/5;7/2;t/1;1/t;2/2;2/2;2/5;7/2;t/2;2/t;4/4;"},
      // A callee that gives its parameters and locals texts, in the first, the second and a
      // later slot, at every turn of a loop: each frame's end releases them (a leak
      // sanitizer's build sees a text left).
      {"on set(a, b, c)\n let a = \"a\" + a\n let b = \"b\" + b\n let c = \"c\" + c\n let d = a + b + c\n return d\nend\n"
       "on one(a, b)\n let b = Upper(\"x\") + a\n return b\nend\n"
       "on main\n let s = \"\"\n foreach i in (1, 3)\n  let s += set(i, i, i) + one(i) + one(i, i)\n endfor\n return s\nend\n",
       "a1b1c1X1X1a2b2c2X2X2a3b3c3X3X3"},
      // Callees whose frames are their parameters alone: one that assigns to its parameter
      // (the caller's local unchanged), one given fewer or more arguments than it has
      // parameters, one failing with a text in its parameter, one whose parameter a built-in
      // given the caller's names reaches, and a call site whose handler is replaced by one
      // with a local between turns of a loop.
      {"on inc(a)\n let a = a + 1\n return a\nend\non two(a, b)\n let b = a + b\n return b\nend\n"
       "on bad(t)\n return t[1]\nend\non named(t)\n let w = CallHandler(\"inc\", t)\n return t + w\nend\n"
       "on wide(a)\n let z = a + 10\n return z\nend\n"
       "on main\n let s = \"\"\n let x = 1\n let t = \"q\"\n foreach i in (1, 3)\n  let e = bad(t)\n"
       "  let s += inc(x) + \",\" + two(x, i) + \",\" + two(x) + \",\" + inc(i, t) + \",\" + named(i) + \";\"\n"
       "  if i = 1\n   SwizzleHandler(\"inc\", \"old\")\n   SwizzleHandler(\"wide\", \"inc\")\n  elseif i = 2\n"
       "   SwizzleHandler(\"inc\", \"wide\")\n   SwizzleHandler(\"old\", \"inc\")\n  endif\n endfor\n"
       " return s + x + t\nend\n",
       "2,2,1,2,3;11,3,1,12,14;2,4,1,4,7;1q"},
      // Five arguments (the third and later moved by a loop of their own): numbers, texts
      // and an array into a plain frame, and into a frame with a local whose call's table a
      // built-in given the caller's names makes (each parameter found there by its name),
      // at every turn of a loop.
      {"on five(a, b, c, d, e)\n return a + b + c + d[1] + e\nend\non id(x)\n return x\nend\n"
       "on named(a, b, c, d, e)\n let z = c + d[1]\n let w = CallHandler(\"id\", e)\n return a + b + z + e + w\nend\n"
       "on main\n let s = \"\"\n let l = CreateArray()\n let l[1] = \"w\"\n foreach i in (1, 2)\n"
       "  let s += five(i, \"t\", Upper(\"u\"), l, i * 2) + named(\"v\", i, \"x\", l, Upper(\"y\")) + \";\"\n"
       " endfor\n return s + l[1]\nend\n",
       "1tUw2v1xwYY;2tUw4v2xwYY;w"},
      // A call's result into a local: where the handler's first instruction gave the local a
      // literal, a callee defining a script name of the local's at one turn of a loop leaves
      // the local the target; where the call's assignment is the local's first, the target
      // found before the call (nothing: a new local) stays it; where the literal went to a
      // property of the name, the property is the target.
      {"on g(a, b)\n if b = 2\n  DefineScriptName(\"s\", 100)\n endif\n return a + b\nend\n"
       "on peek\n return RemoveScriptName(\"s\")\nend\n"
       "on main\n let s = 0\n foreach i in (1, 4)\n  let s = g(s, i)\n endfor\n return s * 1000 + peek()\nend\n",
       "10100"},
      {"on g(a, b)\n DefineScriptName(\"s\", 100)\n return a + b\nend\n"
       "on peek\n return RemoveScriptName(\"s\")\nend\n"
       "on main\n let s = g(1, 2)\n return s * 1000 + peek()\nend\n",
       "3100"},
      {"property s = 7\non g(a, b)\n return a + b\nend\non peek\n return s\nend\n"
       "on main\n let s = 1\n let s = g(s, 5)\n let s += g(s, 1) * 0\n return s * 1000 + peek()\nend\n",
       "6006"},
      // ... and a callee that replaces itself by another handler, which puts it back, at
      // every turn.
      {"on g(a, b)\n SwizzleHandler(\"g\", \"old\")\n SwizzleHandler(\"k\", \"g\")\n return a + b\nend\n"
       "on k(a, b)\n SwizzleHandler(\"g\", \"k\")\n SwizzleHandler(\"old\", \"g\")\n return a * b\nend\n"
       "on main\n let s = 1\n foreach i in (1, 4)\n  let s = g(s, i)\n endfor\n return s\nend\n",
       "28"},
      // Calls of no to three arguments, each to callees of fewer, as many and more
      // parameters, with locals of their own, and failing with a text in a parameter, at
      // every turn of a loop: each count's call makes the frame every callee asks for.
      {"on p0\n return \"z\"\nend\non p1(a)\n return a\nend\non p2(a, b)\n return a + \"-\" + b\nend\n"
       "on p3(a, b, c)\n let d = c\n return a + \"/\" + b + d\nend\non bad(a, b, c)\n return c[a]\nend\n"
       "on main\n let s = \"\"\n foreach i in (1, 2)\n  let t = Upper(\"t\")\n"
       "  let s += p0() + p0(i) + p1() + p1(i) + p1(t, i) + p2(i) + p2(i, t) + p2(i, t, 3)\n"
       "  let e = bad(i, t, t)\n  let e = bad(i)\n"
       "  let s += p3(i) + p3(t, i) + p3(i, i, t) + p1(i, i, i) + \";\"\n endfor\n"
       " return s\nend\n",
       "zz" "00000000000000000000" "1" "T" "1-" "00000000000000000000" "1-T" "1-T"
       "1/" "00000000000000000000" "00000000000000000000" "T/1" "00000000000000000000" "1/1T" "1;"
       "zz" "00000000000000000000" "2" "T" "2-" "00000000000000000000" "2-T" "2-T"
       "2/" "00000000000000000000" "00000000000000000000" "T/2" "00000000000000000000" "2/2T" "2;"},
      // 299 nested runs are allowed (main's and 298 of down), the 300th fails with error 55.
      {"on down(n)\n if n = 0\n  return 0\n endif\n return 1 + down(n - 1)\nend\n"
       "on main\n return down(297)\nend\n", "297"},
      {"on down(n)\n if n = 0\n  return 0\n endif\n return 1 + down(n - 1)\nend\n"
       "on main\n return down(298)\nend\n", "error 55"},
      // A call past the nesting limit (error 5, at down's line 8) gives its levels back: the
      // next recursion's callee at the bottom stands one level short of the limit, and runs.
      {"on add(a, b)\n return a + b\nend\n"
       "on down(n)\n if n = 0\n  return add(n, 1)\n endif\n return 1 + (1 + (1 + (1 + down(n - 1))))\nend\n"
       "on main\n let e = down(250)\n return (1 + down(199))\nend\n", "798"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.script);
    std::vector<std::string> logged[2];
    for (const bool fast : {true, false}) {
      StScriptFastPaths paths(fast);
      ASSERT_EQ(Compile(c.script), "");
      LoggedErrors().clear();
      EXPECT_EQ(Call("main"), c.result);
      logged[fast] = LoggedErrors();
      EXPECT_EQ(gFrameTop, -1);
      EXPECT_EQ(mCompiler->mCallDepth, 0);
      EXPECT_EQ(mCompiler->mNesting, 0);
    }
    EXPECT_EQ(logged[0], logged[1]);
  }
}

// Calls of each count of arguments made while side effects are off (as a record's
// evaluation runs a script) go the ordinary way and give what the general way gives.
TEST_F(ScriptTest, CallsWithSideEffectsOffGiveWhatTheGeneralWayGives) {
  const char* const script =
      "on p0\n return 4\nend\non p1(a)\n return a * 2\nend\non p2(a, b)\n return a + b\nend\n"
      "on p3(a, b, c)\n return a * b - c\nend\n"
      "on gcd(a, b)\n if b = 0\n  return a\n endif\n return gcd(b, Mod(a, b))\nend\n"
      "on main\n let s = 0\n foreach i in (1, 3)\n  let s += p0() + p1(i) + p2(s, i) + p3(i, 2, 1) + gcd(12 * i, 18)\n"
      " endfor\n return s\nend\n";
  for (const bool fast : {true, false}) {
    StScriptFastPaths paths(fast);
    ASSERT_EQ(Compile(script), "");
    SavedFlagRestorer noSideEffects;
    EXPECT_EQ(Call("main"), "130");
    EXPECT_EQ(gFrameTop, -1);
    EXPECT_EQ(mCompiler->mCallDepth, 0);
  }
}

// The divisor's handler takes three registers (Mod of two locals takes none for its
// arguments): its remainders, and its texts, for which the in-place step declines and the
// call is walked, as the general way gives them.
TEST_F(ScriptTest, TheDivisorsModTakesNoRegistersForItsArguments) {
  const char* const script =
      "on gcd(a, b)\n if b = 0\n  return a\n endif\n return gcd(b, Mod(a, b))\nend\n"
      "on main\n return gcd(1071, 462) + \",\" + gcd(\"1071\", \"462\") + \",\" + gcd(-12.5, 5)\nend\n";
  std::string result[2];
  for (const bool fast : {true, false}) {
    StScriptFastPaths paths(fast);
    ASSERT_EQ(Compile(script), "");
    result[fast] = Call("main");
    if (fast) {
      Str255 name;
      CToPStr("gcd", name, 255);
      auto* gcd = dynamic_cast<CHandler*>(CNameTable::Lookup(mTable, name, 1));
      ASSERT_NE(gcd, nullptr);
      EXPECT_EQ(mCompiler->HandlerCodeOf(*gcd).RegisterCount(), 3);
    }
  }
  EXPECT_EQ(result[true], "21,21,-2.5");
  EXPECT_EQ(result[true], result[false]);
}

// A callee whose instruction runs the general way (its tree could meet the nesting limit
// from the depth of its call; "and" stops the walk short of it) gives the number 1 when it
// returns nothing, into a register where
// a text was before; a stop in a loop at the bottom of a deep recursion ends that callee
// alone, logged once, each caller going on with its value. Both ways alike.
TEST_F(ScriptTest, DeepCalleesReturnAndStopAsTheGeneralWayDoes) {
  std::string sum = "1";
  for (int i = 1; i < 900; ++i) sum += "+1";
  const struct {
    std::string script;
    const char* result;
    int stops;  // runtime exceptions logged, at a line of spin's loop (3 to 5)
  } kCases[] = {
      {"on none(n)\n let x = 0 and (" + sum + ")\n if n > 1\n  return\n endif\nend\n"
       "on down(n)\n if n = 0\n  return \"t\" + none(2) + none(1)\n endif\n return \"\" + down(n - 1)\nend\n"
       "on main\n return down(60) + down(0)\nend\n",
       "t11t11", 0},
      {"on spin(n)\n let s = 0\n while n >= 0\n  let s += n\n endwhile\n return s\nend\n"
       "on deep(n)\n if n = 0\n  return spin(1)\n endif\n let r = deep(n - 1)\n return n\nend\n"
       "on main\n return deep(250) + 1\nend\n",
       "251", 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.script.substr(0, 40));
    SetScriptStopRequest(c.stops ? +[] { return true; } : ScriptStopRequest{});
    std::vector<std::string> logged[2];
    for (const bool fast : {true, false}) {
      StScriptFastPaths paths(fast);
      ASSERT_EQ(Compile(c.script), "");
      LoggedErrors().clear();
      mCompiler->SetStepCounter(1);  // main's first poll asks nothing: the stop ends a callee
      EXPECT_EQ(Call("main"), c.result);
      logged[fast] = LoggedErrors();
      EXPECT_EQ(std::count_if(logged[fast].begin(), logged[fast].end(),
                              [](const std::string& line) { return line.find("runtime exception") != std::string::npos; }),
                c.stops);
      for (const std::string& line : logged[fast])
        if (line.find("runtime exception") != std::string::npos) {
          const int number = std::atoi(line.c_str() + line.rfind(' '));
          EXPECT_TRUE(number >= 3 && number <= 5) << line;
        }
      EXPECT_EQ(gFrameTop, -1);
      EXPECT_EQ(mCompiler->mCallDepth, 0);
    }
    if (!c.stops) EXPECT_EQ(logged[0], logged[1]);  // a stop's step comes with the clock
  }
  SetScriptStopRequest(nullptr);
}

// Frames of many locals nested deep enough to fill several chunks of the frame stack, then
// left and made again: every frame keeps its locals while calls nest on it.
TEST_F(ScriptTest, DeepFramesOfManyLocalsKeepTheirValues) {
  std::string script = "on deep(n)\n";
  for (int i = 1; i <= 40; ++i) script += " let a" + std::to_string(i) + " = n * " + std::to_string(i) + "\n";
  script += " if n = 0\n  return 0\n endif\n let r = deep(n - 1)\n return r + a40 - a39 + a1 - n\nend\n"
            "on main\n return deep(120) + deep(60) * 100000\nend\n";
  ASSERT_EQ(Compile(script), "");
  for (const bool fast : {true, false}) {
    StScriptFastPaths paths(fast);
    EXPECT_EQ(Call("main"), "183007260");
  }
}

namespace {

// Gives the handler a script declared by "uses" the code of the real one in another script.
void Link(CNameTable* table, const char* name, CNameTable* realTable) {
  Str255 pname;
  CToPStr(name, pname, 255);
  auto* placeholder = dynamic_cast<CHandler*>(CNameTable::Lookup(table, pname, 1));
  auto* real = dynamic_cast<CHandler*>(CNameTable::Lookup(realTable, pname, 1));
  ASSERT_TRUE(placeholder && real);
  placeholder->mCompiler = real->mCompiler;
  placeholder->mFirstInstruction = real->mFirstInstruction;
  placeholder->mInstructionCount = real->mInstructionCount;
  placeholder->mParameters->AppendText(PStrConstant("n"));
}

}  // namespace

TEST_F(ScriptTest, CallsAlternatingBetweenScriptsNeverPassTheFrameArray) {
  // Each compiler stays below its own limit of nested runs: the frame array fills first.
  ASSERT_EQ(Compile("uses pong\non ping(n)\n return pong(n + 1)\nend\n"), "");
  Owned<CCompiler> other(new CCompiler);
  auto* otherTable = new CNameTable(gScriptIntrinsics, "property");
  std::string error;
  other->Compile("uses ping\non pong(n)\n return ping(n + 1)\nend\n", otherTable, error);
  ASSERT_EQ(error, "");
  Link(mTable, "pong", otherTable);
  Link(otherTable, "ping", mTable);
  EXPECT_EQ(Call("ping", {Number(0)}), "error 55");
  EXPECT_EQ(gFrameTop, -1);
  EXPECT_EQ(mCompiler->mCallDepth, 0);
  EXPECT_EQ(other->mCallDepth, 0);
  otherTable->DisposeAll();
}

// A text's number is read with the locale's separators ("," between thousands) whether or
// not a number was written as text before it, which a whole number's fast text does without
// the formatter: each case the first run of a fresh process, both ways.
TEST_F(ScriptTest, ATextsNumberIsReadAlikeWhicheverConversionCameFirst) {
  const struct {
    const char* script;
    const char* result;
  } kCases[] = {
      {"on main\n return \",5\" - 0\nend\n", "5"},
      {"on main\n let s = 0\n foreach i in (1, \",4\")\n  let s += i\n endfor\n return s\nend\n", "10"},
      {"on main\n let s = 0\n foreach i in (1, \",\" + 4)\n  let s += i\n endfor\n return s\nend\n", "10"},
      {"on main\n let t = 1 + \",4\"\n return t + \"=\" + (t - 0)\nend\n", "1,4=14"},
  };
  for (const bool fast : {true, false}) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.script);
      TearDown();
      ResetProcessState();
      SetUp();
      StScriptFastPaths paths(fast);
      ASSERT_EQ(Compile(c.script), "");
      EXPECT_EQ(Call("main"), c.result);
    }
  }
}

// A stop met at any step of a short loop over a range or a list of texts ends the handler
// with the user's stop, never with the part of its result made so far: the run is started
// past the stop test's ten ticks and asked to stop at the first poll that asks, placed at
// each step in turn by the counter it starts with, both ways, each way stopping at the same
// step (from the same counter) as the other.
TEST_F(ScriptTest, AStopAtAnyStepOfAShortLoopEndsItsHandlerWithError51) {
  const struct {
    const char* script;
    const char* result;  // with no stop met
  } kLoops[] = {
      {"on main\n let s = 0\n foreach i in (1, 4)\n  let s += i\n endfor\n return s\nend\n", "10"},
      {"on main\n let s = 0\n foreach i in (1, \",\" + 4)\n  let s += i\n endfor\n return s\nend\n", "10"},
      {"on main\n let s = \"\"\n foreach w in text \"1,2,3,4\"\n  let s += w\n endfor\n return s\nend\n", "1234"},
      {"on main\n let i = 0\n let s = 0\n while i < 4\n  let i += 1\n  let s += i\n endwhile\n return s\nend\n", "10"},
  };
  SetScriptStopRequest([] { return true; });
  for (const auto& loop : kLoops) {
    std::vector<std::string> results[2];
    for (const bool fast : {true, false}) {
      SCOPED_TRACE(std::string(fast ? "fast " : "general ") + loop.script);
      StScriptFastPaths paths(fast);
      ASSERT_EQ(Compile(loop.script), "");
      int stopped = 0;
      for (int counter = 0; counter < 256; ++counter) {
        gStopCheckStarted = true;
        gLastStopCheck = Ticks() - 1000;
        mCompiler->SetStepCounter(counter);
        const std::string result = Call("main");
        stopped += result == "error 51";
        EXPECT_TRUE(result == loop.result || result == "error 51") << counter << ": " << result;
        EXPECT_EQ(gFrameTop, -1);
        results[fast].push_back(result + " " + std::to_string(mCompiler->StepCounter()));
      }
      EXPECT_GT(stopped, 8);  // each of the loop's steps in turn, not its first alone
    }
    EXPECT_EQ(results[true], results[false]) << loop.script;
  }
  SetScriptStopRequest(nullptr);
}

TEST_F(ScriptTest, RangeLoopErrorsEndTheRun) {
  ASSERT_EQ(Compile("on one\n foreach i in (5)\n endfor\nend\n"
                    "on nodoc\n foreach a in account 1\n endfor\nend\n"),
            "");
  EXPECT_EQ(Call("one"), "error 23");
  EXPECT_EQ(Call("nodoc"), "error 20");
}

TEST_F(ScriptTest, AnErrorValueStatementStopsTheHandler) {
  ASSERT_EQ(Compile("property p = 0\non main\n Upper()\n let p = 1\nend\n"), "");
  EXPECT_EQ(Call("main"), "error 6");
  EXPECT_EQ(mTable->GetLong("p"), 0);
}

TEST_F(ScriptTest, AHandlerWithoutCodeGivesError54) {
  ASSERT_EQ(Compile("uses later\non main\n return later()\nend\n"), "");
  EXPECT_EQ(Call("main"), "error 54");
}

TEST_F(ScriptTest, AStopRequestEndsARunawayLoopWithError51) {
  SetScriptStopRequest([] { return true; });
  ASSERT_EQ(Compile("on spin\n while 1\n endwhile\nend\n"), "");
  EXPECT_EQ(Call("spin"), "error 51");
}

// A stop that ends a callee's loop ends that callee alone: its caller is given error 51,
// logged once, and goes on, both ways.
TEST_F(ScriptTest, AStopRequestInACalleeEndsTheCalleeAndItsCallerGoesOn) {
  SetScriptStopRequest([] { return true; });
  for (const bool fast : {true, false}) {
    StScriptFastPaths paths(fast);
    ASSERT_EQ(Compile("on spin(n)\n while 1\n endwhile\nend\non main\n let x = spin(1)\n return 7\nend\n"), "");
    LoggedErrors().clear();
    EXPECT_EQ(Call("main"), "7");
    const auto stopped = std::count_if(LoggedErrors().begin(), LoggedErrors().end(), [](const std::string& line) {
      return line.find("runtime exception") != std::string::npos;
    });
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(gFrameTop, -1);
    EXPECT_EQ(mCompiler->mCallDepth, 0);
  }
  SetScriptStopRequest(nullptr);
}

TEST_F(ScriptTest, InterruptDisableKeepsALoopRunning) {
  SetScriptStopRequest([] { return true; });
  ASSERT_EQ(Compile("property script_interrupt_disable = 1\non count\n let i = 0\n while i < 2000\n  let i += 1\n"
                    " endwhile\n return i\nend\n"),
            "");
  EXPECT_EQ(Call("count"), "2000");
}

TEST_F(ScriptTest, WithoutWindowsWindowBuiltinsFailAndTheProgressMessageIsLogged) {
  ASSERT_EQ(Compile("on w\n return ModalWindow(1)\nend\non p\n SetProgressMessage(\"working\")\nend\n"
),
            "");
  EXPECT_EQ(Call("w"), "error 56");
  EXPECT_EQ(Call("p"), "1");
  EXPECT_TRUE(std::any_of(LoggedErrors().begin(), LoggedErrors().end(),
                          [](const std::string& line) { return line.find("working") != std::string::npos; }));
}

TEST_F(ScriptTest, AnElevatedHandlerPassesThePrivilegeTestOnlyWhileItRuns) {
  // A user who holds no privilege: only an elevated handler gets through.
  SetCheckPrivilegeHook([](std::int16_t, bool) { return gElevatedHandlerRunning; });
  ASSERT_EQ(Compile("on plain\n return Allowed(\"Scripting\") * 10\nend\n"
                    "on e elevated\n return Allowed(\"Scripting\") + plain()\nend\n"),
            "");
  auto* handler = dynamic_cast<CHandler*>(CNameTable::Lookup(mTable, PStrConstant("e"), 1));
  ASSERT_NE(handler, nullptr);
  EXPECT_TRUE(handler->mElevated);
  EXPECT_EQ(Call("plain"), "0");
  EXPECT_EQ(Call("e"), "1");  // the plain handler it calls is not elevated
  EXPECT_FALSE(gElevated);
  EXPECT_FALSE(RecordPrivilegeCheck(43, true));
  SetCheckPrivilegeHook(nullptr);
}

TEST_F(ScriptTest, GetProfileReportsTheTimeOfEachLine) {
  // Line 4 is the body of a long loop; line 9 asks for the profile.
  ASSERT_EQ(Compile("on busy\n let s = 0\n foreach i in (1, 100000)\n  let s += Sqrt(i)\n endfor\n"
                    " return s\nend\non report\n return GetProfile()\nend\n"),
            "");
  EXPECT_TRUE(mCompiler->mProfiling);
  EXPECT_EQ(Call("report"), "");  // nothing ran long enough yet
  Call("busy");
  const std::string profile = Call("report");
  EXPECT_NE(profile.find("   4: "), std::string::npos) << profile;
  EXPECT_EQ(profile.find("   2: "), std::string::npos) << profile;
  EXPECT_EQ(profile.back(), '\n');
  // Steps computed directly are timed each on its own line too.
  ASSERT_EQ(Compile("on busy\n let s = 0\n foreach i in (1, 300000)\n  let s += i * 2\n endfor\n"
                    " return s\nend\non report\n return GetProfile()\nend\n"),
            "");
  EXPECT_EQ(Call("busy"), "90000300000");
  const std::string direct = Call("report");
  EXPECT_NE(direct.find("   4: "), std::string::npos) << direct;
  // Compiling again starts a new profile; a script that never names GetProfile is not timed.
  ASSERT_EQ(Compile("on busy\n return 1\nend\n"), "");
  EXPECT_FALSE(mCompiler->mProfiling);
}

}  // namespace
