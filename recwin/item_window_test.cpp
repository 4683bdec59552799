// The item window on the headless host over the sample: a new stocked item entered and
// saved with its bill of materials, the refusals of the save (a code in use, an item coded
// JOB_MISC that is stocked, an account that names no ledger), an existing item's changed
// code carried into its detail lines when the user asks, the fields an ordinary write
// skips, the stocking and class rules, the build-quantity rounding, the Selling Info tab's
// levels and breaks, and the stock by location. After every change the books stay sound.
#include "recwin/item_window.h"

#include <gtest/gtest.h>

#include <cmath>

#include "books/item_stock.h"
#include "controls/picture.h"
#include "controls/popup.h"
#include "documents/global.h"
#include "documents/record_pictures.h"
#include "foundation/num_formatter.h"
#include "dialogs/code_field_state.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "recwin/bom_grid.h"
#include "recwin/inventory_list_pane.h"
#include "dialogs/recwin_test_books.h"
#include "storage/x_data_file.h"
#include "ui/framework/ad_hoc_text.h"
#include "ui/framework/application.h"
#include "ui/framework/machine_event.h"
#include "ui/framework/window_factory.h"

namespace {

using posting_records::ShortText;

class ItemWindowTest : public recwin_test::RecordWindowTest {
 protected:
  // A stocked item of the sample with its three accounts: the model of a new one.
  struct Model {
    std::string code, sales, cost, stock;
  };
  static Model StockedItem() {
    OwnedRecord item = NewRecordOnSelection(kProductTable);
    item->Selection()->SelectAll();
    for (std::int32_t i = 0; i < item->Selection()->Count(); ++i) {
      if (!item->LoadAt(i)) continue;
      const std::uint32_t flags = RawField32(*item, ProductFields::Flags);
      Model model{ShortText(*item, ProductFields::Code), ShortText(*item, ProductFields::SalesAcct),
                  ShortText(*item, ProductFields::COGAcct), ShortText(*item, ProductFields::StockAcct)};
      if ((flags & kProductStocked) && !(flags & kProductTracked) && !model.sales.empty() && !model.cost.empty() &&
          !model.stock.empty() && model.sales.find('@') == std::string::npos)
        return model;
    }
    return {};
  }
  // The number of detail lines that name the item code.
  static std::int32_t LinesOf(const std::string& code) {
    OwnedRecord line = NewRecordOnSelection(kDetailTable);
    return posting_records::SelectText(*line, DetailFields::StockCode, code);
  }
  // The sample's item with the most detail lines, and their number.
  static std::string BusiestItem(std::int32_t& most) {
    std::string code;
    most = 0;
    for (const std::string& candidate : Texts(kProductTable, ProductFields::Code))
      if (const std::int32_t n = LinesOf(candidate); n > most) most = n, code = candidate;
    return code;
  }
  CProdForm* Open(CSelection* selection) {
    CProdForm* window = OpenItemWindow(selection);
    ws.RunUntilIdle();
    return window;
  }
  CProdForm* OpenNew() { return Open(NewSelection(kProductTable)); }
  static bool On(CProdForm& w, const char* name) { return w.IsSet(w.N(name)); }
  // A figure a label shows, read as the program reads typed numbers.
  static double Figure(CProdForm& w, const char* name) {
    Str255 text = {0};
    StringToPStr(w.GetTextString(w.N(name)), text);
    return CNumFormatter::ParseNumber(11, text);
  }
  static bool Enabled(CProdForm& w, const char* name) { return w.GetPane(w.N(name))->active; }
  static bool Shown(CProdForm& w, const char* name) { return w.GetPane(w.N(name))->shown; }
  static void Set(CProdForm& w, const char* name, const std::string& text) { Type(w, w.N(name), text); }
  static void Leave(CProdForm& w, const char* name) {
    w.DoCommand(std::int32_t(kItemHitBit | kLeaveFieldBits | std::uint32_t(w.N(name))));
  }
  static void Click(CProdForm& w, const char* name, bool on) {
    w.SetChecked(w.N(name), on);
    Hit(w, w.N(name));
  }
  static void Tab(CProdForm& w, std::int16_t tab) {
    w.SetControlValue(w.N("L_TABPANE"), tab);
    Hit(w, w.N("L_TABPANE"));
  }
  // A new stocked item with the model's accounts, not yet saved.
  CProdForm* EnterStockedItem(const std::string& code, const Model& model) {
    CProdForm* window = OpenNew();
    Set(*window, "E_CODE", code);
    Set(*window, "E_NAME", "Window test item");
    Click(*window, "C_SELL", true);
    Click(*window, "C_BUY", true);
    Click(*window, "C_STOCK", true);
    Set(*window, "E_SALESACCT", model.sales);
    Leave(*window, "E_SALESACCT");
    Set(*window, "E_PURCHACCT", model.cost);
    Leave(*window, "E_PURCHACCT");
    Set(*window, "E_ASSETACCT", model.stock);
    Leave(*window, "E_ASSETACCT");
    return window;
  }
};

TEST_F(ItemWindowTest, TheFactoryMakesTheItemWindowForKind9) {
  CBureaucrat* made = new_by_enum(9);
  EXPECT_NE(dynamic_cast<CProdForm*>(made), nullptr);
  if (made) made->Dispose();
}

TEST_F(ItemWindowTest, ANewStockedItemIsSavedWithItsPartsAndTheBooksStaySound) {
  const Model model = StockedItem();
  ASSERT_FALSE(model.code.empty()) << "the sample has no stocked item";
  CProdForm* window = EnterStockedItem("WT-KIT", model);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetPopupItem(window->N("M_CLASS")), 1);
  EXPECT_FALSE(Enabled(*window, "M_CLASS"));  // stocked: a Product
  Set(*window, "E_SELLPRICEA", "25");
  Set(*window, "E_BUYPRICE", "10");
  EXPECT_TRUE(Enabled(*window, "B_OK"));

