// Test fixture for the payment run on an X display: the steps after Pay Creditors' Next,
// shared by the display tests that pay creditors from the menus.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "app/program_on_display_test_fixture.h"

class PaymentRunOnDisplayTest : public ProgramOnDisplayTest {
 protected:
  // Types firstNumber over the payment number the Creditor Cheque Run offers, goes on
  // through the preview and answers the question before posting with Post. With screenshots
  // (an environment variable), each window's picture is kept there.
  void PostThroughChequeRun(const std::string& firstNumber, const char* screenshots = nullptr) {
    using namespace program_on_display;
    const auto keep = [&](Window window, const char* name) {
      if (screenshots) KeepScreenshot(screenshots, window, name);
    };
    const Window chequeRun = WaitForWindow("Creditor Cheque Run");
    ASSERT_NE(chequeRun, 0u) << "the Creditor Cheque Run did not show";
    // The window opens in its Date field, whose calendar covers the cheque number: Tab
    // leaves the field and closes it.
    Pause(std::chrono::milliseconds(500));
    Keys({"Tab"});
    Pause(std::chrono::milliseconds(500));
    ASSERT_TRUE(ClickInForm(chequeRun, 228, 186));
    ASSERT_TRUE(XdoTool({"key", "ctrl+a"}));
    ASSERT_TRUE(XdoTool({"type", "--delay", "50", firstNumber}));
    Keys({"Tab"});
    keep(chequeRun, "cheque_run");
    ASSERT_TRUE(ClickInForm(chequeRun, 494, 391));  // Next
    const Window preview = WaitForWindow("Payment Run");
    ASSERT_NE(preview, 0u) << "the preview did not show";
    keep(preview, "preview");
    ASSERT_TRUE(ClickInForm(preview, 574, 391));  // Next
    ASSERT_NE(WaitForWindow("Brantovale"), 0u) << "no question before posting";
    Keys({"Return"});  // Post
  }
};
