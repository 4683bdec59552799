// The item checks of a detail line over a real record database: the account the item gives
// each type of line, the department it takes from the line where the account is split by
// department, the refusals (no ledger for the department, a system account on an invoice),
// and the out-of-stock warnings while a line is entered.
#include "accounting/detail_item_checks.h"

#include <gtest/gtest.h>

#include "accounting/detail_lines.h"
#include "accounting/stock_books_test_util.h"
#include "accounting/stock_check.h"
#include "records/detail.h"
#include "records/product.h"

namespace {

using namespace stock_books;

constexpr std::uint32_t kSalesDepartmentFromLine = 0x40;

class ItemChecksTest : public StockBooksTest {
 protected:
  void SetUp() override {
    StockBooksTest::SetUp();
    Owned<CRecord> sales = FindByText(kAccountTable, AccountFields::Code, "4000");
    SetTextField(*sales, AccountFields::Group, "D");
    sales->Write();
    AddLedger("4000", "IN", "NTH");
    AddAccount("1150", "AR");
    Owned<CRecord> control = FindByText(kAccountTable, AccountFields::Code, "1150");
    SetCodeField(*control, AccountFields::System, "AR");
    control->Write();
    line = NewRecord(kDetailTable);
  }
  CDetail& Line() { return static_cast<CDetail&>(*line); }
  static Owned<CRecord> Item(const std::string& code) { return FindByText(kProductTable, ProductFields::Code, code); }
  static CProduct& AsItem(Owned<CRecord>& record) { return static_cast<CProduct&>(*record); }
  std::string Account() { return TextOf(Line(), DetailFields::Account); }

  Owned<CRecord> line;
};

TEST_F(ItemChecksTest, TheItemGivesTheAccountAndTheLineTheDepartment) {
  AddItem("MUG", kSalesDepartmentFromLine, 0, 0);
  Owned<CRecord> mug = Item("MUG");
  struct SCase {
    const char* type;
    const char* department;
    bool quiet;
    bool accepted;
    const char* account;
    std::size_t alerts;
    bool departmentFromLine;  // detail Flags bit 0
  };
  const SCase cases[] = {
      {"DI", "NTH", true, true, "4000-NTH", 0, true},
      {"SO", "NTH", false, true, "4000-NTH", 0, true},
      {"DI", "STH", true, false, "4000-", 0, false},   // no ledger for the department
      {"DI", "STH", false, false, "4000-", 1, false},  // ... and the user is told
      {"CI", "NTH", true, true, "5100-", 0, false},    // not stocked: the cost account, no department
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.department);
    TheHeadlessUIPort().Reset();
    line = NewRecord(kDetailTable);
    const std::string department = c.department;
    EXPECT_EQ(CheckItemDepartment(Line(), TwoCharCode(c.type[0], c.type[1]), c.quiet, &department, AsItem(mug)),
              c.accepted);
    EXPECT_EQ(Account(), c.account);
    EXPECT_EQ(TheHeadlessUIPort().Alerts().size(), c.alerts);
    EXPECT_EQ((RawField16(Line(), DetailFields::Flags) & 0x1) != 0, c.departmentFromLine);
    if (c.alerts == 1)
      EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].message,
                "The department “STH” is not valid for the sales/purchase control account for this item. Do you want "
                "to choose another department now?");
  }
}

TEST_F(ItemChecksTest, ASystemAccountIsRefusedOnInvoices) {
  AddItem("ODD", kProductStocked, 0, 0);
  Owned<CRecord> odd = Item("ODD");
  {
    Owned<CRecord> writable = Item("ODD");
    SetTextField(*writable, ProductFields::StockAcct, "1150");
    writable->Write();
  }
  odd = Item("ODD");
  EXPECT_FALSE(CheckItemDepartment(Line(), TwoCharCode('C', 'I'), false, nullptr, AsItem(odd)));
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].kind, 0);  // kind 2 is a warning, alert kind 0
  // A journal may use it.
  EXPECT_TRUE(CheckItemDepartment(Line(), TwoCharCode('J', 'N'), true, nullptr, AsItem(odd)));
  EXPECT_EQ(Account(), "1150-");
}

TEST_F(ItemChecksTest, OutOfStockWarnings) {
  const std::uint32_t kit = AddItem("KIT", kProductStocked | kItemBuilt | kItemBuiltAutomatically, 1, 10);
  AddItem("PART", kProductStocked, 3, 3);
  AddComponent(kit, "PART", 2, 1);
  AddItem("CUP", kProductStocked, 2, 4);
  Owned<CRecord> cup = Item("CUP");
  EXPECT_FALSE(CheckAutoBuild(AsItem(cup), -2));
  EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty());
  EXPECT_TRUE(CheckAutoBuild(AsItem(cup), -5));
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].message, "Item CUP out of stock.");
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].detail, "Current stockholding: 2");
  // Two short of the kit: the parts suffice, nothing is said; three short: they do not.
  Owned<CRecord> built = Item("KIT");
  EXPECT_FALSE(CheckAutoBuild(AsItem(built), -2));
  EXPECT_TRUE(CheckAutoBuild(AsItem(built), -3));
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 2u);
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[1].message,
            "Item KIT is out of stock and will be auto-built. This will force some components to be in negative "
            "inventory.");
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[1].detail, "Parts required: \r\rPART (SOH = 3)");
}

}  // namespace
