// The Sort window over the sample: a Names list sorted through Sort… by two fields shows its
// rows in the order a plain sort of the same records gives, Cancel leaves the order, the
// buttons follow the sort order (ten levels at most), and detail lines are offered their
// transaction's fields, passed to the engine as negated numbers.
#include "dialogs/sort_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <tuple>
#include <vector>

#include "foundation/pstring.h"
#include "dialogs/file_list.h"
#include "dialogs/sample_window_test_fixture.h"
#include "dialogs/tabbed_file_list.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/view.h"
#include "ui/framework/window.h"

namespace {

// The command that opens the Names list; the two numbers below are the fields its rows are
// compared by.
constexpr std::int32_t kShowNames = 12514;
constexpr std::int16_t kCustomerTypeField = 22, kCodeField = 4;

using Row = std::tuple<std::int32_t, std::string>;  // CustomerType, Code

class SortWindowTest : public list_test::SampleWindowTest {
 protected:
  // A failed opening is recorded without stopping, because ASSERT macros need a function returning
  // void. Callers therefore check the pointer for null themselves.
  CTabbedFileList* OpenNames() {
    EXPECT_TRUE(OpenListWindow(kShowNames));
    ws.RunUntilIdle();
    return OpenedListWindow(kShowNames);
  }

  // The list's rows in their order, as the window's record reads them.
  static std::vector<Row> Rows(CFileList& list) {
    std::vector<Row> rows;
    for (std::int32_t i = 0; i < list.Selection()->Count(); ++i) {
      // Rows that do not load are left out, so the result can be shorter than the selection.
      if (!list.Record()->LoadAt(i)) continue;
      Str255 code;
      list.Record()->GetFieldText(kCodeField, code);
      std::int16_t type = 0;
      list.Record()->GetRawField(kCustomerTypeField, &type);
      rows.emplace_back(type, PStrToString(code));
    }
    return rows;
  }

  static std::int32_t RowNamed(const std::vector<SortEntry>& entries, const std::string& name) {
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i].name == name) return static_cast<std::int32_t>(i);
    // The test is marked as failed, yet goes on with row 0 so that callers still get a usable
    // index.
    ADD_FAILURE() << "no field " << name;
    return 0;
  }

  static void ChooseField(CSortForm& form, const std::string& name) {
    // Selects the row and then reports the hit directly, as a click would. With gClickCount at 2
    // this also copies the field.
    form.fieldList->selection.SelectRow(RowNamed(form.fields, name), false, true);
    form.ItemHit(CSortForm::L_FIELDS);
  }

  static std::string Lower(std::string text) {
    // The cast to unsigned char matters: std::tolower is undefined for negative values other than
    // EOF, which a plain char may hold.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }

  static bool Shown(CSortForm& form, std::int16_t item) { return form.GetPane(item)->IsVisible(); }

  // Sort… from the list window with the window answered by act and then the key.
  void SortFromMenu(CFileList& list, int key, const std::function<void(CSortForm&)>& act) {
    RunAnswering<CSortForm>(act, key, [&] {
      list.DoCommand(kSortCommand);
      return true;
    });
    // Lets pending window work finish before a test reads the rows again.
    ws.RunUntilIdle();
  }
};

TEST_F(SortWindowTest, TwoFieldsOrderTheListAsAPlainSortDoesAndCancelLeavesIt) {
  CTabbedFileList* names = OpenNames();
  ASSERT_NE(names, nullptr);
  const std::vector<Row> before = Rows(*names);
  // With only a handful of rows, a wrong order could too easily match the expected one.
  ASSERT_GT(before.size(), 5u);

  // Cancel: the order stays, even with a sort order built.
  SortFromMenu(*names, VK_ESCAPE, [&](CSortForm& form) {
    // An order with a level in it is built first, so this shows that Cancel drops real work and
    // not merely an empty order.
    ChooseField(form, "Code");
    form.ItemHit(CSortForm::B_COPY);
    form.ItemHit(CSortForm::R_DESCENDING);
  });
  EXPECT_EQ(Rows(*names), before);

  // CustomerType ascending, then Code descending (chosen by a double click).
  SortFromMenu(*names, VK_RETURN, [&](CSortForm& form) {
    ChooseField(form, "CustomerType");
    form.ItemHit(CSortForm::B_COPY);
    // ItemHit reads the global click count, so it is 2 just for this choice. Left at 2, later
    // choices in Fields would copy as well.
    gClickCount = 2;
    ChooseField(form, "Code");
    gClickCount = 1;
    ASSERT_EQ(form.order.size(), 2u) << "a double click adds the field once";
    // Copying left the new entry chosen, so the direction applies to Code in row 1 and
    // CustomerType stays ascending.
    form.ItemHit(CSortForm::R_DESCENDING);
    EXPECT_EQ(form.order[1].direction, kEntryDescending);
    // Moves to the ascending entry while the radio still shows descending, so the check needs the
    // buttons to have really followed.
    form.orderList->selection.SelectRow(0, false, true);
    form.ItemHit(CSortForm::L_ORDER);
    EXPECT_TRUE(form.IsSet(CSortForm::R_ASCENDING)) << "the radio follows the chosen entry";
    ws.RunUntilIdle();
    ImageSurface* picture = ws.GetWindowImage(form.window->hwnd);
    ASSERT_NE(picture, nullptr);
    ExpectGolden(*picture, "sort_names", "dialogs");
  });
  std::vector<Row> expected = before;
  // Rows (1, A), (2, A), (1, B) are expected as (1, B), (1, A), (2, A). Rows alike in both fields
  // compare equal as tuples, so the order the engine gives such ties cannot fail the test.
  std::sort(expected.begin(), expected.end(), [](const Row& a, const Row& b) {
    if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) < std::get<0>(b);
    return std::get<1>(a) > std::get<1>(b);
  });
  EXPECT_EQ(Rows(*names), expected);
  EXPECT_NE(Rows(*names), before) << "the sample must show a change of order";
}

