// The saved filters editor over the sample on the headless host: "Edit Filters..." of the
// Names list's filter popup opens "Filter Functions"; New, Modify, Duplicate and Delete go
// through the Calculation window as a saved filter and the Filter table, the popup offers
// what was saved, and choosing it shows exactly the names its expression selects in a
// fresh selection. The scope popup stores TabSet and Tab as the view offers; a nameless
// filter is refused. The books stay sound.
#include "dialogs/saved_filters_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>

#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "admin/document_diagnostics.h"
#include "controls/popup.h"
#include "controls/toolbar.h"
#include "dialogs/list_filters.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "dialogs/sample_window_test_fixture.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "script/parser.h"
#include "script/parser_test_util.h"
#include "selection/search_expression.h"
#include "ui/framework/desktop.h"
#include "ui/framework/window.h"

namespace {

using D = CFieldDialog;

constexpr std::int32_t kShowNames = 12514, kDebtorsTab = 125204, kShowTransactions = 2007;
constexpr char kExpression[] = "DBalance > 0 and CustomerType >= 1";

// A Filter record as stored: File, TabSet, Tab, Name, FilterFunction.
using Stored = std::tuple<std::int16_t, std::int16_t, std::int16_t, std::string, std::string>;

std::vector<Stored> AllStoredFilters() {
  std::vector<Stored> filters;
  OwnedRecord record = list_test::SampleListTest::AllOf(kFilterTable);
  for (std::int32_t i = 0; i < record->Selection()->Count(); ++i) {
    if (!record->LoadAt(i)) continue;
    filters.emplace_back(static_cast<std::int16_t>(RawField16(*record, FilterFields::File)),
                         static_cast<std::int16_t>(RawField16(*record, FilterFields::TabSet)),
                         static_cast<std::int16_t>(RawField16(*record, FilterFields::Tab)),
                         record->GetFieldString(FilterFields::Name), record->GetFieldString(FilterFields::FilterFunction));
  }
  std::sort(filters.begin(), filters.end());
  return filters;
}

// The filters the sample holds before a test: the standard filters of every document.
std::vector<Stored> gStandard;

// The filters a test stored: those besides the sample's own.
std::vector<Stored> StoredFilters() {
  std::vector<Stored> all = AllStoredFilters(), added;
  std::set_difference(all.begin(), all.end(), gStandard.begin(), gStandard.end(), std::back_inserter(added));
  return added;
}

// How many of the sample's own filters are for the table.
std::size_t StandardFiltersOf(std::int16_t table) {
  return static_cast<std::size_t>(
      std::count_if(gStandard.begin(), gStandard.end(), [&](const Stored& f) { return std::get<0>(f) == table; }));
}

// The slots of a selection's records.
std::set<std::int32_t> Slots(CSelection& selection) {
  std::set<std::int32_t> slots;
  for (selection.GoToFirst(); !selection.EndSelection(); selection.NextRecord())
    slots.insert(static_cast<std::int32_t>(selection.CurrentSlot()));
  return slots;
}

class SavedFiltersTest : public list_test::SampleWindowTest {
 protected:
  StTestParser parser;  // the built-in functions the expressions are checked against
  void SetUp() override {
    SampleWindowTest::SetUp();
    if (HasFatalFailure()) return;
    TheHeadlessUIPort().Reset();
    gStandard = AllStoredFilters();
  }

  CTabbedFileList* Open(std::int32_t command) {
    EXPECT_TRUE(OpenListWindow(command));
    ws.RunUntilIdle();
    return OpenedListWindow(command);
  }

  // The window's part of its top-level picture.
  std::unique_ptr<ImageSurface> WindowPicture(Hwnd hwnd) {
    const Hwnd top = ws.GetTopLevel(hwnd);
    ImageSurface* whole = ws.GetWindowImage(top);
    if (!whole) return nullptr;
    const Rect outer = ws.GetWindowRect(top), area = ws.GetWindowRect(hwnd).Offset(-outer.left, -outer.top);
    auto part = std::make_unique<ImageSurface>(area.Width(), area.Height());
    const std::vector<std::uint32_t> from = whole->Pixels();
    std::vector<std::uint32_t> to;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) to.push_back(from[static_cast<std::size_t>(y * whole->Width() + x)]);
    part->SetPixels(to);
    return part;
  }

