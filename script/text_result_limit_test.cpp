// The scoped limit on made texts: repeats and joins past it are error 23 at once, a nested
// larger limit does not raise it, and the limit before is back after the scope.
#include "script/text_result_limit.h"

#include <gtest/gtest.h>

#include <string>

#include "script/expression_test_util.h"

namespace {

class TextResultLimitTest : public expression_test::ExpressionTest {
 protected:
  // The value's text, or "error N".
  std::string Made(const std::string& expression) {
    ScriptValue value = Evaluate(expression);
    const std::string made =
        value.IsError() ? "error " + std::to_string(value.payload.code) : std::string(value.Text());
    value.Clear();
    mParser.mError = 0;
    mParser.ReleaseOperands();
    return made;
  }
};

TEST_F(TextResultLimitTest, TextsPastTheLimitAreErrorTwentyThreeWithinItsScope) {
  mLocals->Insert(NewVariableWithText("s", "abc"));
  const std::uint64_t before = gMaxTextResult;
  {
    const CTextResultLimit limit(10);
    EXPECT_EQ(Made("s * 3"), "abcabcabc");
    EXPECT_EQ(Made("s * 4"), "error 23");
    EXPECT_EQ(Made("s + s + s + s"), "error 23");
    EXPECT_EQ(Made("s * 233333333 = \"@x@\""), "error 23");  // refused before any text is built
    {
      const CTextResultLimit larger(1000);
      EXPECT_EQ(Made("s * 4"), "error 23");
    }
    EXPECT_EQ(gMaxTextResult, 10u);
  }
  EXPECT_EQ(gMaxTextResult, before);
  EXPECT_EQ(Made("s * 5"), "abcabcabcabcabc");  // the doubling repeat's last block is a part
  EXPECT_EQ(Made("s * 8"), std::string("abcabcabcabcabcabcabcabc"));
}

}  // namespace
