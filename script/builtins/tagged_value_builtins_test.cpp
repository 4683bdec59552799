#include "script/builtins/tagged_value_builtins.h"

#include <gtest/gtest.h>

#include "script/builtins/builtin_test_util.h"

namespace {

using builtin_test::BuiltinTest;
using TaggedValueTest = BuiltinTest;

TEST_F(TaggedValueTest, ReadsAndWritesTaggedText) {
  ExpectCases({
      {"GetTaggedValue(\"_a: 1; _b: x; \", \"_B\")", "x"},
      {"GetTaggedValue(\"a: 1; \", \"a\")", ""},       // no underscore: no tag
      {"GetTaggedValue(\"_a: 1\", \"_a\")", ""},       // no closing "; "
      {"GetTaggedValue(\"_a: 1; _a: 2; \", \"_a\")", "1"},
      {"SetTaggedValue(\"_b: 2; \", \"_a\", \"1\")", "_a: 1; _b: 2; "},
      {"SetTaggedValue(\"_a: 1; \", \"_a\", \"\")", ""},
      {"SetTaggedValue(\"_a: 1; \", \"a\", \"2\")", "_a: 1; "},  // a tag without "_" is not written
      {"SetTaggedValue(\"_x: 1; \", \"_X\", \"9\")", "_X: 9; "},
      // Separators inside a value are escaped and read back unchanged.
      {"SetTaggedValue(\"\", \"_s\", \"a: b; c _d\")", "_s: a:_ b;_ c ._d; "},
      {"GetTaggedValue(SetTaggedValue(\"_z: 0; \", \"_s\", \"a: b; c _d\"), \"_s\")", "a: b; c _d"},
  });
  ExpectErrors({{"GetTaggedValue(\"x\")", 6}, {"SetTaggedValue(\"x\", \"_a\")", 6}});
  // An entry that would not fit 255 bytes is left out.
  EXPECT_EQ(SetTaggedText("", "_long", std::string(300, 'v')), "");
}

TEST_F(TaggedValueTest, RolesByName) {
  ExpectCases({
      {"GetRoleForRoleName(\"contact2\")", "131072"},
      {"GetRoleForRoleName(\"Contact1\")", "65536"},
      {"GetRoleForRoleName(\"no such role\")", "0"},
  });
  ExpectErrors({{"GetRoleForRoleName()", 6}, {"GetAllContactEmailsForRole(\"C1\", 1)", 20}});
}

}  // namespace
