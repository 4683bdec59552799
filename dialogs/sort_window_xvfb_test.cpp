// The Sort window of the built program on an X display: Ctrl+2 (Show > Names), then Select >
// Sort... opens it as the headless twin draws it over the same list; Address1 clicked in the
// Fields list, "> Copy >" and Sort order the Names as the twin's sort orders them, and after
// File > Exit the document the program left is sound.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "dialogs/sort_window.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_system.h"
#include "platform/window/x11_test_display.h"
#include "ui/framework/form.h"
// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

constexpr std::int32_t kNamesCommand = 12514;
constexpr std::int32_t kAddress1Row = 2;  // ABUID, AccountName, Address1
const Rect kSortOrderArea{300, 55, 490, 240};  // the Sort Order list, in the window

using SortWindowOnDisplayTest = ProgramOnDisplayTest;

TEST_F(SortWindowOnDisplayTest, SortFromTheSelectMenuShowsAsTheTwinAndSortsTheNames) {
  if (!HaveTool("import")) GTEST_SKIP() << "import is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  ASSERT_TRUE(OpenListWindow(kNamesCommand));
  both.layer->Windows().RunUntilIdle();
  CTabbedFileList* names = OpenedListWindow(kNamesCommand);
  ASSERT_NE(names, nullptr);
  std::unique_ptr<ImageSurface> twin = TwinModalPicture<CSortForm>(both, [&] { names->DoCommand(kSortCommand); });
  ASSERT_TRUE(twin) << "the twin's Sort window was not drawn";

  EXPECT_EQ(DisplayWindowDiffers(both, {"ctrl+2", "alt+s", "o"}, "Sort", *twin, "sort-names"), 0)
      << "the Sort window differs from the headless picture";

  // The twin sorts its Names by Address1 (the third field) as the program will; its Sort window
  // with Address1 copied into the sort order is kept, for the display's to settle to.
  CWindowSystem& ws = both.layer->Windows();
  std::unique_ptr<ImageSurface> copied;
  TwinModalPicture<CSortForm>(both, [&] { names->DoCommand(kSortCommand); }, [&](CSortForm& form) {
    form.fieldList->selection.SelectRow(kAddress1Row, false, true);
    form.ItemHit(CSortForm::B_COPY);
    ws.RunUntilIdle();
    if (ImageSurface* live = ws.GetWindowImage(form.window->hwnd)) copied = DecodeImage(live->EncodePNG());
    form.HitDefaultButton();
  });
  ASSERT_TRUE(copied) << "the twin's Sort window was not drawn after Copy";
  ws.RunUntilIdle();
  std::unique_ptr<ImageSurface> sorted = TwinPicture(both);
  ASSERT_NE(sorted, nullptr);
  const Rect outer = ws.GetWindowRect(both.twin->Frame());
  const Rect list = InsideCaptionAndBorder(ws.GetWindowRect(names->window->hwnd).Offset(-outer.left, -outer.top));

  // Again on the display: Address1 clicked, "> Copy >", then Sort.
  Window sort = 0;
  for (int attempt = 0; attempt < 3 && !sort; ++attempt) {
    for (const char* key : {"alt+s", "o"}) ASSERT_TRUE(XdoTool({"key", key}));
    Within(std::chrono::seconds(10), [&] { return (sort = FindByTitle(both.display, "Sort")) != 0; });
  }
  ASSERT_NE(sort, 0u) << "Sort... did not open the window";
  // A loaded server may map the window before the program has drawn it: clicks wait for the
  // window to show as the twin's, and Sort for Address1 to show in the sort order.
  const Rect whole{0, 0, twin->Width(), twin->Height()};
  ASSERT_EQ(SettlesTo(sort, *twin, whole), 0) << "the Sort window never showed as the twin's";
  ASSERT_TRUE(ClickInForm(sort, 80, 34 + kAddress1Row * 16 + 8));  // the middle of its row: the rows start at 34, 16 pixels high
  ASSERT_TRUE(ClickInForm(sort, 245, 121));
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(both.frame), "900", "850"}));
  ASSERT_EQ(SettlesTo(sort, *copied, kSortOrderArea), 0) << "Address1 did not reach the sort order";
  ASSERT_TRUE(ClickInForm(sort, 437, 313));
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "Sort") == 0; }))
      << "Sort did not close the window";
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(both.frame), "900", "850"}));
  EXPECT_EQ(SettlesTo(both.frame, *sorted, list), 0) << "the sorted Names differ from the twin's";
  names->Close(false);

  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(both.frame), "900", "850"}));
  ExitSampleAndTwin(both);
  ExpectSoundSampleAndOpenIt(both);
  CloseDocument(false);
}

}  // namespace
