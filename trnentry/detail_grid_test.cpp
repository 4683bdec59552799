// The detail-line grid's operations over all its lines, in the transaction window on the
// sample: a new department in E_DEPT moves the lines that take theirs from the header to
// the department's ledgers, or, when one line cannot take it, moves none; and lines that are
// swapped, moved, sorted or deleted keep their long descriptions in the string space.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "controls/edit_text.h"
#include "controls/tab_control.h"
#include "documents/global.h"
#include "dialogs/choice_list.h"
#include "dialogs/code_field_check.h"
#include "dialogs/header_edit_list.h"
#include "dialogs/serial_chooser.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/detail.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/string_space.h"
#include "records/transaction.h"
#include "dialogs/field_validation_window.h"
#include "trnentry/transaction_kinds.h"
#include "trnentry/transaction_window_test_fixture.h"
#include "ui/framework/ad_hoc_text.h"
#include "ui/framework/field_validation.h"
#include "ui/framework/item_help.h"
#include "ui/framework/window.h"

namespace {

using Item = CTrnForm::Item;

class DetailGridTest : public TransactionWindowTest {
 protected:
  // Types the department into E_DEPT and leaves it; the field check's answer.
  static bool LeaveDepartment(CTrnForm& w, const std::string& department) {
    w.SetTextString(Item::kDept, department);
    auto* field = dynamic_cast<CXEditText*>(w.GetPane(Item::kDept));
    field->changedSinceEntry = true;
    return w.ValidateField(Item::kDept);
  }
  static std::string Account(CTrnForm& w, std::int32_t row) {
    return posting_records::ShortText(*w.grid->Line(row), DetailFields::Account);
  }
  // Makes the item tracked by serial (or batch) number with stock of each (identifier,
  // location, quantity), and turns the document's tracking on.
  static void Track(const char* code, std::uint32_t how, std::initializer_list<std::tuple<const char*, const char*, double>> stock) {
    gGlobal->SetBoolean(kBooleanSerialTrackingEnabled, true);
    Owned<CRecord> product = posting_books::FindByText(kProductTable, ProductFields::Code, code);
    ASSERT_TRUE(product->LoadWithLock());
    SetField32(*product, ProductFields::Flags, RawField32(*product, ProductFields::Flags) | how);
    ASSERT_EQ(product->Write(), noErr);
    for (const auto& [identifier, location, quantity] : stock) {
      OwnedRecord held = NewRecordOnSelection(kInventoryTable);
      held->Clear();
      SetField32(*held, InventoryFields::ProductSeq, static_cast<CProduct&>(*product).InventoryLink());
      SetTextField(*held, InventoryFields::Location, location);
      SetTextField(*held, InventoryFields::Identifier, identifier);
      SetDoubleField(*held, InventoryFields::Qty, quantity);
      ASSERT_EQ(held->Write(), noErr);
    }
  }
  static constexpr std::uint32_t kBatchTracked = 0x2000000;
  // The string-space overflow of a row's description.
  static std::string Overflow(CStringSpace& space, std::int32_t row) {
    char text[64] = {0};
    std::int32_t length = 0;
    space.GetString(kDetailLinesTable, DetailFields::Description, std::int16_t(row + 1), text, &length, 64);
    return std::string(text, std::size_t(length));
  }
  static std::string Serial(CTrnForm& w, std::int32_t row) {
    return posting_records::ShortText(*w.grid->Line(row), DetailFields::SerialNumber);
  }
  static double Quantity(CTrnForm& w, std::int32_t row) { return w.grid->Line(row)->GetNumber(DetailFields::StockQty); }
  static double Number(CTrnForm& w, std::int32_t row, std::int16_t field) { return w.grid->Line(row)->GetNumber(field); }
  // Changes fields of a stored item (maintained ones too).
  static void ChangeItem(const char* code, const std::function<void(CRecord&)>& change) {
    Owned<CRecord> product = posting_books::FindByText(kProductTable, ProductFields::Code, code);
    product->ReadLocked();
    change(*product);
    product->WriteUnlockAndEnd();
  }
  // A new transaction of the type to the name; by item (tab 2) unless accounts.
  CTrnForm* NewTransaction(std::uint16_t type, const char* name, bool items) {
    CTrnForm* w = OpenNewTransactionWindow(type);
    if (!w) return nullptr;
    ws.RunUntilIdle();
    Type(*w, CTrnForm::kName, name);
    w->SetTextString(CTrnForm::kDept, "RETL");
    if (items && !IsOrderType(type)) ChooseTab(*w, 2);
    return w;
  }
  // The open form of that FORM id in the target's chain; null when there is none.
  static CForm* OpenForm(std::int16_t formID) {
    for (CBureaucrat* b = gGopher; b; b = b->supervisor)
      if (auto* form = dynamic_cast<CForm*>(b); form && form->formID == formID) return form;
    return nullptr;
  }
};

TEST_F(DetailGridTest, ANewDepartmentMovesEveryLineThatTakesItOrNone) {
  CTrnForm* w = NewItemInvoice({{"W100"}, {"W150"}});
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(Account(*w, 0), "4200-RETL");
  // An account line typed by hand keeps its own department.
  Hit(*w, Item::kAdd);
  SetTextField(*w->grid->Line(2), DetailFields::Account, "4300-");
  struct Case {
    const char* typed;
    bool accepted;
    const char* shown;
    const char* account;  // of the item lines after
    const char* alert;
  };
  const Case cases[] = {
      {"whol", true, "WHOL", "4200-WHOL", nullptr},
      {"NONE", false, "NONE", "4200-WHOL",
       "The department “NONE” is not valid for the product “W100” whose sales account is “4200”."},
      {"RETL", true, "RETL", "4200-RETL", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TheHeadlessUIPort().Reset();
    EXPECT_EQ(LeaveDepartment(*w, c.typed), c.accepted);
    EXPECT_EQ(w->GetTextString(Item::kDept), c.shown);
    EXPECT_EQ(Account(*w, 0), c.account);
    EXPECT_EQ(Account(*w, 1), c.account);
    EXPECT_EQ(Account(*w, 2), "4300-");
    if (c.alert) EXPECT_TRUE(AlertShown(c.alert)) << testing::PrintToString(AlertTexts());
    else EXPECT_TRUE(AlertTexts().empty()) << testing::PrintToString(AlertTexts());
  }
  Discard(*w);
}

TEST_F(DetailGridTest, LinesKeepTheirLongDescriptionsWhenSwappedMovedSortedSplitMergedOrDeleted) {
  CTrnForm* w = NewItemInvoice({{"W100", "3"}, {"W150"}, {"W200"}});
  ASSERT_NE(w, nullptr);
  CTransaction& trans = w->Transaction();
  // The string space of a document that keeps one: each line's overflow under its number.
  if (!trans.stringSpace) trans.stringSpace = new CStringSpace;
  CStringSpace& space = *trans.stringSpace;
  const auto put = [&](std::int16_t line, const std::string& text) {
    space.PutString(kDetailLinesTable, DetailFields::Description, line, text.data(), std::int32_t(text.size()));
  };
  const auto overflow = [&](std::int32_t row) { return Overflow(space, row); };
  const auto item = [&](std::int32_t row) { return posting_records::ShortText(*w->grid->Line(row), DetailFields::StockCode); };
  // Each item's overflow names it; after every reordering each line still finds its own.
  const auto expectInStep = [&] {
    for (std::int32_t row = 0; row < w->grid->rowCount; ++row) EXPECT_EQ(overflow(row), "more of " + item(row)) << row;
  };
  put(1, "more of W100");
  put(2, "more of W150");
  put(3, "more of W200");
  w->grid->SwapLines(0, 2);
  EXPECT_EQ(item(0), "W200");
  expectInStep();
  w->grid->MoveLine(1, 3);
  expectInStep();
  TheHeadlessUIPort().QueueAnswer(1);  // "Really sort the detail lines?": Sort
  ASSERT_TRUE(w->grid->SortByColumn(0, kSortAscending));
  expectInStep();
  // A split line's new half takes a copy of its overflow; a merge drops the merged line's.
  std::int32_t split = 0;
  while (item(split) != "W100") ++split;
  ASSERT_EQ(w->SplitLine(split, 1), kLineDone);
  ASSERT_EQ(w->grid->rowCount, 4);
  expectInStep();
  ASSERT_EQ(w->MergeLines(split), kLineDone);
  ASSERT_EQ(w->grid->rowCount, 3);
  expectInStep();
  EXPECT_EQ(overflow(3), "");
  // A deleted line's overflow goes with it; the later lines' are numbered down.
  w->grid->DeleteLine(0);
  EXPECT_EQ(w->grid->rowCount, 2);
  expectInStep();
  EXPECT_EQ(overflow(2), "");
  Discard(*w);
}

TEST_F(DetailGridTest, BackordersParkTheFullyShippedLinesWithTheirDescriptionsUntilAllOrSave) {
  CTrnForm* w = OpenNewTransactionWindow(kTransSO);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  Type(*w, Item::kName, "DELTA");
  w->SetTextString(Item::kDept, "RETL");
  EnterItems(*w, {{"W100", "2"}, {"W150", "2"}, {"W200", "2"}, {"W100", "1"}});
  ASSERT_EQ(w->grid->rowCount, 4);
  CTransaction& trans = w->Transaction();
  if (!trans.stringSpace) trans.stringSpace = new CStringSpace;
  CStringSpace& space = *trans.stringSpace;
  const auto overflow = [&](std::int32_t row) { return Overflow(space, row); };
  const auto shown = [&] {
    std::vector<std::string> rows;
    for (std::int32_t row = 0; row < w->grid->rowCount; ++row)
      rows.push_back(posting_records::ShortText(*w->grid->Line(row), DetailFields::StockCode) + " " + overflow(row));
    return rows;
  };
  for (std::int32_t row = 0; row < 4; ++row) {
    const std::string text = "line " + std::to_string(row + 1);
    space.PutString(kDetailLinesTable, DetailFields::Description, std::int16_t(row + 1), text.data(),
                    std::int32_t(text.size()));
  }
  // Lines 2 and 4 fully shipped before, line 1 in part.
  SetDoubleField(*w->grid->Line(0), DetailFields::PrevShipQty, 1);
  SetDoubleField(*w->grid->Line(1), DetailFields::PrevShipQty, 2);
  SetDoubleField(*w->grid->Line(3), DetailFields::PrevShipQty, 1);
  const std::vector<std::string> all = {"W100 line 1", "W150 line 2", "W200 line 3", "W100 line 4"};
  ChooseTab(*w, 2);
  EXPECT_EQ(shown(), (std::vector<std::string>{"W100 line 1", "W200 line 3"}));
  EXPECT_EQ(overflow(2), "");
  ChooseTab(*w, 1);
  EXPECT_EQ(shown(), all);
  // Saved from the Backorders view: every line is written. (The stand-in string space
  // has no records to write to.)
  trans.stringSpace->Dispose();
  trans.stringSpace = nullptr;
  ChooseTab(*w, 2);
  EXPECT_EQ(w->grid->rowCount, 2);
  Type(*w, Item::kDesc, "Backorders saved whole");
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  Owned<CRecord> stored =
      posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Backorders saved whole");
  ASSERT_EQ(stored->Selection()->Count(), 1) << testing::PrintToString(AlertTexts());
  OwnedRecord line = NewRecordOnSelection(kDetailTable);
  line->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual,
                            std::intptr_t(stored->Selection()->CurrentSequenceNumber()));
  std::vector<std::string> codes;
  for (std::int32_t i = 0; i < line->Selection()->Count(); ++i)
    if (line->LoadAt(i) && !posting_records::ShortText(*line, DetailFields::StockCode).empty())
      codes.push_back(posting_records::ShortText(*line, DetailFields::StockCode));
  EXPECT_EQ(codes, (std::vector<std::string>{"W100", "W150", "W200", "W100"}));
  ExpectHealthy();
}

TEST_F(DetailGridTest, ASerialNumberSoldMustBeInStockAndOnOneLineOnly) {
  Track("W100", kProductSerialTracked, {{"SN1", "MAIN", 1}, {"SN2", "MAIN", 1}});
  CTrnForm* w = NewItemInvoice({{"W100", "2"}});
  ASSERT_NE(w, nullptr);
  const std::int32_t column = w->grid->FieldToColumn(DetailFields::SerialNumber);
  ASSERT_GE(column, 0) << "the Serial/Batch column of a document that tracks them";
  EXPECT_EQ(w->grid->columns[std::size_t(column)].title, "Serial/Batch");
  // A number in stock: the line takes its location and goes out one unit at a time.
  ASSERT_TRUE(Enter(*w, 0, column, "SN1"));
  ASSERT_EQ(w->grid->rowCount, 2);
  EXPECT_EQ(Serial(*w, 0), "SN1");
  EXPECT_EQ(posting_records::ShortText(*w->grid->Line(0), DetailFields::StockLocation), "MAIN");
  EXPECT_EQ(Quantity(*w, 0), 1);
  EXPECT_EQ(Serial(*w, 1), "");
  EXPECT_EQ(Quantity(*w, 1), 1);
  // Taken by the line above, or unknown (the choice offered is cancelled): emptied.
  ASSERT_TRUE(Enter(*w, 1, column, "SN1"));
  EXPECT_EQ(Serial(*w, 1), "");
  bool offered = false;
  WhenFormOpens(kSerialChooserForm, 8, [&offered](CForm& form) {
    offered = true;
    form.DoCommand(std::int32_t(kChoiceCancel | kItemHitBit));
  });
  ASSERT_TRUE(Enter(*w, 1, column, "SN9"));
  EXPECT_TRUE(offered) << "an unknown number offers the item's numbers";
  EXPECT_EQ(Serial(*w, 1), "");
  // A line still without its number is refused when the invoice is posted.
  w->SetChecked(Item::kPost, true);
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  EXPECT_FALSE(w->valid);
  EXPECT_TRUE(AlertShown("Item requires a serial/batch number")) << testing::PrintToString(AlertTexts());
  ASSERT_TRUE(Enter(*w, 1, column, "SN2"));
  EXPECT_EQ(Serial(*w, 1), "SN2");
  TheHeadlessUIPort().Reset();
  Type(*w, Item::kDesc, "Two serial-numbered widgets");
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  Owned<CRecord> stored =
      posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Two serial-numbered widgets");
  ASSERT_EQ(stored->Selection()->Count(), 1) << testing::PrintToString(AlertTexts());
  EXPECT_TRUE(static_cast<CTransaction&>(*stored).IsPosted());
  ExpectHealthy();
}

TEST_F(DetailGridTest, AtInASerialCellChoosesFromTheItemsNumbersInStockAtALocation) {
  Track("W100", kProductSerialTracked, {{"SN1", "MAIN", 1}, {"SN2", "MAIN", 1}, {"SN3", "SHOP", 1}, {"SN0", "SHOP", 0}});
  CTrnForm* w = NewItemInvoice({{"W100"}, {"W100"}, {"W100"}});
  ASSERT_NE(w, nullptr);
  const std::int32_t column = w->grid->FieldToColumn(DetailFields::SerialNumber);
  ASSERT_TRUE(Enter(*w, 0, column, "SN1"));
  EXPECT_EQ(Serial(*w, 0), "SN1");
  // What the window offers at each location, then the row used ("" cancels).
  struct Case {
    std::int16_t location;  // popup entry, 0 as the window opens
    std::vector<std::string> offered;
    std::string used;
  };
  const auto choose = [&](std::int32_t row, const std::string& typed, const std::vector<Case>& steps) {
    std::vector<std::string> title;
    WhenFormOpens(kSerialChooserForm, 8, [&](CForm& form) {
      auto& chooser = dynamic_cast<CSerialChooser&>(form);
      title.push_back(CWindow::GetTitle(chooser.window));
      for (const Case& c : steps) {
        if (c.location) {
          chooser.SetPopupItem(CSerialChooser::kLocation, c.location);
          chooser.ItemHit(CSerialChooser::kLocation);
        }
        std::vector<std::string> offered;
        for (std::int32_t r = 0; r < chooser.RowCount(); ++r) offered.push_back(chooser.RowText(r, 1));
        EXPECT_EQ(offered, c.offered) << "entry " << c.location;
        for (std::int32_t r = 0; r < chooser.RowCount(); ++r)
          if (!c.used.empty() && chooser.RowText(r, 1) == c.used) chooser.HighlightRow(kChoiceList, r);
        if (!c.used.empty()) form.DoCommand(std::int32_t(kChoiceUse | kItemHitBit));  // "-": as highlighted
      }
      if (steps.back().used.empty()) form.DoCommand(std::int32_t(kChoiceCancel | kItemHitBit));
    });
    EXPECT_TRUE(Enter(*w, row, column, typed));
    EXPECT_EQ(title, std::vector<std::string>{"Choose Serial/Batch for W100"});
  };
  // The line has no location: the window opens on Default, which holds none of them; All
  // lists the numbers with stock but not the one the first line takes.
  choose(1, "@", {{0, {}, ""}, {CSerialChooser::kAllLocations, {"SN2", "SN3"}, "SN3"}});
  EXPECT_EQ(Serial(*w, 1), "SN3");
  EXPECT_EQ(posting_records::ShortText(*w->grid->Line(1), DetailFields::StockLocation), "SHOP");
  // Cancelled: the cell is emptied. A typed number with stock at the line's location is
  // taken without the window.
  SetTextField(*w->grid->Line(2), DetailFields::StockLocation, "MAIN");
  choose(2, "S@", {{0, {"SN2"}, ""}});
  EXPECT_EQ(Serial(*w, 2), "");
  ASSERT_TRUE(Enter(*w, 2, column, "SN2@"));
  EXPECT_EQ(Serial(*w, 2), "SN2");
  // The first number that begins with the text typed before "@" is highlighted.
  choose(2, "SN@", {{0, {"SN2"}, "-"}});
  EXPECT_EQ(Serial(*w, 2), "SN2");
  Type(*w, Item::kDesc, "Three chosen serial numbers");
  w->SetChecked(Item::kPost, true);
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  Owned<CRecord> stored =
      posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Three chosen serial numbers");
  ASSERT_EQ(stored->Selection()->Count(), 1) << testing::PrintToString(AlertTexts());
  EXPECT_TRUE(static_cast<CTransaction&>(*stored).IsPosted());
  ExpectHealthy();
}

TEST_F(DetailGridTest, ASerialNumberReceivedSplitsOffALineOfOne) {
  Track("W100", kProductSerialTracked, {});
  CTrnForm* w = OpenNewTransactionWindow(kTransCI);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  ChooseTab(*w, 2);
  EnterItems(*w, {{"W100", "3"}});
  const std::int32_t column = w->grid->FieldToColumn(DetailFields::SerialNumber);
  ASSERT_GE(column, 0);
  ASSERT_TRUE(Enter(*w, 0, column, "NEW1"));
  ASSERT_EQ(w->grid->rowCount, 2);
  EXPECT_EQ(Serial(*w, 0), "NEW1");
  EXPECT_EQ(Quantity(*w, 0), 1);
  EXPECT_EQ(Quantity(*w, 1), 2);
  Discard(*w);
}

TEST_F(DetailGridTest, SavedColumnWidthsComeBackWithTheSerialColumn) {
  Track("W100", kProductSerialTracked, {});
  const auto open = [&] {
    CTrnForm* w = NewItemInvoice({});
    const std::int32_t serial = w ? w->grid->FieldToColumn(DetailFields::SerialNumber) : -1;
    EXPECT_GT(serial, 0);
    return std::pair{w, serial};
  };
  auto [w, serial] = open();
  ASSERT_NE(w, nullptr);
  const std::int16_t item = w->grid->columns[0].width;
  w->grid->columns[0].width = std::int16_t(item + 20);
  w->grid->columns[std::size_t(serial)].width = 140;
  w->detailList->widthsChanged = true;
  w->detailList->SaveColumnWidths();
  Discard(*w);
  auto [again, column] = open();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->grid->columns[0].width, item + 20) << "the declared columns' widths";
  EXPECT_EQ(again->grid->columns[std::size_t(column)].width, 140) << "the serial column's";
  Discard(*again);
}

