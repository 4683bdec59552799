// Validation lists on the headless host over the sample: names and items cleaned, a new
// list named in the Validation Item window (never "Lists" in any case), items filed under
// the current list with duplicates refused regardless of case, the Validation Lists
// window's sidebar choosing the list whose items it shows, its status strip (plus names a
// new list, the action menu's "Delete List...", the grip moves the sidebar's edge), and
// deleting: a list with its items, a location only while no stock is held there.
#include "dialogs/validation_list_window.h"

#include <gtest/gtest.h>

#include "foundation/int_set.h"
#include "dialogs/hier_list_pane.h"
#include "dialogs/rec_list.h"
#include "dialogs/sidebar_status.h"
#include "platform/ui_port.h"
#include "dialogs/recwin_test_books.h"
#include "ui/framework/bartender.h"
#include "ui/framework/modal_forms.h"

namespace {

using Item = CListForm::Item;

TEST(CleanListTextTest, ControlsAndAtSignsBecomeBlanksAndTheTextIsTrimmedAndCut) {
  const std::pair<const char*, const char*> cases[] = {
      {" red", "red"},
      {"gr@en", "gr en"},
      {"\tblue\x01", "blue"},
      {"  @  ", ""},
      {"abcdefghijklmnopqrst", "abcdefghijklmno"},
      {"abcdefghijklmn\xC3\xA9z", "abcdefghijklmn"},  // no half character
  };
  for (const auto& [typed, stored] : cases) EXPECT_EQ(CleanListText(typed), stored) << typed;
}

class ValidationListTest : public recwin_test::RecordWindowTest {
 protected:
  // The Validation Item window on a new record of the current list; OK pressed with the
  // item (and comment) typed.
  bool Enter(const std::string& item, const std::string& comment = "") {
    auto* window = new CListForm;
    if (!recwin_test::OpenOn(*window, kValidationItemForm, nullptr)) return false;
    ws.RunUntilIdle();
    Type(*window, Item::kCode, item);
    if (!comment.empty()) Type(*window, Item::kComment, comment);
    // A saved item closes (and disposes) the window: it is read only while it stays open.
    AddLiveForm(window);
    Hit(*window, Item::kOK);
    if (ReleaseLiveForm(window)) return true;
    const bool saved = window->recordWritten;
    if (!saved) window->CancelAndClose();
    return saved;
  }
  CListList* OpenLists() {
    EXPECT_TRUE(OpenListWindow(12590));
    ws.RunUntilIdle();
    return dynamic_cast<CListList*>(OpenedListWindow(12590));
  }
  // A click at a place of the sidebar's status strip.
  void ClickStrip(CSidebarStatus& strip, std::int32_t x) {
    host.Click(strip.LocalToScreen({strip.frame.left + x, strip.frame.top + 10}));
    RunScriptedInput();
  }
  static std::vector<std::string> SidebarRows(CListList& window) {
    std::vector<std::string> rows;
    for (std::int32_t n = 1; n <= window.navigator->nodes.Count(); ++n) rows.push_back(window.navigator->nodes.Node(n).text);
    return rows;
  }
  static bool HasItem(const std::string& list, const std::string& item) {
    OwnedRecord entry = NewRecordOnSelection(kListsTable);
    const std::int32_t count = posting_records::SelectText(*entry, ListsFields::Item, item);
    for (std::int32_t i = 0; i < count; ++i)
      if (entry->LoadAt(i) && posting_records::ShortText(*entry, ListsFields::ListID) == list &&
          posting_records::ShortText(*entry, ListsFields::Item) == item)
        return true;
    return false;
  }
};

TEST_F(ValidationListTest, ANewListIsNamedAndItsItemsAreUniqueWhateverTheCase) {
  CurrentValidationList() = "Lists";
  EXPECT_FALSE(Enter("lists"));
  EXPECT_TRUE(AlertShown("List name already used"));
  ASSERT_TRUE(Enter(" Regions@"));
  EXPECT_TRUE(HasItem("Lists", "Regions"));
  EXPECT_EQ(CurrentValidationList(), "Regions");  // the new list becomes the current one
  CurrentValidationList() = "Lists";
  EXPECT_FALSE(Enter("REGIONS"));  // no second list of the name

  CurrentValidationList() = "Regions";
  const std::string comment(67, 'c');
  ASSERT_TRUE(Enter("North", comment));
  EXPECT_EQ(TextOf(kListsTable, ListsFields::Item, "North", ListsFields::Comment), comment);
  TheHeadlessUIPort().Reset();
  EXPECT_FALSE(Enter("north"));
  EXPECT_TRUE(AlertShown("List item already exists"));
  EXPECT_TRUE(Enter("South"));
}

TEST_F(ValidationListTest, TheSidebarChoosesTheListWhoseItemsAreShown) {
  CurrentValidationList() = "Lists";
  ASSERT_TRUE(Enter("Regions"));
  CurrentValidationList() = "Regions";
  ASSERT_TRUE(Enter("North"));
  ASSERT_TRUE(Enter("South"));

  const std::vector<ListWindowTab> tabs = CListList::ListTabs();
  ASSERT_GE(tabs.size(), 2u);
  EXPECT_EQ(tabs.front().text, "Lists");
  const auto regions = std::find_if(tabs.begin(), tabs.end(), [](const ListWindowTab& t) { return t.text == "Regions"; });
  ASSERT_NE(regions, tabs.end());

  ASSERT_TRUE(OpenListWindow(12590));
  ws.RunUntilIdle();
  CTabbedFileList* window = OpenedListWindow(12590);
  ASSERT_NE(dynamic_cast<CListList*>(window), nullptr);
  EXPECT_EQ(CurrentValidationList(), "Lists");
  window->SelectTab(regions->command);
  EXPECT_EQ(CurrentValidationList(), "Regions");
  EXPECT_EQ(window->Selection()->Count(), 2);
  window->CloseNormally();
}

TEST_F(ValidationListTest, TheStatusStripSitsUnderTheSidebarWithItsButtonsAndGrip) {
  CListList* window = OpenLists();
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->sidebarStatus, nullptr);
  CSidebarStatus& strip = *window->sidebarStatus;
  ws.RunUntilIdle();
  ImageSurface* picture = ws.GetWindowImage(frame);  // the list window inside the frame
  ASSERT_NE(picture, nullptr);
  ExpectGolden(*picture, "validation_lists", "dialogs");
  EXPECT_EQ(strip.height, 23);
  EXPECT_EQ(strip.width, window->navigator->width);
  EXPECT_EQ(window->navigator->vEncl + window->navigator->height, strip.vEncl) << "the navigator ends on the strip";
  using Part = CSidebarStatus::Part;
  const struct {
    std::int32_t x;
    Part part;
  } cases[] = {{0, Part::kPlus},   {29, Part::kPlus},  {30, Part::kAction}, {60, Part::kAction},
               {61, Part::kNone},  {144, Part::kNone}, {145, Part::kGrip},  {159, Part::kGrip},
               {160, Part::kNone}};
  for (const auto& c : cases)
    EXPECT_EQ(strip.PartAt({strip.frame.left + c.x, strip.frame.top + 5}), c.part) << c.x;