  // The bill: the model item twice, a line left empty, then the item itself refused.
  Click(*window, "C_MAKE", true);
  Tab(*window, 7);
  CProdBuildList& parts = *window->PartsGrid();
  Hit(*window, window->N("B_ADD"));
  ASSERT_EQ(parts.rowCount, 1);
  ASSERT_NE(parts.editor, nullptr);  // on the new line's part code
  parts.editor->SetText(model.code);
  ASSERT_TRUE(parts.CommitCell());
  parts.SetText(0, 1, "2");
  Hit(*window, window->N("B_ADD"));
  ASSERT_NE(parts.editor, nullptr);
  for (const char* refused : {"WT-KIT", "NO SUCH ITEM"}) {
    parts.editor->SetText(refused);
    EXPECT_FALSE(parts.CommitCell()) << refused;  // the editor stays on the code
  }
  // Tab in the editor with a refused code: the editor stays open, not queued for release.
  CAdHocText* editor = parts.editor;
  editor->DoKeyDown(9, CMachineEvent{});
  EXPECT_EQ(parts.editor, editor);
  EXPECT_EQ(editor->releaseChore, nullptr);
  ASSERT_NE(gApplication, nullptr);
  gApplication->RunChores();  // the refusal's alert waits for the main loop
  EXPECT_TRUE(AlertShown("Cannot build a product using itself as a part"));
  parts.editor->SetText("");
  EXPECT_TRUE(parts.CommitCell());
  ASSERT_EQ(parts.rowCount, 2);
  Hit(*window, window->N("L_LIST"));
  double cost = 0, sell = 0, replace = 0;
  parts.Totals(cost, sell, replace);
  Owned<CRecord> part = posting_books::FindByText(kProductTable, ProductFields::Code, model.code);
  EXPECT_NEAR(cost, static_cast<CProduct&>(*part).GetUnitCost() * 2, 0.01);  // the empty line adds nothing
  EXPECT_NE(parts.GetText(0, 2), "");  // the part's name

