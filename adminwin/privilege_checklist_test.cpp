// The privilege check-list: a heading carries its items, an item that differs makes its
// heading mixed, a heading without items is one box, and what is ticked is what the stored
// privilege text holds - Write Access only by the window's own box.
#include "adminwin/privilege_checklist.h"

#include <gtest/gtest.h>

#include "records/privileges.h"

namespace {

constexpr std::int16_t kAdministration = 33, kUsersAndSecurity = 34, kPeriodManagement = 35, kPurchases = 49,
                       kEnterPurchaseOrders = 50, kAdjustments = 71;

std::size_t RowOf(const CPrivilegeChecklist& list, std::int16_t number) {
  for (std::size_t row = 0; row < list.Rows().size(); ++row)
    if (list.Rows()[row].number == number) return row;
  ADD_FAILURE() << "no row for " << number;
  return 0;
}

const Privilege& Row(const CPrivilegeChecklist& list, std::int16_t number) { return list.Rows()[RowOf(list, number)]; }

TEST(PrivilegeChecklistTest, EveryPrivilegeButWriteAccessHasARowInTableOrder) {
  CPrivilegeChecklist list;
  list.Load("", false);
  ASSERT_EQ(list.Rows().size(), PrivilegeCount() - 1);
  EXPECT_EQ(list.Rows().front().number, kAdministration);
  for (const Privilege& row : list.Rows()) {
    EXPECT_NE(row.number, kWriteAccessPrivilege);
    EXPECT_FALSE(row.ticked || row.mixed);
  }
  CPrivilegeChecklist master;
  master.Load("", true);
  for (const Privilege& row : master.Rows()) EXPECT_TRUE(row.ticked) << row.name;
}

TEST(PrivilegeChecklistTest, AHeadingCarriesItsItemsAndShowsMixedWhenTheyDiffer) {
  CPrivilegeChecklist list;
  list.Load("", false);
  list.Toggle(RowOf(list, kAdministration));
  EXPECT_TRUE(Row(list, kUsersAndSecurity).ticked);
  EXPECT_TRUE(Row(list, kPeriodManagement).ticked);
  EXPECT_FALSE(Row(list, kPurchases).ticked) << "the next group is left alone";

  list.Toggle(RowOf(list, kPeriodManagement));
  EXPECT_TRUE(Row(list, kAdministration).mixed);
  list.Toggle(RowOf(list, kPeriodManagement));
  EXPECT_FALSE(Row(list, kAdministration).mixed);
  EXPECT_TRUE(Row(list, kAdministration).ticked);

  // Unticking a mixed heading unticks the whole group.
  list.Toggle(RowOf(list, kUsersAndSecurity));
  list.Toggle(RowOf(list, kAdministration));
  EXPECT_FALSE(Row(list, kAdministration).mixed);
  EXPECT_FALSE(Row(list, kAdministration).ticked);
  EXPECT_FALSE(Row(list, kUsersAndSecurity).ticked);

  // A heading without items is a box of its own.
  list.Toggle(RowOf(list, kAdjustments));
  EXPECT_TRUE(Row(list, kAdjustments).ticked);
  EXPECT_FALSE(Row(list, kAdjustments).mixed);
}

TEST(PrivilegeChecklistTest, TheStoredTextHoldsWhatIsTickedAndWriteAccessByItsBox) {
  CPrivilegeChecklist list;
  list.Load("", false);
  list.Toggle(RowOf(list, kEnterPurchaseOrders));
  list.Toggle(RowOf(list, kAdjustments));
  for (const bool write : {false, true}) {
    const std::string text = list.PrivilegeText(write);
    EXPECT_EQ(text.size(), 64u) << text;
    EXPECT_EQ(PrivilegeTextHolds(text, kWriteAccessPrivilege), write);
    EXPECT_TRUE(PrivilegeTextHolds(text, kEnterPurchaseOrders));
    EXPECT_TRUE(PrivilegeTextHolds(text, kAdjustments));
    EXPECT_FALSE(PrivilegeTextHolds(text, kPurchases));
    EXPECT_FALSE(PrivilegeTextHolds(text, kUsersAndSecurity));
    // Loaded back, the same rows are ticked, and the heading of a partly ticked group is mixed.
    CPrivilegeChecklist again;
    again.Load(text, false);
    EXPECT_TRUE(Row(again, kEnterPurchaseOrders).ticked);
    EXPECT_TRUE(Row(again, kPurchases).mixed);
    EXPECT_EQ(again.PrivilegeText(write), text);
  }
}

}  // namespace
