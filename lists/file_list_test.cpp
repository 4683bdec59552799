// The list windows of the tables on the headless host over the sample: every table's list
// window opens from its command; account tabs and the security level narrow the accounts;
// the search field narrows step by step on the virtual clock; filters of the filter table
// (names with quotes, backquotes and backslashes) narrow the list and the choice is kept in
// the document; records open, are created, duplicated and deleted through a registered
// record window and the real record code.
#include "dialogs/file_list.h"
#include "lists/account_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "controls/edit_text.h"
#include "controls/scroll_pane.h"
#include "controls/form_items.h"
#include "controls/status_text.h"
#include "controls/toolbar.h"
#include "documents/privileges.h"
#include "foundation/pstring.h"
#include "admin/document_diagnostics.h"
#include "dialogs/column_declarations.h"
#include "lists/column_views_test_util.h"
#include "dialogs/list_filters.h"
#include "dialogs/list_test_books.h"
#include "dialogs/sample_window_test_fixture.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_window_request.h"
#include "dialogs/tabbed_file_list.h"
#include "records/account.h"
#include "records/general.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/framework_test_fixture.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window_factory.h"

namespace {

// A field's text as lists show it.
std::string Text(CRecord& record, std::int16_t field) {
  Str255 text;
  record.GetFieldText(field, text);
  return PStrToString(text);
}

// What the registered test record window was asked to show, and what it does: a window for
// a new record stores a name coded "ZZNEW" and leaves its slot where the request says. With
// nestAnotherNew, a window for a new record stores nothing itself but first runs another
// opener's window for a new record inside it (as a record window's New… in a choice list).
struct SeenRequest {
  int opened = 0;
  std::int32_t count = 0;
  bool newRecord = false, duplicate = false, readOnly = false;
  bool nestAnotherNew = false;
  std::set<std::int32_t> slots;
  CFileList* parent = nullptr;
  std::int32_t stored = -1;  // the slot the last window stored
};
SeenRequest gSeen;

class TestRecordWindow : public CForm {
 public:
  bool InitForm(std::int16_t, void* parameter, CBureaucrat* formOwner) override {
    auto& request = *static_cast<RecordWindowRequest*>(parameter);
    ++gSeen.opened;
    gSeen.count = request.selection->Count();
    gSeen.newRecord = request.newRecord;
    gSeen.duplicate = request.duplicate;
    gSeen.readOnly = request.readOnly;
    gSeen.parent = request.parentList;
    gSeen.slots.clear();
    for (std::int32_t i = 0; i < gSeen.count; ++i)
      if (request.record->LoadAt(i)) gSeen.slots.insert(static_cast<std::int32_t>(request.selection->CurrentSlot()));
    if (request.newRecord && gSeen.nestAnotherNew) {
      gSeen.nestAnotherNew = false;
      RecordWindowRequest inner;
      const auto table = request.parentList->Kind().table;
      inner.selection = NewSelection(table);
      inner.record = NewRecordForTable(table);
      inner.record->AttachSelection(inner.selection);
      inner.newRecord = true;
      std::int32_t innerSlot = -1;
      inner.newRecordSlot = &innerSlot;
      RunModalForm(new TestRecordWindow, 3002, &inner, nullptr);
      inner.record->Dispose();
      inner.selection->Dispose();
      EXPECT_EQ(innerSlot, gSeen.stored) << "the inner window answers its own opener";
      return CForm::InitForm(3002, parameter, formOwner);
    }
    if (request.newRecord || request.duplicate) {
      CRecord& record = *request.record;
      if (request.duplicate) {
        record.LoadAt(0);
        record.PrepareDuplicate();
        record.isNew = 1;
      }
      record.SetTextFromString(4, request.duplicate ? "ZZCOPY" : "ZZNEW", 12);
      record.SetTextFromString(5, "Zed Test Ltd", 255);
      if (record.Write() == noErr) {
        gSeen.stored = static_cast<std::int32_t>(request.selection->CurrentSlot());
        if (request.newRecordSlot) *request.newRecordSlot = gSeen.stored;
      }
    }
    // Builds a small window of the program's and gives up at Setup, as a window does that
    // cannot open.
    return CForm::InitForm(3002, parameter, formOwner);
  }
  void Setup(void*) override { abortOpening = true; }
};

class FileListTest : public list_test::SampleWindowTest {
 protected:
  void SetUp() override {
    SampleWindowTest::SetUp();
    if (HasFatalFailure()) return;
    gSeen = SeenRequest();
    RegisterWindowType(4, [] { return static_cast<CBureaucrat*>(new TestRecordWindow); });
  }
  void TearDown() override {
    RegisterWindowType(4, nullptr);
    SetCurrentSecurityLevel(kNoLoginSecurityLevel);
    SampleWindowTest::TearDown();
  }
  CTabbedFileList* Open(std::int32_t command) {
    EXPECT_TRUE(OpenListWindow(command)) << command;
    ws.RunUntilIdle();
    return OpenedListWindow(command);
  }
  // The codes of the list's rows.
  static std::set<std::string> Codes(CFileList& list) {
    std::set<std::string> codes;
    OwnedRecord record(NewRecordForTable(list.Kind().table));
    CSelection* selection = list.Selection();
    record->AttachSelection(selection);
    for (std::int32_t i = 0; i < selection->Count(); ++i)
      if (record->LoadAt(i)) codes.insert(Text(*record, 4));
    return codes;
  }
  // The slot of the record in a row of the list.
  static std::int32_t SlotOfRow(CFileList& list, std::int32_t row) {
    return list.Record()->LoadAt(row) ? static_cast<std::int32_t>(list.Selection()->CurrentSlot()) : -1;
  }
  void Tick(std::uint32_t ticks = 1) {
    host.AdvanceClock(17 * ticks);
    ws.RunUntilIdle();
  }

};

// A new record of the table with the texts in its fields, written; its slot.
std::int32_t AddRecord(std::int16_t table, const std::vector<std::pair<std::int16_t, std::string>>& fields) {
  OwnedRecord record(NewRecordForTable(table));
  CSelection* selection = NewSelection(table);
  record->AttachSelection(selection);
  record->ownsSelection = 1;
  for (const auto& [field, text] : fields) {
    Str255 value;
    CToPStr(text.c_str(), value);
    record->Stash(field, value);
  }
  EXPECT_EQ(record->Write(), noErr);
  return static_cast<std::int32_t>(selection->CurrentSlot());
}

}  // namespace

