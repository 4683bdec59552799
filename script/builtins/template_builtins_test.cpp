/*
 * Runs calls of _GetFunctionTemplate as script expressions and compares what each shows with the
 * expected template or error.
 */
#include "script/builtins/builtin_test_util.h"

namespace {

class TemplateBuiltinsTest : public builtin_test::BuiltinTest {};

TEST_F(TemplateBuiltinsTest, AnswersTheTemplateOfABuiltInOrEventHandler) {
  // Names match whatever their letter case; an unknown one gives an empty text, but a wrong
  // argument count raises error 6.
  const builtin_test::Case cases[] = {
      {"_GetFunctionTemplate(\"round\")", "Round(number, places, [RoundMode])"},
      {"_GetFunctionTemplate(\"EXITEDCELL\")", "ExitedCell:WIN_ID:LIST_ID:ColName(winRef, listRef, row, column, cellValueString)"},
      {"_GetFunctionTemplate(\"NoSuchName\")", ""},
      {"_GetFunctionTemplate()", "error 6"},
      {"_GetFunctionTemplate(\"Abs\", 2)", "error 6"},
  };
  for (const auto& c : cases) EXPECT_EQ(Shown(c.expression), c.shown) << c.expression;
}

}  // namespace