TEST_F(DetailGridTest, ABatchGoesOutAsFarAsItReaches) {
  Track("W150", kBatchTracked, {{"LOT1", "MAIN", 3}, {"LOT2", "MAIN", 2}});
  CTrnForm* w = NewItemInvoice({{"W150", "5"}});
  ASSERT_NE(w, nullptr);
  const std::int32_t column = w->grid->FieldToColumn(DetailFields::SerialNumber);
  ASSERT_TRUE(Enter(*w, 0, column, "LOT1"));
  ASSERT_EQ(w->grid->rowCount, 2);
  EXPECT_EQ(Quantity(*w, 0), 3);
  EXPECT_EQ(Quantity(*w, 1), 2);
  // The batch is used up on this transaction.
  ASSERT_TRUE(Enter(*w, 1, column, "LOT1"));
  EXPECT_EQ(Serial(*w, 1), "");
  // Chosen from the list: a batch the other lines take is still listed, with what they
  // take and what is left; the other batch is used.
  std::vector<std::string> quantities;
  WhenFormOpens(kSerialChooserForm, 8, [&](CForm& form) {
    auto& chooser = dynamic_cast<CSerialChooser&>(form);
    for (std::int32_t r = 0; r < chooser.RowCount(); ++r) {
      quantities.push_back(chooser.RowText(r, 1) + " " + chooser.RowText(r, 2));
      if (chooser.RowText(r, 1) == "LOT2") chooser.HighlightRow(kChoiceList, r);
    }
    form.DoCommand(std::int32_t(kChoiceUse | kItemHitBit));
  });
  ASSERT_TRUE(Enter(*w, 1, column, "@"));
  EXPECT_EQ(quantities, (std::vector<std::string>{"LOT1 [-3] = 0", "LOT2 2"}));
  EXPECT_EQ(Serial(*w, 1), "LOT2");
  EXPECT_EQ(Quantity(*w, 1), 2);
  Discard(*w);
}

