// The column views of a list window on the headless host over the sample: the toolbar's
// view tool lists the table's saved views under its own items; choosing one shows its
// columns (stored as the list's layout) and keeps the columns shown before, which
// "Previous Column View" brings back once. Its look with a view chosen is a golden picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/toolbar.h"
#include "lists/column_views_test_util.h"
#include "dialogs/file_list.h"
#include "dialogs/list_layout.h"
#include "dialogs/rec_list.h"
#include "dialogs/sample_window_test_fixture.h"
#include "dialogs/tabbed_file_list.h"
#include "records/schema_tables.h"
#include "scriptide/windows/resource_list_bytes.h"

namespace {

using namespace column_views_test;

constexpr std::int32_t kShowAccounts = 12503;

class FileListViewsTest : public list_test::SampleWindowTest {
 protected:
  void SetUp() override {
    SampleWindowTest::SetUp();
    if (HasFatalFailure()) return;
    SaveAccountViews();  // as the List View Options window keeps them
  }
  CTabbedFileList* OpenAccounts() {
    EXPECT_TRUE(OpenListWindow(kShowAccounts));
    ws.RunUntilIdle();
    return OpenedListWindow(kShowAccounts);
  }
  // The view tool's items as its menu opens.
  static std::string OpenViewMenu(CFileList& list) {
    auto* tool = dynamic_cast<CMenuToolIcon*>(list.toolbar->FindToolByItem(kViewToolIcon));
    if (!tool || !tool->onOpen) return "(no view tool)";
    tool->onOpen(*tool);
    return tool->items;
  }
  static std::vector<std::int16_t> Shown(CFileList& list) { return Fields(list.frameOwner->list->columns); }
};

TEST_F(FileListViewsTest, ChosenViewsSwitchTheColumnsAndPreviousColumnViewBringsTheOldOnesBackOnce) {
  CTabbedFileList* list = OpenAccounts();
  ASSERT_NE(list, nullptr);
  const ColumnTable original = list->frameOwner->list->columns;
  const std::int32_t rows = list->frameOwner->list->Rows();
  EXPECT_EQ(OpenViewMenu(*list), "Customise List View...;(-;Codes;Types");

  // "Codes" (item 3): its columns shown and stored as the list's layout; the rows stay.
  list->DoCommand(kViewItemCommand + 3);
  EXPECT_EQ(Shown(*list), Fields(PickAccountColumns({0, 1})));
  EXPECT_EQ(StoredAccountFields(), Fields(PickAccountColumns({0, 1})));
  EXPECT_EQ(list->frameOwner->list->Rows(), rows);
  EXPECT_EQ(OpenViewMenu(*list), "Customise List View...;(-;Codes;Types;(-;Previous Column View");
  ws.RunUntilIdle();
  ImageSurface* picture = ws.GetWindowImage(frame);
  ASSERT_NE(picture, nullptr);
  ExpectGolden(*picture, "account_list_codes_view", "dialogs");

  // Previous: the columns the window opened with, at their widths (the stretch column
  // filling the list as it did), stored again; the menu then offers no previous view.
  list->DoCommand(kViewItemCommand + 6);
  EXPECT_EQ(Shown(*list), Fields(original));
  EXPECT_EQ(Widths(list->frameOwner->list->columns), Widths(original));
  EXPECT_EQ(StoredAccountFields(), Fields(original));
  EXPECT_EQ(OpenViewMenu(*list), "Customise List View...;(-;Codes;Types");

  // "Types", then "Codes", then Previous: the view shown before the last choice.
  list->DoCommand(kViewItemCommand + 4);
  OpenViewMenu(*list);
  list->DoCommand(kViewItemCommand + 3);
  EXPECT_EQ(Shown(*list), Fields(PickAccountColumns({0, 1})));
  OpenViewMenu(*list);
  list->DoCommand(kViewItemCommand + 6);
  EXPECT_EQ(Shown(*list), Fields(PickAccountColumns({0, 2, 1})));
  list->Close(false);
}

TEST_F(FileListViewsTest, AViewThatIsGoneChangesNothing) {
  CTabbedFileList* list = OpenAccounts();
  ASSERT_NE(list, nullptr);
  const std::vector<std::int16_t> before = Shown(*list);
  OpenViewMenu(*list);
  // Another window of the table deletes "Types" while this menu still offers it.
  OwnedBlobList library;
  LoadColumnLibrary(kAccountTable, library.list);
  ASSERT_TRUE(RemoveColumnSet(library.list, "Types"));
  SaveColumnLibrary(kAccountTable, library.list);
  list->DoCommand(kViewItemCommand + 4);
  EXPECT_EQ(Shown(*list), before);
  EXPECT_FALSE(list->previousView.has_value());
  EXPECT_EQ(OpenViewMenu(*list), "Customise List View...;(-;Codes");
  list->Close(false);
}

}  // namespace
