// The built program on an X display: a document window narrowed by its size box over
// another one leaves no picture of itself behind. Where it stood, the window behind shows
// as it draws itself afresh when brought to the front.
#include <chrono>
#include <string>

#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

class WindowNarrowingOnDisplayTest : public ProgramOnDisplayTest {};

TEST_F(WindowNarrowingOnDisplayTest, TheWindowBehindShowsWhereANarrowedWindowStood) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  // The Accounts list, then the Validation Lists window over it, a step down and right.
  const Rect desktop{20, 60, 980, 640};
  ASSERT_TRUE(ChangesAfter(frame, [this] { Keys({"ctrl+1"}); return !HasFailure(); }, desktop, 20000))
      << "the Accounts list did not open";
  ASSERT_TRUE(ChangesAfter(frame, [this] { Keys({"alt+h", "v"}); return !HasFailure(); }, desktop, 20000))
      << "the Validation Lists window did not open";
  WaitUntilDrawn(frame);
  // Its size box dragged 200 pixels left (screen places, the frame at kFramePlace).
  const Point grip{800, 580};
  ASSERT_TRUE(XdoTool({"mousemove", "--sync", std::to_string(grip.x), std::to_string(grip.y), "mousedown", "1"}));
  for (int x = grip.x - 40; x >= grip.x - 200; x -= 40)
    ASSERT_TRUE(XdoTool({"mousemove", "--sync", std::to_string(x), std::to_string(grip.y)}));
  ASSERT_TRUE(XdoTool({"mouseup", "1"}));
  WaitUntilDrawn(frame);
  KeepScreenshot("BV_NARROWING_SHOTS", frame, "narrowed");
  // The strip it left, inside the Accounts list (frame places): a click on the list's title
  // bar beside the narrowed window draws the list afresh, and the strip keeps its picture.
  const Rect strip{610, 60, 790, 520};
  EXPECT_FALSE(ChangesAfter(frame, ClickAt(700, 68), strip, 20, std::chrono::seconds(5)))
      << "the strip the narrowed window left changed once the window behind drew itself";
  KeepScreenshot("BV_NARROWING_SHOTS", frame, "redrawn");
  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
}

}  // namespace