  Hit(*window, window->N("B_OK"));
  ws.RunUntilIdle();  // the closed window's leftovers (the cell editor's release) run
  EXPECT_EQ(TextOf(kProductTable, ProductFields::Code, "WT-KIT", ProductFields::Description), "Window test item");
  EXPECT_EQ(TextOf(kProductTable, ProductFields::Code, "WT-KIT", ProductFields::StockAcct), model.stock);
  Owned<CRecord> saved = posting_books::FindByText(kProductTable, ProductFields::Code, "WT-KIT");
  ASSERT_EQ(saved->Selection()->Count(), 1);
  const std::uint32_t flags = RawField32(*saved, ProductFields::Flags);
  EXPECT_TRUE(flags & kProductStocked);
  EXPECT_TRUE(flags & (1u << 10));  // manufactured
  EXPECT_NEAR(saved->GetNumber(ProductFields::SellPrice), 25, 1e-9);
  // The empty line is dropped; the part line is stored with its quantity.
  const auto lines = ReadBillOfMaterials(RawField32(*saved, ProductFields::SequenceNumber));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->GetText(0), model.code);
  EXPECT_NEAR(static_cast<CBomLine&>(*lines[0]).qty, 2, 1e-9);
  // The document remembers the accounts of the new item.
  EXPECT_EQ(gGlobal->Text("defaultProductStock"), model.stock);
  ExpectHealthy();
}

TEST_F(ItemWindowTest, ANewItemTakesTheCodeACodeFieldOffered) {
  CodeFields().newProductCode = "WT-OFFERED-WITH-A-CODE-LONGER-THAN-31";
  auto* window = new CProdForm;
  ASSERT_TRUE(window->InitForm(kItemForm, nullptr, nullptr));  // as a code field opens it
  ws.RunUntilIdle();
  EXPECT_EQ(window->GetTextString(window->N("E_CODE")), "WT-OFFERED-WITH-A-CODE-LONGER-T");
  EXPECT_FALSE(Enabled(*window, "B_NEXT"));
  EXPECT_EQ(window->defaultItem, window->N("B_OK"));
  Set(*window, "E_CODE", "WT-OFFERED");
  Hit(*window, window->N("B_OK"));  // OK hands the code back to the field
  EXPECT_EQ(CodeFields().newProductCode, "WT-OFFERED");
  EXPECT_TRUE(Exists(kProductTable, ProductFields::Code, "WT-OFFERED"));
  CodeFields().newProductCode.clear();
}

TEST_F(ItemWindowTest, RefusalsOfTheSave) {
  const Model model = StockedItem();
  ASSERT_FALSE(model.code.empty());
  // A code another item has: alert 6 on leaving the field, OK disabled.
  CProdForm* window = EnterStockedItem(model.code, model);
  EXPECT_FALSE(window->ValidateField(window->N("E_CODE")));
  EXPECT_TRUE(AlertShown(model.code));
  EXPECT_FALSE(Enabled(*window, "B_OK"));
  // An account that names no ledger keeps OK disabled; a good one enables it again.
  Set(*window, "E_CODE", "WT-OTHER");
  Leave(*window, "E_CODE");
  EXPECT_TRUE(Enabled(*window, "B_OK"));
  Set(*window, "E_SALESACCT", "ZZZZZZ");
  EXPECT_FALSE(Enabled(*window, "B_OK"));
  // A code typed with "@" keeps the part before it.
  Set(*window, "E_SALESACCT", model.sales + "@more");
  Leave(*window, "E_SALESACCT");
  EXPECT_EQ(window->GetTextString(window->N("E_SALESACCT")), model.sales);
  EXPECT_TRUE(Enabled(*window, "B_OK"));
  window->CancelAndClose();
  EXPECT_FALSE(Exists(kProductTable, ProductFields::Code, "WT-OTHER"));

  // JOB_MISC may not be stocked: the box is unavailable, and OK while it is on.
  CProdForm* misc = Exists(kProductTable, ProductFields::Code, "JOB_MISC")
                        ? Open(ByText(kProductTable, ProductFields::Code, "JOB_MISC"))
                        : OpenNew();
  Set(*misc, "E_CODE", "JOB_MISC");
  Leave(*misc, "E_CODE");
  EXPECT_FALSE(Enabled(*misc, "C_STOCK"));
  misc->SetChecked(misc->N("C_STOCK"), true);
  Hit(*misc, misc->N("E_CODE"));
  EXPECT_FALSE(Enabled(*misc, "B_OK"));
  misc->CancelAndClose();
}

