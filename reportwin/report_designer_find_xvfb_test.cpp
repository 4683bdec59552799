// Find in the report designer of the built program on an X display, reached from its menus
// as a user would: File > Open of the sample's Balance Sheet report, then Select > Find...,
// the text typed and Find pressed; then Ctrl+X cuts the cell found and Ctrl+V pastes it back
// through the display's clipboard, and Ctrl+S saves the report as it was. The window looks
// as the headless twin draws the same steps, after Find, Cut and Paste.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "reports/report_file.h"
#include "reportwin/report_designer.h"
#include "reportwin/report_designer_test_util.h"
#include "reportwin/report_document_windows.h"

#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

constexpr const char* kReportFile = "Duvi Balance Sheet.crep";
constexpr const char* kText = "getbalance";

TEST(ReportDesignerFindOnDisplayTest, FindFromTheMenusSelectsTheCellAsOnTheHeadlessHost) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  const std::string shown = FindFileBelow(both.home, kReportFile);
  ASSERT_FALSE(shown.empty()) << "the program has no " << kReportFile;

  // The twin: the same file opened (both only read it), the same text found.
  CRGForm* form = OpenReportDocumentWindow(shown);
  ASSERT_NE(form, nullptr);
  form->searchText = kText;
  form->DoCommand(kDesignerFindAgain);
  ASSERT_TRUE(form->selection.HasCell());
  EXPECT_EQ(form->selection.cellColumn, 2);
  EXPECT_EQ(form->selection.cellPart, 4);
  Rect client;
  std::unique_ptr<ImageSurface> twin = SettledTwinPicture(both, form->window->hwnd, client);
  ASSERT_TRUE(twin);

  // The display: File > Open... naming the report, then Select > Find....
  ASSERT_TRUE(ParkPointer(both));
  for (const char* key : {"alt+f", "o"}) ASSERT_TRUE(XdoTool({"key", key}));
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "Open") != 0; }))
      << "the Open dialog did not show";
  ASSERT_TRUE(XdoTool({"type", "--delay", "20", shown}));
  ASSERT_TRUE(XdoTool({"key", "Return"}));
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "Open") == 0; }))
      << "the Open dialog did not close";
  // The designer comes up in the frame; Find is asked for until its window shows.
  bool asked = false;
  for (int attempt = 0; attempt < 3 && !asked; ++attempt) {
    for (const char* key : {"alt+s", "f"}) ASSERT_TRUE(XdoTool({"key", key}));
    asked = Within(std::chrono::seconds(10), [&] { return FindByTitle(both.display, "Find") != 0; });
  }
  ASSERT_TRUE(asked) << "Select > Find... showed no Find window";
  ASSERT_TRUE(XdoTool({"key", "ctrl+a"}));
  ASSERT_TRUE(XdoTool({"type", "--delay", "20", kText}));
  ASSERT_TRUE(XdoTool({"key", "Return"}));
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "Find") == 0; }))
      << "the Find window did not close";
  ASSERT_TRUE(ParkPointer(both));
  const int differing = SettlesTo(both.frame, *twin, client);
  EXPECT_EQ(differing, 0) << "the designer differs from the headless picture";
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS")) {
    std::ofstream(std::string(keep) + "/designer-find-twin.png", std::ios::binary) << twin->EncodePNG();
    if (std::unique_ptr<ImageSurface> shot = Grab(both.frame))
      std::ofstream(std::string(keep) + "/designer-find-display.png", std::ios::binary) << shot->EncodePNG();
  }

  // Then Ctrl+X cuts the cell found and Ctrl+V pastes it back through the display's
  // clipboard, as the twin does through its own; Ctrl+S saves the report as it was.
  CReportDocument before;
  ASSERT_EQ(LoadReportFile(shown, before), noErr);
  form->DoCommand(kDesignerCut);
  ASSERT_EQ(form->report.FindCell(4, 2), nullptr);
  std::unique_ptr<ImageSurface> cut = SettledTwinPicture(both, form->window->hwnd, client);
  ASSERT_TRUE(cut);
  form->DoCommand(kDesignerPaste);
  std::unique_ptr<ImageSurface> pasted = SettledTwinPicture(both, form->window->hwnd, client);
  ASSERT_TRUE(pasted);
  ASSERT_TRUE(XdoTool({"key", "ctrl+x"}));
  ASSERT_TRUE(ParkPointer(both));
  EXPECT_EQ(SettlesTo(both.frame, *cut, client), 0) << "Cut differs from the headless picture";
  ASSERT_TRUE(XdoTool({"key", "ctrl+v"}));
  ASSERT_TRUE(ParkPointer(both));
  EXPECT_EQ(SettlesTo(both.frame, *pasted, client), 0) << "Paste differs from the headless picture";
  const auto written = std::filesystem::last_write_time(shown);
  ASSERT_TRUE(XdoTool({"key", "ctrl+s"}));
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return std::filesystem::last_write_time(shown) != written; }))
      << "the report was not saved";
  CReportDocument after;
  ASSERT_EQ(LoadReportFile(shown, after), noErr);
  EXPECT_EQ(after.parts, before.parts);
  EXPECT_EQ(after.columns, before.columns);
  EXPECT_EQ(after.cells, before.cells) << "Cut and Paste gave the cell back";
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS")) {
    std::ofstream(std::string(keep) + "/designer-paste-twin.png", std::ios::binary) << pasted->EncodePNG();
    if (std::unique_ptr<ImageSurface> shot = Grab(both.frame))
      std::ofstream(std::string(keep) + "/designer-paste-display.png", std::ios::binary) << shot->EncodePNG();
  }
  form->closeDecided = true;
  form->Close(false);
  ExitSampleAndTwin(both);
}

}  // namespace
