// The import chore in the built program on an X display, from its own menus: with -W the
// sample opens, Show > Names (Ctrl+2) opens the Names window, a names file another program
// put on the clipboard as a file (text/uri-list, by xclip) is pasted there with Edit > Paste
// (Ctrl+V), the import progress window checks it and Import writes it, and the window then
// looks as the headless twin's does after the same import; pasted text whose second line is
// bad is refused there and changes nothing. After
// File > Exit the document checks clean, its trial balance is zero and the names are there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "app/main_frame.h"
#include "documents/document_open.h"
#include "dialogs/import_chore.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_system.h"
#include "platform/window/x11_test_display.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "ui/framework/window.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

const std::string kHeading = "Code\tName\n";

// Puts the file's bytes on the CLIPBOARD as the target type, held by xclip in the background.
bool PutOnClipboard(const std::string& file, const std::string& type) {
  return RunOracle({"sh", "-c", "xclip -selection clipboard -t '" + type + "' -i '" + file + "' >/dev/null 2>&1"})
      .has_value();
}

// A click on the list window's head, above its rows (the window comes to the front and takes
// the keys; a click on the rows would mark one, which the twin's list does not show), then
// Edit > Paste by its key (Ctrl+V); the import progress window shows, imports when import
// is asked for, and closes.
void PasteAndAnswer(Display* display, Window frame, Point head, bool import) {
  ASSERT_TRUE(XdoTool({"mousemove", "--sync", "--window", std::to_string(frame), std::to_string(head.x),
                       std::to_string(head.y), "click", "1"}));
  ASSERT_TRUE(XdoTool({"key", "--clearmodifiers", "ctrl+v"}));
  ASSERT_TRUE(AnswerImportProgress(display, import)) << "the import progress window did not show, or did not close";
}

}  // namespace

TEST(ImportChoreOnDisplayTest, FilesAndTextPastedOnTheNamesWindowFromTheMenus) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import", "xclip"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  const std::string names = both.home + "/new names.txt";
  std::ofstream(names) << kHeading << "CLIPONE\tClipboard One Ltd\nCLIPTWO\tClipboard Two Ltd\n";
  const std::string list = both.home + "/names.uris";
  std::ofstream(list) << "file://" << both.home << "/new%20names.txt\r\n";
  const std::string bad = both.home + "/bad.txt";
  std::ofstream(bad) << kHeading << "CLIPBAD\tNever Written Ltd\n\tNo code\n";

  // The twin: the Names window after the same import.
  CWindowLayer* layer = both.layer.get();
  ASSERT_TRUE(OpenListWindow(12514));
  layer->Windows().RunUntilIdle();
  CTabbedFileList* twinNames = OpenedListWindow(12514);
  ASSERT_NE(twinNames, nullptr);
  EXPECT_EQ(ImportIntoTable(kNameTable, {names, {}}).output, "created: 2; updated: 0");
  layer->Windows().RunUntilIdle();
  CWindowSystem& ws = layer->Windows();
  const std::unique_ptr<ImageSurface> expected = TwinPicture(both);
  ASSERT_NE(expected, nullptr);
  const Rect outer = ws.GetWindowRect(both.twin->Frame());
  const Rect area = ws.GetWindowRect(twinNames->window->hwnd).Offset(-outer.left, -outer.top);

  // Show > Names on the display, waited for until the window shows.
  const Point middle{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(both.frame), std::to_string(middle.x), std::to_string(middle.y)}));
  const std::unique_ptr<ImageSurface> before = Grab(both.frame);
  ASSERT_NE(before, nullptr);
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] {
    XdoTool({"key", "ctrl+2"});
    const std::unique_ptr<ImageSurface> now = Grab(both.frame);
    return now && Differing(*before, *now, area) > 20000;
  })) << "the Names window did not open";

  // The file on the clipboard as another program's file list, pasted.
  const Point head{area.left + 300, area.top + 34};
  ASSERT_TRUE(PutOnClipboard(list, "text/uri-list"));
  ASSERT_NO_FATAL_FAILURE(PasteAndAnswer(both.display, both.frame, head, true));
  EXPECT_EQ(SettlesTo(both.frame, *expected, area), 0) << "the Names window differs from the twin's after the import";

  // Text whose second line is bad: refused, the window unchanged.
  ASSERT_TRUE(PutOnClipboard(bad, "UTF8_STRING"));
  ASSERT_NO_FATAL_FAILURE(PasteAndAnswer(both.display, both.frame, head, false));
  EXPECT_EQ(SettlesTo(both.frame, *expected, area), 0) << "the refused text changed the Names window";

  ExitSampleAndTwin(both);
  ASSERT_NO_FATAL_FAILURE(ExpectSoundSampleAndOpenIt(both));
  for (const char* code : {"CLIPONE", "CLIPTWO"})
    EXPECT_EQ(posting_books::FindByText(kNameTable, 4, code)->GetFieldString(4), code);
  EXPECT_EQ(posting_books::FindByText(kNameTable, 4, "CLIPBAD")->GetFieldString(4), "");
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}