  static std::vector<std::string> PopupItems(CFileList& list) {
    std::vector<std::string> items;
    std::stringstream text(list.toolbar->filterMenu->items);
    for (std::string item; std::getline(text, item, ';');) items.push_back(item);
    return items;
  }

  // "Edit Filters..." (the popup's last item) chosen; the editor it opened.
  CEditSavedFilters* EditFilters(CFileList& list) {
    list.DoCommand(kFilterItemCommand + static_cast<std::int32_t>(PopupItems(list).size()));
    ws.RunUntilIdle();
    for (std::int32_t i = 1; i <= gDesktop->normalWindows.Count(); ++i) {
      auto* window = static_cast<CWindow*>(gDesktop->normalWindows.ItemAt(i));
      if (auto* editor = dynamic_cast<CEditSavedFilters*>(window->Director())) return editor;
    }
    return nullptr;
  }

  // A command of the editor that opens the Calculation window: act on it, then OK (or
  // Escape, which cancels). Whether the window opened.
  bool Edit(CEditSavedFilters& editor, std::int32_t command, const std::function<void(D&)>& act, bool ok = true) {
    bool opened = false;
    RunAnswering<D>(
        [&](D& form) {
          opened = true;
          act(form);
          if (ok) form.HitDefaultButton();
        },
        ok ? VK_SHIFT : VK_ESCAPE,
        [&] {
          editor.DoCommand(command);
          return true;
        });
    ws.RunUntilIdle();
    return opened;
  }

  static void Highlight(CFileList& list, const std::string& name) {
    CSelection& shown = *list.Selection();
    for (std::int32_t i = 0; i < shown.Count(); ++i)
      if (list.Record()->LoadAt(i) && list.Record()->GetFieldString(FilterFields::Name) == name) {
        list.frameOwner->list->selection.SelectRow(i, false, true);
        return;
      }
    ADD_FAILURE() << "no filter " << name << " listed";
  }

  static bool AlertShown(const std::string& text) {
    for (const AlertRequest& alert : TheHeadlessUIPort().Alerts())
      if ((alert.message + " " + alert.detail).find(text) != std::string::npos) return true;
    return false;
  }

  static void ExpectSoundBooks() {
    EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
    const std::string diagnosis = RunDocumentDiagnostics(true);
    std::istringstream lines(diagnosis);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty() && line != "\r") EXPECT_NE(line.find("OK"), std::string::npos) << diagnosis;
  }
};

TEST(FilterScopes, ItemsAndStoredTabsFollowTheViewsOffered) {
  EXPECT_EQ(FilterScopeItem(-1, -1), 1);
  EXPECT_EQ(FilterScopeItem(2, 5), 2);
  EXPECT_EQ(FilterScopeItem(-1, 5), 2);
  EXPECT_EQ(FilterScopeItem(2, -1), 3);

  const FilterView grouped{12, 2, 5, true, true}, flat{12, 0, 5, true, false}, none{12, 0, 1, false, false};
  EXPECT_EQ(ScopesOffered(grouped), kScopesAll);
  EXPECT_EQ(ScopesOffered(flat), kScopesViewOnly);
  EXPECT_EQ(ScopesOffered(none), kScopesNone);
  using Tabs = std::pair<std::int16_t, std::int16_t>;
  const struct {
    const FilterView* view;
    std::int16_t item;
    Tabs tabs;
  } cases[] = {
      {&grouped, 1, {-1, -1}}, {&grouped, 2, {2, 5}}, {&grouped, 3, {2, -1}},
      {&flat, 2, {0, 5}},      {&flat, 3, {-1, -1}},  // no groups: no group scope
      {&none, 2, {-1, -1}},    // no views: every filter is for all of them
  };
  for (const auto& c : cases) EXPECT_EQ(ScopeTabs(c.item, *c.view), c.tabs) << c.item;

  // A stored scope the view cannot offer survives an edit that leaves the first item.
  const Tabs group{2, -1}, view{2, 5};
  EXPECT_EQ(StoredScope(1, flat, &group), group);
  EXPECT_EQ(StoredScope(1, none, &view), view);
  EXPECT_EQ(StoredScope(2, flat, &group), (Tabs{0, 5})) << "a scope chosen is stored";
  EXPECT_EQ(StoredScope(1, grouped, &group), (Tabs{-1, -1})) << "an offered scope changed to all views";
  EXPECT_EQ(StoredScope(1, none, nullptr), (Tabs{-1, -1})) << "a new filter without views is for all";
}

