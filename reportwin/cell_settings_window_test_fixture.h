// The settings windows of a report's cells and columns over the sample books: a report with
// every kind of part, column and cell, written to a report file and read back from it, and
// the same round trip after a window has written into it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include <unistd.h>

#include "dialogs/recwin_test_books.h"
#include "reportwin/report_round_trip_test_util.h"

namespace reportwin_test {

class ReportSettingsWindowTest : public recwin_test::RecordWindowTest, protected ReportRoundTrip {
 protected:
  void SetUp() override {
    RecordWindowTest::SetUp();
    if (HasFatalFailure()) return;
    WriteSampleReport(testing::TempDir() + "settings_window_" + std::to_string(::getpid()) + ".crep");
    if (HasFatalFailure()) return;
    bytes = Bytes(report);
  }
  void TearDown() override {
    RemoveReportFile();
    RecordWindowTest::TearDown();
  }
  // Runs a settings window through run, act on it once it is open; VK_RETURN then presses OK
  // (Return between fields moves on), another key answers the window. run's answer.
  template <typename Form>
  bool RunSettings(const std::function<void(Form&)>& act, int key, const std::function<bool()>& run) {
    bool shown = false;
    const bool answer = RunAnswering<Form>(
        [&](Form& form) {
          shown = true;
          act(form);
          if (key == VK_RETURN) form.HitDefaultButton();
        },
        key == VK_RETURN ? VK_SHIFT : key, run);
    EXPECT_TRUE(shown) << "the settings window did not open";
    return answer;
  }
  // A popup set to a line, as the user's choice.
  static void Choose(CForm& form, std::int16_t popup, std::int16_t line) {
    form.SetPopupItem(popup, line);
    Hit(form, popup);
  }
  std::string bytes;  // the report as read
};

}  // namespace reportwin_test