TEST_F(ItemWindowTest, AChangedCodeReachesTheDetailLinesOnlyWhenAsked) {
  std::int32_t most = 0;
  std::string code = BusiestItem(most);
  ASSERT_GT(most, 0);
  gGlobal->SetBoolean(kBooleanCarryItemCodeChanges, true);

  for (int answer : {2, 1}) {  // "Don't change", then "Change codes"
    const std::string renamed = answer == 1 ? "WT-RENAMED" : "WT-KEPT";
    CProdForm* window = Open(ByText(kProductTable, ProductFields::Code, code));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetTextString(window->N("E_CODE")), code);
    Set(*window, "E_CODE", renamed);
    TheHeadlessUIPort().QueueAnswer(answer);
    Hit(*window, window->N("B_OK"));
    EXPECT_TRUE(AlertShown("Change product code in existing transactions?"));
    EXPECT_TRUE(Exists(kProductTable, ProductFields::Code, renamed));
    if (answer == 2) {
      EXPECT_EQ(LinesOf(code), most);
      code = renamed;  // the item's code now; its lines still name the first code
      EXPECT_EQ(LinesOf(renamed), 0);
    } else {
      EXPECT_EQ(LinesOf(renamed), 0);  // the lines named the first code, not WT-KEPT
    }
    TheHeadlessUIPort().Reset();
  }
  ExpectHealthy();
}

TEST_F(ItemWindowTest, APictureIsStoredUnderTheCodeFollowsARenameAndIsDeleted) {
  static const char kPixel[] = "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02\x00\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x00\x03\x01\x01\x00\xc9\xfe\x92\xef\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
  InstallPictureItems();  // as the program's frame does
  const Model model = StockedItem();
  CFileSpec found;
  CProdForm* window = Open(ByText(kProductTable, ProductFields::Code, model.code));
  auto* picture = dynamic_cast<CDraggablePicture*>(window->GetPane(window->N("L_PICTURE")));
  ASSERT_NE(picture, nullptr);
  picture->SetPictureHandle(std::string(kPixel, sizeof kPixel - 1));
  Hit(*window, window->N("L_PICTURE"));
  EXPECT_TRUE(Enabled(*window, "B_DELETEPIC"));
  Hit(*window, window->N("B_OK"));
  if (!FindPictureFile(model.code, found)) GTEST_SKIP() << "the sample has no pictures folder";

  // Renamed: the picture is stored again under the new code.
  window = Open(ByText(kProductTable, ProductFields::Code, model.code));
  EXPECT_TRUE(Enabled(*window, "B_DELETEPIC"));  // loaded from the folder
  Set(*window, "E_CODE", "WT-PICTURED");
  Hit(*window, window->N("B_OK"));
  EXPECT_TRUE(FindPictureFile("WT-PICTURED", found));

  // Deleted and saved: no file of the code is left.
  window = Open(ByText(kProductTable, ProductFields::Code, "WT-PICTURED"));
  Hit(*window, window->N("B_DELETEPIC"));
  EXPECT_FALSE(Enabled(*window, "B_DELETEPIC"));
  Hit(*window, window->N("B_OK"));
  EXPECT_FALSE(FindPictureFile("WT-PICTURED", found));
}

TEST_F(ItemWindowTest, SavingAnExistingItemWritesTheMaintainedFields) {
  const Model model = StockedItem();
  CProdForm* window = Open(ByText(kProductTable, ProductFields::Code, model.code));
  ASSERT_NE(window, nullptr);
  Set(*window, "E_STANDARDCOST", "17.25");
  const double buyPrice = window->GetFloat(window->N("E_BUYPRICE"));  // the standard cost drives it
  EXPECT_GT(buyPrice, 0);
  Hit(*window, window->N("B_OK"));
  Owned<CRecord> saved = posting_books::FindByText(kProductTable, ProductFields::Code, model.code);
  EXPECT_NEAR(saved->GetNumber(ProductFields::CostPrice), 17.25, 1e-6);
  EXPECT_NEAR(saved->GetNumber(ProductFields::BuyPrice), buyPrice, 1e-6);
  ExpectHealthy();
}

