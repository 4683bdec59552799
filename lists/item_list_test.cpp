// The Items window on the headless host over the sample: its views list the items of each
// type with their own column sets and hide stock figures of items that keep none; Reorder
// Products makes one purchase order per supplier for the items below their reorder level,
// with the quantities the sample's stock figures call for, and shows them in the
// Transactions window's Purchase Orders view; the transaction list reorders the items of a
// sales order the same way.
#include "lists/item_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "accounting/order_test_util.h"
#include "accounting/periods.h"
#include "books/item_reorder.h"
#include "controls/form_items.h"
#include "controls/toolbar.h"
#include "documents/global.h"
#include "export/selection_text_export.h"
#include "foundation/int_set.h"
#include "dialogs/export_to_file.h"
#include "dialogs/find_related.h"
#include "lists/item_list_pane.h"
#include "dialogs/list_test_books.h"
#include "dialogs/rec_list.h"
#include "dialogs/sample_window_test_fixture.h"
#include "lists/transaction_list.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/file_test_util.h"
#include "storage/testing/save_prompt_answer.h"
#include "ui/framework/ad_hoc_text.h"
#include "ui/framework/bartender.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

TEST(ReorderQuantityTest, MakesUpTheReorderLevelInBuyingUnits) {
  struct Case {
    std::uint32_t flags;
    double level, stock, normal, factor, expected;
  };
  const Case cases[] = {
      {kItemWeStock, 10, 4, 0, 1, 6},                         // up to the level
      {kItemWeStock, 10, 4, 12, 1, 12},                       // at least the normal order
      {kItemWeStock, 10, 4, 12, 0.5, 6},                      // in buying units
      {kItemWeStock | kItemSerialTracked, 10, 4, 12, 0.5, 12},  // serials ignore the factor
      {kItemWeStock, 10, 10, 12, 1, 0},                       // at the level: none
      {kItemWeStock, 10, 9.999999, 0, 1, 0},                  // at the level to 5 places
      {kItemWeStock, 10, 12, 0, 1, 0},
      {0, 10, -3, 0, 1, 3},                                   // not stocked: only below zero
      {0, 10, 4, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flags << " " << c.level << " " << c.stock << " " << c.normal);
    EXPECT_NEAR(ReorderQuantity(c.flags, c.level, c.stock, c.normal, c.factor), c.expected, 1e-9);
  }
}

class ItemListTest : public list_test::SampleWindowTest {
 protected:
  void SetUp() override {
    SampleWindowTest::SetUp();
    if (HasFatalFailure()) return;
    TheHeadlessUIPort().Reset();
  }
  void TearDown() override {
    TheHeadlessUIPort().Reset();
    SampleWindowTest::TearDown();
  }
  CProductList* Open() {
    EXPECT_TRUE(OpenListWindow(kShowItemsCommand));
    ws.RunUntilIdle();
    return dynamic_cast<CProductList*>(OpenedListWindow(kShowItemsCommand));
  }
  static CRecordList& List(CTabbedFileList& window) { return *window.frameOwner->list; }

  // Each stocked, bought item's effective stock as the engine figures it, by code.
  static std::map<std::string, double> Expected() {
    std::map<std::string, double> wanted;
    OwnedRecord all = list_test::SampleListTest::AllOf(kProductTable);
    auto& item = static_cast<CProduct&>(*all);
    CProduct::EffectiveStockOnHand(nullptr);
    for (std::int32_t i = 0; i < all->Selection()->Count(); ++i) {
      if (!item.LoadAt(i)) continue;
      const std::uint32_t flags = RawField32(item, ProductFields::Flags);
      if (item.GetFieldString(ProductFields::Supplier).empty() || !(flags & kItemWeBuy)) continue;
      const double quantity = ReorderQuantity(flags, item.GetNumber(ProductFields::ReorderLevel),
                                              CProduct::EffectiveStockOnHand(&item),
                                              item.GetNumber(ProductFields::NormalBuildQty),
                                              item.GetNumber(ProductFields::ConversionFactor));
      if (quantity > 0) wanted[item.GetFieldString(ProductFields::Code)] = quantity;
    }
    CProduct::EffectiveStockOnHand(nullptr);
    return wanted;
  }
  // The lines of the purchase orders: item code -> ordered quantity.
  static std::map<std::string, double> OrderedLines(const std::vector<std::int32_t>& orders) {
    std::map<std::string, double> lines;
    for (std::int32_t order : orders)
      for (std::int32_t i = 0; i < order_books::LineCount(order); ++i) {
        Owned<CRecord> line = order_books::Line(order, i);
        lines[line->GetFieldString(DetailFields::StockCode)] += line->GetNumber(DetailFields::OrderQty);
      }
    return lines;
  }

