// The checks a part line must pass, the checksum that tells a changed bill from the same
// one, the rounding of build quantities, and a bill written and read back in order with its
// empty lines dropped.
#include "recwin/bom_grid.h"

#include <gtest/gtest.h>

#include "records/product.h"
#include "records/raw_fields.h"
#include "dialogs/recwin_test_books.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

// Builds parts and bill lines in memory for the tests below, on top of the shared record window
// fixture. Part feeds CheckPart, and Lines feeds the checksum and the stored bill.
class BomGridTest : public recwin_test::RecordWindowTest {
 protected:
  // Makes a product holding just the fields passed in, and nothing here writes it to storage.
  // Clear runs before the setters, since it would otherwise wipe what they put in.
  static OwnedRecord Part(const std::string& code, std::uint32_t flags, const std::string& cost,
                          const std::string& stock) {
    OwnedRecord item = NewRecordOnSelection(kProductTable);
    item->Clear();
    item->SetTextFromString(ProductFields::Code, code, 32);
    item->SetTextFromString(ProductFields::COGAcct, cost, 14);
    item->SetTextFromString(ProductFields::StockAcct, stock, 14);
    SetField32(*item, ProductFields::Flags, flags);
    return item;
  }
  // Keeps the order of the pairs and gives each line sole ownership of its data. An empty code is
  // kept as a line, which the write test below relies on.
  static std::vector<std::unique_ptr<CEditLine>> Lines(const std::vector<std::pair<std::string, double>>& parts) {
    std::vector<std::unique_ptr<CEditLine>> lines;
    for (const auto& [code, qty] : parts) {
      auto line = std::make_unique<CBomLine>();
      line->partCode = code;
      line->qty = qty;
      lines.push_back(std::move(line));
    }
    return lines;
  }
};

// Each part is checked against a bill owned by KIT, so just the row coded KIT is refused as the
// item itself. CHIP appears twice with the same flags and accounts, and autoBuild alone turns its
// refusal on.
TEST_F(BomGridTest, PartsThatCannotGoIntoABill) {
  struct Case {
    const char* code;
    std::uint32_t flags;
    const char *cost, *stock;
    bool autoBuild;
    PartRefusal refusal;
  } cases[] = {
      {"BOLT", kProductStocked, "", "1200", false, PartRefusal::kNone},
      {"BOLT", kProductStocked, "5000", "", false, PartRefusal::kNoCostAccount},  // stocked: needs a stock account
      {"LABOUR", 0, "5000", "", false, PartRefusal::kNone},
      {"LABOUR", 0, "", "1200", false, PartRefusal::kNoCostAccount},
      {"KIT", kProductStocked, "5000", "1200", false, PartRefusal::kItself},
      {"CHIP", kProductStocked | kProductSerialTracked, "5000", "1200", true, PartRefusal::kTrackedWithAutoBuild},
      {"CHIP", kProductStocked | kProductSerialTracked, "5000", "1200", false, PartRefusal::kNone},
  };
  for (const Case& c : cases) {
    OwnedRecord part = Part(c.code, c.flags, c.cost, c.stock);
    EXPECT_EQ(CheckPart(static_cast<CProduct&>(*part), "KIT", c.autoBuild), c.refusal) << c.code;
  }
  ShowPartRefusal(PartRefusal::kNoCostAccount, "LABOUR");
  EXPECT_TRUE(AlertShown("LABOUR")) << "alert 146 names the part";
}

// The base bill is built twice from separate objects, so equal sums show that content counts and
// not addresses. The last check swaps the two lines, because the running sum depends on their
// order.
TEST_F(BomGridTest, TheChecksumFollowsCodesAndQuantities) {
  const std::uint32_t base = PartsChecksum(Lines({{"BOLT", 2}, {"NUT", 4}}));
  EXPECT_EQ(PartsChecksum(Lines({{"BOLT", 2}, {"NUT", 4}})), base);
  EXPECT_NE(PartsChecksum(Lines({{"BOLT", 2}, {"NUU", 4}})), base);  // the last character
  EXPECT_NE(PartsChecksum(Lines({{"BOLT", 2}, {"NUT", 5}})), base);
  EXPECT_NE(PartsChecksum(Lines({{"NUT", 4}, {"BOLT", 2}})), base);
}

// 7 / 5 is 1.4 and rounds to 1 step, giving 5, while 8 / 5 is 1.6 and gives 10. A fractional
// minimum works alike: 1.2 / 0.5 is 2.4, so 2 steps make 1.0.
TEST(BuildQuantityTest, RoundsToTheNearestMultipleOfTheMinimum) {
  EXPECT_DOUBLE_EQ(RoundToMinimumBuild(7, 5), 5);
  EXPECT_DOUBLE_EQ(RoundToMinimumBuild(8, 5), 10);
  EXPECT_DOUBLE_EQ(RoundToMinimumBuild(1.2, 0.5), 1.0);
  EXPECT_DOUBLE_EQ(RoundToMinimumBuild(3, 0), 3);
}

TEST_F(BomGridTest, ABillIsWrittenInOrderWithoutItsEmptyLines) {
  constexpr std::uint32_t kParent = 987654;
  {
    // The inner scope ends the transaction before the bill is read back.
    StSessionTransaction transaction(kTransModifyRecord);
    ASSERT_EQ(WriteBillOfMaterials(kParent, Lines({{"BOLT", 2}, {"", 9}, {"NUT", 4}})), noErr);
  }
  auto read = ReadBillOfMaterials(kParent);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0]->GetText(0), "BOLT");
  EXPECT_EQ(read[1]->GetText(0), "NUT");
  // Writing again replaces the bill.
  {
    StSessionTransaction transaction(kTransModifyRecord);
    ASSERT_EQ(WriteBillOfMaterials(kParent, Lines({{"WASHER", 1}})), noErr);
  }
  read = ReadBillOfMaterials(kParent);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0]->GetText(0), "WASHER");
  EXPECT_TRUE(ReadBillOfMaterials(0).empty());
}

}  // namespace