TEST_F(FileListTest, EveryTableListOpensFromItsCommandShowingItsRecords) {
  for (const ListWindowKind& kind : ListWindowKinds()) {
    SCOPED_TRACE(kind.command);
    if (IsTableListCommand(kind.command) && kind.command % 7 != 0) continue;  // a sample of the table lists
    ASSERT_TRUE(OpenListWindow(kind.command));
    ws.RunUntilIdle();
    CTabbedFileList* list = OpenedListWindow(kind.command);
    if (IsTableListCommand(kind.command)) {
      EXPECT_EQ(list, nullptr) << "table lists are not remembered";
      continue;
    }
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->formID, kind.form);
    EXPECT_EQ(list->frameOwner->list->Rows(), list->Selection()->Count());
    EXPECT_EQ(list->navigator != nullptr, !list->Kind().tabs.empty());  // a window may make its own rows
    if (!kind.title.empty()) EXPECT_EQ(ws.GetWindowText(list->window->hwnd), kind.title);
    list->Close(false);
  }
  // The code lists of General are told apart by their prefixes: a new category shows in
  // the Categories list only.
  OwnedRecord general(NewRecordForTable(kGeneralTable));
  CSelection* generalRecords = NewSelection(kGeneralTable);
  general->AttachSelection(generalRecords);
  general->ownsSelection = 1;
  static_cast<CGeneral&>(*general).SetPrefix(CGeneral::kCategoryPrefix);
  Str255 code;
  CToPStr("REVENUE", code);
  general->Stash(4, code);
  ASSERT_EQ(general->Write(), noErr);
  CTabbedFileList* categories = Open(12506);
  CTabbedFileList* groups = Open(12505);
  ASSERT_NE(categories, nullptr);
  ASSERT_NE(groups, nullptr);
  EXPECT_EQ(Codes(*categories), (std::set<std::string>{"REVENUE"}));
  EXPECT_EQ(groups->Selection()->Count(), 0);
}

TEST_F(FileListTest, AccountTabsAndTheSecurityLevelNarrowTheAccounts) {
  CTabbedFileList* accounts = Open(12503);
  ASSERT_NE(accounts, nullptr);
  // What each tab should show, read from the accounts themselves.
  OwnedRecord all = list_test::SampleListTest::AllOf(kAccountTable);
  std::map<std::string, std::int32_t> byType;
  std::int32_t bank = 0, system = 0, total = all->Selection()->Count();
  for (std::int32_t i = 0; i < total; ++i) {
    ASSERT_TRUE(all->LoadAt(i));
    ++byType[Text(*all, 5)];
    const std::string code = Text(*all, 12);
    bank += code == "BK";
    system += code >= "AP" && code <= "PL";
  }
  const struct {
    std::int32_t command;
    std::int32_t rows;
  } tabs[] = {
      {125301, total},
      {125302, byType["CA"] + byType["TA"] + byType["FA"]},
      {125303, byType["CL"] + byType["TL"]},
      {125304, byType["IN"] + byType["SA"]},
      {125305, byType["EX"] + byType["CS"]},
      {125306, byType["SF"]},
      {125308, bank},
      {125307, system},
      {125309, byType["CA"] + byType["TA"] + byType["FA"] + byType["CL"] + byType["TL"] + byType["SF"]},
      {125310, byType["IN"] + byType["SA"] + byType["EX"] + byType["CS"]},
  };
  for (const auto& tab : tabs) {
    accounts->SelectTab(tab.command);
    EXPECT_EQ(accounts->frameOwner->list->Rows(), tab.rows) << tab.command;
  }
  EXPECT_GT(bank, 0);
  EXPECT_GT(system, bank) << "system accounts hold more than the banks";

  // Two bank accounts above level 3 go for a user of level 3, in every tab.
  std::int32_t raised = 0;
  OwnedRecord banks = list_test::SampleListTest::AllOf(kAccountTable);
  for (std::int32_t i = 0; i < banks->Selection()->Count() && raised < 2; ++i) {
    banks->Selection()->SetCursor(i);
    if (!banks->LoadWithLock() || Text(*banks, 12) != "BK") {
      banks->EndLock();
      continue;
    }
    Str255 four;
    CToPStr("4", four);
    banks->Stash(20, four);
    ASSERT_EQ(banks->Write(), noErr);
    ++raised;
  }
  ASSERT_EQ(raised, std::min(bank, 2));
  SetCurrentSecurityLevel(3);
  accounts->SelectTab(125308);
  EXPECT_EQ(accounts->frameOwner->list->Rows(), bank - raised);
  accounts->SelectTab(125301);
  EXPECT_EQ(accounts->frameOwner->list->Rows(), total - raised);
  SetCurrentSecurityLevel(kMasterSecurityLevel);
  accounts->DoCommand(kRefreshCommand);
  EXPECT_EQ(accounts->frameOwner->list->Rows(), total);
}