TEST_F(ItemWindowTest, CategoryFieldsFollowTheDocumentsRule) {
  // Category 1 must be ABCD; a field that has no rule takes anything.
  Str255 rule = {0};
  StringToPStr("Expr:_value = \"ABCD\";Give ABCD", rule);
  CurrentDocumentFile->PutPStringResource(MakeFourCharCode("vali"), 2010, rule);
  CProdForm* window = OpenNew();
  Set(*window, "E_CAT1", "ABC");
  EXPECT_FALSE(window->ValidateField(window->N("E_CAT1")));
  Set(*window, "E_CAT1", "ABCD");
  EXPECT_TRUE(window->ValidateField(window->N("E_CAT1")));
  Set(*window, "E_CAT2", "anything at all");
  EXPECT_TRUE(window->ValidateField(window->N("E_CAT2")));
  window->CancelAndClose();
}

TEST_F(ItemWindowTest, ClassAndStockingRules) {
  CProdForm* window = OpenNew();
  Set(*window, "E_CODE", "WT-SHIP");
  Click(*window, "C_SELL", true);
  // Shipping: every price mode Tax Excl and fixed; stocking off and unavailable.
  window->SetPopupItem(window->N("M_MODEA"), 2);
  window->SetPopupItem(window->N("M_CLASS"), 4);
  Hit(*window, window->N("M_CLASS"));
  EXPECT_EQ(window->GetPopupItem(window->N("M_MODEA")), 1);
  EXPECT_FALSE(Enabled(*window, "M_MODEA"));
  EXPECT_FALSE(Enabled(*window, "C_STOCK"));
  // Neither bought nor stocked: the cost account lives on the Costing tab.
  EXPECT_FALSE(Enabled(*window, "E_PURCHACCT"));
  EXPECT_TRUE(Enabled(*window, "E_PURCHACCT2"));
  // Back to Product and stocked: the stock items and the class popup follow.
  window->SetPopupItem(window->N("M_CLASS"), 1);
  Hit(*window, window->N("M_CLASS"));
  Click(*window, "C_STOCK", true);
  EXPECT_FALSE(Enabled(*window, "M_CLASS"));
  EXPECT_TRUE(Enabled(*window, "C_MAKE"));
  EXPECT_TRUE(Enabled(*window, "E_PURCHACCT"));
  EXPECT_EQ(window->GetTextString(window->N("T_EXPENSEHEAD")), "Cost-of-Goods Expense Acct:");
  Click(*window, "C_STOCK", false);
  EXPECT_FALSE(Enabled(*window, "C_MAKE"));
  EXPECT_EQ(window->GetTextString(window->N("T_EXPENSEHEAD")), "Expense Account when buying:");
  window->CancelAndClose();
}

TEST_F(ItemWindowTest, BuildQuantitiesRoundToTheMinimumWithAutoBuild) {
  struct Case {
    double minimum, normal, rounded;
  } cases[] = {{5, 7, 5}, {5, 8, 10}, {0.5, 1.2, 1.0}};
  CProdForm* window = OpenNew();
  Click(*window, "C_STOCK", true);
  Click(*window, "C_MAKE", true);
  Click(*window, "C_AUTO", true);
  for (const Case& c : cases) {
    window->SetFloat(window->N("E_MINQTY"), c.minimum);
    window->SetFloat(window->N("E_QTY_BOM"), c.normal);
    Leave(*window, "E_QTY_BOM");
    EXPECT_NEAR(window->GetFloat(window->N("E_QTY_BOM")), c.rounded, 1e-9) << c.normal;
    EXPECT_NEAR(window->GetFloat(window->N("E_QTY_BUY")), c.rounded, 1e-9) << c.normal;
  }
  // A conversion of 0 becomes 1 and the order quantities follow it.
  Set(*window, "E_UCONVERT", "12");
  EXPECT_NEAR(window->GetFloat(window->N("E_QTY_INV")), 12, 1e-9);
  window->SetFloat(window->N("E_UCONVERT"), 0);
  Leave(*window, "E_UCONVERT");
  EXPECT_NEAR(window->GetFloat(window->N("E_UCONVERT")), 1, 1e-9);
  window->CancelAndClose();
}

