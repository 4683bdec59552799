// The list window of a table in the built program on an X display, driven from its own menus
// and keys (xdotool, ImageMagick's import, xclip): Show > Accounts (Ctrl+1) opens the account
// list with its toolbar, navigator and headings looking as the headless host draws it; a
// click on the navigator's "Bank Accounts" row shows the bank accounts as on the headless
// host; typing into the search field narrows the rows to those holding the text; Show >
// Departments (Ctrl+Shift+2) opens a list without a navigator; File > Exit ends the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "controls/edit_text.h"
#include "controls/toolbar.h"
#include "dialogs/hier_list_pane.h"
#include "dialogs/rec_list.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_system.h"
#include "platform/window/x11_test_display.h"
#include "recwin/chart_list_window.h"
#include "ui/framework/window.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

std::string Clipboard() { return RunOracle({"xclip", "-o", "-selection", "clipboard"}).value_or(""); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

TEST(FileListOnDisplayTest, TheAccountListOpensChangesTabsAndSearchesFromTheMenus) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import", "xclip"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  const Window frame = both.frame;
  CWindowSystem& ws = both.layer->Windows();
  CMainFrame* twin = both.twin.get();

  // The twin opens the account list as Ctrl+1 does on the display.
  ASSERT_TRUE(OpenListWindow(12503));
  ws.RunUntilIdle();
  CTabbedFileList* accounts = OpenedListWindow(12503);
  ASSERT_NE(accounts, nullptr);
  const Rect outer = ws.GetWindowRect(twin->Frame());
  const Rect area = ws.GetWindowRect(accounts->window->hwnd).Offset(-outer.left, -outer.top);
  auto clickAt = [&](Point screen) {
    return XdoTool({"mousemove", "--window", std::to_string(frame), std::to_string(screen.x - outer.left),
                    std::to_string(screen.y - outer.top)}) &&
           XdoTool({"click", "1"});
  };
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), std::to_string((area.left + area.right) / 2),
                       std::to_string((area.top + area.bottom) / 2)}));
  int differing = -1;
  for (int attempt = 0; attempt < 6 && differing != 0; ++attempt) {
    ASSERT_TRUE(XdoTool({"key", "ctrl+1"}));
    differing = SettlesTo(frame, *ws.GetWindowImage(twin->Frame()), area);
  }
  EXPECT_EQ(differing, 0) << "the Accounts window differs from the headless picture";

  // The navigator's "Bank Accounts" row: both show the bank accounts.
  CHierNavListPane& navigator = *accounts->navigator;
  std::int32_t bankRow = -1;
  for (std::int32_t row = 0; row < navigator.Rows(); ++row)
    if (navigator.GetText(row, 0).find("Bank Accounts") != std::string::npos) bankRow = row;
  ASSERT_GE(bankRow, 0);
  const Rect bankRect = navigator.RowRect(bankRow);
  ASSERT_TRUE(clickAt(navigator.LocalToScreen({bankRect.left + 30, (bankRect.top + bankRect.bottom) / 2})));
  accounts->SelectTab(125308);
  ws.RunUntilIdle();
  EXPECT_EQ(SettlesTo(frame, *ws.GetWindowImage(twin->Frame()), area), 0) << "the Bank Accounts tab differs";
  const std::int32_t banks = accounts->frameOwner->list->Rows();
  ASSERT_GT(banks, 0);

  // Back to All, then typing into the search field narrows the rows to those holding it.
  const Rect allRect = navigator.RowRect(0);
  ASSERT_TRUE(clickAt(navigator.LocalToScreen({allRect.left + 30, (allRect.top + allRect.bottom) / 2})));
  CXEditText& field = *accounts->toolbar->searchField;
  ASSERT_TRUE(clickAt(field.LocalToScreen({field.frame.left + 10, (field.frame.top + field.frame.bottom) / 2})));
  ASSERT_TRUE(XdoTool({"type", "--delay", "40", "bank"}));
  // The twin searches the same text; the display's rows are the twin's.
  accounts->SelectTab(125301);
  field.SetText("bank");
  accounts->ItemHit(kSearchFieldItem);
  for (int tick = 0; tick < 1000 && accounts->Searching(); ++tick) accounts->Idle(ws.TickCount() + 1 + tick);
  CRecordList& list = *accounts->frameOwner->list;
  std::vector<std::string> expected;
  for (std::int32_t row = 0; row < list.Rows(); ++row) expected.push_back(list.GetText(row, 0));
  std::sort(expected.begin(), expected.end());
  ASSERT_FALSE(expected.empty());
  ASSERT_LT(static_cast<std::int32_t>(expected.size()), accounts->countBeforeFilter) << "the search narrowed";
  const Point firstRow = list.LocalToScreen({40, list.rowHeight / 2});
  std::vector<std::string> codes;
  EXPECT_TRUE(Within(std::chrono::seconds(20), [&] {
    if (!clickAt(firstRow) || !XdoTool({"key", "ctrl+a", "ctrl+c"})) return false;
    codes.clear();
    // Every field of each account, Code the fourth (after Slot, SequenceNumber, LastModifiedTime).
    for (const std::string& row : Lines(Clipboard())) {
      std::size_t at = 0;
      for (int field = 0; field < 3 && at != std::string::npos; ++field) at = row.find('\t', at) + 1;
      codes.push_back(at == 0 ? row : row.substr(at, row.find('\t', at) - at));
    }
    std::sort(codes.begin(), codes.end());
    return codes == expected;
  })) << Clipboard();

  // Show > Departments: the chart's list window opens from its key, as on the headless host.
  ASSERT_TRUE(OpenChartListWindow(12504));
  ws.RunUntilIdle();
  CTabbedFileList* departments = OpenedChartListWindow(12504);
  ASSERT_NE(departments, nullptr);
  const Rect departmentsArea = ws.GetWindowRect(departments->window->hwnd).Offset(-outer.left, -outer.top);
  // The key again while the picture differs: a loaded server may drop the first.
  differing = -1;
  for (int attempt = 0; attempt < 6 && differing != 0; ++attempt) {
    ASSERT_TRUE(XdoTool({"key", "ctrl+shift+2"}));
    differing = SettlesTo(frame, *ws.GetWindowImage(twin->Frame()), departmentsArea);
  }
  EXPECT_EQ(differing, 0) << "the Departments window differs from the headless picture";

  ExitSampleAndTwin(both);
}
