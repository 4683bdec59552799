/*
 * Gives the script compiler small texts and checks either the exact error text or, for a text that
 * compiles, what its handlers return and what the compiler left behind. The fixture makes a fresh
 * compiler and name table for each test; Compile fills both, and Call then finds the handler in
 * that table and runs it, so Compile has to come first. Two compiles within one test share the
 * same compiler and table. Some tests look past the results, at the declared identifiers and at
 * the operands of the compiled instructions.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "script/compiler/compiler_test_util.h"
#include "script/operand_node.h"

namespace {

using script_test::ScriptTest;

struct ErrorCase {
  const char* source;
  const char* error;
};

// googletest finds this through the parameter's type, so a failing case is shown by its script
// text and not as the bytes of two pointers.
void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.source; }

class CompileErrorTest : public ScriptTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(CompileErrorTest, GivesTheMessageWithLineAndCharacter) {
  EXPECT_EQ(Compile(GetParam().source), GetParam().error);
}

// The whole message is compared, so a changed position fails a case too. Characters count from 1,
// and the position is the last character read when the compiler refused: "  break" gives 7, "on
// CreateArray" gives 14. A text that ends inside a handler gives character 0.
INSTANTIATE_TEST_SUITE_P(
    Errors, CompileErrorTest,
    testing::Values(
        // Empty parentheses: a handler without parameters has none.
        ErrorCase{"on f()\nend\n", "Syntax error at line 1, character 6"},
        ErrorCase{"on CreateArray\nend\n", "Illegal handler name at line 1, character 14"},
        ErrorCase{"on f\n  break\nend\n", "Can't break here. Must be in a foreach or while loop at line 2, character 7"},
        ErrorCase{"on f\n  continue\nend\n",
                  "Can't continue here. Must be in a foreach or while loop at line 2, character 10"},
        ErrorCase{"constant k = 1\non f\n  let k = 2\nend\n",
                  "Identifier is not assignable by  'let' at line 3, character 7"},
        ErrorCase{"on f\n  let x = 1\n  x = 1\nend\n",
                  "Statements consisting of comparisons are not allowed: You probably want assignment. Use a "
                  "\"let\" statement at line 3, character 7"},
        ErrorCase{"on f\n  let x = 1\n  foreach x in (1, 2)\n  endfor\nend\n",
                  "Loop control variable name previously declared as different class of identifier at line 3, "
                  "character 11"},
        ErrorCase{"on f\n  let y[1] = 2\nend\n", "Unknown identifier \"y\" at line 2"},
        ErrorCase{"let x = 1\n", "Syntax error at line 1, character 3"},
        ErrorCase{"on f\n  property p\nend\n", "Syntax error at line 2, character 10"},
        ErrorCase{"on f\nend f\n", "Syntax error at line 2, character 5"},
        ErrorCase{"on f\n  let x = 1\n", "Syntax error at line 2, character 0"},
        ErrorCase{"on f\n#! not a comment here\nend\n", "Syntax error at line 2, character 2"},
        ErrorCase{"on f\n  let let = 1\nend\n", "Illegal identifier name \"let\" (reserved word) at line 2"}));

// Only the first line is treated so: the same "#!" on a handler's second line is a syntax error in
// the cases above.
TEST_F(ScriptTest, AFirstLineWithHashBangIsAComment) {
  EXPECT_EQ(Compile("#!/usr/bin/env brantovale\non f\n  return 2\nend\n"), "");
  EXPECT_EQ(Call("f"), "2");
}

TEST_F(ScriptTest, ALastLineWithoutLineFeedCompiles) {
  EXPECT_EQ(Compile("on f\n  return 7\nend"), "");
  EXPECT_EQ(Call("f"), "7");
}

TEST_F(ScriptTest, ALaterDeclarationOfAHandlerReplacesTheEarlier) {
  EXPECT_EQ(Compile("on f\n  return 1\nend\non f\n  return 2\nend\n"), "");
  EXPECT_EQ(Call("f"), "2");
}

TEST_F(ScriptTest, CheckOnlyGoesOnPastErrorsAndLeavesTheTextEmpty) {
  mCompiler->mCheckOnly = true;
  // An empty error text in this mode does not mean the script is right: the doubled "=" and the
  // comparison used as a statement both go unreported here.
  EXPECT_EQ(Compile("on f\n  let x = = 1\n  return 1\n  x = 2\nend\n"), "");
  EXPECT_TRUE(mCompiler->mCode.empty());
}

TEST_F(ScriptTest, DeclarationsBecomeIdentifiersOfTheScript) {
  ASSERT_EQ(Compile("constant kTen = 5 * 2\npersistent shared property count = kTen + 1\nproperty plain\n"
                    "on f\n  return count\nend\n"),
            "");
  CIdentifier* property = CNameTable::Lookup(mTable, PStrConstant("count"), 1);
  ASSERT_NE(property, nullptr);
  EXPECT_TRUE(property->mProperty && property->mPersistent && property->mShared);
  EXPECT_EQ(CNameTable::Lookup(mTable, PStrConstant("kTen"), 1)->IdentifierClass(), kClassConst);
  // kTen is 5 * 2 = 10 when the property's initial value is worked out, so count starts at 10 + 1
  // = 11.
  EXPECT_EQ(Call("f"), "11");
  // The script sees its own names, then the properties, the built-ins and the global table.
  EXPECT_EQ(mTable->mParent, gScriptProperties);
  EXPECT_EQ(gScriptProperties->mParent, gScriptIntrinsics);
}

TEST_F(ScriptTest, APropertyInitialValueMayNotActOnTheWorld) {
  // Character 24 is the closing parenthesis of the call. The refusal depends on the function, not
  // on calling as such: CreateArray is accepted in the same place below.
  EXPECT_EQ(Compile("property p = SysLog(\"x\")\n"), "Function may not be called at this time at line 1, character 24");
  EXPECT_EQ(Compile("property a = CreateArray(\"k\", 1)\non f\n  return a[\"k\"]\nend\n"), "");
  EXPECT_EQ(Call("f"), "1");
}

// The built-in would answer 1 for Abs(-1), so 42 shows that the script's own handler ran. Not
// every built-in gives way like this: a handler named CreateArray is refused.
TEST_F(ScriptTest, AHandlerNamedLikeAGeneralBuiltinShadowsIt) {
  EXPECT_EQ(Compile("on Abs(x)\n  return 42\nend\non f\n  return Abs(-1)\nend\n"), "");
  EXPECT_EQ(Call("f"), "42");
}

TEST_F(ScriptTest, ReferencesToAHandlersLocalsCarryTheNumberOfTheirName) {
  // Parameters, let targets and loop variables are numbered by name, one number each, in
  // every reference to them; a property of the script is no local.
  ASSERT_EQ(Compile("property p = 1\non f(x)\n  let s = x + p\n  foreach i in (1, 2)\n  let s += i * x\n"
                    "  endfor\n  return s\nend\n"),
            "");
  // Every number seen for a name is kept, so a name that was given two numbers shows up as a set
  // of two.
  std::map<std::string, std::set<std::int32_t>> numbers;
  std::function<void(const ScriptValue*)> collect = [&](const ScriptValue* node) {
    // An empty operand or branch ends the descent.
    if (!node) return;
    if (IsNode(*node)) {
      collect(NodeLeft(*node));
      collect(NodeRight(*node));
    } else if (IsIdentifierReference(*node)) {
      numbers[PStrToString(ReferenceName(*node))].insert(ReferenceSlot(*node));
    }
  };
  for (const Instruction& step : mCompiler->mCode) {
    collect(step.first);
    collect(step.second);
  }
  // 0 marks a reference that is not to a local. A property missing from the code would leave an
  // empty set and fail as well.
  EXPECT_EQ(numbers["p"], std::set<std::int32_t>{0});
  std::set<std::int32_t> locals;
  for (const char* name : {"x", "s", "i"}) {
    // This must stop the test on failure, because the next line reads the set's first element.
    ASSERT_EQ(numbers[name].size(), 1u) << name;
    EXPECT_GT(*numbers[name].begin(), 0) << name;
    locals.insert(*numbers[name].begin());
  }
  // The set drops duplicates, so three entries mean that no two locals share a number.
  EXPECT_EQ(locals.size(), 3u);
}

// The failed text stops inside handler f, and the second text declares f again in the same table,
// so nothing left from the first attempt may get in its way.
TEST_F(ScriptTest, ACompilerCompilesAgainAfterAFailure) {
  EXPECT_NE(Compile("on f\n  return (\nend\n"), "");
  EXPECT_EQ(Compile("on f\n  return 3\nend\n"), "");
  EXPECT_EQ(Call("f"), "3");
}

}  // namespace
