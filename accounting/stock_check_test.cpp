// The stock check and the builder over a real record database: a sale that takes an item
// built automatically below zero builds the shortfall (rounded up to its build quantities)
// inside the posting, the sale is costed after the build, and the stock values still agree
// with the stock account; builds that cannot be made write nothing; the component check's
// largest buildable quantity and its text.
#include "accounting/stock_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "accounting/stock_books_test_util.h"
#include "accounting/system_lines.h"
#include "foundation/string_table.h"
#include "foundation/log.h"

namespace {

using namespace stock_books;

constexpr std::uint32_t kAuto = kProductStocked | kItemBuilt | kItemBuiltAutomatically;

class StockCheckTest : public StockBooksTest {};

// -3 short with NormalBuildQty 5 and MinBuildQty 2 builds 6.
TEST_F(StockCheckTest, ASaleBelowZeroBuildsTheShortfallFirst) {
  const std::uint32_t kit = AddItem("KIT", kAuto, 2, 20, 2, 5);
  AddItem("PART", kProductStocked, 100, 100);
  AddComponent(kit, "PART", 2, 1);
  PostOpeningStock();
  const std::int32_t sale = AddSale("INV1", "KIT", 5, 80);
  Owned<CSelection> one = TransactionsOf({sale});
  ASSERT_TRUE(PostSelectedTransactions(*one, kPostSilently, -1));

  const std::vector<std::int32_t> builds = JournalsDescribed("Build 6 x KIT");
  ASSERT_EQ(builds.size(), 1u);
  EXPECT_TRUE(IsPosted(builds[0]));
  EXPECT_EQ(TransactionText(builds[0], TransactionFields::OurRef).substr(0, 2), "JS");
  EXPECT_EQ(TransactionText(builds[0], TransactionFields::Type), "JNS");
  EXPECT_DOUBLE_EQ(ItemFigure("PART", ProductFields::StockOnHand), 88);
  // 2 at 10.00 and 6 built at 2.00: the sale of 5 costs 5 x 4.00; 3 are left worth 12.00.
  EXPECT_DOUBLE_EQ(ItemFigure("KIT", ProductFields::StockOnHand), 3);
  EXPECT_NEAR(ItemFigure("KIT", ProductFields::StockValue), 12, 0.005);
  EXPECT_NEAR(LedgerBalance("5100-", kPeriod), 20, 0.005);
  EXPECT_TRUE(IsPosted(sale));
  ExpectStockAgreesWithTheBooks();
}

// The items the check leaves alone and the builds it cannot make: the sale still posts, the
// stock goes negative, and no journal is written.
struct SUnbuilt {
  const char* name;
  std::uint32_t flags;
  const char* part;  // the component the recipe names
  std::uint32_t partFlags;
  bool partAccounts;
  const char* logged;  // part of an error logged, or "" when no build is tried
};

class UnbuiltTest : public StockBooksTest, public testing::WithParamInterface<SUnbuilt> {};

TEST_P(UnbuiltTest, LeavesTheStockNegativeAndWritesNothing) {
  const SUnbuilt& c = GetParam();
  const std::uint32_t kit = AddItem("KIT", c.flags, 1, 10, 1, 0);
  AddItem("PART", c.partFlags, 50, c.partFlags ? 50 : 0);
  if (!c.partAccounts) {
    Owned<CRecord> part = FindByText(kProductTable, ProductFields::Code, "PART");
    SetTextField(*part, ProductFields::StockAcct, "");
    SetTextField(*part, ProductFields::COGAcct, "");
    part->Write();
  }
  AddComponent(kit, c.part, 1, 1);
  PostOpeningStock();
  static std::string errors;
  errors.clear();
  MessageCallback = [](bool isError, const char* text) {
    if (isError) errors += std::string(text) + "\n";
  };
  const std::int32_t sale = AddSale("INV1", "KIT", 4, 40);
  Owned<CSelection> one = TransactionsOf({sale});
  ASSERT_TRUE(PostSelectedTransactions(*one, kPostSilently, -1));
  EXPECT_EQ(AllTransactions()->Count(), 2);  // the opening journal and the sale: no build
  MessageCallback = nullptr;
  if (*c.logged) {
    EXPECT_NE(errors.find(c.logged), std::string::npos) << errors;
  } else {
    EXPECT_EQ(errors.find("autobuild"), std::string::npos) << errors;
  }
  EXPECT_DOUBLE_EQ(ItemFigure("KIT", ProductFields::StockOnHand), -3);
  EXPECT_DOUBLE_EQ(ItemFigure("PART", ProductFields::StockOnHand), 50);
  ExpectStockAgreesWithTheBooks();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnbuiltTest,
    testing::Values(
        SUnbuilt{"NotAutomatic", kProductStocked | kItemBuilt, "PART", kProductStocked, true, ""},
        SUnbuilt{"MissingComponent", kAuto, "GONE", kProductStocked, true, "the component GONE of KIT is missing"},
        SUnbuilt{"ComponentWithoutAccounts", kAuto, "PART", 0, false,
                 "autobuild failed because PART has no COGS account"}),
    [](const testing::TestParamInfo<SUnbuilt>& info) { return std::string(info.param.name); });

TEST_F(StockCheckTest, TheComponentCheckNamesWhatLimitsTheBuild) {
  const std::uint32_t kit = AddItem("KIT", kProductStocked | kItemBuilt, 0, 0, 1);
  AddItem("PART", kProductStocked, 25, 25);
  AddItem("BOLT", kProductStocked, 1000, 10);
  AddItem("LABOUR", 0, 0, 0);
  AddComponent(kit, "PART", 3, 1);
  AddComponent(kit, "BOLT", 4, 2);
  AddComponent(kit, "LABOUR", 1, 3);
  double buildable = 0;
  std::string limits;
  EXPECT_FALSE(CheckBuildComponents(static_cast<CProduct&>(*FindByText(kProductTable, ProductFields::Code, "KIT")),
                                    10, buildable, limits, nullptr));
  EXPECT_DOUBLE_EQ(buildable, 8);
  EXPECT_EQ(limits, "PART (SOH = 25)");
  EXPECT_TRUE(CheckBuildComponents(static_cast<CProduct&>(*FindByText(kProductTable, ProductFields::Code, "KIT")),
                                   8, buildable, limits, nullptr));
  // A missing component allows nothing and is named; the others still limit as before.
  AddComponent(kit, "GONE", 1, 4);
  EXPECT_TRUE(CheckBuildComponents(static_cast<CProduct&>(*FindByText(kProductTable, ProductFields::Code, "KIT")),
                                   8, buildable, limits, nullptr));
  EXPECT_DOUBLE_EQ(buildable, 0);
  EXPECT_EQ(limits, "GONE (missing!)");
}

TEST_F(StockCheckTest, AManualBuildOfMinimumMultiplesPostsItsJournal) {
  const std::uint32_t kit = AddItem("KIT", kProductStocked | kItemBuilt, 0, 0, 4);
  AddItem("PART", kProductStocked, 30, 45);
  AddComponent(kit, "PART", 2.5, 1);
  PostOpeningStock();
  Owned<CRecord> item = FindByText(kProductTable, ProductFields::Code, "KIT");
  ASSERT_TRUE(AutoBuild(SaleDate(), static_cast<CProduct&>(*item), 5, "", nullptr));
  // 5 rounds up to 8: 20 parts at 1.50.
  EXPECT_DOUBLE_EQ(ItemFigure("KIT", ProductFields::StockOnHand), 8);
  EXPECT_NEAR(ItemFigure("KIT", ProductFields::StockValue), 30, 0.005);
  EXPECT_DOUBLE_EQ(ItemFigure("PART", ProductFields::StockOnHand), 10);
  ExpectStockAgreesWithTheBooks();
  // A serial-tracked item needs its serial numbers: without a list nothing is built.
  const std::uint32_t tracked = AddItem("SN", kProductStocked | kItemBuilt | kProductSerialTracked, 0, 0);
  AddComponent(tracked, "PART", 1, 1);
  Owned<CRecord> serialItem = FindByText(kProductTable, ProductFields::Code, "SN");
  EXPECT_FALSE(AutoBuild(SaleDate(), static_cast<CProduct&>(*serialItem), 1, "", nullptr));
  EXPECT_NE(GetLastMessage().find("autobuild failed because SN requires a serial/batch"), std::string::npos);
  EXPECT_EQ(AllTransactions()->Count(), 2);  // the opening journal and the first build
}

// The check marks what it leaves short: with stock kept by location the entries of a
// location count, summed per item, and a later check over a table no longer short clears
// the marks.
TEST_F(StockCheckTest, RecordsTheShortagesOfLocationsPerItem) {
  services.locations = true;
  AddItem("W", kProductStocked, 0, 0);
  AddItem("G", kProductStocked, 0, 0);
  CStringTable table(kStockKeyWidth, kStockValueWidth);
  const auto put = [&table](const std::string& key, double onHand, double takenOut) {
    unsigned char area[kStockKeyWidth] = {};
    area[0] = static_cast<unsigned char>(key.size());
    std::memcpy(area + 1, key.data(), key.size());
    const std::int32_t index = table.FindKey(area);
    double figures[7] = {};  // an entry's other figures (its mark among them) stay
    if (index >= 0) std::memcpy(figures, table.ValueAt(index), sizeof figures);
    figures[kStockFigureOnHand] = onHand;
    figures[kStockFigureTakenOut] = takenOut;
    if (index >= 0) {
      table.SetValueAt(index, figures);
    } else {
      table.Add(area, figures);
    }
  };
  put("W\tNorth", -2, 5);
  put("W\tSouth", -1.5, 1.5);
  put("W\tEast", 4, 1);     // enough left
  put("W", 0.5, 7.5);        // the whole item: not looked at by location
  put("G\tNorth", -3, 0);   // short before, but this transaction takes none
  bool built = false;
  CheckStockRequirements(table, built, SaleDate());
  EXPECT_FALSE(built);
  EXPECT_EQ(RecordedShortages(table), (std::map<std::string, double>{{"W", 3.5}}));

  put("W\tNorth", 1, 5);
  put("W\tSouth", 0, 1.5);
  CheckStockRequirements(table, built, SaleDate());
  EXPECT_TRUE(RecordedShortages(table).empty());
}

}  // namespace
