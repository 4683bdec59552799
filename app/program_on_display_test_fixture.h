// Test fixture for the built program on an X display driven from its own menus: a fresh
// HOME for each test, the display's connection, and the helpers that wait for a window,
// type keys and run the command-line shell with the same HOME.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/run_tool.h"
#include "platform/window/window_types.h"
#include "platform/window/x11_test_display.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "platform/testing/program_on_display.h"

class ProgramOnDisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    BV_REQUIRE_X_DISPLAY();
    if (!HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    display = XOpenDisplay(CTestDisplay::Name().c_str());
    ASSERT_NE(display, nullptr);
    home = program_on_display::FreshHome();
    data = home + "/.local/share/Brantovale";
  }
  void TearDown() override {
    if (display) XCloseDisplay(display);
  }
  // The program's standard output for a command-line run with this HOME.
  std::string Shell(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"env", "HOME=" + home, "XDG_DATA_HOME=" + home + "/.local/share",
                                  "XDG_CONFIG_HOME=" + home + "/.config", program_on_display::ProgramPath(), "-q"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunOracle(argv).value_or("(the program failed)");
  }
  Window WaitForWindow(const std::string& title) {
    Window found = 0;
    program_on_display::Within(std::chrono::seconds(30),
                               [&] { return (found = program_on_display::FindByTitle(display, title)) != 0; });
    return found;
  }
  void Keys(const std::vector<std::string>& keys) {
    for (const std::string& key : keys)
      ASSERT_TRUE(program_on_display::XdoTool({"key", "--clearmodifiers", key})) << key;
  }

  // Runs the action, then waits until the area of the window's picture changed in more
  // than so many pixels; false when it did not within 30 seconds.
  static bool ChangesAfter(Window window, const std::function<bool()>& action, const Rect& area, int pixels) {
    const std::unique_ptr<ImageSurface> before = program_on_display::Grab(window);
    if (!before || !action()) return false;
    return program_on_display::Within(std::chrono::seconds(30), [&] {
      const std::unique_ptr<ImageSurface> after = program_on_display::Grab(window);
      return after && program_on_display::Differing(*before, *after, area) > pixels;
    });
  }

  Display* display = nullptr;
  std::string home, data;
};