TEST_F(DetailGridTest, StockOnHandIsTheLocationsWhenLocationsAreTracked) {
  Owned<CRecord> found = posting_books::FindByText(kProductTable, ProductFields::Code, "W200");
  auto& item = static_cast<CProduct&>(*found);
  CTrnForm* w = NewItemInvoice({{"W200"}});
  ASSERT_NE(w, nullptr);
  const double total = item.GetNumber(ProductFields::StockOnHand);
  // Without location tracking a location changes nothing (the sample tracks them).
  gGlobal->SetBoolean(kBooleanStockLocationTracking, false);
  EXPECT_NEAR(w->grid->StockOnHand(item, "BACK"), total, 1e-9);
  gGlobal->SetBoolean(kBooleanStockLocationTracking, true);
  Track("W200", 0, {{"", "BACK", 4}});
  ASSERT_TRUE(item.LoadAt(0));
  EXPECT_NEAR(w->grid->StockOnHand(item, "BACK"), 4, 1e-9);
  // No location is the whole stock; an empty one what no named location holds.
  const unsigned char unnamed[1] = {0};
  EXPECT_NEAR(w->grid->StockOnHand(item, std::nullopt), item.GetNumber(ProductFields::StockOnHand), 1e-9);
  EXPECT_NEAR(w->grid->StockOnHand(item, std::string()), item.StockForLocation(unnamed), 1e-9);
  EXPECT_LE(w->grid->StockOnHand(item, std::string()), item.GetNumber(ProductFields::StockOnHand) - 4 + 1e-9);
  // Worked out once per transaction: stock moved meanwhile shows when the next one loads.
  Track("W200", 0, {{"", "BACK", 2}});
  EXPECT_NEAR(w->grid->StockOnHand(item, "BACK"), 4, 1e-9);
  w->grid->SetDetails(w->grid->ReleaseLines());
  EXPECT_NEAR(w->grid->StockOnHand(item, "BACK"), 6, 1e-9);
  Discard(*w);
}

