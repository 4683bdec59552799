#include "dialogs/spool_wait_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "controls/form_items.h"
#include "output/spool_wait.h"
#include "reports/report_device.h"
#include "ui/framework/framework_test_fixture.h"
#include "ui/framework/framework_ui_port.h"

namespace {

class SpoolWaitWindowTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    InstallSpoolWaitWindow(&TheSpoolWaitWindow());
    SetUIPort(&port);
  }
  void TearDown() override {
    CloseSpoolWaitWindow();
    InstallSpoolWaitWindow(nullptr);
    SetUIPort(nullptr);
    FrameworkTest::TearDown();
  }
  CFrameworkUIPort port;  // the program's: the user's stop requests are the window's
  // What the user presses: the window's Cancel button.
  static void PressCancel(CSpoolWaitForm& form) { form.DoCommand(std::int32_t(kItemHitBit) | CSpoolWaitForm::B_CANCEL); }
  static void WriteLines(CReport& report, int n) {
    for (int i = 0; i < n; ++i) report.Printf("Line %d\n", i);
  }
};

TEST_F(SpoolWaitWindowTest, PagesAreCountedInWords) {
  const std::pair<std::int16_t, const char*> kCases[] = {{1, "1 page"}, {2, "2 pages"}, {12, "12 pages"}};
  for (const auto& [pages, text] : kCases) EXPECT_EQ(SpoolPagesText(pages), text);
}

// A report to the preview opens the window under its title with the message for the
// preview, counts its finished pages there and closes it with itself; the window's Cancel
// leaves it on screen but stops the output, which then fails: no preview spool is left.
TEST_F(SpoolWaitWindowTest, AReportShowsItsPagesAndTheWindowsCancelFailsIt) {
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "run through");
    CReport report;
    report.Setup("Sales by Month", nullptr, nullptr);
    ASSERT_TRUE(report.OpenReport(kReportPreview, 0));
    EXPECT_TRUE(report.ownsWaitWindow);
    CSpoolWaitForm* form = SpoolWaitForm();
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->window, nullptr);
    EXPECT_EQ(CWindow::GetTitle(form->window), "Sales by Month");
    EXPECT_EQ(form->GetTextString(CSpoolWaitForm::T_MESSAGE), "Spooling Report for Preview");
    EXPECT_EQ(form->GetTextString(CSpoolWaitForm::T_MESSAGE2), "Press Esc to cancel.");
    EXPECT_EQ(form->GetTextString(CSpoolWaitForm::T_PROGRESS), "Spooling…");
    WriteLines(report, 150);
    ASSERT_GE(report.pageNumber, 3) << "the lines fill pages";
    EXPECT_EQ(form->GetTextString(CSpoolWaitForm::T_PROGRESS), SpoolPagesText(std::int16_t(report.pageNumber - 1)));
    if (cancel) {
      PressCancel(*form);
      EXPECT_EQ(SpoolWaitForm(), form) << "Cancel leaves the window to its job";
      EXPECT_TRUE(UserWantsAbort());
      const std::int16_t page = report.pageNumber;
      WriteLines(report, 150);
      EXPECT_EQ(report.errorCode, kReportCancelled);
      EXPECT_EQ(report.pageNumber, page) << "nothing was output after Cancel";
    }
    report.CloseReport(true);
    EXPECT_EQ(SpoolWaitForm(), nullptr);
    EXPECT_FALSE(UserWantsAbort()) << "the flag went with its window";
    EXPECT_EQ(report.spoolPath.empty(), cancel);
    if (!report.spoolPath.empty()) std::filesystem::remove(report.spoolPath);
  }
}

// One window at a time: a report opened while another's window shows neither owns nor
// closes it; a run without windows opens none.
TEST_F(SpoolWaitWindowTest, AReportInsideAnOpenWindowOrWithoutWindowsOpensNone) {
  OpenSpoolWaitWindow("Printing Report", "Outer");
  CSpoolWaitForm* outer = SpoolWaitForm();
  ASSERT_NE(outer, nullptr);
  {
    CReport inner;
    inner.Setup("Inner", nullptr, nullptr);
    ASSERT_TRUE(inner.OpenReport(kReportTextInMemory, 0));
    EXPECT_FALSE(inner.ownsWaitWindow);
    inner.CloseReport(true);
    EXPECT_EQ(SpoolWaitForm(), outer);
  }
  CloseSpoolWaitWindow();
  HeadlessFlag = true;
  CReport headless;
  headless.Setup("Headless", nullptr, nullptr);
  ASSERT_TRUE(headless.OpenReport(kReportTextInMemory, 0));
  EXPECT_FALSE(headless.ownsWaitWindow);
  EXPECT_EQ(SpoolWaitForm(), nullptr);
  headless.CloseReport(true);
  HeadlessFlag = false;
}

}  // namespace
