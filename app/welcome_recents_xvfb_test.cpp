// The Welcome window of the built program on an X display, reached from its menus: the
// sample opened and closed again (File > Close Document) leaves it among the recent
// documents; the Welcome window shows by itself without a document (Window > Navigator,
// Ctrl+0, brings it to the front), and its
// recent row shows its remove button under the pointer, and a click on that button takes
// the sample off the list, also for the program's next run.
#include "app/program_on_display_test_fixture.h"

namespace {

// The first recent row of the Welcome window in the frame's picture.
constexpr int kRowX = 21, kRowY = 108, kRowWidth = 300, kRowHeight = 20;

}  // namespace

TEST_F(ProgramOnDisplayTest, TheWelcomeWindowTakesARecentDocumentOffWithItsHoverButton) {
  using program_on_display::XdoTool;
  const auto moveTo = [](Window window, int x, int y) {
    return XdoTool({"mousemove", "--sync", "--window", std::to_string(window), std::to_string(x), std::to_string(y)});
  };
  const auto showWelcome = [&](program_on_display::CRunningProgram& program, bool fromSample) -> Window {
    Window frame = 0;
    if (fromSample) {
      frame = StartOnSample(program);
      if (!frame) return 0;
      Keys({"alt+f", "Down", "Down", "Down", "Down", "Return"});
      EXPECT_NE(WaitForWindow("Brantovale Zint"), 0u) << "the sample did not close";
    } else {
      program.pid = program_on_display::Start(program_on_display::ProgramPath(), CTestDisplay::Name(), home, {});
      frame = WaitForWindow("Brantovale Zint");
      if (!frame) return 0;
      moveTo(frame, 900, 700);
    }
    // The Welcome window shows by itself without a document; Ctrl+0 brings it to the front.
    Keys({"ctrl+0"});
    // The window draws its parts one after another (a sanitized program takes seconds): what
    // the pointer changes is looked for once the picture stays.
    program_on_display::WaitUntilDrawn(frame);
    return frame;
  };
  const Rect row{kRowX, kRowY, kRowX + kRowWidth, kRowY + kRowHeight};
  const Rect button{kRowX, kRowY, kRowX + 20, kRowY + kRowHeight};
  {
    program_on_display::CRunningProgram program;
    const Window frame = showWelcome(program, true);
    ASSERT_NE(frame, 0u);
    KeepScreenshot("BV_KEEP_SCREENSHOTS", frame, "welcome-recents");
    // The pointer on the row brings its button; a click on the button takes the row away.
    ASSERT_TRUE(moveTo(frame, kRowX + 100, kRowY + 120));
    EXPECT_TRUE(ChangesAfter(frame, [&] { return moveTo(frame, kRowX + 120, kRowY + 10); }, button, 20))
        << "no button on the hovered row";
    KeepScreenshot("BV_KEEP_SCREENSHOTS", frame, "welcome-hovered");
    EXPECT_TRUE(ChangesAfter(
        frame, [&] { return moveTo(frame, kRowX + 11, kRowY + 10) && XdoTool({"click", "1"}); }, row, 200))
        << "the row stayed";
    KeepScreenshot("BV_KEEP_SCREENSHOTS", frame, "welcome-removed");
    ExitFromMenus(program, frame);
  }
  // The next run's Welcome window lists no document: the pointer over the place of the
  // first row brings no button.
  program_on_display::CRunningProgram program;
  const Window frame = showWelcome(program, false);
  ASSERT_NE(frame, 0u);
  ASSERT_TRUE(moveTo(frame, kRowX + 100, kRowY + 120));
  EXPECT_FALSE(ChangesAfter(frame, [&] { return moveTo(frame, kRowX + 120, kRowY + 10); }, button, 20,
                            std::chrono::seconds(3)))
      << "the sample is still listed";
  ExitFromMenus(program, frame);
}