  // Sets an item's reorder level, normal order quantity and usual supplier.
  static void SetItem(const std::string& code, double level, double normal, const std::string& supplier) {
    Owned<CRecord> item = posting_books::FindByText(kProductTable, ProductFields::Code, code);
    ASSERT_EQ(item->Selection()->Count(), 1) << code;
    item->ReadWithLock();
    SetDoubleField(*item, ProductFields::ReorderLevel, level);
    SetDoubleField(*item, ProductFields::NormalBuildQty, normal);
    SetTextField(*item, ProductFields::Supplier, supplier);
    ASSERT_EQ(item->Write(), noErr);
    item->Selection()->UnlockCurrentRecord();
  }
  // Three items of the sample fall below their level: WHD1 (58 on hand) and KIT1 (50 on
  // hand, ordered at least 25 at a time) from Kiwi Metalworks, W250 (224 on hand) from
  // Widget Corp USA.
  static void ThreeItemsBelowTheirLevel() {
    SetItem("WHD1", 100, 0, "KIWIMET");
    SetItem("KIT1", 60, 25, "KIWIMET");
    SetItem("W250", 300, 0, "WIDGETUS");
  }

};

TEST_F(ItemListTest, ViewsListTheItemsOfEachTypeWithTheirColumnSets) {
  CProductList* window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(CurrentItemList(), window);
  struct Case {
    std::int32_t view;
    std::int16_t columnSet;
    const char* type;  // "" any
    const char* newType;
  };
  const Case cases[] = {{kAllItemsView, 965, "", "P"},       {kProductsView, 974, "P", "P"},
                        {kResourcesView, 965, "R", "R"},      {kShipMethodsView, 965, "S", "S"},
                        {kTimeView, 965, "T", "T"},           {kOtherItemsView, 965, "O", "O"},
                        {kStocktakeView, 950, "P", "P"}};
  std::int32_t typed = 0, all = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    window->SelectTab(c.view);
    EXPECT_EQ(window->frameOwner->declarationId, c.columnSet);
    EXPECT_EQ(window->NewItemType(), c.newType);
    CRecordList& list = List(*window);
    for (std::int32_t row = 0; row < list.Rows(); ++row) {
      ASSERT_TRUE(list.LoadRow(row));
      EXPECT_EQ(list.Record()->GetFieldString(ProductFields::Type).rfind(c.type, 0), 0u);
    }
    if (c.view == kAllItemsView) all = list.Rows();
    else if (c.view != kStocktakeView) typed += list.Rows();
  }
  EXPECT_GT(all, 0);
  EXPECT_EQ(typed, all) << "every item is of one of the five types";

  // Stock figures show only for the items that keep them: the fitting service has none.
  window->SelectTab(kAllItemsView);
  CRecordList& list = List(*window);
  std::int16_t stockColumn = -1;
  for (std::size_t c = 0; c < list.columns.columns.size(); ++c)
    if (list.columns.columns[c].field == ProductFields::StockOnHand) stockColumn = static_cast<std::int16_t>(c);
  if (stockColumn >= 0) {
    for (std::int32_t row = 0; row < list.Rows(); ++row) {
      ASSERT_TRUE(list.LoadRow(row));
      const bool stocked = RawField32(*list.Record(), ProductFields::Flags) & kItemWeStock;
      EXPECT_EQ(list.GetText(row, stockColumn).empty(), !stocked) << row;
    }
  }
  window->UpdateMenus();
  EXPECT_EQ(gBartender->GetCmdText(kPrintInvoicesCommand).rfind("Print Product Labels...", 0), 0u);
  // The view is remembered in the document.
  window->SelectTab(kResourcesView);
  window->Close(false);
  EXPECT_EQ(CurrentItemList(), nullptr);
  window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->currentTabCommand, kResourcesView);
}

