// A counter's expression is worked out by the expression language once it is installed.
#include "script/count_expression.h"

#include <gtest/gtest.h>

#include "records/selection.h"

namespace {

TEST(CountExpressionTest, PseudoSelectionsCountByTheExpressionLanguage) {
  CountExpressionProc previous = InstallCountExpression(&EvaluateCountExpression);
  CPseudoSelection pseudo;
  struct Case {
    const char* text;
    std::int32_t count;
  };
  for (const Case& c : {Case{"2+3", 5}, Case{"12 / 4", 3}, Case{"\"7\"", 7}, Case{"2+", 0}, Case{"", 0},
                        Case{"-4", 0}}) {
    pseudo.SetCountFromExpression(c.text);
    EXPECT_EQ(pseudo.Count(), c.count) << c.text;
  }
  InstallCountExpression(previous);
}

}  // namespace
