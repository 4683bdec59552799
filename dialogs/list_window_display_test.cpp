// The list windows of the built program on an X display, driven from its own menus as a
// user would (xdotool, ImageMagick's import, xclip): with -W the sample opens, Ctrl+2
// (Show > Names) opens the Names window, which looks as the headless host draws it; a click
// on the Name heading sorts it, Select All and Copy put the rows on the clipboard in name
// order, typed letters select a name, Print asks in the Print List window, and File > Exit
// ends the program cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/main_frame.h"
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

namespace {

// The names of the sample in the order of the rows of copied list text (second column).
// The names of the names export's lines (its heading line left out).
std::vector<std::string> NamesOf(const std::string& rows) {
  std::vector<std::string> names;
  std::istringstream lines(rows);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Code\tName\t", 0) == 0) continue;
    const std::size_t tab = line.find('\t');
    names.push_back(line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1));
  }
  return names;
}

std::string Clipboard() { return RunOracle({"xclip", "-o", "-selection", "clipboard"}).value_or(""); }

}  // namespace

TEST(ListWindowOnDisplayTest, TheNamesWindowSortsTypesAheadCopiesAndPrintsFromTheMenus) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import", "xclip", "pdftotext"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  // The program with the sample, and its twin: the same start on the headless host, with its
  // own copy of the sample.
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  const Window frame = both.frame;
  CWindowLayer* layer = both.layer.get();
  CMainFrame* twin = both.twin.get();
  ASSERT_TRUE(OpenListWindow(12514));
  layer->Windows().RunUntilIdle();
  CTabbedFileList* names = OpenedListWindow(12514);
  ASSERT_NE(names, nullptr);
  CWindowSystem& ws = layer->Windows();
  ImageSurface* expected = ws.GetWindowImage(twin->Frame());
  ASSERT_NE(expected, nullptr);
  const Rect outer = ws.GetWindowRect(twin->Frame());
  const Rect child = ws.GetWindowRect(names->window->hwnd);
  const Rect area = child.Offset(-outer.left, -outer.top);

  // Show > Names by its accelerator: the window looks as on the headless host.
  const Point middle{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), std::to_string(middle.x), std::to_string(middle.y)}));
  // The command waits for the sample to open (the menus enable it then): asked again until it opens.
  int differing = -1;
  for (int attempt = 0; attempt < 6 && differing != 0; ++attempt) {
    ASSERT_TRUE(XdoTool({"key", "ctrl+2"}));
    differing = SettlesTo(frame, *expected, area);
  }
  EXPECT_EQ(differing, 0) << "the Names window differs from the headless picture";

  // A click on the Name heading sorts by name; Select All and Copy give the rows in order.
  CRecordList& list = *names->frameOwner->list;
  const Point heading = names->frameOwner->heading->LocalToScreen({list.columns.columns[0].width + 20, 8});
  const Rect frameOuter = ws.GetWindowRect(twin->Frame());
  auto clickAt = [&](Point screen) {
    const int x = screen.x - frameOuter.left, y = screen.y - frameOuter.top;
    return XdoTool({"mousemove", "--window", std::to_string(frame), std::to_string(x), std::to_string(y)}) &&
           XdoTool({"click", "1"});
  };
  ASSERT_TRUE(clickAt(heading));
  const Point firstRow = list.LocalToScreen({40, list.rowHeight / 2});
  ASSERT_TRUE(clickAt(firstRow));
  ASSERT_TRUE(XdoTool({"key", "ctrl+a", "ctrl+c"}));
  std::vector<std::string> copied;
  ASSERT_TRUE(Within(std::chrono::seconds(10), [&] { return (copied = NamesOf(Clipboard())).size() == 9u; }))
      << Clipboard();
  // The sorted list is shown by name; the names export copied keeps its own order, by code.
  std::vector<std::string> codes;
  std::istringstream lines(Clipboard());
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Code\tName\t", 0) != 0) codes.push_back(line.substr(0, line.find('\t')));
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end())) << Clipboard();

  // Typed letters select a name: the highlighted row alone is copied.
  ASSERT_TRUE(clickAt(firstRow));
  ASSERT_TRUE(XdoTool({"type", "--delay", "30", "ki"}));
  ASSERT_TRUE(XdoTool({"key", "ctrl+c"}));
  EXPECT_TRUE(Within(std::chrono::seconds(10), [&] { return NamesOf(Clipboard()) == std::vector<std::string>{"Kiwi Metalworks Ltd"}; }))
      << Clipboard();

  // Print: the Print List window asks how (its PDF is the Print List journey's); Escape
  // leaves it.
  ASSERT_TRUE(XdoTool({"key", "ctrl+a", "ctrl+p"}));
  EXPECT_TRUE(Within(std::chrono::seconds(10), [&] {
    return !RunOracle({"xdotool", "search", "--name", "^Print List$"}).value_or("").empty();
  })) << "File > Print... shows no Print List window";
  ASSERT_TRUE(XdoTool({"key", "Escape"}));
  EXPECT_TRUE(Within(std::chrono::seconds(10), [&] {
    return RunOracle({"xdotool", "search", "--name", "^Print List$"}).value_or("").empty();
  }));

  // File > Exit.
  ExitSampleAndTwin(both);
}
