// The privilege built-ins through the real parser: names looked up as table patterns, and
// Allowed following the installed privilege test.
#include "script/builtins/privilege_builtins.h"

#include <gtest/gtest.h>

#include "records/privileges.h"
#include "script/builtins/builtin_test_util.h"

namespace {

using PrivilegeBuiltinsTest = builtin_test::BuiltinTest;

TEST_F(PrivilegeBuiltinsTest, NamesAndTests) {
  const builtin_test::Case cases[] = {
      {"GetPrivilegeByName(\"@Exporting@\")", "45"},
      {"GetPrivilegeByName(\"write access\")", "32"},
      {"GetPrivilegeByName(\"Backup\")", "-1"},
      {"GetPrivilegeByName(\"Sharing\")", "34"},
      {"Allowed(\"@Exporting@\")", "1"},  // no privilege test installed: not in force
      {"Allowed()", "error 6"},
  };
  for (const auto& c : cases) EXPECT_EQ(Shown(c.expression), c.shown) << c.expression;
  gCheckPrivilege = [](std::int16_t privilege, bool quiet) { return quiet && privilege != 45; };
  EXPECT_EQ(Shown("Allowed(\"@Exporting@\")"), "0");
  EXPECT_EQ(Shown("Allowed(\"@Importing@\")"), "1");
  EXPECT_EQ(Shown("Allowed(\"no such privilege\")"), "1") << "tested as -1";
}

}  // namespace
