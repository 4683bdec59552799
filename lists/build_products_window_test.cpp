// The Build Products window over the sample, one stocked item given a recipe of two units of
// another: Build Product in the Items window opens it on the highlighted item with how many
// the component's stock allows, and builds through the engine's build journal (the stock of
// both items moves, the books balance and diagnose clean). A serial-tracked item takes a new
// number per unit, a batch-tracked component is chosen from its batches, split over two
// when one falls short. From the menu with no item list it opens with no item and nothing to
// build.
#include "dialogs/build_products_window.h"

#include <gtest/gtest.h>

#include <cmath>

#include "accounting/stock_check.h"
#include "accounting/stock_effects.h"
#include "app/command_dispatch.h"
#include "foundation/int_set.h"
#include "lists/item_list.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "records/field_numbers.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/selection.h"
#include "dialogs/recwin_test_books.h"
#include "ui/framework/ad_hoc_text.h"
#include "ui/framework/bartender.h"

namespace {

// Item numbers the tests use to reach the window's panes: B_OK is looked up and pressed, T_MAX and
// T_SERIAL are read as text, and E_BUILD takes the quantity.
enum : std::int16_t { B_OK = 1, T_MAX = 4, E_BUILD = 10, T_SERIAL = 20 };

// The helpers up to Held work on the records directly; TypeCell and TypeQuantity work on the open
// form. A failed ASSERT leaves just the helper it stands in, so the tests wrap such calls in
// ASSERT_NO_FATAL_FAILURE to stop as well.
class BuildProductsTest : public recwin_test::RecordWindowTest {
 protected:
  // The item is looked up again on each call, so a call before the build and one after it give two
  // separate figures to compare.
  static double OnHand(const std::string& code) {
    return posting_books::FindByText(kProductTable, ProductFields::Code, code)->GetNumber(ProductFields::StockOnHand);
  }
  // The item is made of perUnit of the part.
  static void GiveRecipe(const std::string& code, const std::string& part, double perUnit) {
    Owned<CRecord> item = posting_books::FindByText(kProductTable, ProductFields::Code, code);
    ASSERT_EQ(item->Selection()->Count(), 1);
    // The item is locked for the read, change and write, and unlocked afterwards so that the build
    // can later update its stock.
    item->ReadWithLock();
    // The flag is ORed into the stored value, which keeps the item's other flags.
    SetField32(*item, ProductFields::Flags, RawField32(*item, ProductFields::Flags) | kItemBuilt);
    ASSERT_EQ(item->Write(), noErr);
    item->Selection()->UnlockCurrentRecord();
    Owned<CRecord> row = posting_books::NewRecord(kBuildTable);
    row->Clear();
    // The recipe row names the built item by its sequence number but the part by its code, so the
    // item must already be in the books.
    SetField32(*row, BuildFields::ProductSeq, std::uint32_t(item->Selection()->CurrentSequenceNumber()));
    SetField16(*row, BuildFields::Order, 1);
    SetDoubleField(*row, BuildFields::Qty, perUnit);
    SetTextField(*row, BuildFields::PartCode, part);
    ASSERT_EQ(row->Write(), noErr);
  }
  // Adds to the flags already stored, so an item that GiveRecipe marked as built stays so when it
  // also becomes serial-tracked.
  static void AddFlags(const std::string& code, std::uint32_t flags) {
    Owned<CRecord> item = posting_books::FindByText(kProductTable, ProductFields::Code, code);
    item->ReadWithLock();
    SetField32(*item, ProductFields::Flags, RawField32(*item, ProductFields::Flags) | flags);
    ASSERT_EQ(item->Write(), noErr);
    item->Selection()->UnlockCurrentRecord();
  }
  // A batch of the item's stock.
  static void AddBatch(const std::string& code, const std::string& batch, double quantity) {
    Owned<CRecord> item = posting_books::FindByText(kProductTable, ProductFields::Code, code);
    Owned<CRecord> row = posting_books::NewRecord(kInventoryTable);
    row->Clear();
    // The row carries the quantity under the item's sequence number and leaves the item's own
    // StockOnHand alone. The caller has to choose batches that add up to it.
    SetField32(*row, InventoryFields::ProductSeq, std::uint32_t(item->Selection()->CurrentSequenceNumber()));
    SetTextField(*row, InventoryFields::Identifier, batch);
    SetDoubleField(*row, InventoryFields::Qty, quantity);
    ASSERT_EQ(row->Write(), noErr);
  }
  // What the item's stock records hold under the number.
  static double Held(const std::string& code, const std::string& number) {
    Owned<CRecord> item = posting_books::FindByText(kProductTable, ProductFields::Code, code);
    const std::uint32_t seq = std::uint32_t(item->Selection()->CurrentSequenceNumber());
    Owned<CRecord> row = posting_books::NewRecord(kInventoryTable);
    CSelection* rows = row->Selection();
    // Goes through every stock record and adds up those that match both item and number. No match
    // gives 0, so an emptied batch reads the same whether its record stays at zero or is gone.
    rows->SelectAll();
    double held = 0;
    for (std::int32_t i = 0; i < rows->Count(); ++i)
      if (row->LoadAt(i) && RawField32(*row, InventoryFields::ProductSeq) == seq &&
          row->GetFieldString(InventoryFields::Identifier) == number)
        held += row->GetNumber(InventoryFields::Qty);
    return held;
  }
  static void TypeCell(CBuildForm& form, std::int32_t row, std::int32_t column, const std::string& text) {
    // ActivateCell takes the column first, while this helper takes the row first. The text goes
    // into the editor of the activated cell and counts once CommitCell accepts it.
    ASSERT_TRUE(form.grid->ActivateCell({column, row})) << row << "," << column;
    form.grid->editor->SetText(text);
    ASSERT_TRUE(form.grid->CommitCell());
  }
  static void TypeQuantity(CBuildForm& form, double quantity) {
    form.SetFloat(E_BUILD, quantity);
    // The hit is sent by hand so that the form takes up the new quantity before a test looks at
    // the OK button or the grid.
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
  // Building 3 units at 2 parts each uses 6 parts, so less stock would make the quantity typed
  // below exceed the maximum.
  ASSERT_GE(partBefore, 6) << "the component's stock allows three";
  // The selection is emptied first so that row 0, the item given the recipe, is the one
  // highlighted row when BuildHighlighted runs.
  list.selection.SelectNone();
  list.selection.Set().Select(0);

  // Kept outside the callback because the form is not available once RunAnswering has returned.
  double maximum = 0;
  RunAnswering<CBuildForm>(
      [&](CBuildForm& form) {
        maximum = form.maxBuildQty;
        // The cast to a whole number matters: std::to_string of the double 3 would give
        // "3.000000", not "3".
        EXPECT_EQ(form.GetTextString(T_MAX, 40), std::to_string(std::int64_t(maximum)));
        // One unit above the maximum must leave OK enabled: the maximum informs the user and does
        // not block the build.
        TypeQuantity(form, maximum + 1);
        EXPECT_TRUE(form.GetPane(B_OK)->active) << "more than the components allow builds into negative stock";
        TypeQuantity(form, 3);
        ASSERT_TRUE(form.GetPane(B_OK)->active);
        form.DoCommand(std::int32_t(B_OK | kItemHitBit));
      },
      VK_ESCAPE, [&] { return items->BuildHighlighted(); });
  // Part units do not count towards the maximum: 7 parts at 2 each allow 3 units, not 3.5.
  EXPECT_NEAR(maximum, std::floor(partBefore / 2), 1e-9);
  EXPECT_NEAR(OnHand(made), madeBefore + 3, 1e-9);
  EXPECT_NEAR(OnHand(part), partBefore - 6, 1e-9);
  ExpectHealthy();
}

TEST_F(BuildProductsTest, SerialNumbersOfTheBuiltItemAndBatchesOfItsComponentAreGivenInTheGrid) {
  ASSERT_TRUE(DispatchAppCommand(kShowItemsCommand).ran);
  ws.RunUntilIdle();
  CProductList* items = CurrentItemList();
  ASSERT_NE(items, nullptr);
  items->SelectTab(kStocktakeView);
  CRecordList& list = *items->frameOwner->list;
  ASSERT_GE(list.Rows(), 2);
  ASSERT_TRUE(list.LoadRow(0));
  const std::string made = list.Record()->GetFieldString(ProductFields::Code);
  ASSERT_TRUE(list.LoadRow(1));
  const std::string part = list.Record()->GetFieldString(ProductFields::Code);
  const double partBefore = OnHand(part), madeBefore = OnHand(made);
  // Two units at 2 parts each need 4. This also leaves at least 1 for batch B2, which gets what
  // B1's 3 do not cover.
  ASSERT_GE(partBefore, 4);
  ASSERT_NO_FATAL_FAILURE(GiveRecipe(made, part, 2));
  ASSERT_NO_FATAL_FAILURE(AddFlags(made, kProductSerialTracked));
  ASSERT_NO_FATAL_FAILURE(AddFlags(part, kItemBatchTracked));
  ASSERT_NO_FATAL_FAILURE(AddBatch(part, "B1", 3));
  ASSERT_NO_FATAL_FAILURE(AddBatch(part, "B2", partBefore - 3));
  list.selection.SelectNone();
  list.selection.Set().Select(0);

  RunAnswering<CBuildForm>(
      [&](CBuildForm& form) {
        TypeQuantity(form, 2);
        // Two new serial numbers of the built item, then the component's batch line.
        ASSERT_EQ(form.grid->rowCount, 3);
        EXPECT_EQ(form.GetTextString(T_SERIAL, 80), "Provide serial/batch numbers for built products and parts");
        EXPECT_GT(ws.GetClientRect(form.window->hwnd).Width(), 700) << "the window widens to its grid";
        EXPECT_FALSE(form.GetPane(B_OK)->active) << "numbers missing";
        // Rows 0 and 1 are the two built units, each with a number of its own; row 2 is the
        // component's line.
        ASSERT_NO_FATAL_FAILURE(TypeCell(form, 0, CProdBuildSerialList::kSerialBatch, "SN-1"));
        ASSERT_NO_FATAL_FAILURE(TypeCell(form, 1, CProdBuildSerialList::kSerialBatch, "SN-2"));
        // B1 holds 3 of the 4 the build needs: the rest goes on a line of its own.
        ASSERT_NO_FATAL_FAILURE(TypeCell(form, 2, CProdBuildSerialList::kSerialBatch, "B1"));
        // Choosing B1 cuts the line from the 4 needed to the 3 that the batch holds, which leaves
        // 1 without a batch.
        EXPECT_EQ(form.serialLines[2].quantity, 3);
        EXPECT_FALSE(form.GetPane(B_OK)->active) << "the batch falls short";
        // Committing the quantity, even at the 3 it already shows, splits the line: the missing 4
        // - 3 = 1 goes to a new row 3 with no batch yet.
        ASSERT_NO_FATAL_FAILURE(TypeCell(form, 2, CProdBuildSerialList::kQty, "3"));
        ASSERT_EQ(form.grid->rowCount, 4);
        // The command's text depends on the active cell, so a cell of the split batch is activated
        // before the menus are updated.
        ASSERT_TRUE(form.grid->ActivateCell({CProdBuildSerialList::kQty, 2}));
        gBartender->UpdateMenus();
        // Compares just the 18 characters of the name, so text after it in the menu item does not
        // matter.
        EXPECT_EQ(gBartender->GetCmdText(kDeleteLineCommand).substr(0, 18), "Delete Batch Split");
        ASSERT_TRUE(form.grid->CommitCell());
        EXPECT_EQ(form.serialLines[3].quantity, 1);
        EXPECT_TRUE(form.serialLines[3].serial.empty());
        ASSERT_NO_FATAL_FAILURE(TypeCell(form, 3, CProdBuildSerialList::kSerialBatch, "B2"));
        // A serial number stands for one unit, so the quantity of such a line is not open to
        // typing.
        EXPECT_FALSE(form.grid->IsCellEditable({CProdBuildSerialList::kQty, 0})) << "a built item's line";
        ASSERT_TRUE(form.GetPane(B_OK)->active);
        form.DoCommand(std::int32_t(B_OK | kItemHitBit));
      },
      VK_ESCAPE, [&] { return items->BuildHighlighted(); });
  EXPECT_EQ(gBartender->GetCmdText(kDeleteLineCommand).find("Batch"), std::string::npos)
      << "the menu keeps the grid's name after the window: " << gBartender->GetCmdText(kDeleteLineCommand);
  EXPECT_NEAR(OnHand(made), madeBefore + 2, 1e-9);
  EXPECT_NEAR(OnHand(part), partBefore - 4, 1e-9);
  EXPECT_NEAR(Held(made, "SN-1"), 1, 1e-9);
  EXPECT_NEAR(Held(made, "SN-2"), 1, 1e-9);
  EXPECT_NEAR(Held(part, "B1"), 0, 1e-9);
  // B2 started with partBefore - 3 and gives the 1 that B1 could not, which leaves partBefore - 4.
  EXPECT_NEAR(Held(part, "B2"), partBefore - 4, 1e-9);
  ExpectHealthy();
}

TEST_F(BuildProductsTest, TheMenuCommandWithoutAnItemHasNothingToBuild) {
  // The checks sit in the callback and would pass unnoticed if the window never opened; this flag
  // proves that it did.
  bool shown = false;
  RunAnswering<CBuildForm>(
      [&](CBuildForm& form) {
        shown = true;
        EXPECT_FALSE(form.GetPane(B_OK)->active);
        EXPECT_EQ(form.maxBuildQty, 0);
        // Pending window work is finished first so that the picture compared with the golden image
        // is complete.
        ws.RunUntilIdle();
        ImageSurface* picture = ws.GetWindowImage(form.window->hwnd);
        ASSERT_NE(picture, nullptr);
        ExpectGolden(*picture, "build_products", "lists");
      },
      VK_ESCAPE, [] { return DispatchAppCommand(kBuildProductCommand).ran; });
  EXPECT_TRUE(shown);
}

}  // namespace