TEST_F(ItemListTest, ReorderMakesOnePurchaseOrderPerSupplierForTheItemsBelowTheirLevel) {
  // The sample keeps every item above its level: nothing to order.
  EXPECT_TRUE(Expected().empty());
  ThreeItemsBelowTheirLevel();
  const std::map<std::string, double> wanted = Expected();
  EXPECT_EQ(wanted, (std::map<std::string, double>{{"KIT1", 25}, {"W250", 76}, {"WHD1", 42}}));
  CProductList* window = Open();
  ASSERT_NE(window, nullptr);
  window->SelectTab(kAllItemsView);
  CRecordList& list = List(*window);
  list.selection.SelectAll();
  window->UpdateMenus();
  TheHeadlessUIPort().QueueAnswer(1);  // Reorder (some items are not bought)
  window->DoCommand(kReorderProductsCommand);

  // The orders are in the Transactions window's Purchase Orders view.
  CTransList* transactions = CurrentTransactionList();
  ASSERT_NE(transactions, nullptr);
  EXPECT_EQ(transactions->View(), kPurchaseOrdersView);
  CRecordList& orders = *transactions->frameOwner->list;
  std::vector<std::int32_t> made;
  std::map<std::string, int> suppliers;
  for (std::int32_t row = 0; row < orders.Rows(); ++row) {
    ASSERT_TRUE(orders.LoadRow(row));
    CRecord& order = *orders.Record();
    made.push_back(static_cast<std::int32_t>(order.Selection()->CurrentSequenceNumber()));
    EXPECT_EQ(order.GetFieldString(TransactionFields::Type), "POI");
    EXPECT_EQ(order.GetFieldString(TransactionFields::Status), "");
    ++suppliers[order.GetFieldString(TransactionFields::NameCode)];
  }
  ASSERT_FALSE(made.empty());
  for (const auto& [supplier, count] : suppliers) EXPECT_EQ(count, 1) << supplier;
  EXPECT_EQ(OrderedLines(made), wanted);
  const std::string summary = std::to_string(wanted.size()) + " product(s) ordered from " +
                              std::to_string(suppliers.size()) + " supplier(s).";
  bool told = false;
  for (const AlertRequest& alert : TheHeadlessUIPort().Alerts()) told = told || alert.message == summary;
  EXPECT_TRUE(told) << summary;

  // Ordered now: a second reorder finds everything on order.
  TheHeadlessUIPort().Reset();
  TheHeadlessUIPort().QueueAnswer(1);
  list.selection.SelectAll();
  window->DoCommand(kReorderProductsCommand);
  bool none = false;
  for (const AlertRequest& alert : TheHeadlessUIPort().Alerts())
    none = none || alert.message == "All selected products are in stock or already on order.";
  EXPECT_TRUE(none);
  EXPECT_EQ(orders.Rows(), static_cast<std::int32_t>(made.size()));
  CPeriods* periods = CPeriods::Installed();
  EXPECT_NEAR(posting_books::TrialBalance(periods->Current()), 0, 0.005);
}