// The amounts and prices of a sale (and of a receipt's account lines) are the user's to
// change only with "Override Pricing and Terms"; purchases are not.
TEST_F(DetailGridTest, SalesPricesNeedOverridePricingAndTerms) {
  struct Case {
    const char* what;
    std::uint16_t type;
    bool items;
    std::vector<std::int16_t> locked, open;  // fields
  };
  const Case cases[] = {
      {"sales invoice items", kTransDI, true, {DetailFields::UnitPrice, DetailFields::Discount, DetailFields::Debit},
       {DetailFields::StockQty, DetailFields::Description}},
      {"sales order items", kTransSO, true, {DetailFields::UnitPrice, DetailFields::Discount, DetailFields::Debit},
       {DetailFields::OrderQty}},
      {"sales invoice accounts", kTransDI, false, {DetailFields::Debit, DetailFields::Tax, DetailFields::Gross},
       {DetailFields::Description}},
      {"purchase invoice items", kTransCI, true, {}, {DetailFields::UnitPrice, DetailFields::Debit}},
      {"purchase invoice accounts", kTransCI, false, {}, {DetailFields::Debit, DetailFields::Tax, DetailFields::Gross}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTrnForm* w = NewTransaction(c.type, c.type == kTransCI ? "KIWIMET" : "DELTA", c.items);
    ASSERT_NE(w, nullptr);
    if (c.items) {
      EnterItems(*w, {{"W100", "2"}});
    } else {
      Hit(*w, CTrnForm::kAdd);
      ASSERT_TRUE(Enter(*w, 0, 0, c.type == kTransCI ? "5200-RETL" : "4200-RETL"));
    }
    const auto editable = [&](std::int16_t field) {
      const std::int32_t column = w->grid->FieldToColumn(field);
      EXPECT_GE(column, 0) << field;
      return w->grid->IsCellEditable({column, 0});
    };
    for (const bool held : {true, false}) {
      SCOPED_TRACE(held ? "held" : "not held");
      held ? DropPrivileges() : HoldAllPrivilegesBut(kOverrideTermsPrivilege);
      for (std::int16_t field : c.locked) EXPECT_EQ(editable(field), held) << field;
      for (std::int16_t field : c.open) EXPECT_TRUE(editable(field)) << field;
    }
    DropPrivileges();
    Discard(*w);
  }
}

// View Related Record (F2) in an Account, Item or Job cell (the Job column shown) opens the
// record the typed code names, for a user who may view such records; a code naming none
// opens nothing.
TEST_F(DetailGridTest, ViewRelatedRecordInACodeCellOpensItsRecord) {
  constexpr int kBooleanJobColumn = 71;
  gGlobal->SetBoolean(kBooleanJobColumn, true);
  struct Case {
    const char* what;
    bool items;
    std::int16_t field;
    const char* code;
    std::int16_t missing;  // privilege not held (0: all held)
    std::int16_t form;     // opened (0: none)
  };
  const Case cases[] = {
      {"an item", true, DetailFields::StockCode, "W100", 0, kItemWindowForm},
      {"an item without View Products", true, DetailFields::StockCode, "W100", 91, 0},
      {"no such item", true, DetailFields::StockCode, "NOSUCH", 0, 0},
      {"an account with its department", false, DetailFields::Account, "4200-RETL", 0, kAccountWindowForm},
      {"an account without View Accounts", false, DetailFields::Account, "4200-RETL", 74, 0},
      {"a job of an item line", true, DetailFields::JobCode, "ALPFIT", 0, kJobWindowForm},
      {"a job of an account line without View Jobs", false, DetailFields::JobCode, "ALPFIT", 84, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTrnForm* w = NewTransaction(kTransDI, "DELTA", c.items);
    ASSERT_NE(w, nullptr);
    Hit(*w, CTrnForm::kAdd);
    const std::int32_t column = w->grid->FieldToColumn(c.field);
    ASSERT_GE(column, 0);
    if (c.field == DetailFields::JobCode) {
      EXPECT_EQ(w->grid->columns[std::size_t(column)].title, "Job");
    }
    ASSERT_TRUE(w->grid->ActivateCell({column, 0}));
    w->grid->editor->SetText(c.code);
    if (c.missing) HoldAllPrivilegesBut(c.missing);
    TheHeadlessUIPort().Reset();
    w->grid->DoCommand(3052);
    ws.RunUntilIdle();
    DropPrivileges();
    EXPECT_EQ(AlertShown("Privileged operation"), c.missing != 0) << testing::PrintToString(AlertTexts());
    for (std::int16_t form : {kItemWindowForm, kAccountWindowForm, kJobWindowForm}) {
      CForm* opened = OpenForm(form);
      EXPECT_EQ(opened != nullptr, form == c.form) << form;
      if (opened) opened->CancelAndClose();
    }
    ws.RunUntilIdle();
    Discard(*w);
  }
  gGlobal->SetBoolean(kBooleanJobColumn, false);
}

// An item entered on a line: a sales order ships what the stock allows unless its quantity
// was typed; an item without an account is refused with a tip; with stock checks on, a sale
// beyond the stock warns; with multiple currencies a buy price kept in another currency is
// converted to the transaction's.
TEST_F(DetailGridTest, AnItemEnteredShipsChecksItsAccountAndStockAndConvertsItsBuyPrice) {
  // None of W150 is on hand.
  ChangeItem("W150", [](CRecord& item) { SetDoubleField(item, ProductFields::StockOnHand, 0); });
  CTrnForm* order = NewTransaction(kTransSO, "DELTA", true);
  ASSERT_NE(order, nullptr);
  EnterItems(*order, {{"W150"}});
  EXPECT_EQ(Quantity(*order, 0), 0) << "nothing on hand ships";
  EXPECT_EQ(Number(*order, 0, DetailFields::BackorderQty), 1);
  const std::int32_t ship = order->grid->FieldToColumn(DetailFields::StockQty);
  ASSERT_TRUE(Enter(*order, 0, ship, "1"));
  ASSERT_TRUE(Enter(*order, 0, 0, "W200"));
  EXPECT_EQ(Quantity(*order, 0), 1) << "a typed shipment stays";
  Discard(*order);

  // W250 has no sales account; W100's buy price is kept in US dollars (0.60 to the dollar).
  ChangeItem("W250", [](CRecord& item) { SetTextField(item, ProductFields::SalesAcct, ""); });
  ChangeItem("W100", [](CRecord& item) { SetTextField(item, ProductFields::BuyPriceCurrency, "USD"); });
  // W200's is kept in euros, which two currency records claim: they give no rate.
  ChangeItem("W200", [](CRecord& item) { SetTextField(item, ProductFields::BuyPriceCurrency, "EUR"); });
  for (int copy = 0; copy < 2; ++copy) {
    OwnedRecord euro = NewRecordOnSelection(kOffLedgerTable);
    euro->Clear();
    SetTextField(*euro, OffLedgerFields::Kind, "CUR");
    SetTextField(*euro, OffLedgerFields::Name, "EUR");
    ASSERT_EQ(euro->Write(), noErr);
  }
  const double buy200 =
      posting_books::FindByText(kProductTable, ProductFields::Code, "W200")->GetNumber(ProductFields::BuyPrice);
  const double onHand = posting_books::FindByText(kProductTable, ProductFields::Code, "W100")->GetNumber(ProductFields::StockOnHand);
  const std::string beyond = std::to_string(int(onHand) + 5);
  const double buy = posting_books::FindByText(kProductTable, ProductFields::Code, "W100")->GetNumber(ProductFields::BuyPrice);
  const double inDollars = std::round(buy / 0.60 * 100) / 100;
  constexpr int kCheckStockHoldings = 25;
  struct Case {
    const char* what;
    std::uint16_t type;
    const char* item;
    const char* quantity;
    bool checkStock, currencies;
    bool accepted;
    const char* tip;    // text the tip shown holds
    const char* alert;  // text the alert shown holds
    double price = 0;   // the line's price (0: not checked)
  };
  const Case cases[] = {
      {"no sales account", kTransDI, "W250", "", false, false, false, "Item lacks appropriate control account", nullptr},
      {"a sale beyond the stock", kTransDI, "W100", beyond.c_str(), true, false, true, nullptr, "Item W100 out of stock."},
      {"stock not checked", kTransDI, "W100", beyond.c_str(), false, false, true, nullptr, nullptr},
      {"a purchase beyond the stock", kTransCI, "W100", beyond.c_str(), true, false, true, nullptr, nullptr},
      {"a dollar price in the home currency", kTransCI, "W100", "", false, true, true,
       "Converted previous buy price for this product to this transaction's currency", nullptr, inDollars},
      {"one currency", kTransCI, "W100", "", false, false, true, nullptr, nullptr, buy},
      {"a currency without a rate", kTransCI, "W200", "", false, true, true, nullptr, nullptr, buy200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gGlobal->SetBoolean(kCheckStockHoldings, c.checkStock);
    gGlobal->SetBoolean(kBooleanMultiCurrencyEnabled, c.currencies);
    CTrnForm* w = NewTransaction(c.type, c.type == kTransCI ? "KIWIMET" : "DELTA", true);
    ASSERT_NE(w, nullptr);
    Hit(*w, CTrnForm::kAdd);
    TheHeadlessUIPort().Reset();
    gTipBuffer.clear();
    EXPECT_EQ(Enter(*w, 0, 0, c.item), c.accepted);
    if (*c.quantity) {
      EXPECT_TRUE(Enter(*w, 0, 1, c.quantity));
    }
    gApplication->RunChores();
    const std::string tip = c.tip ? c.tip : "", alert = c.alert ? c.alert : "";
    EXPECT_EQ(gTipBuffer.empty(), tip.empty()) << gTipBuffer;
    EXPECT_NE(gTipBuffer.find(tip), std::string::npos) << gTipBuffer;
    EXPECT_EQ(AlertShown("out of stock"), !alert.empty()) << testing::PrintToString(AlertTexts());
    EXPECT_TRUE(alert.empty() || AlertShown(alert)) << testing::PrintToString(AlertTexts());
    EXPECT_TRUE(!c.price || Number(*w, 0, DetailFields::CostPrice) == c.price) << Number(*w, 0, DetailFields::CostPrice);
    if (!c.accepted) w->grid->CommitCell();
    Discard(*w);
  }
  gGlobal->SetBoolean(kCheckStockHoldings, false);
  gGlobal->SetBoolean(kBooleanMultiCurrencyEnabled, false);
  ExpectHealthy();
}

// A code cell's validation rule, kept under the type's key ("I3": a sales invoice's items):
// a code typed there must pass it, a prefix of one item being filled in; the right-click
// command removes it (privilege "Customise Validation Lists").
TEST_F(DetailGridTest, ACodeCellsValidationListHoldsWhatIsTyped) {
  // The list Sold (named by a "Lists" record) of two items.
  for (const auto& [list, entry] : {std::pair{"Lists", "Sold"}, {"Sold", "W100"}, {"Sold", "W200"}}) {
    OwnedRecord item = NewRecordOnSelection(kListsTable);
    item->Clear();
    SetTextField(*item, ListsFields::ListID, list);
    SetTextField(*item, ListsFields::Item, entry);
    ASSERT_EQ(item->Write(), noErr);
  }
  constexpr std::int16_t kSalesInvoiceItems = ('I' << 8) | '3', kSalesInvoiceAccounts = ('A' << 8) | '3';
  StoreFieldValidation(kSalesInvoiceItems, "List:Sold", false);
  CTrnForm* w = NewTransaction(kTransDI, "DELTA", true);
  ASSERT_NE(w, nullptr);
  Hit(*w, CTrnForm::kAdd);
  EXPECT_EQ(w->grid->ValidationKey(0), kSalesInvoiceItems);
  EXPECT_EQ(w->grid->ValidationKey(w->grid->FieldToColumn(DetailFields::Description)), 0);
  EXPECT_TRUE(w->grid->HasValidationList({0, 0}));
  struct Case {
    const char* typed;
    bool accepted;
    const char* stored;
  };
  // A refused code keeps the cell open: the next text is typed over it.
  const auto type = [&](const char* text) {
    if (w->grid->editor && w->grid->currentCell == CellRef{0, 0}) {
      w->grid->editor->SetText(text);
      return w->grid->CommitCell();
    }
    return Enter(*w, 0, 0, text);
  };
  for (const Case& c : {Case{"W150", false, ""}, Case{"w2", true, "W200"}, Case{"W100", true, "W100"}}) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(type(c.typed), c.accepted);
    EXPECT_EQ(posting_records::ShortText(*w->grid->Line(0), DetailFields::StockCode), c.stored);
  }
  // No Validation: refused without the privilege, then the rule goes.
  ASSERT_TRUE(w->grid->ActivateCell({0, 0}));
  HoldAllPrivilegesBut(127);
  TheHeadlessUIPort().Reset();
  EXPECT_FALSE(w->grid->EditValidationList(true));
  EXPECT_TRUE(AlertShown("Privileged operation"));
  DropPrivileges();
  EXPECT_TRUE(w->grid->EditValidationList(true));
  EXPECT_FALSE(w->grid->HasValidationList({0, 0}));
  EXPECT_TRUE(Enter(*w, 0, 0, "W150"));
  // Custom Validation...: the Field Validation window, the list Sold chosen there.
  ws.SetTimer(frame, 9, 10, [](CWindowSystem& system, Hwnd window, std::uintptr_t, std::uint32_t) {
    CCustomValidate* chooser = nullptr;
    for (CBureaucrat* b = gGopher; b && !chooser; b = b->supervisor) chooser = dynamic_cast<CCustomValidate*>(b);
    if (!chooser) return;  // not open yet
    system.KillTimer(window, 9);
    EXPECT_TRUE(chooser->HighlightList("Sold"));
    chooser->HitDefaultButton();
  });
  ASSERT_TRUE(w->grid->ActivateCell({0, 0}));
  ASSERT_TRUE(w->grid->EditValidationList(false));
  EXPECT_EQ(FieldValidationString(kSalesInvoiceItems), "List:Sold");
  ASSERT_TRUE(w->grid->editor);
  w->grid->editor->SetText("W150");
  EXPECT_FALSE(w->grid->CommitCell()) << "the new rule holds";
  EXPECT_FALSE(w->grid->CommitCell()) << "and holds again";
  w->grid->editor->SetText("W100");
  EXPECT_TRUE(w->grid->CommitCell());
  // Account lines have keys of their own.
  ChooseTab(*w, 1);
  EXPECT_EQ(w->grid->ValidationKey(0), kSalesInvoiceAccounts);
  Discard(*w);
}

// An item with quantity breaks is priced again as the quantity changes, by the item's
// whole quantity on the transaction; an item without breaks keeps the price it was given.
TEST_F(DetailGridTest, AQuantityReachingABreakPricesTheLineAgain) {
  // W150 sells at 18.00, from 10 at 15.00.
  ChangeItem("W150", [](CRecord& item) {
    const float fromTen = 10;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &fromTen, sizeof bits);
    SetField32(item, ProductFields::QtyBreak1, bits);  // a float field
    SetDoubleField(item, ProductFields::QtyBrkSellPriceA1, 15);
  });
  CTrnForm* w = NewItemInvoice({{"W150", "5"}, {"W100", "20"}});
  ASSERT_NE(w, nullptr);
  const std::int32_t price = w->grid->FieldToColumn(DetailFields::UnitPrice);
  const auto unitPrice = [&](std::int32_t row) { return Number(*w, row, DetailFields::UnitPrice); };
  const double w100 = unitPrice(1);
  EXPECT_DOUBLE_EQ(unitPrice(0), 18);
  ASSERT_TRUE(Enter(*w, 0, price, "17.50"));
  EXPECT_DOUBLE_EQ(unitPrice(0), 17.5) << "a price typed stands";
  struct Step {
    std::int32_t row;
    const char* quantity;
    double price;
  };
  const Step steps[] = {{0, "12", 15}, {0, "3", 18}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.quantity);
    ASSERT_TRUE(Enter(*w, step.row, 1, step.quantity));
    EXPECT_DOUBLE_EQ(unitPrice(step.row), step.price);
  }
  // A second line of 7 makes 10 of the item.
  EnterItems(*w, {{"W150", "7"}});
  EXPECT_DOUBLE_EQ(unitPrice(2), 15);
  ASSERT_TRUE(Enter(*w, 1, 1, "1"));
  EXPECT_DOUBLE_EQ(unitPrice(1), w100) << "no breaks, no new price";
  Discard(*w);
}

