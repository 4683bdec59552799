// The Replace window of the built program on an X display: Ctrl+2 (Show > Names), three rows
// highlighted with a click and Shift+Down twice, then Select > Advanced Replace... opens it as
// the headless twin draws it over the same list; a value typed, Replace and the confirmation
// answered set the first field offered on exactly those three names, and after File > Exit the document the program left is sound
// and holds the value in those three names only.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "foundation/object.h"
#include "dialogs/rec_list.h"
#include "dialogs/replace_window.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_system.h"
#include "platform/window/x11_test_display.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/builtins/replace_field.h"
#include "ui/framework/form.h"
// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

constexpr std::int32_t kNamesCommand = 12514;
constexpr std::int16_t kCodeField = 4;
constexpr const char* kValue = "\"Wholesale\"";

using ReplaceWindowOnDisplayTest = ProgramOnDisplayTest;

TEST_F(ReplaceWindowOnDisplayTest, ReplaceFromTheSelectMenuShowsAsTheTwinAndSetsTheHighlightedNames) {
  if (!HaveTool("import")) GTEST_SKIP() << "import is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  CWindowSystem& ws = both.layer->Windows();
  ASSERT_TRUE(OpenListWindow(kNamesCommand));
  ws.RunUntilIdle();
  CTabbedFileList* names = OpenedListWindow(kNamesCommand);
  ASSERT_NE(names, nullptr);
  CRecordList& list = *names->frameOwner->list;
  list.selection.SelectNone();
  for (std::int32_t row : {0, 1, 2}) list.selection.SelectRow(row, true, true);
  ws.RunUntilIdle();
  std::unique_ptr<ImageSurface> twin =
      TwinModalPicture<CReplace>(both, [&] { list.DoCommand(kReplaceFieldCommand); });
  ASSERT_TRUE(twin) << "the twin's Replace window was not drawn";
  const ReplaceableField first = ReplaceableFields(kNameTable).front();
  std::set<std::string> codes;  // of the three rows
  for (std::int32_t row : {0, 1, 2})
    if (names->Record()->LoadAt(row)) codes.insert(names->Record()->GetFieldString(kCodeField));

  // The rows' places in the display's frame, as the twin places them.
  const Rect outer = ws.GetWindowRect(both.twin->Frame());
  const auto rowPlace = [&](std::int32_t row) {
    const Rect r = list.RowRect(row);
    const Point p = list.LocalToScreen({r.left + 30, r.top + r.Height() / 2});
    return std::make_pair(std::to_string(p.x - outer.left), std::to_string(p.y - outer.top));
  };
  const std::string frame = std::to_string(both.frame);
  const Rect listArea = ws.GetWindowRect(names->window->hwnd).Offset(-outer.left, -outer.top);
  ASSERT_TRUE(ChangesAfter(both.frame, [] { return XdoTool({"key", "ctrl+2"}); }, listArea, 5000))
      << "Ctrl+2 did not show the Names";
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const auto [x0, y0] = rowPlace(0);
  ASSERT_TRUE(XdoTool({"mousemove", "--sync", "--window", frame, x0, y0, "click", "1"}));
  // Shift is released at once after each Down: the list reads Shift as it was when that
  // Down was pressed, however late a loaded display lets the program handle it.
  for (int row = 1; row <= 2; ++row)
    EXPECT_TRUE(ChangesAfter(both.frame, [] { return XdoTool({"key", "shift+Down"}); }, listArea, 200))
        << "Shift+Down " << row;
  ASSERT_TRUE(ParkPointer(both));
  KeepScreenshot("BV_KEEP_SCREENSHOTS", both.frame, "replace-highlighted");

  EXPECT_EQ(DisplayWindowDiffers(both, {"alt+s", "e"}, "Replace Field Value", *twin, "replace-names"), 0)
      << "the Replace window differs from the headless picture";

  // The twin's books take the same replace; its list is the picture the display must show.
  {
    Owned<CSelection> highlighted(names->HighlightedClone());
    ASSERT_EQ(ReplaceFieldInSelection(first.field, kValue, *highlighted, false, true, nullptr), kReplaceDone);
  }
  list.Refresh();
  ws.RunUntilIdle();
  std::unique_ptr<ImageSurface> replaced = TwinPicture(both);
  ASSERT_NE(replaced, nullptr);

  // On the display: the window again, the value typed over the selected prompt, Replace,
  // and Replace in the confirmation.
  Window replace = 0;
  for (int attempt = 0; attempt < 3 && !replace; ++attempt) {
    for (const char* key : {"alt+s", "e"}) ASSERT_TRUE(XdoTool({"key", key}));
    Within(std::chrono::seconds(10), [&] { return (replace = FindByTitle(both.display, "Replace Field Value")) != 0; });
  }
  ASSERT_NE(replace, 0u) << "Advanced Replace... did not open the window";
  ASSERT_EQ(SettlesTo(replace, *twin, Rect{0, 0, twin->Width(), twin->Height()}), 0)
      << "the Replace window never showed as the twin's";
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", kValue}));
  ASSERT_TRUE(XdoTool({"key", "Return"}));
  EXPECT_TRUE(AcceptDisplayWindow(both, "Brantovale")) << "no confirmation";
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "Replace Field Value") == 0; }))
      << "Replace did not close the window";
  ASSERT_TRUE(ParkPointer(both));
  EXPECT_EQ(SettlesTo(both.frame, *replaced, InsideCaptionAndBorder(listArea)), 0)
      << "the Names differ from the twin's after the replace";
  names->Close(false);

  ASSERT_TRUE(ParkPointer(both));
  ExitSampleAndTwin(both);
  ExpectSoundSampleAndOpenIt(both);
  // Read back through the engine: three names hold the value.
  OwnedRecord record(NewRecordForTable(kNameTable));
  CSelection* all = NewSelection(kNameTable);
  all->SelectAll();
  record->AttachSelection(all);
  record->ownsSelection = 1;
  std::set<std::string> holding;
  for (std::int32_t i = 0; i < all->Count(); ++i)
    if (record->LoadAt(i) && record->GetFieldString(std::int16_t(first.field)) == "Wholesale")
      holding.insert(record->GetFieldString(kCodeField));
  EXPECT_EQ(holding, codes) << "the value went into other names than the three highlighted";
  CloseDocument(false);
}

}  // namespace