TEST_F(ItemListTest, CountsAreEnteredInPlaceDuringAStocktake) {
  CProductList* window = Open();
  ASSERT_NE(window, nullptr);
  window->SelectTab(kStocktakeView);
  window->SelectTab(kProductsView);
  // The stocktake view over every product (their Hash marks them counted).
  auto& pane = static_cast<CProdListPane&>(List(*window));
  std::int16_t count = -1;
  auto countColumn = [&] {
    count = -1;
    for (std::size_t c = 0; c < pane.columns.columns.size(); ++c)
      if (pane.columns.columns[c].field == ProductFields::StockTakeNewQty) count = static_cast<std::int16_t>(c);
  };
  window->SelectTab(kStocktakeView);
  countColumn();
  ASSERT_GE(count, 0);
  const std::int32_t rows = pane.Rows();
  if (rows < 4) GTEST_SKIP() << "the sample marks fewer than four items for the stocktake";
  // Without a stocktake in progress the cells take nothing.
  EXPECT_FALSE(CProdListPane::CountsMayBeEntered());
  gGlobal->SetBoolean(kBooleanStocktakeModeActive, true);
  ASSERT_TRUE(CProdListPane::CountsMayBeEntered());
  auto codeOf = [&](std::int32_t row) {
    EXPECT_TRUE(pane.LoadRow(row));
    return pane.Record()->GetFieldString(ProductFields::Code);
  };
  auto counted = [&](const std::string& code) {
    return posting_books::FindByText(kProductTable, ProductFields::Code, code)->GetNumber(ProductFields::StockTakeNewQty);
  };
  // 12 and Return on row 2: stored, the entry moves to row 3; Up goes back.
  ASSERT_TRUE(pane.BeginStocktakeEdit(count, 2));
  pane.Entry()->SetText("12");
  pane.DoKeyDown('\r', CMachineEvent{});
  EXPECT_NEAR(counted(codeOf(2)), 12, 1e-9);
  EXPECT_EQ(pane.GetText(2, count), "12");
  ASSERT_TRUE(pane.Editing());
  EXPECT_EQ(pane.EditedRow(), 3);
  pane.Entry()->SetText("7");
  pane.DoKeyDown(30, CMachineEvent{});  // up
  EXPECT_NEAR(counted(codeOf(3)), 7, 1e-9);
  EXPECT_EQ(pane.EditedRow(), 2);
  // Escape closes without storing.
  pane.Entry()->SetText("99");
  pane.DoKeyDown(27, CMachineEvent{});
  EXPECT_FALSE(pane.Editing());
  EXPECT_NEAR(counted(codeOf(2)), 12, 1e-9);
  // Return on the last row stores and leaves no entry.
  ASSERT_TRUE(pane.BeginStocktakeEdit(count, rows - 1));
  pane.Entry()->SetText("5");
  pane.DoKeyDown('\r', CMachineEvent{});
  EXPECT_NEAR(counted(codeOf(rows - 1)), 5, 1e-9);
  EXPECT_FALSE(pane.Editing());
  // A serial-tracked item is counted in its item window: no entry opens.
  {
    Owned<CRecord> item = posting_books::FindByText(kProductTable, ProductFields::Code, codeOf(0));
    item->ReadWithLock();
    SetField32(*item, ProductFields::Flags, RawField32(*item, ProductFields::Flags) | kItemSerialTracked);
    ASSERT_EQ(item->Write(), noErr);
    item->Selection()->UnlockCurrentRecord();
  }
  EXPECT_FALSE(pane.BeginStocktakeEdit(count, 0));
  EXPECT_FALSE(pane.Editing());
  gGlobal->SetBoolean(kBooleanStocktakeModeActive, false);

  // With stock kept by location the count column names its location.
  const bool byLocation = gGlobal->Boolean(kBooleanStockLocationTracking);
  gGlobal->SetBoolean(kBooleanStockLocationTracking, true);
  window->SetCountLocation("SHOP");
  EXPECT_EQ(pane.columns.columns[static_cast<std::size_t>(count)].title.value_or(""), "Counted @ SHOP");
  EXPECT_EQ(pane.countLocation, "SHOP");
  window->SetCountLocation("");
  EXPECT_EQ(pane.columns.columns[static_cast<std::size_t>(count)].title.value_or(""), "Counted @ Default");
  gGlobal->SetBoolean(kBooleanStockLocationTracking, byLocation);
}