// Cells of what an order shipped or received before open read-only: the cell's text shows
// selected, typing changes nothing, New Record goes on to the next cell, and leaving it
// stores nothing. The same cells open as usual while nothing was shipped or received.
TEST_F(DetailGridTest, CellsOfWhatWasShippedBeforeOpenReadOnly) {
  gGlobal->SetBoolean(kBooleanSerialTrackingEnabled, true);
  struct Case {
    const char* what;
    std::uint16_t type;
    const char* name;
    std::int16_t field;
    double shippedBefore;
    bool readOnly;
  };
  const Case cases[] = {
      {"serial number of a purchase order line received before", kTransPO, "KIWIMET", DetailFields::SerialNumber, 2,
       true},
      {"serial number of a purchase order line not received", kTransPO, "KIWIMET", DetailFields::SerialNumber, 0,
       false},
      {"item of a purchase order line received before", kTransPO, "KIWIMET", DetailFields::StockCode, 2, true},
      {"item of a sales order line shipped before", kTransSO, "DELTA", DetailFields::StockCode, 1, true},
      {"item of a quote line shipped before", kTransQU, "DELTA", DetailFields::StockCode, 1, true},
      {"item of a sales order line not shipped", kTransSO, "DELTA", DetailFields::StockCode, 0, false},
      {"order quantity of a purchase order entered", kTransPO, "KIWIMET", DetailFields::OrderQty, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTrnForm* w = NewOrder(c.type, c.name, c.what, {{"W100", "3"}});
    ASSERT_NE(w, nullptr);
    CDetail& line = *w->grid->Line(0);
    SetDoubleField(line, DetailFields::PrevShipQty, c.shippedBefore);
    SetTextField(line, DetailFields::SerialNumber, "SN-77");
    const std::int32_t column = w->grid->FieldToColumn(c.field);
    ASSERT_GE(column, 0);
    const std::string shown = w->grid->GetText(0, column);
    ASSERT_FALSE(shown.empty());
    ASSERT_TRUE(w->grid->ActivateCell({column, 0}));
    CAdHocText* editor = w->grid->editor;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->readOnly, c.readOnly);
    EXPECT_EQ(editor->GetText(), shown);
    EXPECT_EQ(ws.SendMessage(editor->hwnd, EM_GETSEL, 0, 0), MakeLParam(0, int(shown.size()))) << "shown selected";
    ws.SendMessage(editor->hwnd, WM_CHAR, '9', 0);
    EXPECT_EQ(editor->GetText(), c.readOnly ? shown : "9");
    if (c.readOnly) {
      // New Record goes on to the next cell.
      const std::int32_t rows = w->grid->rowCount;
      w->grid->DoCommand(kAddLineCommand);
      EXPECT_EQ(w->grid->rowCount, rows);
      EXPECT_FALSE(w->grid->currentCell == (CellRef{column, 0}));
    } else {
      editor->SetText(shown);
      EXPECT_TRUE(w->grid->CommitCell());
    }
    EXPECT_EQ(w->grid->GetText(0, column), shown);
    Discard(*w);
  }
  gGlobal->SetBoolean(kBooleanSerialTrackingEnabled, false);
}