TEST_F(FileListTest, TheSearchFieldNarrowsStepByStepOnTheClock) {
  CTabbedFileList* names = Open(12514);
  ASSERT_NE(names, nullptr);
  const std::int32_t all = names->frameOwner->list->Rows();
  ASSERT_GT(all, 6);
  CXEditText& field = *names->toolbar->searchField;
  auto type = [&](const std::string& text) {
    field.SetText(text);
    names->ItemHit(kSearchFieldItem);
  };
  type("a");
  EXPECT_TRUE(names->Searching());
  EXPECT_EQ(names->frameOwner->list->Rows(), 0) << "the rows come as they are found";
  // The status line (the layout's "T_STATUS") shows how far the search has come: a phase
  // a tick, the codes first, then the full texts.
  CStatusText* status = nullptr;
  for (const auto& item : names->items)
    if (auto* s = dynamic_cast<CStatusText*>(item.pane)) status = s;
  ASSERT_NE(status, nullptr);
  Tick();
  EXPECT_TRUE(names->Searching()) << "one phase a tick";
  for (int i = 0; i < 20 && names->Searching(); ++i) {
    EXPECT_LT(status->Progress(), 100.1f);
    Tick();
  }
  EXPECT_FALSE(names->Searching());
  EXPECT_EQ(status->Progress(), 0) << "the bar goes when the search ends";
  const std::int32_t withA = names->frameOwner->list->Rows();
  EXPECT_GT(withA, 0);
  EXPECT_LE(withA, all);

  // A longer text searches the rows already found; a shorter one starts from all again.
  type("ab");
  for (int i = 0; i < all && names->Searching(); ++i) Tick();
  const std::int32_t withAb = names->frameOwner->list->Rows();
  EXPECT_LE(withAb, withA);
  type("zzqx");
  for (int i = 0; i < all && names->Searching(); ++i) Tick();
  EXPECT_EQ(names->frameOwner->list->Rows(), 0);
  type("");
  EXPECT_EQ(names->frameOwner->list->Rows(), all);

  // A formula waits for Return; Escape shows every record again.
  type("=Code = \"ZZNONE\"");
  EXPECT_FALSE(names->Searching());
  EXPECT_EQ(names->frameOwner->list->Rows(), all);
  names->ItemHit(kSearchReturnItem);
  Tick();
  EXPECT_EQ(names->frameOwner->list->Rows(), 0);
  names->ItemHit(kSearchClearItem);
  EXPECT_EQ(names->frameOwner->list->Rows(), all);
  EXPECT_EQ(field.GetText(), "");
}

TEST(ListFilterTest, TheStoredChoiceIdMixesTableTabSetAndTab) {
  const struct {
    std::int16_t table, tabSet, tab, id;
  } cases[] = {
      {0, 0, 0, 0},     {0, 1, 3, 131},          {10, 0, 2, 10242},
      {5, 5, 1, 5249},  // the tab set is kept modulo 4
      {2, 0, 130, 2050},  // the tab modulo 128
  };
  for (const auto& c : cases) EXPECT_EQ(FilterResourceId(c.table, c.tabSet, c.tab), c.id) << c.table << c.tabSet << c.tab;
}

TEST(ListFilterTest, TheMenuOffersTheFiltersOrOnlyTheEnforcedOne) {
  EXPECT_EQ(BuildFilterMenuText({}, false, ""), "No Filter;(-;Find by Field...;Find by Formula...;(-;Edit Filters...");
  EXPECT_EQ(BuildFilterMenuText({"Big", "Old"}, false, "Old"),
            "No Filter;(-;Big;Old;(-;Find by Field...;Find by Formula...;(-;Edit Filters...");
  EXPECT_EQ(BuildFilterMenuText({"Big", "Old"}, true, "Old"),
            "(All   ;Old;(-;Find by Field...;Find by Formula...;(-;(Can't Edit");
  EXPECT_EQ(BuildFilterMenuText({"Big"}, true, ""),
            "No Filter;(-;Find by Field...;Find by Formula...;(-;(Can't Edit");
}

