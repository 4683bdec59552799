// The built program on an X display, its application commands chosen from its own menus:
// File > Diagnostics opens the Diagnostics window; Show > Names (Ctrl+2) opens
// the Names list; Command > Banking (Ctrl+B) and Command > Job Timesheet (Ctrl+Shift+J) open
// their windows; the books check clean with the command-line shell's diagnose afterwards.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

using CommandDispatchOnDisplayTest = ProgramOnDisplayTest;

TEST_F(CommandDispatchOnDisplayTest, DiagnosticsAListAndWindowsFromTheMenus) {
  CRunningProgram program{Start(ProgramPath(), CTestDisplay::Name(), home, {"-W"})};
  ASSERT_GT(program.pid, 0);
  const Window frame = WaitForWindow("Duvi Widgets Zint.brantovale - Brantovale Zint");
  ASSERT_NE(frame, 0u) << "the frame did not show the sample";
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "400", "300"}));

  // File > Diagnostics... (the item above Exit) opens the Diagnostics window; Escape closes it.
  Keys({"alt+f", "Up", "Up", "Return"});
  ASSERT_NE(WaitForWindow("Diagnostics"), 0u) << "no Diagnostics window";
  Keys({"Escape"});
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Diagnostics") == 0; }));

  // Show > Names by its key: the list fills the top left of the desktop.
  const std::unique_ptr<ImageSurface> before = Grab(frame);
  ASSERT_NE(before, nullptr);
  Keys({"ctrl+2"});
  const Rect desktop{20, 80, 780, 560};
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] {
    const std::unique_ptr<ImageSurface> after = Grab(frame);
    return after && Differing(*before, *after, desktop) > 50000;
  })) << "the Names list did not open";
  WaitUntilDrawn(frame);
  const std::unique_ptr<ImageSurface> withNames = Grab(frame);
  ASSERT_NE(withNames, nullptr);
  // The frame back as it was: a window leaves the screen before the frame repaints under it.
  const auto comesBack = [&] {
    return Within(std::chrono::seconds(30), [&] {
      const std::unique_ptr<ImageSurface> after = Grab(frame);
      return after && Differing(*withNames, *after, desktop) < 50000;
    });
  };

  // Command > Banking by its key opens its window; Escape closes it.
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "900", "700"}));
  Keys({"ctrl+b"});
  ASSERT_NE(WaitForWindow("Banking"), 0u) << "no Banking window";
  Keys({"Escape"});
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Banking") == 0; }));
  EXPECT_TRUE(comesBack()) << "the frame did not repaint where Banking was";

  // Command > Job Timesheet by its key opens the Timesheet; Escape discards it unasked (it
  // holds only its empty line).
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "900", "700"}));
  Keys({"ctrl+shift+j"});
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] {
    const std::unique_ptr<ImageSurface> after = Grab(frame);
    return after && Differing(*withNames, *after, desktop) > 50000;
  })) << "the Timesheet did not open";
  WaitUntilDrawn(frame);  // the window takes the key once it has set itself up
  const std::unique_ptr<ImageSurface> withTimesheet = Grab(frame);
  ASSERT_NE(withTimesheet, nullptr);
  Keys({"Escape"});
  bool timesheetClosed = comesBack();
  if (!timesheetClosed) {
    // A loaded program can take the key before the new window has the keyboard; asked
    // again only when nothing at all changed (a caret's blink aside), so a late key cannot
    // close the list under it as well.
    const std::unique_ptr<ImageSurface> now = Grab(frame);
    ASSERT_NE(now, nullptr);
    ASSERT_LT(Differing(*withTimesheet, *now, desktop), 2000) << "Escape changed the desktop but left the Timesheet";
    Keys({"Escape"});
    timesheetClosed = comesBack();
  }
  EXPECT_TRUE(timesheetClosed) << "the Timesheet did not close";

  // File > Exit.
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "900", "700"}));
  MenuKeys("alt+f", {"Up", "Return"});
  EXPECT_EQ(WaitFor(program.pid, std::chrono::seconds(30)), 0);
  program.pid = 0;

  const std::string report =
      Shell({"-e", "open file=\"" + data + "/Duvi Widgets Zint.brantovale\"", "-e", "diagnose"});
  EXPECT_EQ(report.rfind("Blocks OK, ", 0), 0u) << report;
  EXPECT_EQ(report.find("Repaired"), std::string::npos) << report;
}

}  // namespace
