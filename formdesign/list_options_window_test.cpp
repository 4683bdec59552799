// The List Options window on the headless host: the record-kind mapping both ways; a list
// of an invoice's own records takes the transaction's details with their default sort; the
// calculated row count; sort fields kept within the list's table (a Detail list's sort by a
// field of its transaction kept as such); stripes given a fill; a search function with
// unknown names refused; and the window as it looks.
#include "formdesign/list_options_window.h"

#include <gtest/gtest.h>

#include "controls/form_items.h"
#include "controls/popup.h"
#include "forms/form_layout.h"
#include "forms/form_print_test_util.h"
#include "forms/list_item.h"
#include "foundation/pstring.h"
#include "platform/window/system_metrics.h"
#include "records/schema_tables.h"
#include "storage/schema.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

using Item = CListOptions::Item;
constexpr int kEnter = 3;

TEST(ListRecordKindsTest, KindsAndPopupEntriesMapBothWays) {
  const struct {
    std::int32_t kind;
    std::int16_t entry;
  } toEntry[] = {{0, 1}, {1, 3}, {2, 4}, {3, 5}, {4, 4}, {7, 7}, {26, 26}, {27, 26}, {33, 32}, {34, 33}, {35, 0},
                 {99, 0}, {-1, 0}};
  for (const auto& c : toEntry) EXPECT_EQ(ForEachKindToPopupItem(c.kind), c.entry) << "kind " << c.kind;
  const struct {
    std::int16_t entry;
    std::int32_t kind;
  } toKind[] = {{1, 0}, {2, 0}, {3, 1}, {4, 2}, {5, 3}, {6, 6}, {25, 25}, {26, 27}, {31, 32}, {33, 34}, {34, 0}, {0, 0}};
  for (const auto& c : toKind) EXPECT_EQ(PopupItemToForEachKind(c.entry), c.kind) << "entry " << c.entry;
}

std::string FieldName(std::int16_t table, std::int16_t field) {
  return PStrToString(SchemaTable(table)->fields[field].name);
}

class ListOptionsWindowTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    InstallCurrentSchema();
    layout = form_test::Layout("INVC");
  }
  bool Run(CListItem& list, const std::function<void(CListOptions&)>& act, int key) {
    return RunAnswering<CListOptions>(act, key, [&] { return RunListOptions(list, layout); });
  }
  static CPopup* Popup(CListOptions& form, std::int16_t item) { return dynamic_cast<CPopup*>(form.GetPane(item)); }
  static void Choose(CListOptions& form, std::int16_t item, std::int16_t line) {
    form.SetPopupItem(item, line);
    form.ItemHit(item);
  }

  FormLayout layout;
};

TEST_F(ListOptionsWindowTest, AnInvoiceListsItsDetailsSortedByDefault) {
  CListItem list;
  list.sortField2 = 9;
  EXPECT_TRUE(Run(
      list,
      [&](CListOptions& form) {
        EXPECT_EQ(form.GetPopupItem(Item::M_FOREACH), 1);
        EXPECT_EQ(form.GetPopupText(Item::M_FOREACH), "Details for the transaction");
        EXPECT_EQ(form.Kind(), 8);
        EXPECT_TRUE(form.IsSet(Item::C_SORT));
        EXPECT_EQ(form.GetPopupText(Item::M_SORT), FieldName(6, 5));
        EXPECT_FALSE(form.IsSet(Item::C_SORTAND)) << "the invoice's default has no second sort";
        form.SetTextString(Item::E_NAME, "Lines of the invoice, named beyond thirty-one bytes");
        ws.RunUntilIdle();
        ExpectGolden(*ws.GetWindowImage(form.window->hwnd), "list_options_invoice", "formdesign");
      },
      kEnter));
  EXPECT_EQ(list.sourceTable, 8);
  EXPECT_EQ(list.tableRecords, 0) << "the form's own records";
  EXPECT_EQ(list.calculatedRows, 0);
  EXPECT_EQ(list.sortField1, 5);
  EXPECT_EQ(list.sortField2, 0);
  EXPECT_EQ(list.listName, "Lines of the invoice, named bey");
}

