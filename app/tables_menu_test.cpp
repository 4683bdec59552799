// Show > Tables over a fresh copy of the sample on the headless host: the menu names the
// tables of its data, each a table the list commands serve; an item is enabled while the
// document is open; choosing one opens the plain list of the table its name names (letter
// case ignored), titled with that name; a name that is no served table opens nothing.
#include "app/tables_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_dispatch.h"
#include "app/sample_app_test_fixture.h"
#include "foundation/pstring.h"
#include "dialogs/file_list.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "dialogs/tabbed_file_list.h"
#include "records/selection.h"
#include "records/schema_tables.h"
#include "records/table_lookup.h"
#include "recwin/generic_record_tables.h"
#include "ui/framework/bartender.h"
#include "ui/framework/desktop.h"
#include "ui/framework/window.h"

namespace {

std::int16_t TableNamed(const std::string& name) {
  Str255 text;
  CToPStr(name.c_str(), text);
  return FindTableByName(text);
}

class TablesMenuTest : public SampleAppTest {
 protected:
  // The menu update the frame runs before a menu opens.
  void UpdateMenus() { ws.SendMessage(frame, WM_INITMENU, static_cast<WParam>(bar), 0); }
  Hmenu TablesMenu() const { return gBartender->MenuOf(kTablesMenu); }
  std::string ItemName(int position) const { return menus.GetMenuString(TablesMenu(), position, MF_BYPOSITION); }
  // The front window's list, when it is one.
  static CTabbedFileList* FrontList() {
    CWindow* front = gDesktop->GetActiveWindowObject();
    return front ? dynamic_cast<CTabbedFileList*>(front->Director()) : nullptr;
  }
  // Chooses the menu's item at the position as the frame hands a chosen command on.
  void Choose(int position) {
    app.DoCommand(menus.GetMenuItemID(TablesMenu(), position), 0, 0);
    ws.RunUntilIdle();
  }
};

TEST_F(TablesMenuTest, TheMenuNamesTheTablesOfItsDataEachServedByTheListCommands) {
  UpdateMenus();
  const std::vector<std::string> names = TablesMenuNames();
  ASSERT_EQ(menus.GetMenuItemCount(TablesMenu()), static_cast<int>(names.size()));
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(ItemName(static_cast<int>(i)), names[i]);
    const std::int16_t table = TableNamed(names[i]);
    ASSERT_GT(table, 0) << "the data names no table";
    EXPECT_TRUE(IsServedTableListCommand(kTableListCommand + table));
    const std::int32_t command = menus.GetMenuItemID(TablesMenu(), static_cast<int>(i));
    EXPECT_TRUE(IsTablesMenuCommand(command));
    EXPECT_EQ((menus.GetMenuState(TablesMenu(), i, MF_BYPOSITION) & MF_GRAYED), 0u) << "disabled with the document open";
  }
  Hmenu show = 0;
  const int at = gBartender->TranslateIDToOffset(kTablesMenu, show);
  EXPECT_EQ(menus.GetMenuString(show, at, MF_BYPOSITION), "Tabl&es");
  EXPECT_EQ((menus.GetMenuState(show, at, MF_BYPOSITION) & MF_GRAYED), 0u);
}

TEST_F(TablesMenuTest, AnItemOpensThePlainListOfTheTableItNamesTitledWithTheName) {
  UpdateMenus();
  const std::vector<std::string> names = TablesMenuNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    Choose(static_cast<int>(i));
    CTabbedFileList* list = FrontList();
    ASSERT_NE(list, nullptr) << "no list opened";
    EXPECT_EQ(list->listTable, TableNamed(names[i]));
    EXPECT_EQ(list->formID, kTableListForm);
    EXPECT_EQ(CWindow::GetTitle(list->window), names[i]);
    EXPECT_EQ(list->readOnly, IsBooksKeptTable(list->listTable)) << "only the tables the books keep are read-only";
    CSelection* all = NewSelection(list->listTable);
    all->SelectAll();
    EXPECT_EQ(list->frameOwner->list->Rows(), all->Count()) << "the list shows every record of the table";
    all->Dispose();
    list->CancelAndClose();
    ws.RunUntilIdle();
  }
}

// The name shown, not the item's place, decides the table.
TEST_F(TablesMenuTest, TheNameShownIsTurnedIntoTheTable) {
  UpdateMenus();
  struct Case {
    const char* shown;
    std::int16_t opens;  // the table of the list that opens; -1 none
  };
  for (const Case& c : {Case{"contacts", kContactsTable}, Case{"MEMO", kMemoTable}, Case{"Nonsense", -1},
                        Case{"Account", -1} /* table 0: no list command */}) {
    SCOPED_TRACE(c.shown);
    const std::int32_t command = menus.GetMenuItemID(TablesMenu(), 0);
    ASSERT_TRUE(menus.ModifyMenu(TablesMenu(), 0, MF_BYPOSITION | MF_STRING, static_cast<std::uint32_t>(command), c.shown));
    const AppCommandOutcome outcome = DispatchAppCommand(command);
    ws.RunUntilIdle();
    EXPECT_EQ(outcome.ran, c.opens >= 0);
    CTabbedFileList* list = FrontList();
    if (c.opens < 0) {
      EXPECT_EQ(list, nullptr);
      continue;
    }
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->listTable, c.opens);
    list->CancelAndClose();
    ws.RunUntilIdle();
  }
}

TEST_F(TablesMenuTest, TheListCommandsServeTablesOneTo36BelowTheTableCount) {
  const std::int16_t count = CurrentSchema().tableCount;
  struct Case {
    std::int32_t table;
    bool served;
  };
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{count - 1, true}, Case{count, false}, Case{36, false},
                        Case{37, false}, Case{-1, false}}) {
    EXPECT_EQ(IsServedTableListCommand(kTableListCommand + c.table), c.served) << c.table;
  }
  EXPECT_FALSE(DispatchAppCommand(kTableListCommand).ran) << "table 0 has no plain list";
  EXPECT_FALSE(IsTablesMenuCommand(kTableListCommand));
  EXPECT_FALSE(IsTablesMenuCommand(-(98 * 65536 + 1)));
}

}  // namespace