TEST_F(FileListTest, FiltersWithAwkwardNamesNarrowTheListAndTheChoiceIsKept) {
  const std::string names[] = {"Quote \" it", "Back`tick", "Slash \\ one"};
  // Three filters of the Names table: one for every tab set and tab, two for tab 3 only.
  AddRecord(kFilterTable, {{4, "10"}, {5, "-1"}, {6, "-1"}, {9, names[0]}, {10, "Code = \"ZZNONE\""}, {11, "1"}});
  AddRecord(kFilterTable, {{4, "10"}, {5, "-1"}, {6, "3"}, {9, names[1]}, {10, "SupplierType > 0"}, {11, "2"}});
  AddRecord(kFilterTable, {{4, "10"}, {5, "-1"}, {6, "3"}, {9, names[2]}, {10, "CustomerType > 0"}, {11, "3"}});
  EXPECT_EQ(FilterNames(10, 0, 1), (std::vector<std::string>{names[0]}));
  EXPECT_EQ(FilterNames(10, 0, 3), (std::vector<std::string>{names[0], names[1], names[2]}));
  for (const std::string& name : names) EXPECT_FALSE(LookUpFilterExpression(10, 0, 3, name).empty()) << name;
  EXPECT_EQ(LookUpFilterExpression(10, 0, 1, names[1]), "") << "a filter of another tab";

  CTabbedFileList* list = Open(12514);
  ASSERT_NE(list, nullptr);
  // The popup sits in the search field, which its toolbar holds once (it disposes it once).
  CToolbar& toolbar = *list->toolbar;
  ASSERT_NE(toolbar.filterMenu, nullptr);
  std::int32_t held = 0;
  for (std::int32_t i = 1; i <= toolbar.subviews->Count(); ++i) held += toolbar.subviews->ItemAt(i) == toolbar.searchField;
  EXPECT_EQ(held, 1);
  const std::int32_t all = list->frameOwner->list->Rows();
  list->filterName = names[0];
  list->DoCommand(kRefilterCommand);
  EXPECT_EQ(list->frameOwner->list->Rows(), 0);
  EXPECT_EQ(list->countBeforeFilter, all);
  list->filterName.clear();
  list->DoCommand(kRefilterCommand);
  EXPECT_EQ(list->frameOwner->list->Rows(), all);

  // The popup of the Debtors tab (tab 3) offers the three filters; choosing one stores it
  // and narrows the list; a new window of the tab starts with it.
  list->SelectTab(125204);
  CMenuToolIcon& popup = *list->toolbar->filterMenu;
  EXPECT_EQ(popup.items, "No Filter;(-;" + names[0] + ";" + names[1] + ";" + names[2] +
                             ";(-;Find by Field...;Find by Formula...;(-;Edit Filters...");
  const std::int32_t debtors = list->frameOwner->list->Rows();
  list->DoCommand(kFilterItemCommand + 3);
  EXPECT_EQ(list->filterName, names[0]);
  EXPECT_EQ(list->frameOwner->list->Rows(), 0);
  EXPECT_EQ(LoadFilter(10, 0, 3), names[0]);
  list->Close(false);
  list = Open(12514);
  ASSERT_NE(list, nullptr);
  list->SelectTab(125204);
  EXPECT_EQ(list->filterName, names[0]);
  EXPECT_EQ(list->toolbar->filterMenu->current, 3);
  EXPECT_EQ(list->frameOwner->list->Rows(), 0);
  // Typed in the list: a backslash and text choose the item holding it, two backslashes
  // No Filter.
  CRecordList& rows = *list->frameOwner->list;
  rows.BecomeTarget();
  for (char c : std::string("\\slash")) rows.DoKeyDown(c, CMachineEvent());
  EXPECT_EQ(list->filterName, names[2]);
  EXPECT_EQ(list->frameOwner->list->Rows(), debtors) << "every debtor is a customer";
  host.AdvanceClock(17 * 80);  // a pause starts a new text
  for (char c : std::string("\\\\")) rows.DoKeyDown(c, CMachineEvent());
  EXPECT_EQ(list->filterName, "");
  EXPECT_EQ(list->frameOwner->list->Rows(), debtors);

  // The choice round-trips through the document's 'Filt' resource.
  SaveFilter(10, 0, 3, names[2]);
  EXPECT_EQ(LoadFilter(10, 0, 3), names[2]);
  EXPECT_EQ(LoadFilter(10, 0, 2), "");
  SaveFilter(10, 0, 3, "");
  EXPECT_EQ(LoadFilter(10, 0, 3), "");
}

