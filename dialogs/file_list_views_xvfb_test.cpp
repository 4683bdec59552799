// The column views of the built program's account list on an X display, against its
// headless twin: Ctrl+1 (Show > Accounts), then the toolbar's Columns tool and a saved view
// from its menu show the view's columns as the headless host draws them; the same menu's
// "Previous Column View" brings the list's own columns back. After File > Exit the document
// keeps the account list's own columns as its layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/toolbar.h"
#include "documents/document_open.h"
#include "documents/sample_document.h"
#include "lists/column_views_test_util.h"
#include "dialogs/file_list.h"
#include "dialogs/list_layout.h"
#include "dialogs/rec_list.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_system.h"
#include "records/schema_tables.h"
#include "sample/sample_resource.h"
#include "scriptide/windows/resource_list_bytes.h"
#include "ui/framework/window.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

using namespace column_views_test;

constexpr std::int32_t kShowAccounts = 12503;

std::string SampleIn(const std::string& home) { return home + "/.local/share/Brantovale/Duvi Widgets Zint.brantovale"; }

TEST(FileListViewsOnDisplayTest, TheColumnsToolSwitchesToASavedViewAndBack) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  SampleOnDisplayAndTwin both;
  // The program's copy of the sample holds the views before it starts.
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both, [](const std::string& home) {
    InstallProgramServices();
    RegisterSampleDocumentResource();
    const std::string path = SampleIn(home);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_EQ(MakeSampleDocumentFile(path), noErr);
    OpenDocumentOptions open;
    ASSERT_TRUE(OpenDocument(path.c_str(), open).opened);
    SaveAccountViews();
    ASSERT_TRUE(CloseDocument(true));
  }));
  SaveAccountViews();  // the twin's
  CWindowSystem& ws = both.layer->Windows();
  ASSERT_TRUE(OpenListWindow(kShowAccounts));
  ws.RunUntilIdle();
  CTabbedFileList* accounts = OpenedListWindow(kShowAccounts);
  ASSERT_NE(accounts, nullptr);
  auto* tool = dynamic_cast<CMenuToolIcon*>(accounts->toolbar->FindToolByItem(kViewToolIcon));
  ASSERT_NE(tool, nullptr) << "the list's toolbar has no Columns tool";
  const Rect outer = ws.GetWindowRect(both.twin->Frame());
  const Point at = tool->LocalToScreen({tool->width / 2, tool->height / 3});
  const std::vector<std::string> toTool{"mousemove", "--window", std::to_string(both.frame),
                                        std::to_string(at.x - outer.left), std::to_string(at.y - outer.top)};
  const Rect area = ws.GetWindowRect(accounts->window->hwnd).Offset(-outer.left, -outer.top);
  const ColumnTable own = accounts->frameOwner->list->columns;
  // The top pixel line of the list's second row: its shading and the column rules, where a
  // view's columns show; the rows' glyphs, which the display draws a little narrower once
  // its popup menu has shown, stay out of the comparison.
  const Point rowTop = accounts->frameOwner->list->LocalToScreen(
      {0, accounts->frameOwner->list->RowRect(1).top});
  const Rect rules{area.left, rowTop.y - outer.top, area.right, rowTop.y - outer.top + 1};

  // Ctrl+1, asked again until the display shows the list as the twin does (the menus
  // enable the command once the sample is open).
  std::unique_ptr<ImageSurface> opened = TwinPicture(both);
  ASSERT_NE(opened, nullptr);
  int differing = -1;
  for (int attempt = 0; attempt < 6 && differing != 0; ++attempt) {
    ASSERT_TRUE(ParkPointer(both));
    ASSERT_TRUE(XdoTool({"key", "ctrl+1"}));
    differing = SettlesTo(both.frame, *opened, area);
  }
  ASSERT_EQ(differing, 0) << "the account list did not open as the headless host shows it";

  // The menu: Customise List View..., a separator, Codes, Types (and, once a view was
  // chosen, a separator and Previous Column View).
  tool->onOpen(*tool);
  accounts->DoCommand(kViewItemCommand + 3);
  ws.RunUntilIdle();
  std::unique_ptr<ImageSurface> codes = TwinPicture(both);
  ASSERT_NE(codes, nullptr);
  ASSERT_TRUE(XdoTool(toTool));
  ASSERT_TRUE(XdoTool({"click", "1"}));
  for (const char* key : {"Down", "Down", "Return"}) ASSERT_TRUE(XdoTool({"key", key}));
  ASSERT_TRUE(ParkPointer(both));
  differing = SettlesTo(both.frame, *codes, rules);
  EXPECT_EQ(differing, 0) << "the account list in its Codes view differs from the headless picture";

  tool->onOpen(*tool);
  accounts->DoCommand(kViewItemCommand + 6);
  ws.RunUntilIdle();
  EXPECT_EQ(Fields(accounts->frameOwner->list->columns), Fields(own));
  std::unique_ptr<ImageSurface> back = TwinPicture(both);
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(XdoTool(toTool));
  ASSERT_TRUE(XdoTool({"click", "1"}));
  for (const char* key : {"Down", "Down", "Down", "Down", "Return"}) ASSERT_TRUE(XdoTool({"key", key}));
  ASSERT_TRUE(ParkPointer(both));
  EXPECT_EQ(SettlesTo(both.frame, *back, rules), 0) << "Previous Column View did not bring the columns back";

  accounts->Close(false);
  ExitSampleAndTwin(both);
  OpenDocumentOptions open;
  ASSERT_TRUE(OpenDocument(SampleIn(both.home).c_str(), open).opened);
  EXPECT_EQ(StoredAccountFields(), Fields(own)) << "the account list's own columns are not its stored layout";
  CloseDocument(false);
}

}  // namespace