// The Job cell of account and item lines: a code typed must name a job (a prefix names it in
// full; an unknown code offers the list of jobs, cancelled here, and the cell stays open
// with it); an empty cell stands. With "Allow any value in job column" any text stands but
// one with "@".
TEST_F(DetailGridTest, AJobCellNamesAJobUnlessAnyValueIsAllowed) {
  constexpr int kBooleanJobColumn = 71, kBooleanFreeJobs = 72;
  gGlobal->SetBoolean(kBooleanJobColumn, true);
  for (const bool items : {false, true}) {
    SCOPED_TRACE(items ? "item lines" : "account lines");
    CTrnForm* w = NewTransaction(kTransDI, "DELTA", items);
    ASSERT_NE(w, nullptr);
    if (items) {
      EnterItems(*w, {{"W100", "1"}});
    } else {
      Hit(*w, CTrnForm::kAdd);
      ASSERT_TRUE(Enter(*w, 0, 0, "4000"));
    }
    const std::int32_t column = w->grid->FieldToColumn(DetailFields::JobCode);
    ASSERT_GE(column, 0);
    struct Case {
      bool anyValue;
      const char* typed;
      bool accepted;
      const char* stored;
      bool listed;
    };
    const Case cases[] = {
        {false, "BAYR@", true, "BAYRACK", false}, {false, "NOSUCH", false, "BAYRACK", true},
        {false, "DELMAINT", true, "DELMAINT", false}, {false, "", true, "", false},
        {true, "ANYTHING", true, "ANYTHING", false}, {true, "ANY@", false, "ANYTHING", false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.typed);
      gGlobal->SetBoolean(kBooleanFreeJobs, c.anyValue);
      bool listed = false;
      WhenFormOpens(kChoicesForm, 11, [&listed](CForm& form) {
        listed = true;
        form.DoCommand(std::int32_t(kChoiceCancel | kItemHitBit));
      });
      const bool open = w->grid->editor && w->grid->currentCell == (CellRef{column, 0});
      if (open) w->grid->editor->SetText(c.typed);
      const bool accepted = open ? w->grid->CommitCell() : Enter(*w, 0, column, c.typed);
      ws.KillTimer(frame, 11);
      EXPECT_EQ(accepted, c.accepted);
      EXPECT_EQ(posting_records::ShortText(*w->grid->Line(0), DetailFields::JobCode), c.stored);
      EXPECT_EQ(listed, c.listed);
    }
    gGlobal->SetBoolean(kBooleanFreeJobs, false);
    Discard(*w);
  }
  gGlobal->SetBoolean(kBooleanJobColumn, false);
}

}  // namespace
