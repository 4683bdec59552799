// Filter menus of list windows on a document whose filter table is empty, as in documents
// made before the standard filters were: the standard filters made on the first menu asked
// for, the menu text for a tab set and tab, its cache, and a read-only document.
#include "dialogs/filter_menus.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "documents/document_test_util.h"
#include "documents/filter_menu_text.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/selection.h"
#include "storage/file_system.h"

namespace {

// Starts each test on a new document with no filters and an empty menu cache, and reads the filter
// table directly so that stored records can be checked apart from the menu text.
class FilterMenusTest : public document_test::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    New();
    OwnedRecord filters = NewRecordOnSelection(kFilterTable);
    filters->Selection()->SelectAll();
    ASSERT_EQ(filters->Selection()->DeleteSelection(), 0);
    // The cache is static and not part of the document, so it is emptied once the filters are
    // gone; the first menu a test asks for then has to be made.
    GetFilterMenuText(-1, 0, 0);
  }
  // Gives name and order in the selection's sequence, which need not be the menu's, so callers
  // sort when order matters. A record that fails to load is left out and would show as a lower
  // count.
  static std::vector<std::pair<std::string, int>> FilterRecords() {
    std::vector<std::pair<std::string, int>> records;
    OwnedRecord filter = NewRecordOnSelection(kFilterTable);
    filter->Selection()->SelectAll();
    for (std::int32_t i = 0; i < filter->Selection()->Count(); ++i)
      if (filter->LoadAt(i))
        records.emplace_back(filter->GetFieldString(FilterFields::Name),
                             std::int16_t(RawField16(*filter, FilterFields::Order)));
    return records;
  }
};

TEST_F(FilterMenusTest, AnEmptyFilterTableGetsTheStandardFiltersOnTheFirstMenu) {
  ASSERT_TRUE(FilterRecords().empty());
  EXPECT_EQ(GetFilterMenuText(kTransactionTable, 0, 3),
            "This Period;Last 2 Periods;Last 3 Periods;This Financial Year;Prev Financial Year;Entered Today;"
            "Entered This Week;");
  auto records = FilterRecords();
  ASSERT_EQ(records.size(), 25u);
  std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  // Orders run in tens from 0, so the 25 filters end at 240 and there is room to place another
  // between two of them.
  for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].second, int(i) * 10) << records[i].first;
  EXPECT_EQ(records.front().first, "This Period");
  EXPECT_EQ(records.back().first, "Expiring discounts");
  struct Case {
    std::int16_t table, tabSet, tab;
    const char* text;
  };
  // These cases call MakeFilterMenuText directly, so the cache plays no part in them.
  for (const Case& c : {
           Case{kTransactionTable, 0, 4,
                "This Period;Last 2 Periods;Last 3 Periods;This Financial Year;Prev Financial Year;Entered Today;"
                "Entered This Week;GL Journals;Stock Journals;Banking Journals;Forex Journals;"},
           Case{kTransactionTable, 2, 0, "Unposted;Unposted & Posted;Orders;"},
           Case{kTransactionTable, 2, 41, "Due Today;Due Tomorrow;Due within week;Expiring discounts;"},
           Case{kProductTable, 3, 12, "Sell Non-reducing;Buy Non-reducing;Inventory;Sell;Buy;They Supply;"},
           Case{kJobTable, 0, 11, "Their Jobs;"},
           Case{kAccountTable, 0, 0, ""},
       })
    EXPECT_EQ(MakeFilterMenuText(c.table, c.tabSet, c.tab), c.text) << c.table << " " << c.tabSet << " " << c.tab;
  EXPECT_EQ(FilterRecords().size(), 25u) << "made once";
}

// The cache holds while the filters stay as they are: a filter written shows at the next
// ask, and table -1 empties the cache.
TEST_F(FilterMenusTest, TheMenuIsCachedUntilAFilterChangesOrTableMinusOneEmptiesTheCache) {
  const std::string first = GetFilterMenuText(kJobTable, 0, 11);
  OwnedRecord filter = NewRecordOnSelection(kFilterTable);
  filter->Clear();
  SetField16(*filter, FilterFields::File, kJobTable);
  // 0xFFFF is -1 as a signed 16-bit number; a filter with it as tab set and tab still appears in
  // the menu for tab set 0, tab 11.
  SetField16(*filter, FilterFields::TabSet, 0xFFFF);
  SetField16(*filter, FilterFields::Tab, 0xFFFF);
  // Order 5 puts "Mine" ahead of "Their Jobs", whose order is a multiple of ten and not 0, since 0
  // belongs to "This Period".
  SetField16(*filter, FilterFields::Order, 5);
  filter->SetTextFromString(FilterFields::Name, "Mine", 32);
  // The new record exists only in memory here. The cache key holds the filter table's change
  // count, so the old text stands until Write.
  EXPECT_EQ(GetFilterMenuText(kJobTable, 0, 11), first);
  ASSERT_EQ(filter->Write(), 0);
  EXPECT_EQ(GetFilterMenuText(kJobTable, 0, 11), "Mine;Their Jobs;");
  EXPECT_EQ(GetFilterMenuText(-1, 0, 0), "");
  EXPECT_EQ(GetFilterMenuText(kJobTable, 0, 11), "Mine;Their Jobs;");
}

TEST_F(FilterMenusTest, AReadOnlyDocumentGetsNoStandardFilters) {
  gFileSys->readOnly = true;
  EXPECT_EQ(GetFilterMenuText(kTransactionTable, 0, 3), "");
  gFileSys->readOnly = false;
  // The records are read rather than the menu asked for again: the cache key has no read-only
  // state, so the same three values would just return the cached empty text.
  EXPECT_TRUE(FilterRecords().empty());
}

}  // namespace