TEST_F(FileListTest, RecordsOpenAreCreatedDuplicatedAndDeletedThroughTheRecordWindow) {
  CTabbedFileList* names = Open(12514);
  ASSERT_NE(names, nullptr);
  CListSelection& rows = names->frameOwner->list->selection;
  const std::int32_t all = names->frameOwner->list->Rows();

  // Modify Records opens the record window on the highlighted records.
  rows.SelectRow(1, false, true);
  rows.SelectRow(3, true, false);
  names->UpdateMenus();
  names->DoCommand(kModifyRecordsCommand);
  EXPECT_EQ(gSeen.opened, 1);
  EXPECT_EQ(gSeen.count, 2);
  EXPECT_FALSE(gSeen.newRecord);
  EXPECT_EQ(gSeen.parent, names);
  EXPECT_TRUE(gSeen.slots.count(SlotOfRow(*names, 1)));
  EXPECT_TRUE(gSeen.slots.count(SlotOfRow(*names, 3)));

  // New Record: the window stores a record and the list shows it highlighted.
  names->DoCommand(kNewRecordCommand);
  EXPECT_TRUE(gSeen.newRecord);
  EXPECT_EQ(gSeen.count, 0);
  ASSERT_GT(gSeen.stored, 0);
  EXPECT_EQ(names->frameOwner->list->Rows(), all + 1);
  ASSERT_EQ(rows.Count(), 1);
  EXPECT_EQ(SlotOfRow(*names, rows.First()), gSeen.stored);
  EXPECT_TRUE(Codes(*names).count("ZZNEW"));

  // Duplicate Record copies the one highlighted record.
  names->DoCommand(kDuplicateRecordCommand);
  EXPECT_TRUE(gSeen.duplicate);
  EXPECT_EQ(gSeen.count, 1);
  EXPECT_EQ(names->frameOwner->list->Rows(), all + 2);
  EXPECT_TRUE(Codes(*names).count("ZZCOPY"));

  // Delete Records with the answer "Delete": the new record goes, a name in use stays.
  const std::int32_t copyRow = rows.First();
  const std::int32_t newRow = names->Selection()->IndexOfSlot(gSeen.slots.empty() ? -1 : *gSeen.slots.begin());
  ASSERT_GE(newRow, 0);
  rows.SelectRow(newRow, false, true);
  rows.SelectRow(copyRow, true, false);
  TheHeadlessUIPort().QueueAnswer(1);
  names->DoCommand(kDeleteRecordsCommand);
  EXPECT_EQ(names->frameOwner->list->Rows(), all);
  EXPECT_FALSE(Codes(*names).count("ZZNEW"));
  EXPECT_FALSE(Codes(*names).count("ZZCOPY"));
}

// A new-record window that stores nothing, while another opener's new-record window inside it
// stores a record, leaves the list's highlight alone: each window answers its own opener.
TEST_F(FileListTest, ANewRecordStoredByANestedWindowIsNotTakenForTheOuterWindows) {
  CTabbedFileList* names = Open(12514);
  ASSERT_NE(names, nullptr);
  CListSelection& rows = names->frameOwner->list->selection;
  rows.SelectRow(2, false, true);
  const std::int32_t highlighted = SlotOfRow(*names, 2);
  gSeen.nestAnotherNew = true;
  names->DoCommand(kNewRecordCommand);
  EXPECT_FALSE(gSeen.nestAnotherNew) << "the nested window ran";
  ASSERT_GT(gSeen.stored, 0) << "the nested window stored its record";
  ASSERT_EQ(rows.Count(), 1);
  EXPECT_EQ(SlotOfRow(*names, rows.First()), highlighted);
}

TEST_F(FileListTest, AListWithoutARecordWindowOffersNoRecordCommands) {
  CTabbedFileList* lines = Open(12517);
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(lines->recordWindowKind, -1);
  lines->frameOwner->list->selection.SelectRow(0, false, true);
  lines->DoCommand(kModifyRecordsCommand);
  EXPECT_EQ(gSeen.opened, 0);
  // Its tabs narrow the lines, with their own columns.
  const std::int32_t all = lines->frameOwner->list->Rows();
  lines->SelectTab(87703);
  EXPECT_LT(lines->frameOwner->list->Rows(), all);
}

TEST_F(FileListTest, HeadingsResizeAndMoveAndTheLayoutIsStored) {
  CTabbedFileList* names = Open(12514);
  ASSERT_NE(names, nullptr);
  CRecordList& list = *names->frameOwner->list;
  CRecordHeading& heading = *names->frameOwner->heading;
  ASSERT_GE(list.columns.columns.size(), 3u);
  const std::int16_t first = list.columns.columns[0].width, second = list.columns.columns[1].width;
  auto at = [&](std::int32_t x) { return heading.LocalToScreen({heading.frame.left + x, heading.frame.top + 8}); };

  // The border between the first two columns dragged 20 pixels right.
  host.MouseDown(at(first));
  host.MouseMove(at(first + 10));
  host.MouseMove(at(first + 20));
  host.MouseUp(at(first + 20));
  ws.RunUntilIdle();
  EXPECT_EQ(list.columns.columns[0].width, first + 20);
  EXPECT_EQ(list.columns.columns[1].width, second - 20) << "its partner gave the width";
  EXPECT_TRUE(heading.layoutChanged);

  // The sort column dragged to the end: the list stays sorted by it at its new place.
  names->frameOwner->SortByColumn(0, false);
  const std::int16_t sortedField = list.columns.columns[0].field;
  host.MouseDown(at(30));
  host.MouseMove(at(60));
  std::int32_t right = 0;
  for (const RecordListColumn& c : list.columns.columns) right += c.width;
  host.MouseMove(at(right - 5));
  host.MouseUp(at(right - 5));
  ws.RunUntilIdle();
  EXPECT_EQ(list.columns.columns.back().field, sortedField);
  EXPECT_EQ(names->frameOwner->sortColumn, static_cast<std::int16_t>(list.columns.columns.size() - 1));
  EXPECT_EQ(list.columns.columns[0].width, second - 20) << "the second column, narrowed by the first drag, leads";

  // Closing stores the layout: the next window shows the moved columns.
  names->Close(false);
  CTabbedFileList* again = Open(12514);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->frameOwner->list->columns.columns.back().field, sortedField);
}