TEST_F(ItemWindowTest, TheSellingTabShowsLevelsAndBreaksAsSwitched) {
  CProdForm* window = OpenNew();
  Click(*window, "C_SELL", true);
  Tab(*window, 3);
  EXPECT_TRUE(Shown(*window, "E_SELLPRICEA"));
  EXPECT_FALSE(Shown(*window, "E_SELLPRICEB"));
  EXPECT_FALSE(Shown(*window, "E_BUYPRICE"));  // another tab's item
  Click(*window, "C_MULTPRICE", true);
  EXPECT_TRUE(Shown(*window, "E_SELLPRICEF"));
  Click(*window, "C_BREAKS", true);
  EXPECT_TRUE(Shown(*window, "E_BREAK1"));
  EXPECT_FALSE(Shown(*window, "E_BREAK2"));
  Set(*window, "E_BREAK1", "10");
  EXPECT_TRUE(Shown(*window, "E_BREAK2"));
  EXPECT_TRUE(Shown(*window, "E_SELLPRICEA1"));
  EXPECT_TRUE(Shown(*window, "E_SELLPRICEB1"));
  EXPECT_FALSE(Shown(*window, "E_SELLPRICEA2"));
  // Level D in Cost Plus: its percentage label reads markup.
  window->SetPopupItem(window->N("M_MODED"), 3);
  Hit(*window, window->N("M_MODED"));
  EXPECT_TRUE(Shown(*window, "T_CPPERCD"));
  EXPECT_EQ(window->GetTextString(window->N("T_CPPERCD")), "% markup");
  // Breaks off: the quantities are stored as 0 and "Additional units only" goes off.
  Click(*window, "C_BREAKADD", true);
  Click(*window, "C_BREAKS", false);
  EXPECT_FALSE(On(*window, "C_BREAKADD"));
  EXPECT_FALSE(Shown(*window, "E_BREAK1"));
  window->CancelAndClose();
}

TEST_F(ItemWindowTest, TheHistoryTabListsTheItemsLinesAndItsStockFigures) {
  std::int32_t most = 0;
  std::string code = BusiestItem(most);
  ASSERT_GT(most, 0);
  CProdForm* window = Open(ByText(kProductTable, ProductFields::Code, code));
  Tab(*window, 5);
  EXPECT_GT(window->HistoryGrid()->rowCount, 0);
  EXPECT_LE(window->HistoryGrid()->rowCount, most);
  EXPECT_FALSE(window->OpenHighlightedTransaction());  // nothing highlighted
  Owned<CRecord> item = posting_books::FindByText(kProductTable, ProductFields::Code, code);
  const double onHand = item->GetNumber(ProductFields::StockOnHand);
  EXPECT_NEAR(Figure(*window, "T_PENSOH"), onHand, 0.005);
  window->SelectRadio(window->N("R_PENDING"));
  Hit(*window, window->N("R_PENDING"));
  EXPECT_TRUE(Shown(*window, "C_CALC"));
  EXPECT_TRUE(Shown(*window, "T_EFFECTIVE"));
  const double effective =
      onHand - Figure(*window, "T_COMMITTED") + Figure(*window, "T_ORDERED") + Figure(*window, "T_XFER");
  EXPECT_NEAR(Figure(*window, "T_EFFECTIVE"), effective, 0.005);
  window->CancelAndClose();
}