TEST_F(SavedFiltersTest, ANewFilterIsSavedOfferedAndShowsTheRecordsItsExpressionSelects) {
  CTabbedFileList* names = Open(kShowNames);
  ASSERT_NE(names, nullptr);
  CEditSavedFilters* editor = EditFilters(*names);
  ASSERT_NE(editor, nullptr) << "Edit Filters... opened no editor";
  EXPECT_EQ(CWindow::GetTitle(editor->window), "Filter Functions");
  EXPECT_EQ(editor->Selection()->Count(), static_cast<std::int32_t>(StandardFiltersOf(kNameTable)));
  // Its toolbar has the tools and search field, but no popup of filters over the filters.
  ASSERT_NE(editor->toolbar, nullptr);
  EXPECT_NE(editor->toolbar->searchField, nullptr);
  EXPECT_EQ(editor->toolbar->filterMenu, nullptr);
  EXPECT_EQ(editor->frameOwner->list->typedFilter, nullptr) << "a typed \\ would choose a filter";
  std::unique_ptr<ImageSurface> shown = WindowPicture(editor->window->hwnd);
  ASSERT_NE(shown, nullptr);
  ExpectGolden(*shown, "saved_filters_editor", "dialogs");

  ASSERT_TRUE(Edit(*editor, kNewRecordCommand, [&](D& form) {
    EXPECT_EQ(form.GetTextString(D::E_HEADING), "My New Filter");
    EXPECT_EQ(form.GetTextString(D::T_HEADING), "Filter Name:");
    EXPECT_EQ(form.GetTextString(D::T_VIS), "Search Expr");
    auto& scope = *dynamic_cast<CPopup*>(form.GetPane(D::M_FILTER));
    EXPECT_TRUE(scope.IsVisible());
    EXPECT_EQ(scope.LineCount(), 2) << "the Names list has views but no groups";
    EXPECT_EQ(form.GetPopupItem(D::M_FILTER), 2) << "a new filter is for the current view";
    EXPECT_FALSE(form.GetPane(D::E_RESULT)->IsVisible());
    form.SetTextString(D::E_HEADING, "In debt");
    form.SetTextString(D::E_CALCULATION, kExpression);
    ws.RunUntilIdle();
    ImageSurface* picture = ws.GetWindowImage(form.window->hwnd);
    ASSERT_NE(picture, nullptr);
    ExpectGolden(*picture, "saved_filter_calculation", "dialogs");
    form.SetPopupItem(D::M_FILTER, 1);
  }));
  EXPECT_EQ(StoredFilters(), (std::vector<Stored>{{kNameTable, -1, -1, "In debt", kExpression}}));
  EXPECT_EQ(editor->Selection()->Count(), static_cast<std::int32_t>(StandardFiltersOf(kNameTable)) + 1)
      << "the new filter is listed";
  EXPECT_EQ(editor->frameOwner->list->selection.Count(), 1) << "and highlighted";

  // The Names popup offers it; choosing it shows what the expression selects.
  const std::vector<std::string> items = PopupItems(*names);
  const auto at = std::find(items.begin(), items.end(), "In debt");
  ASSERT_NE(at, items.end()) << names->toolbar->filterMenu->items;
  names->DoCommand(kFilterItemCommand + static_cast<std::int32_t>(at - items.begin() + 1));
  OwnedRecord oracle = list_test::SampleListTest::AllOf(kNameTable);
  ASSERT_TRUE(RunSearchExpression(kExpression, oracle->Selection(), false, true, nullptr, true));
  ASSERT_GT(oracle->Selection()->Count(), 0);
  ASSERT_LT(oracle->Selection()->Count(), names->countBeforeFilter) << "the expression narrows the names";
  EXPECT_EQ(Slots(*names->Selection()), Slots(*oracle->Selection()));

  // Change: the expression and the name; the list keeps the filter under its new name.
  Highlight(*editor, "In debt");
  ASSERT_TRUE(Edit(*editor, kModifyRecordsCommand, [&](D& form) {
    EXPECT_EQ(form.GetTextString(D::E_CALCULATION), kExpression);
    EXPECT_EQ(form.GetPopupItem(D::M_FILTER), 1);
    form.SetTextString(D::E_HEADING, "Customers");
    form.SetTextString(D::E_CALCULATION, "CustomerType >= 1");
  }));
  EXPECT_EQ(StoredFilters(), (std::vector<Stored>{{kNameTable, -1, -1, "Customers", "CustomerType >= 1"}}));
  const std::vector<std::string> renamed = PopupItems(*names);
  EXPECT_NE(std::find(renamed.begin(), renamed.end(), "Customers"), renamed.end()) << names->toolbar->filterMenu->items;
  EXPECT_EQ(names->filterName, "Customers") << "the list's chosen filter follows its new name";
  EXPECT_EQ(LoadFilter(kNameTable, names->TabSet(), names->Tab()), "Customers");
  oracle->Selection()->SelectAll();
  ASSERT_TRUE(RunSearchExpression("CustomerType >= 1", oracle->Selection(), false, true, nullptr, true));
  EXPECT_EQ(Slots(*names->Selection()), Slots(*oracle->Selection()));

  // Delete (answered "Delete"): gone from the table and the popup.
  Highlight(*editor, "Customers");
  TheHeadlessUIPort().QueueAnswer(1);
  editor->DoCommand(kDeleteRecordsCommand);
  ws.RunUntilIdle();
  EXPECT_TRUE(StoredFilters().empty());
  EXPECT_EQ(PopupItems(*names).size(), 6u + StandardFiltersOf(kNameTable)) << names->toolbar->filterMenu->items;
  EXPECT_EQ(names->Selection()->Count(), names->countBeforeFilter) << "the deleted filter no longer narrows";
  EXPECT_EQ(names->filterName, "");
  EXPECT_EQ(LoadFilter(kNameTable, names->TabSet(), names->Tab()), "");
  editor->Close(false);
  names->Close(false);
  ExpectSoundBooks();
}