// The Stocktake view adds its tools to the list's; its Location menu offers "Default" and
// the locations stock is kept at (the sample lists none but keeps stock at MAIN and SHOP),
// the count location checked, and a choice becomes the count location.
TEST_F(ItemListTest, TheStocktakeViewsLocationMenuChoosesTheCountLocation) {
  constexpr std::int16_t kLocationTool = 15012;
  CProductList* window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->toolbar, nullptr);
  window->SelectTab(kProductsView);
  EXPECT_EQ(window->toolbar->FindToolByItem(kLocationTool), nullptr);
  const std::size_t listTools = window->toolbar->tools.size();
  window->SelectTab(kStocktakeView);
  auto* tool = dynamic_cast<CMenuToolIcon*>(window->toolbar->FindToolByItem(kLocationTool));
  ASSERT_NE(tool, nullptr);
  ASSERT_TRUE(tool->onOpen);
  auto& pane = static_cast<CProdListPane&>(List(*window));
  const struct {
    std::int16_t line;
    const char* location;
  } choices[] = {{3, "MAIN"}, {4, "SHOP"}, {1, ""}};
  std::int16_t checked = 1;
  for (const auto& choice : choices) {
    tool->onOpen(*tool);
    EXPECT_EQ(tool->items, "Default;(-;MAIN;SHOP");
    EXPECT_EQ(tool->checked, checked);
    window->DoCommand(tool->ItemCommand(choice.line));
    EXPECT_EQ(pane.countLocation, choice.location);
    checked = choice.line;
  }
  window->SelectTab(kProductsView);
  EXPECT_EQ(window->toolbar->FindToolByItem(kLocationTool), nullptr);
  EXPECT_EQ(window->toolbar->tools.size(), listTools);
}

TEST_F(ItemListTest, ItemsThatNobodySuppliesAreRefused) {
  CProductList* window = Open();
  ASSERT_NE(window, nullptr);
  window->SelectTab(kShipMethodsView);
  CRecordList& list = List(*window);
  ASSERT_GT(list.Rows(), 0);
  list.selection.SelectAll();
  window->DoCommand(kReorderProductsCommand);
  ASSERT_FALSE(TheHeadlessUIPort().Alerts().empty());
  EXPECT_EQ(TheHeadlessUIPort().Alerts().back().message, "Can't reorder any of these products.");
  EXPECT_EQ(CurrentTransactionList(), nullptr);
}

TEST_F(ItemListTest, TheTransactionListReordersTheItemsOfASalesOrder) {
  CPeriods* periods = CPeriods::Installed();
  ThreeItemsBelowTheirLevel();
  const std::string code = "WHD1";
  const std::int32_t order =
      order_books::AddOrder("SOI", "SO777", "ALPINE", periods->Current(), DateToday(), {{code, 1, 1, 10}});
  ASSERT_TRUE(OpenListWindow(kShowTransactionsCommand));
  ws.RunUntilIdle();
  CTransList* transactions = CurrentTransactionList();
  ASSERT_NE(transactions, nullptr);
  transactions->SwitchView(kSalesOrdersView);
  CRecordList& orders = *transactions->frameOwner->list;
  ASSERT_EQ(orders.Rows(), 1);
  orders.selection.Set().Select(0);
  transactions->DoCommand(kReorderProductsCommand);
  // One purchase order for that item, describing the sales order it came from.
  EXPECT_EQ(transactions->View(), kPurchaseOrdersView);
  ASSERT_EQ(orders.Rows(), 1);
  ASSERT_TRUE(orders.LoadRow(0));
  EXPECT_EQ(orders.Record()->GetFieldString(TransactionFields::Description), "SO777");
  const auto made = static_cast<std::int32_t>(orders.Record()->Selection()->CurrentSequenceNumber());
  EXPECT_EQ(order_books::LineCount(made), 1);
  EXPECT_EQ(order_books::Line(made, 0)->GetFieldString(DetailFields::StockCode), code);
  (void)order;
}