// Columns wider than the list (the window narrowed past its stretch column): the horizontal
// bar shows and scrolls the cells and the headings together. At each offset every title
// that shows stands where it stood over its cell, the cells move left by the offset, and a
// click selects the row under the pointer; a heading border dragged lands where the pointer
// goes; Shift with the wheel scrolls sideways. Widened again, the bar goes and the columns
// start at the left edge again.
TEST_F(FileListTest, ColumnsWiderThanTheListScrollSidewaysWithTheirHeadings) {
  ws.KeepDrawnTexts(true);
  CTabbedFileList* names = Open(12514);
  ASSERT_NE(names, nullptr);
  CRecList& frame = *names->frameOwner;
  CRecordList& list = *frame.list;
  CScrollPane& scroller = *frame.scroller;
  CRecordHeading& heading = *frame.heading;
  ASSERT_GE(list.Rows(), 4);
  EXPECT_FALSE(scroller.HasBar(false)) << "the columns fit the window";
  const Hwnd window = names->window->hwnd;
  Hwnd top = window;
  while (ws.GetParent(top)) top = ws.GetParent(top);
  const Rect outer = ws.GetWindowRect(window);
  const std::int32_t fullHeight = list.height;
  // The list left 150 pixels wide: less than its columns but the stretch column need.
  ws.SetWindowPos(window, 0, 0, 0, outer.Width() - (list.width - 150), outer.Height(), SWP_NOMOVE | SWP_NOZORDER);
  ws.RunUntilIdle();
  ASSERT_TRUE(scroller.HasBar(false)) << list.TotalWidth() << " across " << list.width;
  EXPECT_EQ(list.height, fullHeight - CScrollPane::BarThickness()) << "the bar takes its room from the rows";
  const std::int32_t room = list.TotalWidth() - list.width;
  ASSERT_GT(room, 40);
  EXPECT_EQ(scroller.BarMaximum(false), list.TotalWidth() - 1);

  // The texts of a band of the screen (a row, the headings), those wholly shown.
  const auto band = [&](CPane& pane, std::int32_t localTop, std::int32_t h) {
    std::vector<DrawnText> found;
    const std::int32_t y0 = pane.LocalToScreen({0, localTop}).y;
    for (const DrawnText& t : ws.GetDrawnTexts(top))
      if (!t.cut && !t.text.empty() && t.rect.top >= y0 && t.rect.bottom <= y0 + h) found.push_back(t);
    return found;
  };
  const auto leftOf = [](const std::vector<DrawnText>& texts, const std::string& text) -> std::optional<std::int32_t> {
    for (const DrawnText& t : texts)
      if (t.text == text) return t.rect.left;
    return std::nullopt;
  };
  // Per column, where its cell of row 0 and its title are drawn at the left end plus the
  // offset (both constant while they scroll together).
  std::map<std::int16_t, std::int32_t> cellAt, titleAt;
  const std::int32_t offsets[] = {0, 25, room / 2, room, room + 60, -10, 0};
  int checked = 0, clicks = 0;
  for (std::size_t k = 0; k < std::size(offsets); ++k) {
    const std::int32_t offset = offsets[k], shown = std::clamp(offset, 0, room);
    scroller.HandleScroll(SB_THUMBTRACK, offset, false);
    ws.RunUntilIdle();
    ASSERT_EQ(list.leftOffset, shown) << offset;
    EXPECT_EQ(scroller.BarValue(false), shown) << offset;
    const std::vector<DrawnText> cells = band(list, list.RowRect(0).top, list.rowHeight);
    const std::vector<DrawnText> titles = band(heading, heading.frame.top, heading.height);
    ASSERT_TRUE(list.LoadRow(0));
    for (std::int16_t c = 0; c < static_cast<std::int16_t>(list.columns.columns.size()); ++c) {
      const std::optional<std::int32_t> cell = leftOf(cells, list.GetText(0, c));
      const std::optional<std::int32_t> title = leftOf(titles, list.columns.columns[std::size_t(c)].title.value_or(""));
      if (!cell || !title) continue;
      const auto [kept, fresh] = cellAt.emplace(c, *cell + shown);
      titleAt.emplace(c, *title + shown);
      EXPECT_EQ(*cell + shown, kept->second) << "column " << c << " at offset " << shown;
      EXPECT_EQ(*title + shown, titleAt[c]) << "the title of column " << c << " at offset " << shown;
      EXPECT_EQ(*title - *cell, titleAt[c] - cellAt[c]);
      if (!fresh) ++checked;
      // A click on that cell of a later row selects the row under the pointer, and the
      // column under it is that column, in the list and in the headings.
      // (A row of its own each time: two clicks on one row would be a double click.)
      const std::int32_t row = 1 + clicks++ % 3;
      const Point at = list.LocalToScreen({0, list.RowRect(row).top + list.rowHeight / 2});
      host.Click({*cell + 2, at.y});
      ws.RunUntilIdle();
      EXPECT_EQ(list.selection.First(), row) << "offset " << shown;
      const Point origin = list.LocalToScreen({0, 0});
      std::int16_t column = -1;
      std::int32_t rowHit = -1;
      list.ColumnAt({*cell + 2 - origin.x, at.y - origin.y}, column, rowHit);
      EXPECT_EQ(column, c);
      EXPECT_EQ(heading.ColumnAt(*title + 2 - heading.LocalToScreen({0, 0}).x), c) << "offset " << shown;
    }
  }
  EXPECT_GE(checked, 3) << "too few columns seen at two offsets";

  // Scrolled a little way, the border at the right of the first column (where the stretch
  // column, narrowed to nothing, ends too) is dragged 20 pixels right: the stretch column
  // widens, the column after it gives the width, and the border follows the pointer, over
  // the heading and in the list.
  scroller.HandleScroll(SB_THUMBTRACK, 25, false);
  ws.RunUntilIdle();
  const std::int32_t border = list.LocalToScreen({list.CellRect(0, 0).right + 1, 0}).x;
  const std::int32_t y = heading.LocalToScreen({0, heading.frame.top + 8}).y;
  host.MouseDown({border, y});
  host.MouseMove({border + 10, y});
  host.MouseMove({border + 20, y});
  host.MouseUp({border + 20, y});
  ws.RunUntilIdle();
  EXPECT_TRUE(heading.layoutChanged);
  EXPECT_EQ(list.LocalToScreen({list.CellRect(1, 0).right + 1, 0}).x, border + 20);
  EXPECT_EQ(list.leftOffset, 25);

  // Shift with the wheel: three arrow steps sideways, the way the wheel shows later rows.
  scroller.HandleScroll(SB_TOP, 0, false);
  ws.RunUntilIdle();
  const Point over = list.LocalToScreen({list.frame.left + 40, list.frame.top + 30});
  const std::int32_t firstRow = list.topRow;
  host.Click(over);  // the wheel goes where the keys are
  ws.RunUntilIdle();
  host.KeyDown(VK_SHIFT);
  host.Wheel(over, -120);
  ws.RunUntilIdle();
  host.KeyUp(VK_SHIFT);
  ws.RunUntilIdle();
  EXPECT_EQ(list.leftOffset, 3 * scroller.lineAmount.x);
  EXPECT_EQ(list.topRow, firstRow) << "the rows stay";

  ws.SetWindowPos(window, 0, 0, 0, outer.Width(), outer.Height(), SWP_NOMOVE | SWP_NOZORDER);
  ws.RunUntilIdle();
  EXPECT_FALSE(scroller.HasBar(false));
  EXPECT_EQ(list.leftOffset, 0);
  EXPECT_EQ(list.height, fullHeight);
  EXPECT_EQ(list.TotalWidth(), list.width) << "the stretch column fills the list again";
}

