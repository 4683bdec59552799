// Val through the real parser: texts evaluated with the caller's names, errors as error
// values, the server argument without effect on a local document, and a text that
// evaluates itself ending at the nesting limit instead of exhausting the stack.
#include "script/builtins/val_builtin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "script/builtins/builtin_table.h"
#include "script/builtins/builtin_test_util.h"

namespace {

using ValBuiltinTest = builtin_test::BuiltinTest;

TEST_F(ValBuiltinTest, EvaluatesTextWithTheCallersNames) {
  Keep("code", "4000");
  SetText("name", "ledger");
  EXPECT_EQ(Number("Val(\"1+2\")"), 3);
  EXPECT_EQ(Number("Val(\"code * 2\")"), 8000);
  SetText("formula", "Upper(name + \"x\")");
  EXPECT_EQ(Text("Val(formula)"), "LEDGERX");
  EXPECT_EQ(Number("Val(1 + 2) * 2"), 6);  // the argument is converted to text
  EXPECT_EQ(Text("Val(\"\")"), "");
  EXPECT_EQ(Number("Val(\"2 * 3\", RunOnServerAlways)"), 6);  // a local document: no effect
}

TEST_F(ValBuiltinTest, ErrorsBecomeErrorValues) {
  ScriptValue value = Evaluate("Val(\"1+\")");
  EXPECT_EQ(value.kind, kValueError);
  EXPECT_EQ(value.payload.code, kErrSyntax);
  value.Clear();
  EXPECT_EQ(Number("TypeOf(Val(\"(1\"))"), kValueError);
  EXPECT_EQ(Error("Val(\"nosuchname\")"), kErrUnknownIdentifier);
  EXPECT_EQ(Error("Val()"), kErrWrongArgumentCount);
}

TEST_F(ValBuiltinTest, SelfEvaluationStopsAtTheNestingLimit) {
  SetText("again", "Val(again)");
  EXPECT_EQ(Error("Val(again)"), kErrStackLimit);
  // The limit is per nesting, not per process: later evaluations work again.
  SetText("inner", "Val(\"7\")");
  EXPECT_EQ(Number("Val(\"Val(inner)\")"), 7);
}

// InsertVars evaluates the text it is given as well: Val and InsertVars share one depth, so
// a text that rebuilds its own call ends at the limit however the two are mixed.
TEST_F(ValBuiltinTest, InsertVarsSharesTheNestingLimit) {
  SetText("again", "<<InsertVars(again)>>");
  EXPECT_EQ(Text("InsertVars(again)"), "");  // the innermost call stops; each level inserts nothing
  SetText("mixed", "InsertVars(\"<<Val(mixed)>>\")");
  EXPECT_EQ(Text("Val(mixed)"), "");
  {
    std::vector<std::unique_ptr<StTextEvaluation>> held;
    for (int i = 0; i < kMaxValNesting; ++i) held.push_back(std::make_unique<StTextEvaluation>());
    EXPECT_FALSE(StTextEvaluation().Entered());
    EXPECT_EQ(Error("InsertVars(\"<<1>>\")"), kErrStackLimit);
    EXPECT_EQ(Error("Val(\"1\")"), kErrStackLimit);
  }
  EXPECT_EQ(Text("InsertVars(\"<<1+1>>\")"), "2");
}

TEST_F(ValBuiltinTest, SignatureTextsAreStoredAsTheyStand) {
  EXPECT_STREQ(GetHandlerTemplate("val"), "Val(exprText,, [RunOnServer])");
  EXPECT_STREQ(GetHandlerTemplate("TimeStamp"), "TimeStamp( [TSZ_zone], [TSF_formatOrFormatStr])");
  EXPECT_STREQ(GetHandlerTemplate("CreateArray"), "CreateArray([key, value\xe2\x80\xa6])");
}

}  // namespace