TEST_F(SavedFiltersTest, ANamelessFilterIsRefusedAndCancelWritesNothing) {
  CTabbedFileList* names = Open(kShowNames);
  ASSERT_NE(names, nullptr);
  CEditSavedFilters* editor = EditFilters(*names);
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(Edit(
      *editor, kNewRecordCommand,
      [&](D& form) {
        form.SetTextString(D::E_HEADING, "");
        form.SetTextString(D::E_CALCULATION, "Kind > 0");
        form.HitDefaultButton();
        EXPECT_FALSE(form.valid) << "the window stays open";
        EXPECT_TRUE(AlertShown("A name is required for the filter"));
        EXPECT_TRUE(AlertShown("Please provide a name for your filter in the Filter Name field"));
        form.SetTextString(D::E_HEADING, "Unwanted");
        form.SetTextString(D::E_CALCULATION, "Kindd > 0");
        form.HitDefaultButton();
        EXPECT_FALSE(form.valid) << "an unknown field keeps it open too";
      },
      false));
  EXPECT_TRUE(StoredFilters().empty());
  editor->Close(false);
}

TEST_F(SavedFiltersTest, AStoredFilterRunsWithoutSideEffects) {
  // Filters are document data that any user may write, past the Calculation window's
  // check: a file built-in in one does not run when the filter is chosen.
  const std::string path = ::testing::TempDir() + "saved_filter_made.txt";
  std::filesystem::remove(path);
  {
    OwnedRecord filter = NewRecordOnSelection(kFilterTable);
    filter->Clear();
    SetField16(*filter, FilterFields::File, kNameTable);
    SetField16(*filter, FilterFields::TabSet, 0xFFFF);
    SetField16(*filter, FilterFields::Tab, 0xFFFF);
    filter->SetTextFromString(FilterFields::Name, "Writer", 32);
    filter->SetTextFromString(FilterFields::FilterFunction, "File_Open(\"" + path + "\", \"w\") <> 0 or Kind > 0", 256);
    ASSERT_EQ(filter->Write(), noErr);
  }
  CTabbedFileList* names = Open(kShowNames);
  ASSERT_NE(names, nullptr);
  const std::vector<std::string> items = PopupItems(*names);
  const auto writer = std::find(items.begin(), items.end(), "Writer");
  ASSERT_NE(writer, items.end()) << names->toolbar->filterMenu->items;
  names->DoCommand(kFilterItemCommand + static_cast<std::int32_t>(writer - items.begin() + 1));
  EXPECT_FALSE(std::filesystem::exists(path)) << "the filter wrote a file";
  names->Close(false);
}