// The wheel turned towards the user (a negative delta, the desktop's down) shows later rows
// of a record list, as in every other scrolled pane; turned away, earlier ones.
TEST_F(FileListTest, TheWheelTurnedDownShowsLaterRows) {
  CTabbedFileList* accounts = Open(12503);
  ASSERT_NE(accounts, nullptr);
  CRecordList& list = *accounts->frameOwner->list;
  ASSERT_GT(list.Rows(), list.VisibleRows() + 8);
  const Point over = list.LocalToScreen({list.frame.left + 40, list.frame.top + 30});
  host.Click(over);  // the wheel goes where the keys are
  list.ScrollTo(5);
  host.Wheel(over, -120);
  ws.RunUntilIdle();
  EXPECT_EQ(list.topRow, 8);
  host.Wheel(over, 240);
  ws.RunUntilIdle();
  EXPECT_EQ(list.topRow, 2);
}

TEST_F(FileListTest, AccountsAreDeletedOrMergedWithScriptedAnswers) {
  // The question chooses the account to merge into (the program's window has its own tests).
  struct QuestionMerger {
    AccountMerger before = InstallAccountMerger(nullptr);
    ~QuestionMerger() { InstallAccountMerger(before); }
  } question;
  CTabbedFileList* accounts = Open(12503);
  ASSERT_NE(accounts, nullptr);
  CListSelection& rows = accounts->frameOwner->list->selection;
  auto rowOf = [&](const std::string& code) {
    for (std::int32_t row = 0; row < accounts->frameOwner->list->Rows(); ++row)
      if (accounts->Record()->LoadAt(row) && Text(*accounts->Record(), 4) == code) return row;
    return -1;
  };
  auto highlight = [&](const std::string& code) {
    const std::int32_t row = rowOf(code);
    ASSERT_GE(row, 0) << code;
    rows.SelectRow(row, false, true);
  };
  auto detailLinesOf = [](const std::string& code) {
    OwnedRecord lines = list_test::SampleListTest::AllOf(kDetailTable);
    std::int32_t n = 0;
    // A line's Account is the account code, "-" and the department.
    for (std::int32_t i = 0; i < lines->Selection()->Count(); ++i)
      if (lines->LoadAt(i) && Text(*lines, 6).substr(0, Text(*lines, 6).find('-')) == code) ++n;
    return n;
  };

  // An account nothing uses goes after the confirmation.
  AddRecord(kAccountTable, {{4, "ZZUNUS"}, {5, "EX"}, {8, "Unused expense"}});
  accounts->DoCommand(kRefreshCommand);
  highlight("ZZUNUS");
  TheHeadlessUIPort().QueueAnswer(1);  // Delete
  accounts->DoCommand(kDeleteRecordsCommand);
  EXPECT_EQ(rowOf("ZZUNUS"), -1);

  // A bank account in use is merged into the bank account the user picks, then deleted:
  // its lines all go to one other bank account.
  OwnedRecord chart = list_test::SampleListTest::AllOf(kAccountTable);
  std::map<std::string, std::int32_t> bankLines;
  for (std::int32_t i = 0; i < chart->Selection()->Count(); ++i)
    if (chart->LoadAt(i) && Text(*chart, 12) == "BK" && Text(*chart, 5) == "CA") bankLines[Text(*chart, 4)] = 0;
  for (auto& [code, lines] : bankLines) lines = detailLinesOf(code);
  ASSERT_GE(bankLines.size(), 3u);
  std::string source;
  for (const auto& [code, lines] : bankLines)
    if (lines > 0 && source.empty() && code.rfind("BANK", 0) == 0) source = code;
  ASSERT_FALSE(source.empty()) << "a bank account in use";
  const std::int32_t used = bankLines[source];
  highlight(source);
  // Nothing highlighted may go outright: no confirmation, the choice comes at once.
  TheHeadlessUIPort().QueueAnswer(2);  // the second candidate
  accounts->DoCommand(kDeleteRecordsCommand);
  EXPECT_EQ(rowOf(source), -1);
  EXPECT_EQ(detailLinesOf(source), 0);
  int gained = 0;
  for (const auto& [code, lines] : bankLines)
    if (code != source && detailLinesOf(code) == lines + used) ++gained;
  EXPECT_EQ(gained, 1) << "the lines moved to the chosen account";
  bankLines.erase(source);

  // Cancelling the merge keeps the account and stops.
  const std::int32_t before = accounts->frameOwner->list->Rows();
  highlight(bankLines.rbegin()->first);
  TheHeadlessUIPort().QueueAnswer(99);  // not a candidate: Cancel
  accounts->DoCommand(kDeleteRecordsCommand);
  EXPECT_EQ(accounts->frameOwner->list->Rows(), before);

  // The only account of a controlled system type offers Stop and Skip, not a merge.
  OwnedRecord all = list_test::SampleListTest::AllOf(kAccountTable);
  std::map<std::string, std::vector<std::string>> bySystem;
  for (std::int32_t i = 0; i < all->Selection()->Count(); ++i)
    if (all->LoadAt(i) && !Text(*all, 12).empty() && Text(*all, 12) != " ") bySystem[Text(*all, 12)].push_back(Text(*all, 4));
  ASSERT_TRUE(bySystem.count("AR") && bySystem["AR"].size() == 1u);
  highlight(bySystem["AR"][0]);
  TheHeadlessUIPort().Reset();
  TheHeadlessUIPort().QueueAnswer(2);  // Skip
  accounts->DoCommand(kDeleteRecordsCommand);
  EXPECT_GE(rowOf(bySystem["AR"][0]), 0);
  bool alerted = false;
  for (const AlertRequest& alert : TheHeadlessUIPort().Alerts())
    alerted |= alert.message == "Account cannot be deleted" &&
               alert.detail == "The account \"" + bySystem["AR"][0] + "\" is the only system account of its type. It cannot be deleted.";
  EXPECT_TRUE(alerted);
  const std::string report = RunDocumentDiagnostics(true);
  EXPECT_EQ(report.rfind("Blocks OK, ", 0), 0u) << report;
}