  // The grip moves the edge between the sidebar and the list, within its limits.
  const std::int32_t sidebar = window->navigator->width, list = window->frameOwner->width;
  const std::int32_t listLeft = window->frameOwner->hEncl;
  EXPECT_TRUE(window->DragSidebarEdge(40));
  EXPECT_EQ(window->navigator->width, sidebar + 40);
  EXPECT_EQ(strip.width, sidebar + 40);
  EXPECT_EQ(window->frameOwner->width, list - 40);
  EXPECT_EQ(window->frameOwner->hEncl, listLeft + 40);
  EXPECT_FALSE(window->DragSidebarEdge(16 - (sidebar + 40))) << "16 pixels is too narrow";
  EXPECT_FALSE(window->DragSidebarEdge(500 - (sidebar + 40))) << "500 pixels is too wide";
  EXPECT_EQ(window->navigator->width, sidebar + 40);
  EXPECT_TRUE(window->DragSidebarEdge(-40));
  window->CloseNormally();
}

TEST_F(ValidationListTest, ThePlusButtonNamesANewListAndTheActionMenuDeletesOne) {
  for (const char* name : {"Areas", "Stock Locations"}) {
    CurrentValidationList() = "Lists";
    ASSERT_TRUE(Enter(name)) << name;
  }
  CurrentValidationList() = "Areas";
  ASSERT_TRUE(Enter("East"));
  CListList* window = OpenLists();
  ASSERT_NE(window, nullptr);
  CSidebarStatus& strip = *window->sidebarStatus;

  // Plus: the Validation Item window asks for the name; OK adds the list and shows it.
  ClickStrip(strip, 10);
  CListForm* naming = nullptr;
  for (CBureaucrat* b = gGopher; b && !naming; b = b->supervisor) naming = dynamic_cast<CListForm*>(b);
  ASSERT_NE(naming, nullptr) << "the plus button opened no Validation Item window";
  EXPECT_EQ(naming->GetTextString(Item::kPrompt), "Please name the new list...");
  Type(*naming, Item::kCode, "Regions");
  Hit(*naming, Item::kOK);
  ws.RunUntilIdle();
  EXPECT_TRUE(HasItem("Lists", "Regions"));
  EXPECT_EQ(SidebarRows(*window), (std::vector<std::string>{"Lists", "Areas", "Regions", "Stock Locations"}));
  EXPECT_EQ(CurrentValidationList(), "Regions");
  ASSERT_NE(window->navigator->SelectedNode(), nullptr);
  EXPECT_EQ(window->navigator->SelectedNode()->text, "Regions");

  // The action menu deletes the chosen list after the question, its items with it.
  const auto chooseTab = [&](const std::string& text) {
    for (const ListWindowTab& tab : window->Kind().tabs)
      if (tab.text == text) window->SelectTab(tab.command);
    ASSERT_EQ(CurrentValidationList(), text);
  };
  chooseTab("Areas");
  TheHeadlessUIPort().Reset();
  TheHeadlessUIPort().QueueAnswer(1);  // Delete
  host.Click(strip.LocalToScreen({strip.frame.left + 40, strip.frame.top + 10}));
  host.Key(VK_DOWN, 0, 10);
  host.Key(VK_RETURN, '\r', 10);
  RunScriptedInput();
  EXPECT_TRUE(AlertShown("Are you sure you want to delete the list 'Areas'"));
  EXPECT_FALSE(HasItem("Lists", "Areas"));
  EXPECT_FALSE(HasItem("Areas", "East"));
  EXPECT_EQ(SidebarRows(*window), (std::vector<std::string>{"Lists", "Regions", "Stock Locations"}));

  // Neither "Stock Locations" nor "Lists" can be deleted from the menu.
  EXPECT_FALSE(CListList::ListMayBeDeleted("stock locations"));
  EXPECT_FALSE(CListList::ListMayBeDeleted("Lists"));
  EXPECT_FALSE(CListList::ListMayBeDeleted(""));
  chooseTab("Stock Locations");
  TheHeadlessUIPort().Reset();
  host.Click(strip.LocalToScreen({strip.frame.left + 40, strip.frame.top + 10}));
  host.Key(VK_DOWN, 0, 10);
  host.Key(VK_RETURN, '\r', 10);
  RunScriptedInput();
  EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty());
  EXPECT_TRUE(HasItem("Lists", "Stock Locations"));
  window->CloseNormally();
}