TEST_F(SavedFiltersTest, ScopesStoreTheViewAndACopyLeavesTheFirstFilter) {
  // The transaction list groups its views: all three scopes; a group filter shows in
  // every view of the group and in no other group.
  CTabbedFileList* transactions = Open(kShowTransactions);
  ASSERT_NE(transactions, nullptr);
  const std::int16_t tabSet = transactions->TabSet(), tab = transactions->Tab();
  CEditSavedFilters* editor = EditFilters(*transactions);
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(Edit(*editor, kNewRecordCommand, [&](D& form) {
    EXPECT_EQ(dynamic_cast<CPopup*>(form.GetPane(D::M_FILTER))->LineCount(), 3);
    form.SetTextString(D::E_HEADING, "Group");
    form.SetTextString(D::E_CALCULATION, "Gross > 100");
    form.SetPopupItem(D::M_FILTER, 3);
  }));
  EXPECT_EQ(StoredFilters(), (std::vector<Stored>{{kTransactionTable, tabSet, -1, "Group", "Gross > 100"}}));
  const auto offers = [](std::int16_t set, std::int16_t view, const char* name) {
    const std::vector<std::string> names = FilterNames(kTransactionTable, set, view);
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  EXPECT_TRUE(offers(tabSet, static_cast<std::int16_t>(tab + 1), "Group")) << "another view of the group";
  EXPECT_FALSE(offers(static_cast<std::int16_t>(tabSet + 1), tab, "Group")) << "a view of another group";

  // A copy of it for the current view only: a second filter, the first unchanged.
  Highlight(*editor, "Group");
  ASSERT_TRUE(Edit(*editor, kDuplicateRecordCommand, [&](D& form) {
    EXPECT_EQ(form.GetTextString(D::E_HEADING), "Group");
    EXPECT_EQ(form.GetPopupItem(D::M_FILTER), 3);
    form.SetTextString(D::E_HEADING, "View");
    form.SetPopupItem(D::M_FILTER, 2);
  }));
  const std::vector<Stored> both{{kTransactionTable, tabSet, -1, "Group", "Gross > 100"},
                                 {kTransactionTable, tabSet, tab, "View", "Gross > 100"}};
  EXPECT_EQ(StoredFilters(), both);

  // A read-only editor shows a filter and writes nothing on OK.
  editor->readOnly = true;
  Highlight(*editor, "View");
  ASSERT_TRUE(Edit(*editor, kModifyRecordsCommand, [&](D& form) { form.SetTextString(D::E_HEADING, "Changed"); }));
  EXPECT_EQ(StoredFilters(), both);
  editor->Close(false);
  transactions->Close(false);

  // A list without views hides the popup and saves for every view.
  ASSERT_TRUE(OpenListWindow(kTableListCommand + kJobTable));
  ws.RunUntilIdle();
  CFileList* jobs = nullptr;
  for (std::int32_t i = 1; i <= gDesktop->normalWindows.Count() && !jobs; ++i) {
    auto* list = dynamic_cast<CFileList*>(static_cast<CWindow*>(gDesktop->normalWindows.ItemAt(i))->Director());
    if (list && list->Kind().table == kJobTable) jobs = list;
  }
  ASSERT_NE(jobs, nullptr);
  editor = EditFilters(*jobs);
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(Edit(*editor, kNewRecordCommand, [&](D& form) {
    EXPECT_FALSE(form.GetPane(D::M_FILTER)->IsVisible());
    form.SetTextString(D::E_CALCULATION, "Code <> \"\"");
  }));
  const std::vector<Stored> stored = StoredFilters();
  EXPECT_NE(std::find(stored.begin(), stored.end(), Stored{kJobTable, -1, -1, "My New Filter", "Code <> \"\""}),
            stored.end());
  editor->Close(false);
  jobs->Close(false);
}

}  // namespace
