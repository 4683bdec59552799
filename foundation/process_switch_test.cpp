#include "foundation/process_switch.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Only the setting that names the other state moves a switch off its default.
TEST(ProcessSwitchTest, TheEnvironmentTurnsASwitchOnlyAwayFromItsDefault) {
  const struct {
    const char* setting;  // null: unset
    bool byDefault, expected;
  } cases[] = {
      {nullptr, true, true}, {"0", true, false}, {"1", true, true},  {"no", true, true},
      {nullptr, false, false}, {"1", false, true}, {"0", false, false}, {"yes", false, false},
  };
  for (const auto& c : cases) {
    if (c.setting) {
      setenv("BV_TEST_PROCESS_SWITCH", c.setting, 1);
    } else {
      unsetenv("BV_TEST_PROCESS_SWITCH");
    }
    EXPECT_EQ(SwitchFromEnvironment("BV_TEST_PROCESS_SWITCH", c.byDefault), c.expected)
        << (c.setting ? c.setting : "unset") << ", default " << c.byDefault;
  }
  unsetenv("BV_TEST_PROCESS_SWITCH");
}

}  // namespace
