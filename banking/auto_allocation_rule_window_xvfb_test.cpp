// The built program on an X display: Show > Auto Allocations... opens the rules list, Edit >
// New Record (Ctrl+N) the Auto Allocate Rule window, drawn as on the headless host (the
// headless test's picture, below the tests); a text typed into Any field, an account and OK
// save the rule. After File > Exit the books check clean with the shell's diagnose and the
// document holds the rule.
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

using AutoAllocationRuleOnDisplayTest = ProgramOnDisplayTest;

TEST_F(AutoAllocationRuleOnDisplayTest, ARuleIsMadeFromTheMenus) {
  const std::unique_ptr<ImageSurface> golden =
      ReadPicture(std::string(BV_SOURCE_DIR) + "/banking/golden/auto_allocation_rule.png");
  ASSERT_NE(golden, nullptr);
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  const Rect desktop{20, 80, 780, 560};
  // Show > Auto Allocations... (the fifth item from the bottom).
  EXPECT_TRUE(ChangesAfter(frame, [this] {
    Keys({"alt+h", "Up", "Up", "Up", "Up", "Up", "Return"});
    return true;
  }, desktop, 50000)) << "the Auto Allocations list did not open";
  KeepScreenshot("BV_KEEP_SCREENSHOTS", frame, "auto-allocations-list");
  Keys({"ctrl+n"});
  const Window window = WaitForWindow("Auto Allocate Rule");
  ASSERT_NE(window, 0u) << "the Auto Allocate Rule window did not show";
  Pause(std::chrono::milliseconds(500));
  KeepScreenshot("BV_KEEP_SCREENSHOTS", window, "auto-allocate-rule");
  // The actions below the tests are as the headless host draws them (nothing chosen there);
  // the golden picture has the layer's frame around them.
  const Rect actions{17, 400, 637, 454};
  EXPECT_EQ(SettlesTo(window, *golden, actions, kDialogClientInFramedPicture), 0)
      << "the window differs from the headless picture";

  // Any field contains "Courier"; all of it to 6400.
  ASSERT_TRUE(ClickInForm(window, 480, 87));  // E_ANY
  ASSERT_TRUE(XdoTool({"type", "--delay", "30", "Courier"}));
  ASSERT_TRUE(ClickInForm(window, 385, 291));  // E_ACCT1
  ASSERT_TRUE(XdoTool({"type", "--delay", "30", "6400"}));
  Keys({"Tab"});
  KeepScreenshot("BV_KEEP_SCREENSHOTS", window, "auto-allocate-rule-filled");
  ASSERT_TRUE(ClickInForm(window, 584, 531));  // OK
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Auto Allocate Rule") == 0; }))
      << "the window did not close";

  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
  ExpectCleanDiagnose(path);
  const std::string rules = Shell({"-e", "open file=\"" + path + "\"", "-e",
                                   "export table=\"AutoSplit\" format=\"[MatchFunction]/[SplitAcct1]/[SplitMode]\""});
  EXPECT_NE(rules.find("Courier/6400/2"), std::string::npos) << rules;
}

}  // namespace