TEST_F(SortWindowTest, TheButtonsFollowTheSortOrderUpToTenLevels) {
  CTabbedFileList* names = OpenNames();
  ASSERT_NE(names, nullptr);
  SortFromMenu(*names, VK_ESCAPE, [&](CSortForm& form) {
    EXPECT_FALSE(Shown(form, CSortForm::B_COPY)) << "no field chosen";
    EXPECT_FALSE(Shown(form, CSortForm::B_SORT)) << "nothing to sort by";
    EXPECT_FALSE(Shown(form, CSortForm::B_CLEAR));
    ChooseField(form, "Code");
    EXPECT_TRUE(Shown(form, CSortForm::B_COPY));
    // Twelve copies of the same field leave ten entries: repeats are allowed, and MayCopy turns
    // the last two away.
    for (int level = 0; level < 12; ++level) form.ItemHit(CSortForm::B_COPY);
    EXPECT_EQ(form.order.size(), kMostSortLevels);
    EXPECT_FALSE(Shown(form, CSortForm::B_COPY)) << "ten levels are the most";
    EXPECT_TRUE(Shown(form, CSortForm::B_SORT));
    EXPECT_TRUE(Shown(form, CSortForm::R_DESCENDING)) << "the last entry added is chosen";
    // Removes the tenth entry, the one chosen by the last copy. Nine levels are below the limit
    // and Code is still chosen in Fields, so Copy returns.
    form.ItemHit(CSortForm::B_CLEAR);
    EXPECT_EQ(form.order.size(), kMostSortLevels - 1);
    EXPECT_TRUE(Shown(form, CSortForm::B_COPY));
    EXPECT_FALSE(Shown(form, CSortForm::B_CLEAR)) << "no entry chosen after Clear";
  });
}

TEST_F(SortWindowTest, DetailLinesSortByTheirTransactionsFieldsAsNegatedNumbers) {
  const std::vector<SortEntry> lines = SortableFields(kDetailTable);
  const std::int32_t date = RowNamed(lines, SchemaTableName(kTransactionTable) + ".TransDate");
  const SortEntry& transDate = lines[static_cast<std::size_t>(date)];
  // TransDate is field 5 of the transaction, so its entry carries 0x4000 + 5 = 16389.
  EXPECT_EQ(transDate.field, 5 + kCompanionField);
  const std::vector<SortEntry> own = SortableFields(kNameTable);
  EXPECT_TRUE(std::is_sorted(own.begin(), own.end(), [](const SortEntry& a, const SortEntry& b) {
    return Lower(a.name) <= Lower(b.name);
  }));
  // The table's own fields must keep the mark's bit clear, or SortLevelsOf would negate them.
  EXPECT_EQ(std::count_if(own.begin(), own.end(), [](const SortEntry& e) { return e.field & kCompanionField; }), 0);

  // One companion field ascending and one own field descending cover both signs and both
  // directions: 16389 becomes -5, while 7 stays 7.
  const SortLevels levels = SortLevelsOf({transDate, {"Gross", 7, kEntryDescending}});
  EXPECT_EQ(levels.fields, (std::vector<std::int16_t>{-5, 7}));
  EXPECT_EQ(levels.directions, (std::vector<std::uint32_t>{999, 1000}));

  // The engine orders the lines by their transaction's date.
  Owned<CSelection> all(NewSelection(kDetailTable));
  all->SelectAll();
  // SortSelection also gives 0 when it has nothing to do, so the dates are read back below to
  // prove the order.
  ASSERT_EQ(SortSelection(*all, {transDate}), 0);
  OwnedRecord line(NewRecordForTable(kDetailTable));
  line->AttachSelection(all.get());
  Owned<CSelection> transactions(NewSelection(kTransactionTable));
  std::vector<std::int32_t> dates;
  for (std::int32_t i = 0; i < all->Count(); ++i) {
    ASSERT_TRUE(line->LoadAt(i));
    std::int32_t parent = 0;
    // Field 4 of the line serves as the key to its transaction, from which field 5, the TransDate
    // sorted by, is fetched.
    line->GetRawField(4, &parent);
    std::int32_t date = 0;
    ASSERT_TRUE(transactions->FetchFieldByKey(1, &parent, 5, &date, 4));
    dates.push_back(date);
  }
  // An empty or single-row list would count as sorted, so a fair number of dates is required
  // first.
  ASSERT_GT(dates.size(), 10u);
  EXPECT_TRUE(std::is_sorted(dates.begin(), dates.end()));
}

}  // namespace