// Under "Lists" Delete takes each highlighted list whole after its question (Cancel keeps
// it), never "Stock Locations"; the sidebar loses the deleted list's row. Under "Stock
// Locations" a location holding stock stays.
TEST_F(ValidationListTest, DeletingTakesAListWithItsItemsButNeverALocationInUse) {
  for (const char* name : {"Regions", "Areas", "Stock Locations"}) {
    CurrentValidationList() = "Lists";
    ASSERT_TRUE(Enter(name)) << name;
  }
  CurrentValidationList() = "Regions";
  ASSERT_TRUE(Enter("North"));
  CurrentValidationList() = "Areas";
  ASSERT_TRUE(Enter("East"));

  ASSERT_TRUE(OpenListWindow(12590));
  ws.RunUntilIdle();
  auto* window = dynamic_cast<CListList*>(OpenedListWindow(12590));
  ASSERT_NE(window, nullptr);
  auto sidebar = [&] {
    std::vector<std::string> rows;
    for (std::int32_t n = 1; n <= window->navigator->nodes.Count(); ++n) rows.push_back(window->navigator->nodes.Node(n).text);
    return rows;
  };
  EXPECT_EQ(sidebar(), (std::vector<std::string>{"Lists", "Areas", "Regions", "Stock Locations"}));
  window->SelectTab(window->Kind().tabs.front().command);
  ASSERT_EQ(CurrentValidationList(), "Lists");
  CRecordList& list = *window->frameOwner->list;
  auto item = [&](std::int32_t row) {
    return list.LoadRow(row) ? posting_records::ShortText(*list.Record(), ListsFields::Item) : std::string();
  };
  list.selection.SelectNone();
  for (std::int32_t row = 0; row < list.Rows(); ++row)
    if (item(row) != "Areas") list.selection.Set().Select(row);
  ASSERT_EQ(list.selection.Count(), 2);
  gBartender->UpdateMenus();
  EXPECT_EQ(gBartender->GetCmdText(3010).rfind("Delete List Items", 0), 0u) << gBartender->GetCmdText(3010);
  TheHeadlessUIPort().Reset();
  TheHeadlessUIPort().QueueAnswer(1);  // Regions: Delete
  window->DoCommand(3010);
  EXPECT_TRUE(AlertShown("Record cannot be deleted")) << "Stock Locations stays";
  EXPECT_FALSE(HasItem("Lists", "Regions"));
  EXPECT_FALSE(HasItem("Regions", "North")) << "the items go with the list";
  EXPECT_TRUE(HasItem("Lists", "Stock Locations"));
  EXPECT_EQ(sidebar(), (std::vector<std::string>{"Lists", "Areas", "Stock Locations"}));
  EXPECT_EQ(CurrentValidationList(), "Lists");

  list.selection.SelectNone();
  for (std::int32_t row = 0; row < list.Rows(); ++row)
    if (item(row) == "Areas") list.selection.Set().Select(row);
  TheHeadlessUIPort().QueueAnswer(2);  // Cancel
  window->DoCommand(3010);
  EXPECT_TRUE(HasItem("Areas", "East"));

  // A location holding stock stays; the question names locations and why.
  window->SelectTab(window->Kind().tabs.back().command);
  ASSERT_EQ(CurrentValidationList(), "Stock Locations");
  ASSERT_TRUE(Enter("MAIN"));  // the sample keeps stock there
  ASSERT_TRUE(Enter("ATTIC"));
  window->DoCommand(kRefreshCommand);
  ASSERT_EQ(list.Rows(), 2);
  list.selection.SelectNone();
  for (std::int32_t row = 0; row < list.Rows(); ++row) list.selection.Set().Select(row);
  TheHeadlessUIPort().Reset();
  TheHeadlessUIPort().QueueAnswer(1);
  window->DoCommand(3010);
  ASSERT_FALSE(TheHeadlessUIPort().Alerts().empty());
  EXPECT_NE(TheHeadlessUIPort().Alerts().back().message.find("1 of the selected Locations cannot be deleted because it is in use"),
            std::string::npos)
      << TheHeadlessUIPort().Alerts().back().message;
  EXPECT_TRUE(HasItem("Stock Locations", "MAIN"));
  EXPECT_FALSE(HasItem("Stock Locations", "ATTIC"));
  window->CloseNormally();
  EXPECT_FALSE(DeleteValidationList("Stock Locations"));
}

}  // namespace
