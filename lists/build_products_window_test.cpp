// The Build Products window over the sample, one stocked item given a recipe of two units of
// another: Build Product in the Items window opens it on the highlighted item with how many
// the component's stock allows; Build stays disabled beyond that, and builds through the
// engine's build journal within it (the stock of both items moves, the books balance and
// diagnose clean). From the menu with no item list it opens with no item and nothing to build.
#include "lists/build_products_window.h"

#include <gtest/gtest.h>

#include <cmath>

#include "accounting/stock_check.h"
#include "app/command_dispatch.h"
#include "foundation/int_set.h"
#include "lists/item_list.h"
#include "lists/rec_list.h"
#include "lists/record_list.h"
#include "records/raw_fields.h"
#include "recwin/recwin_test_books.h"

namespace {

enum : std::int16_t { B_OK = 1, T_MAX = 4, E_BUILD = 10 };

class BuildProductsTest : public recwin_test::RecordWindowTest {
 protected:
  static double OnHand(const std::string& code) {
    return posting_books::FindByText(kProductTable, ProductFields::Code, code)->GetNumber(ProductFields::StockOnHand);
  }
  // The item is made of perUnit of the part.
  static void GiveRecipe(const std::string& code, const std::string& part, double perUnit) {
    Owned<CRecord> item = posting_books::FindByText(kProductTable, ProductFields::Code, code);
    ASSERT_EQ(item->Selection()->Count(), 1);
    item->ReadWithLock();
    SetField32(*item, ProductFields::Flags, RawField32(*item, ProductFields::Flags) | kItemBuilt);
    ASSERT_EQ(item->Write(), noErr);
    item->Selection()->UnlockCurrentRecord();
    Owned<CRecord> row = posting_books::NewRecord(kBuildTable);
    row->Clear();
    SetField32(*row, BuildFields::ProductSeq, std::uint32_t(item->Selection()->CurrentSequenceNumber()));
    SetField16(*row, BuildFields::Order, 1);
    SetDoubleField(*row, BuildFields::Qty, perUnit);
    SetTextField(*row, BuildFields::PartCode, part);
    ASSERT_EQ(row->Write(), noErr);
  }
  static void TypeQuantity(CBuildForm& form, double quantity) {
    form.SetFloat(E_BUILD, quantity);
    form.ItemHit(E_BUILD);
  }
};

TEST_F(BuildProductsTest, BuildProductMakesTheHighlightedItemFromItsComponentsWithinTheirStock) {
  ASSERT_TRUE(DispatchAppCommand(kShowItemsCommand).ran);
  ws.RunUntilIdle();
  CProductList* items = CurrentItemList();
  ASSERT_NE(items, nullptr);
  items->SelectTab(kStocktakeView);  // stocked products
  CRecordList& list = *items->frameOwner->list;
  ASSERT_GE(list.Rows(), 2);
  ASSERT_TRUE(list.LoadRow(0));
  const std::string made = list.Record()->GetFieldString(ProductFields::Code);
  ASSERT_TRUE(list.LoadRow(1));
  const std::string part = list.Record()->GetFieldString(ProductFields::Code);
  ASSERT_NO_FATAL_FAILURE(GiveRecipe(made, part, 2));
  const double madeBefore = OnHand(made), partBefore = OnHand(part);
  ASSERT_GE(partBefore, 6) << "the component's stock allows three";
  list.selection.SelectNone();
  list.selection.Set().Select(0);

  double maximum = 0;
  RunAnswering<CBuildForm>(
      [&](CBuildForm& form) {
        maximum = form.maxBuildQty;
        EXPECT_EQ(form.GetTextString(T_MAX, 40), std::to_string(std::int64_t(maximum)));
        TypeQuantity(form, maximum + 1);
        EXPECT_FALSE(form.GetPane(B_OK)->active) << "more than the component allows";
        TypeQuantity(form, 3);
        ASSERT_TRUE(form.GetPane(B_OK)->active);
        form.DoCommand(std::int32_t(B_OK | kItemHitBit));
      },
      VK_ESCAPE, [&] { return items->BuildHighlighted(); });
  EXPECT_NEAR(maximum, std::floor(partBefore / 2), 1e-9);
  EXPECT_NEAR(OnHand(made), madeBefore + 3, 1e-9);
  EXPECT_NEAR(OnHand(part), partBefore - 6, 1e-9);
  ExpectHealthy();
}

TEST_F(BuildProductsTest, TheMenuCommandWithoutAnItemHasNothingToBuild) {
  bool shown = false;
  RunAnswering<CBuildForm>(
      [&](CBuildForm& form) {
        shown = true;
        EXPECT_FALSE(form.GetPane(B_OK)->active);
        EXPECT_EQ(form.maxBuildQty, 0);
        ws.RunUntilIdle();
        ImageSurface* picture = ws.GetWindowImage(form.window->hwnd);
        ASSERT_NE(picture, nullptr);
        ExpectGolden(*picture, "build_products", "lists");
      },
      VK_ESCAPE, [] { return DispatchAppCommand(kBuildProductCommand).ran; });
  EXPECT_TRUE(shown);
}

}  // namespace
