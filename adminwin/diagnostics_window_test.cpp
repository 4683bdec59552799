// File > Diagnostics... over the sample: the window opens with the four checks ticked on a
// local document, Start runs them into the report (the sample is sound), unticks them and
// leaves Start off until a box is ticked again; Stop before a check skips it and the rest;
// the repair menu offers the support-staff repairs only after the support lock. The
// window's look is kept as a golden picture.
#include "adminwin/diagnostics_window.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/command_dispatch.h"
#include "app/sample_app_test_fixture.h"
#include "platform/ui_port.h"
#include "ui/framework/pane.h"

namespace {

constexpr std::int32_t kDiagnosticsCommand = 1006;

class DiagnosticsWindowTest : public SampleAppTest {
 protected:
  // Runs the command with act on its window; Close (Escape) ends it.
  void InDiagnostics(const std::function<void(CDiagnosticsWindow&)>& act) {
    bool shown = false;
    RunAnswering<CDiagnosticsWindow>(
        [&](CDiagnosticsWindow& window) {
          shown = true;
          act(window);
        },
        VK_ESCAPE, [] { return DispatchAppCommand(kDiagnosticsCommand).ran; });
    EXPECT_TRUE(shown) << "the Diagnostics window did not open";
  }
  static std::vector<std::string> Titles(const std::vector<RepairEntry>& entries) {
    std::vector<std::string> titles;
    for (const RepairEntry& entry : entries) titles.push_back(entry.title);
    return titles;
  }
};

TEST_F(DiagnosticsWindowTest, StartRunsTheTickedChecksIntoTheReport) {
  InDiagnostics([&](CDiagnosticsWindow& window) {
    for (std::int16_t box : {CDiagnosticsWindow::C_FSCHECK, CDiagnosticsWindow::C_IXCHECK,
                             CDiagnosticsWindow::C_ACCCHECK, CDiagnosticsWindow::C_TRNCHECK})
      EXPECT_TRUE(window.IsSet(box)) << box;
    EXPECT_FALSE(window.GetPane(CDiagnosticsWindow::C_VERBOSE)->IsVisible()) << "only with Ctrl held";
    ws.RunUntilIdle();
    ImageSurface* picture = ws.GetWindowImage(window.window->hwnd);
    ASSERT_NE(picture, nullptr);
    ExpectGolden(*picture, "diagnostics", "adminwin");

    window.ItemHit(CDiagnosticsWindow::B_OK);
    const std::string report = window.ReportText();
    for (const char* line : {"Diagnostic run started: ", " version: ", "File system integrity...",
                             "Blocks OK, ", "Index integrity...", "Ledger integrity...", "Ledgers OK",
                             "Transaction integrity...", "Transactions OK"})
      EXPECT_NE(report.find(line), std::string::npos) << line << " in\n" << report;
    EXPECT_EQ(report.find("ERROR"), std::string::npos) << report;
    for (std::int16_t box : {CDiagnosticsWindow::C_FSCHECK, CDiagnosticsWindow::C_IXCHECK,
                             CDiagnosticsWindow::C_ACCCHECK, CDiagnosticsWindow::C_TRNCHECK})
      EXPECT_FALSE(window.IsSet(box)) << "a check that ran is unticked";
    EXPECT_FALSE(window.GetPane(CDiagnosticsWindow::B_OK)->active) << "nothing is ticked";
    EXPECT_TRUE(window.GetPane(CDiagnosticsWindow::B_CLOSE)->active);

    // Stop before the run: the checks are skipped.
    window.SetChecked(CDiagnosticsWindow::C_ACCCHECK, true);
    window.ItemHit(CDiagnosticsWindow::C_ACCCHECK);
    EXPECT_TRUE(window.GetPane(CDiagnosticsWindow::B_OK)->active);
    window.ItemHit(CDiagnosticsWindow::B_STOP);
    EXPECT_TRUE(window.IsCancelled());
    const std::size_t before = window.ReportText().size();
    window.Run();
    const std::string after = window.ReportText().substr(before);
    EXPECT_EQ(after.find("Ledger integrity..."), std::string::npos) << after;
    EXPECT_TRUE(window.IsSet(CDiagnosticsWindow::C_ACCCHECK)) << "a skipped check stays ticked";
  });
}

TEST_F(DiagnosticsWindowTest, SupportRepairsNeedTheLock) {
  InDiagnostics([&](CDiagnosticsWindow& window) {
    EXPECT_EQ(Titles(window.RepairEntries()),
              (std::vector<std::string>{"Reindex...", "Clear print settings...", "Convert to UTF8...",
                                        "Clear all settings...", "Fix Inexact Zero Stock Quantities..."}));
    // Headless, with no developer machine, the lock does not pass.
    window.ItemHit(CDiagnosticsWindow::T_AUTH);
    EXPECT_FALSE(window.authenticated);
    window.authenticated = true;
    window.deltaSystemTypeFound = true;
    const std::vector<std::string> titles = Titles(window.RepairEntries());
    for (const char* title : {"Check and fix mis-finalised GST...", "Check and fix PL End of Year Roll Over...",
                              "Check and fix Serial Inventory...", "Fix invoice completion...", "Clear delta system types"})
      EXPECT_NE(std::find(titles.begin(), titles.end(), title), titles.end()) << title;
    // The sample keeps its identity; the recoding and the debug menu need Shift and Control.
    const auto offered = [&](const char* title) {
      const std::vector<std::string> now = Titles(window.RepairEntries());
      return std::find(now.begin(), now.end(), title) != now.end();
    };
    EXPECT_FALSE(offered("Reset Doc UUID..."));
    EXPECT_FALSE(offered("Transmogrify Product Codes"));
    EXPECT_FALSE(offered("Install Debug menu"));
    TheHeadlessUIPort().SetKeyDown(kKeyShift, true);
    EXPECT_TRUE(offered("Transmogrify Product Codes"));
    EXPECT_TRUE(offered("Transmogrify Job Codes"));
    TheHeadlessUIPort().SetKeyDown(kKeyShift, false);
    TheHeadlessUIPort().SetKeyDown(kKeyControl, true);
    EXPECT_TRUE(offered("Install Debug menu"));
    TheHeadlessUIPort().SetKeyDown(kKeyControl, false);
    EXPECT_FALSE(offered("Repair Q tax code type")) << "not a Quebec document";
    // With balance errors but no lock no repost is offered: the run asks nothing.
    window.authenticated = false;
    TheHeadlessUIPort().Reset();
    window.ItemHit(CDiagnosticsWindow::B_OK);
    for (const AlertRequest& alert : TheHeadlessUIPort().Alerts()) EXPECT_NE(alert.message, "Fix account balances?");
  });
}

}  // namespace
