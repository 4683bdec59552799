// The record-evaluation flag: built-ins with side effects refuse to run while it is set, in
// either parse mode and in folding, and the flag nests.
#include "script/record_evaluation.h"

#include <gtest/gtest.h>

#include "foundation/pstring.h"
#include "script/expression_test_util.h"

namespace {

using expression_test::ExpressionTest;

class RecordEvaluationTest : public ExpressionTest {
 protected:
  void SetUp() override {
    ExpressionTest::SetUp();
    // Both names lead to the counting routine, so a call that slips past the flag shows up in
    // gTouchCalls.
    expression_test::AddFunction(mLocals, "SysLog", expression_test::TouchRoutine);
    expression_test::AddFunction(mLocals, "File_Open", expression_test::TouchRoutine);
  }
};

TEST_F(RecordEvaluationTest, SideEffectBuiltInsRefuseWhileRecordsAreEvaluated) {
  EXPECT_EQ(Evaluate("SysLog(1) + 1").payload.number, 2);  // Touch answers 1
  EXPECT_EQ(expression_test::gTouchCalls, 1);
  {
    SavedFlagRestorer evaluating;
    // The second text spells the name in lower case and puts the call in the right operand, so the
    // error must also come out through the addition.
    for (const char* text : {"SysLog(1)", "1 + file_open(2)"}) {
      const ScriptValue value = Evaluate(text);
      EXPECT_TRUE(value.IsError()) << text;
      EXPECT_EQ(value.payload.code, kErrNotNow) << text;
      EXPECT_TRUE(EvaluateTree(text).IsError()) << text;
    }
    EXPECT_EQ(Evaluate("Abs(-3)").payload.number, 3);  // pure built-ins still run
    {
      // This scope saves 1 and puts 1 back; a destructor that simply wrote 0 would fail the next
      // check.
      SavedFlagRestorer nested;
    }
    EXPECT_EQ(gNoSideEffects, 1);
  }
  EXPECT_EQ(gNoSideEffects, 0);
  // Still the one call made before the flag was set: the refused calls never reached their
  // routine.
  EXPECT_EQ(expression_test::gTouchCalls, 1);
}

TEST(SideEffectFunctionTest, NamesAndPrefixesOfTheListAreRefused) {
  struct Case {
    const char* name;
    bool refused;
  };
  // Curl and ReplaceFields come close to refused names yet must pass, one being too short and the
  // other too long.
  const Case cases[] = {{"ReplaceField", true}, {"replacefield", true}, {"Curl_Exec", true}, {"loop.Sort", true},
                        {"File_", true},        {"Upper", false},       {"Curl", false},      {"ReplaceFields", false}};
  for (const Case& c : cases) {
    Str255 name;
    CToPStr(c.name, name);
    EXPECT_EQ(IsSideEffectFunction(name), c.refused) << c.name;
  }
}

}  // namespace
