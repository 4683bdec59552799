// The saved filters editor of the built program on an X display: Ctrl+2 (Show > Names), then
// "\s" typed in the list chooses "Edit Filters..." of its filter popup, which opens "Filter
// Functions" as the headless twin shows it; Ctrl+N opens the Calculation window for a new
// filter as the twin draws it; a name and an expression typed and OK save the filter, and
// the editor lists it as the twin's does. After File > Exit the document the program left
// is sound and holds the filter.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "dialogs/calculation_dialog.h"
#include "dialogs/saved_filters_window.h"
#include "dialogs/tabbed_file_list.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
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
constexpr char kName[] = "Owing customers";
constexpr char kExpression[] = "DBalance > 0";

using SavedFiltersOnDisplayTest = ProgramOnDisplayTest;

TEST_F(SavedFiltersOnDisplayTest, EditFiltersFromTheNamesPopupMakesAFilterAsTheTwinShowsIt) {
  if (!HaveTool("import")) GTEST_SKIP() << "import is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  ASSERT_TRUE(OpenListWindow(kNamesCommand));
  CWindowSystem& ws = both.layer->Windows();
  ws.RunUntilIdle();
  CTabbedFileList* names = OpenedListWindow(kNamesCommand);
  ASSERT_NE(names, nullptr);
  ASSERT_TRUE(OpenSavedFiltersEditor(*names));
  ws.RunUntilIdle();
  CEditSavedFilters* editor = nullptr;
  for (CBureaucrat* b = gGopher; b && !editor; b = b->supervisor) editor = dynamic_cast<CEditSavedFilters*>(b);
  ASSERT_NE(editor, nullptr) << "the twin's editor is not in front";
  const Rect outer = ws.GetWindowRect(both.twin->Frame());
  const Rect area = ws.GetWindowRect(editor->window->hwnd).Offset(-outer.left, -outer.top);
  std::unique_ptr<ImageSurface> opened = TwinPicture(both);
  ASSERT_NE(opened, nullptr);
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS"))
    std::ofstream(std::string(keep) + "/saved-filters-editor-twin.png", std::ios::binary) << opened->EncodePNG();
  std::unique_ptr<ImageSurface> twin =
      TwinModalPicture<CFieldDialog>(both, [&] { editor->DoCommand(kNewRecordCommand); });
  ASSERT_TRUE(twin) << "the twin's Calculation window was not drawn";

  // On the display: the Names list, "\s" typed in it chooses the one popup item holding
  // an "s", Edit Filters...; the command waits for the sample to open, so it is sent again
  // until the editor shows.
  int differing = -1;
  for (int attempt = 0; attempt < 4 && differing != 0; ++attempt) {
    ASSERT_TRUE(ParkPointer(both));
    Keys({"ctrl+2"});
    // A click below the names makes the list the target of the keys, highlighting none.
    ASSERT_TRUE(XdoTool({"mousemove", "--sync", "--window", std::to_string(both.frame), "412", "409", "click", "1"}));
    ASSERT_TRUE(ParkPointer(both));
    Keys({"backslash", "s"});
    differing = SettlesTo(both.frame, *opened, area);
  }
  KeepScreenshot("BV_KEEP_SCREENSHOTS", both.frame, "saved-filters-editor-display");
  ASSERT_EQ(differing, 0) << "Edit Filters... did not open the editor as the twin shows it";
  EXPECT_EQ(DisplayWindowDiffers(both, {"ctrl+n"}, "Calculation", *twin, "saved-filter-new"), 0)
      << "the Calculation window differs from the headless picture";

  // The twin makes the filter; the display makes it by hand.
  TwinModalPicture<CFieldDialog>(both, [&] { editor->DoCommand(kNewRecordCommand); }, [](CFieldDialog& form) {
    form.SetTextString(CFieldDialog::E_HEADING, kName);
    form.SetTextString(CFieldDialog::E_CALCULATION, kExpression);
    form.HitDefaultButton();
  });
  ws.RunUntilIdle();
  std::unique_ptr<ImageSurface> listed = TwinPicture(both);
  ASSERT_NE(listed, nullptr);

  Window calculation = 0;
  for (int attempt = 0; attempt < 3 && !calculation; ++attempt) {
    Keys({"ctrl+n"});
    Within(std::chrono::seconds(10), [&] { return (calculation = FindByTitle(both.display, "Calculation")) != 0; });
  }
  ASSERT_NE(calculation, 0u);
  WaitUntilDrawn(calculation);
  ASSERT_TRUE(ClickInForm(calculation, 200, 353));  // Filter Name:
  Keys({"ctrl+a"});
  ASSERT_TRUE(XdoTool({"type", "--delay", "20", kName}));
  ASSERT_TRUE(ClickInForm(calculation, 300, 300));  // the expression
  ASSERT_TRUE(XdoTool({"type", "--delay", "20", kExpression}));
  ASSERT_TRUE(ClickInForm(calculation, 556, 415));  // OK
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "Calculation") == 0; }))
      << "OK did not close the Calculation window";
  ASSERT_TRUE(ParkPointer(both));
  EXPECT_EQ(SettlesTo(both.frame, *listed, area), 0) << "the editor's list differs from the twin's";

  ExitSampleAndTwin(both);
  ExpectSoundSampleAndOpenIt(both);
  OwnedRecord filter(NewRecordForTable(kFilterTable));
  CSelection* all = NewSelection(kFilterTable);
  all->SelectAll();
  filter->AttachSelection(all);
  filter->ownsSelection = 1;
  // The document's standard filters and the one made here.
  std::int32_t made = -1;
  for (std::int32_t i = 0; i < all->Count() && made < 0; ++i)
    if (filter->LoadAt(i) && filter->GetFieldString(FilterFields::Name) == kName) made = i;
  ASSERT_GE(made, 0) << "no filter named " << kName;
  EXPECT_EQ(filter->GetFieldString(FilterFields::FilterFunction), kExpression);
  EXPECT_EQ(static_cast<std::int16_t>(RawField16(*filter, FilterFields::File)), kNameTable);
  filter.reset();
  CloseDocument(false);
}

}  // namespace
