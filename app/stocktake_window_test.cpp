// The Commit Stocktake window over the sample during a stocktake started from the menus:
// Commit Selection in the Items window journals the highlighted items' counts and leaves the
// stocktake open; Commit stays disabled until the account names a ledger that is not a
// control account's, and is remembered; Cancel writes nothing; Finish Stocktake commits the
// rest, ends the stocktake and says when there was nothing to adjust. The books balance and
// diagnose clean after each commit. An item that stops being stocked with stock on hand
// leaves inventory through the same window in its inventory-state mode, or stays stocked.
#include "app/stocktake_window.h"

#include <gtest/gtest.h>

#include "app/command_dispatch.h"
#include "documents/global.h"
#include "foundation/int_set.h"
#include "lists/item_list.h"
#include "lists/item_list_pane.h"
#include "dialogs/rec_list.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "recwin/item_window.h"
#include "dialogs/recwin_test_books.h"
#include "selection/search_expression.h"

namespace {

enum : std::int16_t { E_ADJAC = 5, T_ADJACDESC = 6, T_MESSAGE = 7, B_OK = 9, T_DATE = 10 };

class StocktakeWindowTest : public recwin_test::RecordWindowTest {
 protected:
  // Start Stocktake from the menu, answered Start: the Items window opens on Stocktake.
  CProductList* StartStocktake() {
    TheHeadlessUIPort().QueueAnswer(1);
    DispatchAppCommand(2040);
    ws.RunUntilIdle();
    CProductList* items = CurrentItemList();
    if (items) items->SelectTab(kStocktakeView);
    return items;
  }
  static std::string CodeAt(CProductList& items, std::int32_t row) {
    CRecordList& list = *items.frameOwner->list;
    EXPECT_TRUE(list.LoadRow(row));
    return list.Record()->GetFieldString(ProductFields::Code);
  }
  static void Count(const std::string& code, double difference) {
    Owned<CRecord> item = posting_books::FindByText(kProductTable, ProductFields::Code, code);
    item->ReadLocked();
    SetDoubleField(*item, ProductFields::StockTakeNewQty,
                   item->GetNumber(ProductFields::StockTakeStartQty) + difference);
    item->Unlock();
  }
  static double OnHand(const std::string& code) {
    return posting_books::FindByText(kProductTable, ProductFields::Code, code)->GetNumber(ProductFields::StockOnHand);
  }
  static std::int32_t Journals(const std::string& description) {
    Owned<CSelection> found(NewSelection(kTransactionTable));
    const std::string search = "Description = \"" + description + "\"";
    EXPECT_TRUE(RunSearchExpression(search.c_str(), found.get(), false, true, nullptr, false));
    return found->Count();
  }
  // The window as Commit Selection or Finish Stocktake opens it: the account typed, then
  // Commit clicked, or Cancel.
  bool Commit(const std::string& account, bool commit, const std::function<bool()>& open) {
    bool shown = false;
    const bool ran = RunAnswering<CStocktake>(
        [&](CStocktake& form) {
          EXPECT_FALSE(form.GetTextString(T_DATE, 255).empty()) << "when the stocktake started";
          Type(form, E_ADJAC, "ACCREC");
          EXPECT_FALSE(form.GetPane(B_OK)->active) << "a control account's ledger";
          Type(form, E_ADJAC, account);
          EXPECT_TRUE(form.GetPane(B_OK)->active) << account;
          shown = true;
          if (commit) form.DoCommand(std::int32_t(B_OK | kItemHitBit));
        },
        VK_ESCAPE, open);
    EXPECT_TRUE(shown);
    ws.RunUntilIdle();
    return ran;
  }
};

TEST_F(StocktakeWindowTest, CommitSelectionJournalsTheHighlightedCountsAndKeepsTheStocktakeOpen) {
  CProductList* items = StartStocktake();
  ASSERT_NE(items, nullptr);
  ASSERT_TRUE(gGlobal->Boolean(kBooleanStocktakeModeActive));
  CRecordList& list = *items->frameOwner->list;
  ASSERT_GE(list.Rows(), 3);
  const std::string up = CodeAt(*items, 0), down = CodeAt(*items, 1), other = CodeAt(*items, 2);
  const double upBefore = OnHand(up), downBefore = OnHand(down), otherBefore = OnHand(other);
  Count(up, 2);
  Count(down, -3);
  Count(other, 5);  // counted but not highlighted: not committed
  list.selection.SelectNone();
  list.selection.Set().Select(0);
  list.selection.Set().Select(1);
  bartender->UpdateMenus();
  EXPECT_TRUE(bartender->IsMenuCommandEnabled(kCommitSelectionCommand));

  // Cancel makes nothing.
  Commit("5200", false, [&] { return items->CommitHighlighted(); });
  EXPECT_EQ(Journals("Stocktake (increases)") + Journals("Stocktake (decreases)"), 0);

  Commit("5200", true, [&] { return items->CommitHighlighted(); });
  EXPECT_EQ(Journals("Stocktake (increases)"), 1);
  EXPECT_EQ(Journals("Stocktake (decreases)"), 1);
  EXPECT_NEAR(OnHand(up), upBefore + 2, 1e-9);
  EXPECT_NEAR(OnHand(down), downBefore - 3, 1e-9);
  EXPECT_NEAR(OnHand(other), otherBefore, 1e-9);
  EXPECT_TRUE(gGlobal->Boolean(kBooleanStocktakeModeActive));
  EXPECT_EQ(gGlobal->Text("preferredStocktake"), "5200") << "remembered for next time";
  ExpectHealthy();

  // Finish Stocktake commits what is left and ends the stocktake.
  Commit("5200", true, [] { return DispatchAppCommand(2042).ran; });
  EXPECT_EQ(Journals("Stocktake (increases)"), 2);
  EXPECT_NEAR(OnHand(other), otherBefore + 5, 1e-9);
  EXPECT_NEAR(OnHand(up), upBefore + 2, 1e-9) << "committed once only";
  EXPECT_FALSE(gGlobal->Boolean(kBooleanStocktakeModeActive));
  ExpectHealthy();
}

TEST_F(StocktakeWindowTest, FinishingWithNothingCountedMakesNoJournal) {
  ASSERT_NE(StartStocktake(), nullptr);
  Commit("5200", true, [] {
    const AppCommandOutcome outcome = DispatchAppCommand(2042);
    EXPECT_TRUE(outcome.ran) << outcome.refused << outcome.missingWindow;
    return outcome.ran;
  });
  EXPECT_TRUE(AlertShown("No journals created"));
  EXPECT_EQ(Journals("Stocktake (increases)") + Journals("Stocktake (decreases)"), 0);
  EXPECT_FALSE(gGlobal->Boolean(kBooleanStocktakeModeActive));
  ExpectHealthy();
}

TEST_F(StocktakeWindowTest, TheWindowLooksAsBefore) {
  ASSERT_NE(StartStocktake(), nullptr);
  gGlobal->SetLong(kLongLastStocktake, std::int32_t(3821126400u + 9 * 3600));  // 31/1/25 9:00
  bool shown = false;
  RunAnswering<CStocktake>(
      [&](CStocktake& form) {
        Type(form, E_ADJAC, "5200");
        ws.RunUntilIdle();
        ImageSurface* picture = ws.GetWindowImage(form.window->hwnd);
        ASSERT_NE(picture, nullptr);
        ExpectGolden(*picture, "commit_stocktake", "app");
        shown = true;
      },
      VK_ESCAPE, [] { return DispatchAppCommand(2042).ran; });
  EXPECT_TRUE(shown);
}

TEST_F(StocktakeWindowTest, CommitSelectionNeedsAStocktakeInTheStocktakeView) {
  CProductList* items = StartStocktake();
  ASSERT_NE(items, nullptr);
  items->frameOwner->list->selection.Set().Select(0);
  items->SelectTab(kProductsView);
  items->frameOwner->list->selection.Set().Select(0);
  bartender->UpdateMenus();
  EXPECT_FALSE(bartender->IsMenuCommandEnabled(kCommitSelectionCommand));
}

// A stocked item with whole units on hand and no serial or batch numbers.
std::string StockedItemWithStock() {
  OwnedRecord item = NewRecordOnSelection(kProductTable);
  item->Selection()->SelectAll();
  for (std::int32_t k = 0; k < item->Selection()->Count(); ++k) {
    if (!item->LoadAt(k)) continue;
    const std::uint32_t flags = RawField32(*item, ProductFields::Flags);
    if ((flags & 0x8) && !(flags & 0x3000000) && item->GetNumber(ProductFields::StockOnHand) >= 1)
      return item->GetFieldString(ProductFields::Code);
  }
  return {};
}

TEST_F(StocktakeWindowTest, AnItemThatStopsBeingStockedLeavesInventoryOnlyWhenConfirmed) {
  const std::string code = StockedItemWithStock();
  ASSERT_FALSE(code.empty());
  const double onHand = OnHand(code);
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
    CProdForm* window = OpenItemWindow(ByText(kProductTable, ProductFields::Code, code));
    ws.RunUntilIdle();
    ASSERT_NE(window, nullptr);
    const std::int16_t stock = window->N("C_STOCK");
    std::string message;
    bool dateShown = true;
    // Commit or Escape answers the window; no key is left over for the item window, which
    // has the keys again once the window has gone.
    WhenFormOpens(kStocktakeForm, 3, [&](CForm& opened) {
      auto& form = static_cast<CStocktake&>(opened);
      message = form.GetTextString(T_MESSAGE, 255);
      dateShown = form.GetPane(T_DATE)->shown;
      Type(form, E_ADJAC, "5200");
      if (confirm) form.DoCommand(std::int32_t(B_OK | kItemHitBit));
      else host.Key(VK_ESCAPE, VK_ESCAPE, 0);
    });
    window->SetChecked(stock, false);
    Hit(*window, stock);
    ws.RunUntilIdle();
    EXPECT_EQ(message.rfind("A journal entry will be made to remove this item from inventory\rNumber of items to remove: ", 0),
              0u)
        << message;
    EXPECT_FALSE(dateShown);
    EXPECT_EQ(window->IsSet(stock), !confirm) << "a refused adjustment keeps the item stocked";
    Hit(*window, window->N("B_OK"));
    ws.RunUntilIdle();
    const std::uint32_t flags = RawField32(*posting_books::FindByText(kProductTable, ProductFields::Code, code),
                                           ProductFields::Flags);
    EXPECT_EQ((flags & 0x8) == 0, confirm);
    EXPECT_NEAR(OnHand(code), confirm ? 0 : onHand, 1e-6);
    EXPECT_EQ(Journals("Stop inventory"), confirm ? 1 : 0);
    ExpectHealthy();
  }
}

}  // namespace
