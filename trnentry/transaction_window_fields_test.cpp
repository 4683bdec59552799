// The transaction window's header fields on the sample: the addresses follow the name until
// the user takes them over, and only those are stored; a receipt shows the payer's bank
// details; the layout commands show the analysis and user rows; and the fields the document
// validates refuse a save (and their own exit) until they hold what the rule wants. Amounts
// and the journal quantity keep their fractions; a stock journal's contra account and item
// are checked as they are left.
#include <gtest/gtest.h>

#include <string>

#include "accounting/detail_lines.h"
#include "books/line_amounts.h"
#include "controls/edit_text.h"
#include "foundation/pstring.h"
#include "platform/window/menus.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/transaction.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"
#include "trnentry/transaction_kinds.h"
#include "trnentry/transaction_window_test_fixture.h"
#include "ui/framework/application.h"
#include "ui/framework/bartender.h"
#include "ui/framework/item_help.h"

namespace {

using Item = CTrnForm::Item;

class TransactionFieldsTest : public TransactionWindowTest {
 protected:
  // A new transaction of the type to the name, its code check run as the field is left.
  CTrnForm* NewTo(std::uint16_t type, const std::string& name) {
    CTrnForm* w = OpenNewTransactionWindow(type);
    if (!w) return nullptr;
    ws.RunUntilIdle();
    Leave(*w, Item::kName, name);
    return w;
  }
  static bool Leave(CTrnForm& w, std::int16_t item, const std::string& text) {
    w.SetTextString(item, text);
    if (auto* field = dynamic_cast<CXEditText*>(w.GetPane(item))) field->changedSinceEntry = true;
    return w.ValidateField(item);
  }
  static bool Active(CTrnForm& w, std::int16_t item) { return w.GetPane(item)->active; }
  static void Close(CTrnForm& w) {
    w.modified = false;
    w.CancelAndClose();
  }
  static std::string Stored(const std::string& description, std::int16_t field) {
    return TextOf(kTransactionTable, TransactionFields::Description, description, field);
  }
  static void PutRule(std::int16_t id, const char* rule, bool required) {
    Str255 text = {0};
    StringToPStr(rule, text);
    CurrentDocumentFile->PutPStringResource(MakeFourCharCode("vali"), id, text);
    if (required) CurrentDocumentFile->PutPStringResource(MakeFourCharCode("reva"), id, text);
  }
};

TEST_F(TransactionFieldsTest, AddressesFollowTheNameAndOnlyThoseTakenOverAreStored) {
  CTrnForm* w = NewTo(kTransDI, "ALPINE");
  ASSERT_NE(w, nullptr);
  // The name's mailing address, not to be typed over until its box is checked.
  EXPECT_NE(w->GetTextString(Item::kMail).find("12 Summit Road"), std::string::npos) << w->GetTextString(Item::kMail);
  EXPECT_FALSE(Active(*w, Item::kMail));
  EXPECT_FALSE(Shown(*w, Item::kMail));
  Hit(*w, Item::kDisclosure);
  EXPECT_TRUE(Shown(*w, Item::kMail));
  EXPECT_TRUE(Shown(*w, Item::kMailBox));
  EXPECT_FALSE(Shown(*w, Item::kTo));
  w->SetChecked(Item::kMailBox, true);
  Hit(*w, Item::kMailBox);
  EXPECT_TRUE(Active(*w, Item::kMail));
  Type(*w, Item::kMail, "Attn Accounts\rPO Box 7\rQueenstown");
  Hit(*w, Item::kAdd);
  Enter(*w, 0, 0, "4300");
  Enter(*w, 0, 3, "80");
  Type(*w, Item::kDesc, "Addressed to accounts");
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  EXPECT_EQ(Stored("Addressed to accounts", TransactionFields::MailingAddress), "Attn Accounts\rPO Box 7\rQueenstown")
      << testing::PrintToString(AlertTexts());
  EXPECT_EQ(Stored("Addressed to accounts", TransactionFields::DeliveryAddress), "");
  EXPECT_EQ(Stored("Addressed to accounts", TransactionFields::ToFrom), "Attn Accounts");
  ExpectHealthy();
  // A purchase is delivered to the document's own address; an unknown name empties both.
  CTrnForm* p = NewTo(kTransCI, "KIWIMET");
  ASSERT_NE(p, nullptr);
  Str255 own = {0};
  EXPECT_EQ(p->GetTextString(Item::kDeliv), PStrToString(CompanyDeliveryAddress(own)));
  p->SetTextString(Item::kName, "NOSUCH");
  p->FillAddressesFromName(true, true);
  EXPECT_EQ(p->GetTextString(Item::kMail), "");
  EXPECT_EQ(p->GetTextString(Item::kDeliv), "");
  Close(*p);
}

// The amounts and the quantity, reformatted as they are when left on the display, keep
// their fractions: the layout's whole-number format would round 3603.75 to 3,604.
TEST_F(TransactionFieldsTest, AmountsAndTheQuantityKeepTheirFractionsWhenLeft) {
  CTrnForm* w = NewTo(kTransDI, "ALPINE");
  ASSERT_NE(w, nullptr);
  const struct {
    std::int16_t item;
    const char *typed, *shown;
    double value;
  } cases[] = {{Item::kGross, "3603.75", "3,603.75", 3603.75},
               {Item::kFreightAmount, "12.5", "12.50", 12.5},
               {Item::kQty, "2.5", "2.5", 2.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    auto* field = dynamic_cast<CXEditText*>(w->GetPane(c.item));
    ASSERT_NE(field, nullptr);
    field->SetText(c.typed);
    field->changedSinceEntry = true;
    field->Reformat();
    EXPECT_EQ(w->GetTextString(c.item), c.shown);
    EXPECT_NEAR(field->GetNumber(), c.value, 0.0001);
  }
  Close(*w);
}

// A stock journal's contra account shows its name when left, with a warning unless it is an
// income, expense or cost account; the item a Make journal makes must be stocked, and its
// quantity is valued at the item's unit cost.
TEST_F(TransactionFieldsTest, AStockJournalsContraAndItemAreCheckedAsTheyAreLeft) {
  CTrnForm* w = OpenNewTransactionWindow(kTransJN);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  ChooseTab(*w, TabOfJournalKind(4));
  const struct {
    const char *account, *name, *tip;  // tip: "" none
  } contras[] = {{"6000", "Warehouse Rent", ""},
                 {"5000", "Widget Purchases", ""},
                 {"1300", "Widget Stock on Hand", "Using your regular stock account as the journal contra"},
                 {"1200", "Computer Equipment", "Be sure you know what your are doing if using a different"}};
  for (const auto& c : contras) {
    SCOPED_TRACE(c.account);
    gTipBuffer.clear();
    EXPECT_TRUE(Leave(*w, Item::kWriteOffAccount, c.account));
    gApplication->RunChores();
    EXPECT_EQ(w->GetTextString(Item::kWriteOffAccountName), c.name);
    if (*c.tip) EXPECT_NE(gTipBuffer.find(c.tip), std::string::npos) << gTipBuffer;
    else EXPECT_EQ(gTipBuffer.find("An Income or Expense"), std::string::npos) << gTipBuffer;
    DisposeCoachTip();
  }
  ChooseTab(*w, TabOfJournalKind(1));
  Owned<CRecord> service = FindRecordByText(kProductTable, ProductFields::Code, "FITTING");
  ASSERT_TRUE(service && !(RawField32(*service, ProductFields::Flags) & kProductStocked)) << "a service item";
  TheHeadlessUIPort().Reset();
  EXPECT_FALSE(Leave(*w, Item::kProdCode, "FITTING"));
  EXPECT_TRUE(AlertShown("this product")) << testing::PrintToString(AlertTexts());
  EXPECT_EQ(w->GetTextString(Item::kProductName), "");
  w->SetTextString(Item::kQty, "2");
  EXPECT_TRUE(Leave(*w, Item::kProdCode, "W100"));
  EXPECT_EQ(w->GetTextString(Item::kProductName), "Widget 100 mm");
  Owned<CRecord> widget = FindRecordByText(kProductTable, ProductFields::Code, "W100");
  const double unitCost = static_cast<CProduct&>(*widget).GetUnitCost();
  ASSERT_GT(unitCost, 0);
  EXPECT_EQ(w->GetTextString(Item::kTransferValue), AmountText(2 * unitCost));
  EXPECT_TRUE(Leave(*w, Item::kQty, "2.5"));
  EXPECT_EQ(w->GetTextString(Item::kQty), "2.5");
  EXPECT_EQ(w->GetTextString(Item::kTransferValue), AmountText(2.5 * unitCost));
  ws.RunUntilIdle();
  const auto shot = host.Screenshot();
  ASSERT_TRUE(shot);
  ExpectGolden(*shot, "make_journal_header", "trnentry");
  Close(*w);
}

TEST_F(TransactionFieldsTest, AReceiptShowsThePayersBankDetails) {
  CTrnForm* w = NewTo(kTransCR, "ALPINE");
  ASSERT_NE(w, nullptr);
  const struct {
    const char *bank, *branch, *account, *shown;
  } cases[] = {
      {"ANZ", "Queen St", "01-0123-4567", "ANZ, Queen St, 01-0123-4567"},
      {"ANZ", "", "01-0123-4567", "ANZ, 01-0123-4567"},
      {"", "Queen St", "", "Queen St"},
      {"", "", "01-0123-4567", "01-0123-4567"},
      {"", "", "", ""},  // ALPINE has no bank details of its own
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    CTransaction& trans = w->Transaction();
    SetTextField(trans, TransactionFields::SpecialBank, c.bank);
    SetTextField(trans, TransactionFields::SpecialBranch, c.branch);
    SetTextField(trans, TransactionFields::SpecialAccount, c.account);
    w->ShowPayerBankDetails();
    EXPECT_EQ(w->GetTextString(Item::kBankDetails), c.shown);
  }
  EXPECT_TRUE(Shown(*w, Item::kBankDetails));
  // A card payment shows only the card's last four digits, even when kept whole.
  w->SetPopupItem(Item::kPayMethod, 6);
  SetTextField(w->Transaction(), TransactionFields::SpecialAccount, "4111 1111 1111 1234");
  w->ShowPayerBankDetails();
  EXPECT_EQ(w->GetTextString(Item::kBankDetails), "****1234");
  Close(*w);
  // Other types show none.
  CTrnForm* d = NewTo(kTransDI, "ALPINE");
  ASSERT_NE(d, nullptr);
  SetTextField(d->Transaction(), TransactionFields::SpecialBank, "ANZ");
  d->ShowPayerBankDetails();
  EXPECT_EQ(d->GetTextString(Item::kBankDetails), "");
  Close(*d);
}

TEST_F(TransactionFieldsTest, ValidatedHeaderFieldsRefuseTheSaveUntilTheyHoldWhatTheRuleWants) {
  // Sales invoices: analysis (830 + 1) must be NORTH and is required; user field 4 (830 + 8),
  // when it holds anything, OK.
  PutRule(831, "Expr:_value = \"NORTH\";Analysis NORTH only", true);
  PutRule(838, "Expr:_value = \"OK\"", false);
  CTrnForm* w = NewTo(kTransDI, "ALPINE");
  ASSERT_NE(w, nullptr);
  Hit(*w, Item::kAdd);
  Enter(*w, 0, 0, "4300");
  Enter(*w, 0, 3, "60");
  Type(*w, Item::kDesc, "Analysed sale");
  const std::size_t before = Texts(kTransactionTable, TransactionFields::OurRef).size();
  EXPECT_FALSE(Shown(*w, Item::kAnalysis));
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  EXPECT_FALSE(w->valid);
  EXPECT_EQ(Texts(kTransactionTable, TransactionFields::OurRef).size(), before);
  // The failing field is brought into view with the rows it stands in.
  EXPECT_TRUE(Shown(*w, Item::kAnalysis));
  EXPECT_TRUE(Shown(*w, std::int16_t(Item::kUser1 + 3)));
  // Leaving a field checks its rule.
  EXPECT_FALSE(Leave(*w, Item::kAnalysis, "SOUTH"));
  EXPECT_TRUE(Leave(*w, Item::kAnalysis, "NORTH"));
  EXPECT_FALSE(Leave(*w, std::int16_t(Item::kUser1 + 3), "TOOLONG"));
  EXPECT_TRUE(Leave(*w, std::int16_t(Item::kUser1 + 3), "OK"));
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  EXPECT_EQ(Stored("Analysed sale", TransactionFields::Analysis), "NORTH") << testing::PrintToString(AlertTexts());
  EXPECT_EQ(Stored("Analysed sale", TransactionFields::User4), "OK");
  ExpectHealthy();
}

TEST_F(TransactionFieldsTest, TheLayoutCommandsShowTheAnalysisAndUserRows) {
  CTrnForm* w = NewTo(kTransDI, "ALPINE");
  ASSERT_NE(w, nullptr);
  const struct {
    std::int32_t command;
    bool analysis, first, second;
  } cases[] = {
      {CTrnForm::kWindowLayoutMenuBase + 1, true, false, false},
      {CTrnForm::kWindowLayoutMenuBase + 2, true, true, false},
      {CTrnForm::kWindowLayoutMenuBase + 3, true, true, true},
      {CTrnForm::kWindowLayoutMenuBase, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    w->DoCommand(c.command);
    EXPECT_EQ(Shown(*w, Item::kDept), c.analysis);
    EXPECT_EQ(Shown(*w, Item::kUser1), c.first);
    for (std::int16_t k = 3; k < 8; ++k) EXPECT_EQ(Shown(*w, std::int16_t(Item::kUser1 + k)), c.second) << k + 1;
    // Edit > Transaction Layout offers the commands whole, the one shown ticked.
    gBartender->UpdateMenus();
    const int state = gMenus->GetMenuState(gBartender->bar, std::uint32_t(c.command), MF_BYCOMMAND);
    ASSERT_NE(state, -1);
    EXPECT_EQ(state & (MF_GRAYED | MF_CHECKED), int(MF_CHECKED));
    EXPECT_EQ(gMenus->WideCommand(gBartender->bar, std::uint32_t(c.command) & 0xFFFF), std::uint32_t(c.command));
    // The shown user fields and their labels each have a place of their own.
    std::vector<std::int16_t> shown;
    for (std::int16_t k = 0; k < 8; ++k)
      for (std::int16_t item : {std::int16_t(Item::kUser1 + k), std::int16_t(k < 3 ? Item::kUserLabel1 + k : Item::kUserLabel4 + k - 3)})
        if (Shown(*w, item)) shown.push_back(item);
    const auto place = [&](std::int16_t item) {
      const CPane& pane = *w->GetPane(item);
      const Point at = pane.LocalToScreen({pane.frame.left, pane.frame.top});
      return Rect{at.x, at.y, at.x + pane.frame.Width(), at.y + pane.frame.Height()};
    };
    for (std::size_t a = 0; a < shown.size(); ++a)
      for (std::size_t b = a + 1; b < shown.size(); ++b)
        EXPECT_TRUE(place(shown[a]).Intersect(place(shown[b])).IsEmpty()) << shown[a] << " and " << shown[b];
  }
  const Hmenu edit = gMenus->GetSubMenu(gBartender->bar, 1);
  int layout = 0;
  while (layout < gMenus->GetMenuItemCount(edit) && gMenus->GetMenuString(edit, layout, MF_BYPOSITION) != "Transaction La&yout")
    ++layout;
  EXPECT_EQ(gMenus->GetMenuState(edit, std::uint32_t(layout), MF_BYPOSITION) & MF_GRAYED, 0) << "the submenu is open to choose";
  Close(*w);
}

}  // namespace

