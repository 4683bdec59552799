// The Add Serial/Batch window over a serial-tracked item of the sample: Add waits for a
// number, a number the item already has (at any location) is refused, a serial counts at
// most 1, and an added count is written and added to the item's stocktake count.
#include "recwin/item_stock_add_window.h"

#include <gtest/gtest.h>

#include "records/product.h"
#include "records/raw_fields.h"
#include "dialogs/recwin_test_books.h"

namespace {

class AddSerialTest : public recwin_test::RecordWindowTest {};

TEST_F(AddSerialTest, ACountIsAddedForANewNumberOnly) {
  OwnedRecord item = NewRecordOnSelection(kProductTable);
  item->Clear();
  item->SetTextFromString(ProductFields::Code, "WT-SERIAL", 32);
  SetField32(*item, ProductFields::Flags, kProductStocked | kProductSerialTracked);
  ASSERT_EQ(item->Write(), noErr);
  const std::uint32_t link = static_cast<CProduct&>(*item).InventoryLink();
  OwnedRecord held = NewRecordOnSelection(kInventoryTable);
  held->Clear();
  SetField32(*held, InventoryFields::ProductSeq, link);
  held->SetTextFromString(InventoryFields::Location, "Yard", 16);
  held->SetTextFromString(InventoryFields::Identifier, "S1", 32);
  ASSERT_EQ(held->Write(), noErr);

  auto* window = new CAddSerial;
  window->itemCode = "WT-SERIAL";
  window->itemLink = link;
  window->serialTracked = true;
  ASSERT_TRUE(recwin_test::OpenOn(*window, kAddSerialForm, NewSelection(kInventoryTable)));
  ws.RunUntilIdle();
  EXPECT_FALSE(window->GetPane(CAddSerial::kOK)->active);  // no number yet
  Type(*window, CAddSerial::kCount, "5");
  EXPECT_DOUBLE_EQ(window->GetFloat(CAddSerial::kCount), 1);  // a serial counts 0 or 1

  Type(*window, CAddSerial::kSerial, "S1");  // held at another location
  ASSERT_TRUE(window->GetPane(CAddSerial::kOK)->active);
  Hit(*window, CAddSerial::kOK);
  EXPECT_TRUE(AlertShown("Duplicate serial/batch number"));
  EXPECT_FALSE(ItemHasIdentifier(link, "S2"));

  Type(*window, CAddSerial::kSerial, "S2");
  Hit(*window, CAddSerial::kOK);
  EXPECT_TRUE(ItemHasIdentifier(link, "S2"));
  Owned<CRecord> counted = posting_books::FindByText(kProductTable, ProductFields::Code, "WT-SERIAL");
  EXPECT_DOUBLE_EQ(counted->GetNumber(ProductFields::StockTakeNewQty), 1);
}

}  // namespace
