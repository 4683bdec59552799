// The built program on an X display: the Help window's web view is the desktop's browser
// engine laid over the window, which draws the manual's page itself (the rule under the
// page's heading, manual.css, is there on the screen), and a click on one of the page's
// links shows its page in place of the contents. A window brought in front of the Help
// window is not hidden by the page.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/drawing/graphics.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"

namespace {

constexpr std::uint32_t kHeadingRule = 0x3a6ea5;  // manual.css: h1 border-bottom

// The leftmost point of the first horizontal run of at least length pixels of that colour,
// or (-1, -1).
Point RunOfColour(ImageSurface& shot, std::uint32_t rgb, int length) {
  for (int y = 0; y < shot.Height(); ++y)
    for (int x = 0, run = 0; x < shot.Width(); ++x) {
      run = (shot.Pixel(x, y) & 0xFFFFFF) == rgb ? run + 1 : 0;
      if (run == length) return {x - length + 1, y};
    }
  return {-1, -1};
}

class WebViewOnDisplayTest : public ProgramOnDisplayTest {};

TEST_F(WebViewOnDisplayTest, TheHelpWindowShowsTheManualPageDrawnByTheBrowser) {
  program_on_display::CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  ASSERT_NO_FATAL_FAILURE(Keys({"F1"}));
  Point rule{-1, -1};
  const auto ruleShown = [&] {
    const std::unique_ptr<ImageSurface> shot = program_on_display::Grab(frame);
    if (shot) rule = RunOfColour(*shot, kHeadingRule, 300);
    return rule.x >= 0;
  };
  ASSERT_TRUE(program_on_display::Within(std::chrono::seconds(30), ruleShown))
      << "no page drawn by the browser in the Help window";
  KeepScreenshot("BV_KEEP_SCREENSHOTS", frame, "help-window-contents");
  const Point contents = rule;

  // "Getting started with the sample company", the first entry of the contents, leads to
  // its page: what is drawn below the heading changes, the heading's rule stays.
  const std::unique_ptr<ImageSurface> before = program_on_display::Grab(frame);
  ASSERT_TRUE(before);
  int link = -1;
  for (int y = contents.y + 80; y < before->Height() && link < 0; ++y)
    for (int x = contents.x + 30; x < contents.x + 60 && link < 0; ++x)
      if ((before->Pixel(x, y) & 0xFFFFFF) == 0x0000EE) link = y;  // the engine's link blue
  ASSERT_GE(link, 0) << "no link drawn below the heading";
  ASSERT_TRUE(ClickInForm(frame, contents.x + 45, link));
  const auto pageChanged = [&] {
    const std::unique_ptr<ImageSurface> after = program_on_display::Grab(frame);
    if (!after || !ruleShown()) return false;
    for (int y = contents.y + 10; y < contents.y + 200; ++y)
      for (int x = contents.x; x < contents.x + 300; ++x)
        if (after->Pixel(x, y) != before->Pixel(x, y)) return true;
    return false;
  };
  EXPECT_TRUE(program_on_display::Within(std::chrono::seconds(30), pageChanged))
      << "the link did not lead to another page";
  KeepScreenshot("BV_KEEP_SCREENSHOTS", frame, "help-window-page");

  // The Navigator brought to the front over the Help window: the page gives way to it, and
  // shows again when the Help window comes back to the front.
  ASSERT_NO_FATAL_FAILURE(Keys({"ctrl+0"}));
  EXPECT_TRUE(program_on_display::Within(std::chrono::seconds(30), [&] { return !ruleShown(); }))
      << "the page stayed over the window in front";
  KeepScreenshot("BV_KEEP_SCREENSHOTS", frame, "help-window-behind");
  ASSERT_NO_FATAL_FAILURE(Keys({"F1"}));
  EXPECT_TRUE(program_on_display::Within(std::chrono::seconds(30), ruleShown)) << "the page did not come back";
}

}  // namespace