TEST_F(ItemWindowTest, StockByLocationAgreesWithTheItemsStock) {
  // Every item of the sample: the rows add up to its stock on hand, and with locations in
  // use each location's row is the stock the item reports there.
  OwnedRecord item = NewRecordOnSelection(kProductTable);
  item->Selection()->SelectAll();
  int withInventory = 0;
  for (std::int32_t i = 0; i < item->Selection()->Count(); ++i) {
    ASSERT_TRUE(item->LoadAt(i));
    CProduct& product = static_cast<CProduct&>(*item);
    const CSerialLocationList list = StockByLocation(product);
    double sum = 0;
    for (const CLocationRow& row : list.rows) sum += row.total;
    EXPECT_NEAR(sum, product.GetNumber(ProductFields::StockOnHand), 1e-6) << ShortText(product, ProductFields::Code);
    if (list.rows.size() > 1) ++withInventory;
    if (ProductServices().StockLocationsInUse())
      for (const CLocationRow& row : list.rows) {
        Str255 location = {0};
        StringToPStr(row.key, location);
        EXPECT_NEAR(row.total, product.StockForLocation(location), 1e-6) << row.key;
      }
  }
  RecordProperty("items_with_inventory_records", withInventory);
}

// A serial-tracked item's units on the Inventory tab: the list the factory makes for type
// 43, with the counts only while a stocktake runs; a unit counts 0 or 1, and a count stored
// reaches its record and the item's own count.
TEST_F(ItemWindowTest, TheSerialListTakesWholeUnitCountsDuringAStocktake) {
  RegisterWindowType(kInventoryListPaneType, []() -> CBureaucrat* { return new CInventoryListPane; });
  const Model model = StockedItem();
  ASSERT_FALSE(model.code.empty());
  OwnedRecord item = NewRecordOnSelection(kProductTable);
  item->Clear();
  item->SetTextFromString(ProductFields::Code, "WT-SER", 32);
  item->SetTextFromString(ProductFields::StockAcct, model.stock, 16);
  item->SetTextFromString(ProductFields::COGAcct, model.cost, 16);
  SetField32(*item, ProductFields::Flags, kProductStocked | kProductSerialTracked);
  ASSERT_EQ(item->Write(), noErr);
  const std::uint32_t link = static_cast<CProduct&>(*item).InventoryLink();
  for (const char* serial : {"S-1", "S-2"}) {
    OwnedRecord unit = NewRecordOnSelection(kInventoryTable);
    unit->Clear();
    SetField32(*unit, InventoryFields::ProductSeq, link);
    unit->SetTextFromString(InventoryFields::Identifier, serial, 32);
    ASSERT_EQ(unit->Write(), noErr);
  }
  gGlobal->SetBoolean(kBooleanSerialTrackingEnabled, true);

  for (const bool stocktake : {false, true}) {
    SCOPED_TRACE(stocktake ? "during a stocktake" : "no stocktake");
    gGlobal->SetBoolean(kBooleanStocktakeModeActive, stocktake);
    CProdForm* window = Open(ByText(kProductTable, ProductFields::Code, "WT-SER"));
    Tab(*window, 4);
    CInventoryListPane* list = window->SerialList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Rows(), 2);
    EXPECT_EQ(list->CountColumn() >= 0, stocktake) << "the count column shows only in a stocktake";
    if (!stocktake) {
      EXPECT_FALSE(list->BeginCountEdit(0));
      window->CancelAndClose();
      continue;
    }
    ASSERT_TRUE(list->LoadRow(0));
    const std::string counted = ShortText(*list->Record(), InventoryFields::Identifier);
    ASSERT_TRUE(list->BeginCountEdit(0));
    list->Entry()->SetText("2");
    EXPECT_FALSE(list->CommitCountEdit()) << "two of one serial number";
    EXPECT_TRUE(list->Editing());
    list->Entry()->SetText("1");
    EXPECT_TRUE(list->CommitCountEdit());
    EXPECT_FALSE(list->Editing());
    window->CancelAndClose();
    Owned<CRecord> unit = posting_books::FindByText(kInventoryTable, InventoryFields::Identifier, counted);
    ASSERT_TRUE(unit);
    EXPECT_DOUBLE_EQ(unit->GetNumber(InventoryFields::StockTakeNewQty), 1);
    Owned<CRecord> stored = posting_books::FindByText(kProductTable, ProductFields::Code, "WT-SER");
    EXPECT_DOUBLE_EQ(stored->GetNumber(ProductFields::StockTakeNewQty), 1);
  }
  gGlobal->SetBoolean(kBooleanStocktakeModeActive, false);
  gGlobal->SetBoolean(kBooleanSerialTrackingEnabled, false);
}

}  // namespace