TEST_F(ListOptionsWindowTest, ACalculatedRowCountHasNoSort) {
  CListItem list;
  list.sortField1 = 5;
  EXPECT_TRUE(Run(
      list,
      [&](CListOptions& form) {
        Choose(form, Item::M_FOREACH, Popup(form, Item::M_FOREACH)->LineCount());
        EXPECT_EQ(form.GetTextString(Item::T_FUNCNAME), "Row Count:");
        EXPECT_TRUE(form.GetPane(Item::T_ROW)->IsVisible());
        EXPECT_FALSE(form.GetPane(Item::T_SEARCH)->IsVisible());
        EXPECT_FALSE(form.GetPane(Item::M_SORT_HOW)->active);
        EXPECT_FALSE(form.GetPane(Item::C_SORT)->active);
        form.SetTextString(Item::E_SEARCH, "3");
      },
      kEnter));
  EXPECT_EQ(list.sourceTable, kRowCountKind);
  EXPECT_EQ(list.calculatedRows, 1);
  EXPECT_EQ(list.tableRecords, 0);
  EXPECT_EQ(list.sortField1, 0);
  EXPECT_EQ(list.searchFunction, "3");

  // And it opens again on the row count.
  EXPECT_FALSE(Run(
      list,
      [&](CListOptions& form) {
        EXPECT_EQ(form.GetPopupItem(Item::M_FOREACH), Popup(form, Item::M_FOREACH)->LineCount());
        EXPECT_EQ(form.GetTextString(Item::T_FUNCNAME), "Row Count:");
      },
      VK_ESCAPE));
}

TEST_F(ListOptionsWindowTest, SortFieldsStayWithinTheListsTable) {
  // Names (table 10) chosen, first sort field beyond the table's fields, stripes on a list
  // without fill.
  CListItem names;
  names.tableRecords = 1;
  names.sourceTable = 11;
  names.sortField1 = 120;
  names.fillOpacity = 0;
  names.styleFlags = std::int16_t(0x0100 | kListNoSeparators);
  EXPECT_TRUE(Run(
      names,
      [&](CListOptions& form) {
        EXPECT_EQ(form.GetPopupText(Item::M_FOREACH), "Name");
        EXPECT_EQ(form.GetPopupText(Item::M_SORT), FieldName(10, 4));
        form.ItemHit(Item::B_PYJAMA);
        EXPECT_TRUE(form.IsSet(Item::C_PYJAMA));
        EXPECT_FALSE(form.IsSet(Item::C_NONE)) << "a style unchecks None";
        form.ItemHit(Item::B_ORDER);
      },
      kEnter));
  EXPECT_EQ(names.sortField1, 4);
  EXPECT_EQ(names.sortDescending1, 1);
  EXPECT_EQ(names.styleFlags, std::int16_t(0x0100 | kListShaded)) << "the high byte is kept";
  EXPECT_EQ(names.fillOpacity, 100) << "stripes need a fill";
  EXPECT_EQ(names.fillColour, ws.GetSysColor(COLOR_BTNFACE));

  // A Detail list (kind 8 chosen) sorted by a field of its transaction, then by a field of its own.
  CListItem details;
  details.tableRecords = 1;
  details.sourceTable = 8;
  details.sortField1 = -5;
  details.sortField2 = 6;
  EXPECT_TRUE(Run(
      details,
      [&](CListOptions& form) {
        EXPECT_EQ(form.GetPopupText(Item::M_FOREACH), "Detail");
        EXPECT_EQ(form.GetPopupText(Item::M_SORT), "Transaction." + FieldName(5, 5));
        EXPECT_TRUE(form.IsSet(Item::C_SORTAND));
        EXPECT_EQ(form.GetPopupText(Item::M_SORT2), FieldName(6, 6));
      },
      kEnter));
  EXPECT_EQ(details.sortField1, -5);
  EXPECT_EQ(details.sortField2, 6);

  // A kind no table has (a damaged file) offers no sort and takes the form's own records.
  CListItem damaged;
  damaged.tableRecords = 1;
  damaged.sourceTable = 77;
  damaged.sortField1 = 3;
  EXPECT_FALSE(Run(
      damaged, [&](CListOptions& form) { EXPECT_EQ(form.GetPopupItem(Item::M_FOREACH), 1); }, VK_ESCAPE));
  EXPECT_EQ(damaged.sourceTable, 77) << "Cancel changes nothing";
}

TEST_F(ListOptionsWindowTest, ASearchFunctionWithUnknownNamesKeepsTheWindowOpen) {
  CListItem list;
  list.listName = "Lines";
  layout.sections[0].push_back(form_test::Field("Rate", "2"));
  EXPECT_TRUE(Run(
      list,
      [&](CListOptions& form) {
        Choose(form, Item::M_FOREACH, 11);  // Name
        form.SetTextString(Item::E_NAME, "Renamed");
        form.SetTextString(Item::E_SEARCH, "NoSuchName > 1");
        form.HitDefaultButton();
        EXPECT_EQ(list.listName, "Lines") << "refused: the window stays and nothing is stored";
        // The list's own fields and the layout's names are known.
        form.SetTextString(Item::E_SEARCH, "(" + FieldName(10, 4) + " <> \"\") * (Rate > 1)");
      },
      kEnter));
  EXPECT_EQ(list.listName, "Renamed");
  EXPECT_EQ(list.sourceTable, 11);
  EXPECT_EQ(list.tableRecords, 1);
}

}  // namespace
