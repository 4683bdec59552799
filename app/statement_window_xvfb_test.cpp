// The built program on an X display prints the debtors' statements from its own menus:
// Command > Print Statements (Ctrl+]) opens the Print Statements window on the built-in
// "Plain" statement; with Omit Zero Balances set, Print shows the statements in the preview
// window inside the frame. The document checks clean afterwards.
#include <chrono>
#include <string>

#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

using StatementWindowOnDisplayTest = ProgramOnDisplayTest;

TEST_F(StatementWindowOnDisplayTest, PrintsTheDebtorsStatementsFromTheMenus) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);

  Keys({"ctrl+bracketright"});
  const Window statements = WaitForWindow("Print Statements");
  ASSERT_NE(statements, 0u) << "the Print Statements window did not show";
  ClickIn(statements, 3 + 30, 26 + 125);  // Omit Zero Balances (the frame adds 3 and 26)
  EXPECT_TRUE(ChangesAfter(frame, [] { return XdoTool({"key", "--clearmodifiers", "Return"}); }, {40, 150, 880, 600},
                           5000))
      << "the statements did not show in the preview";
  EXPECT_EQ(FindByTitle(display, "Print Statements"), 0u);
  Keys({"ctrl+w"});

  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
  ExpectCleanDiagnose(path);
}

}  // namespace
