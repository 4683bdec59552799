// The toolbar of a list window in the built program on an X display, driven as a user
// would (xdotool, ImageMagick's import): with -W the sample opens, Ctrl+2 (Show >
// Names) opens the Names window whose toolbar (New, Modify, Duplicate, Delete, Print and
// the search field) looks as the headless host draws it; a click on the Print tool asks in
// the Print List window how to print the names; File > Exit ends the program cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/main_frame.h"
#include "controls/border.h"
#include "controls/toolbar.h"
#include "documents/document_open.h"
#include "dialogs/rec_list.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_system.h"
#include "platform/window/x11_test_display.h"
#include "ui/framework/window.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

TEST(ToolbarOnDisplayTest, TheNamesToolbarShowsItsToolsAndPrintsFromItsTool) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  // The program with the sample, and its twin: the same start on the headless host, with its
  // own copy of the sample.
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  const Window frame = both.frame;
  CWindowLayer* layer = both.layer.get();
  CMainFrame* twin = both.twin.get();
  ASSERT_TRUE(OpenListWindow(12514));
  CWindowSystem& ws = layer->Windows();
  ws.RunUntilIdle();
  CTabbedFileList* names = OpenedListWindow(12514);
  ASSERT_NE(names, nullptr);
  ASSERT_NE(names->toolbar, nullptr);
  CToolbar& toolbar = *names->toolbar;
  std::vector<std::string> labels;
  for (CToolIcon* tool : toolbar.tools) labels.push_back(tool->label);
  EXPECT_EQ(labels, (std::vector<std::string>{"New", "Modify", "Duplicate", "Delete", "Print", "Columns"}));
  ASSERT_NE(toolbar.searchField, nullptr);

  const Rect outer = ws.GetWindowRect(twin->Frame());
  const Rect child = ws.GetWindowRect(names->window->hwnd);
  const Rect area = child.Offset(-outer.left, -outer.top);
  const Point middle{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), std::to_string(middle.x), std::to_string(middle.y)}));
  // Show > Names, asked again until the sample is open: the toolbar and the list look as
  // on the headless host.
  ImageSurface* expected = ws.GetWindowImage(twin->Frame());
  ASSERT_NE(expected, nullptr);
  int differing = -1;
  for (int attempt = 0; attempt < 6 && differing != 0; ++attempt) {
    ASSERT_TRUE(XdoTool({"key", "ctrl+2"}));
    differing = SettlesTo(frame, *expected, area);
  }
  EXPECT_EQ(differing, 0) << "the Names window with its toolbar differs from the headless picture";

  auto clickAt = [&](Point screen) {
    const int x = screen.x - outer.left, y = screen.y - outer.top;
    return XdoTool({"mousemove", "--window", std::to_string(frame), std::to_string(x), std::to_string(y)}) &&
           XdoTool({"click", "1"});
  };
  // All names selected, then the Print tool: the Print List window asks how (its PDF is the
  // Print List journey's); Escape leaves it.
  CRecordList& list = *names->frameOwner->list;
  ASSERT_TRUE(clickAt(list.LocalToScreen({40, list.rowHeight / 2})));
  ASSERT_TRUE(XdoTool({"key", "ctrl+a"}));
  CToolIcon* print = toolbar.FindToolByCommand(9);
  ASSERT_NE(print, nullptr);
  ASSERT_TRUE(clickAt(print->LocalToScreen({print->width / 2, print->height / 2})));
  EXPECT_TRUE(Within(std::chrono::seconds(10), [&] {
    return !RunOracle({"xdotool", "search", "--name", "^Print List$"}).value_or("").empty();
  })) << "the Print tool shows no Print List window";
  ASSERT_TRUE(XdoTool({"key", "Escape"}));

  // File > Exit.
  ExitSampleAndTwin(both);
}