// File > Export... writes the highlighted items into the file the user names, or with the
// recipes asked for their recipes: one line per component of a built item, without a header.
TEST_F(ItemListTest, ExportWritesTheHighlightedItemsOrTheirRecipes) {
  CProductList* window = Open();
  ASSERT_NE(window, nullptr);
  window->SelectTab(kProductsView);
  CRecordList& list = List(*window);
  ASSERT_GT(list.Rows(), 2);
  // Every built item and one item without a recipe.
  std::vector<std::string> chosen, others;
  std::int32_t components = 0;
  Owned<CSelection> parts(NewSelection(kBuildTable));
  list.selection.SelectNone();
  for (std::int32_t row = 0; row < list.Rows(); ++row) {
    ASSERT_TRUE(list.LoadRow(row));
    const std::string code = list.Record()->GetFieldString(ProductFields::Code);
    const bool built = RawField32(*list.Record(), ProductFields::Flags) & 0x400;
    if (built || chosen.empty()) {
      list.selection.Set().Select(row);
      chosen.push_back(code);
      if (built && parts->Search(kSearchNew, BuildFields::ProductSeq, kRelationEqual,
                                 static_cast<std::intptr_t>(list.Record()->Selection()->CurrentSequenceNumber())) == noErr)
        components += parts->Count();
    } else {
      others.push_back(code);
    }
  }
  ASSERT_FALSE(others.empty());
  gBartender->UpdateMenus();
  EXPECT_TRUE(IsMenuCommandEnabled(kExportListCommand));
  const std::string folder = MakeScratchFolder();
  save_prompt_test::AnswerSavePrompts();
  auto lines = [](const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> read;
    for (std::string line; std::getline(in, line);) read.push_back(line);
    return read;
  };
  save_prompt_test::Answer() = folder + "/items.txt";
  ASSERT_EQ(window->ExportHighlighted(false), noErr);
  const std::vector<std::string> items = lines(folder + "/items.txt");
  ASSERT_EQ(items.size(), chosen.size() + 1) << "a header and the highlighted items";
  for (const std::string& code : chosen) {
    bool found = false;
    for (const std::string& line : items) found = found || line.find(code) != std::string::npos;
    EXPECT_TRUE(found) << code;
  }
  save_prompt_test::Answer() = folder + "/recipes.txt";
  ASSERT_EQ(window->ExportHighlighted(true), noErr);
  const std::vector<std::string> recipes = lines(folder + "/recipes.txt");
  EXPECT_EQ(recipes.size(), static_cast<std::size_t>(components)) << "a line for each component, no header";
  save_prompt_test::Answer().clear();
  EXPECT_EQ(window->ExportHighlighted(false), kExportStopped);
  SetTextFileDialogs(nullptr);
}

}  // namespace

// Find Related from the Items window offers every path of items (no relation preset): "Usual
// Supplier" opens the Names window with the item's supplier highlighted.
TEST_F(ItemListTest, FindRelatedShowsTheUsualSupplierOfAnItemInTheNamesWindow) {
  CProductList* items = Open();
  ASSERT_NE(items, nullptr);
  CRecordList& list = List(*items);
  std::string supplier;
  for (std::int32_t row = 0; row < list.Rows() && supplier.empty(); ++row) {
    ASSERT_TRUE(list.LoadRow(row));
    supplier = list.Record()->GetFieldString(ProductFields::Supplier);
    if (!supplier.empty()) {
      list.selection.SelectNone();
      list.selection.Set().Select(row);
    }
  }
  ASSERT_FALSE(supplier.empty());
  std::vector<std::string> offered;
  RunAnswering<CJoin>(
      [&](CJoin& join) {
        for (std::size_t i = 0; i < join.offered.size(); ++i) {
          offered.push_back(RelationPathTitle(*join.offered[i]));
          if (offered.back() == "Usual Supplier") join.ClickItem(static_cast<std::int16_t>(i + 1), false);
        }
      },
      VK_RETURN, [&] {
        list.DoCommand(kFindRelatedCommand);
        return true;
      });
  EXPECT_EQ(offered.size(), 9u) << "every path of items";
  CTabbedFileList* names = OpenedListWindow(12514);
  ASSERT_NE(names, nullptr);
  CRecordList& shown = List(*names);
  ASSERT_EQ(shown.selection.Count(), 1);
  ASSERT_TRUE(shown.LoadRow(shown.selection.First()));
  EXPECT_EQ(shown.Record()->GetFieldString(NameFields::Code), supplier);
}