TEST_F(FileListTest, QuickClicksMakeADoubleClickOnlyOnTheSameRow) {
  CTabbedFileList* names = Open(12514);
  ASSERT_NE(names, nullptr);
  CListPane& list = *names->frameOwner->list;
  const auto click = [&](std::int32_t row) {
    const Rect place = list.RowRect(row);
    host.Click(list.LocalToScreen({place.left + 20, (place.top + place.bottom) / 2}));
    ws.RunUntilIdle();
  };
  // A quick press on another row selects that row and opens nothing.
  click(1);
  click(2);
  EXPECT_EQ(gSeen.opened, 0);
  ASSERT_EQ(list.selection.Count(), 1);
  EXPECT_EQ(list.selection.First(), 2);
  // Pressed twice on one row, it opens that row's record.
  host.AdvanceClock(1000);
  click(3);
  click(3);
  EXPECT_EQ(gSeen.opened, 1);
  EXPECT_TRUE(gSeen.slots.count(SlotOfRow(*names, 3)));
}

// While accounts keep no tax codes the account list shows the alternative view's columns
// (declaration 129); a change notice after the setting changed switches back.
TEST_F(FileListTest, TheAccountListFollowsTheDocumentsAccountView) {
  struct NoTaxCodes : MAccountServices {
    bool on = true;
    bool NoAccountTaxCodes() override { return on; }
  } services;
  MAccountServices& installed = AccountServices();
  SetAccountServices(&services);
  CTabbedFileList* accounts = Open(12503);
  ASSERT_NE(accounts, nullptr);
  EXPECT_EQ(accounts->frameOwner->declarationId, kAccountListWithoutTaxDeclaration);
  services.on = false;
  accounts->DoCommand(kRefreshCommand);
  EXPECT_EQ(accounts->frameOwner->declarationId, 998);
  EXPECT_EQ(column_views_test::Fields(accounts->frameOwner->list->columns),
            column_views_test::Fields(LoadColumnWidths(998, 1.0)));
  accounts->Close(false);
  SetAccountServices(&installed);
}
