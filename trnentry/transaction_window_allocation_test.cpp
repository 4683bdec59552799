// Apply Named Allocation (Edit menu, Ctrl+U) in the transaction window on the headless host
// over the sample, whose rules code "Telecom" payments 80 % to Telephone (6300) and the rest
// to Office Supplies (6600) and skip transfers between own accounts: the amount typed is cut
// over the rule's accounts, the lines beyond the rule's are zeroed, and the saved payment
// keeps the books sound. Without an amount, without a matching rule or with a skipping rule
// no line changes; the command is not offered on item lines.
#include <gtest/gtest.h>

#include <string>

#include "platform/window/menus.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "trnentry/transaction_window_test_fixture.h"
#include "ui/framework/application.h"
#include "ui/framework/bartender.h"
#include "ui/framework/item_help.h"

namespace {

using Item = CTrnForm::Item;

constexpr std::int32_t kApplyNamedAllocation = 3077;

class AllocationTest : public TransactionWindowTest {
 protected:
  // A new payment with the description and the amount typed, and lines of account 6000 of
  // 10.00 each.
  CTrnForm* NewPayment(const std::string& description, const std::string& gross, int lines) {
    CTrnForm* w = OpenNewTransactionWindow(kTransCP);
    if (!w) return nullptr;
    ws.RunUntilIdle();
    Type(*w, Item::kDesc, description);
    for (int row = 0; row < lines; ++row) {
      Hit(*w, Item::kAdd);
      EXPECT_TRUE(Enter(*w, row, Column(*w, DetailFields::Account), "6000"));
      EXPECT_TRUE(Enter(*w, row, Column(*w, DetailFields::Gross), "10.00"));
    }
    Type(*w, Item::kGross, gross);
    return w;
  }
  static std::int32_t Column(CTrnForm& w, std::int16_t field) { return w.grid->FieldToColumn(field); }
  static std::string At(CTrnForm& w, std::int32_t row, std::int16_t field) { return Cell(w, row, Column(w, field)); }
  static bool Offered(std::int32_t command) {
    gBartender->UpdateMenus();
    const int state = gMenus->GetMenuState(gBartender->bar, std::uint32_t(command), MF_BYCOMMAND);
    return state != -1 && !(state & MF_GRAYED);
  }
};

TEST_F(AllocationTest, TheMatchingRuleCutsTheAmountOverItsAccounts) {
  CTrnForm* w = NewPayment("Telecom bill", "230.00", 0);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(Offered(kApplyNamedAllocation));
  w->DoCommand(kApplyNamedAllocation);
  ASSERT_EQ(w->grid->rowCount, 2);
  struct Expected {
    const char *account, *net, *tax, *gross;
  };
  const Expected lines[] = {{"6300", "160.00", "24.00", "184.00"}, {"6600", "40.00", "6.00", "46.00"}};
  for (std::int32_t row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(At(*w, row, DetailFields::Account).substr(0, 4), lines[row].account);
    EXPECT_EQ(At(*w, row, DetailFields::Debit), lines[row].net);
    EXPECT_EQ(At(*w, row, DetailFields::Tax), lines[row].tax);
    EXPECT_EQ(At(*w, row, DetailFields::Gross), lines[row].gross);
  }
  EXPECT_EQ(Footer(*w, Column(*w, DetailFields::Gross), 1), "230.00");
  EXPECT_TRUE(w->modified);
  ws.RunUntilIdle();
  const auto shot = host.Screenshot();
  ASSERT_TRUE(shot);
  ExpectGolden(*shot, "named_allocation_applied", "trnentry");

  // Saved, the payment holds the rule's lines and the books stay sound.
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  Owned<CRecord> saved = posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Telecom bill");
  ASSERT_EQ(saved->Selection()->Count(), 1) << testing::PrintToString(AlertTexts());
  EXPECT_NEAR(saved->GetNumber(TransactionFields::Gross), 230, 0.005);
  OwnedRecord line = NewRecordOnSelection(kDetailTable);
  line->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual,
                            std::intptr_t(RawField32(*saved, TransactionFields::SequenceNumber)));
  double telephone = 0, office = 0;
  for (std::int32_t i = 0; i < line->Selection()->Count(); ++i) {
    ASSERT_TRUE(line->LoadAt(i));
    const std::string account = ::TextOf(*line, DetailFields::Account);
    if (account.rfind("6300", 0) == 0) telephone += line->GetNumber(DetailFields::Gross);
    if (account.rfind("6600", 0) == 0) office += line->GetNumber(DetailFields::Gross);
  }
  EXPECT_NEAR(telephone, 184, 0.005);
  EXPECT_NEAR(office, 46, 0.005);
  ExpectHealthy();
}

TEST_F(AllocationTest, LinesBeyondTheRulesAreZeroed) {
  CTrnForm* w = NewPayment("Telecom bill", "100.00", 3);
  ASSERT_NE(w, nullptr);
  w->DoCommand(kApplyNamedAllocation);
  ASSERT_EQ(w->grid->rowCount, 3);
  EXPECT_EQ(At(*w, 0, DetailFields::Gross), "80.00");
  EXPECT_EQ(At(*w, 1, DetailFields::Gross), "20.00");
  EXPECT_EQ(At(*w, 2, DetailFields::Account).substr(0, 4), "6000");
  for (std::int16_t field : {DetailFields::Debit, DetailFields::Tax, DetailFields::Gross})
    EXPECT_EQ(At(*w, 2, field), "0.00") << field;
  EXPECT_EQ(Footer(*w, Column(*w, DetailFields::Gross), 1), "100.00");
  Discard(*w);
}

TEST_F(AllocationTest, WithoutAnAmountOrAMatchingRuleOrWithASkippingRuleNoLineChanges) {
  const struct {
    const char *description, *gross, *tip;
  } cases[] = {
      {"Telecom bill", "0.00", "Enter a transaction amount first."},
      {"Stationery", "50.00", "No matching auto-allocation rule was found."},
      {"Transfer between own accounts", "50.00", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    CTrnForm* w = NewPayment(c.description, c.gross, 1);
    ASSERT_NE(w, nullptr);
    gTipBuffer.clear();
    w->DoCommand(kApplyNamedAllocation);
    gApplication->RunChores();
    ASSERT_EQ(w->grid->rowCount, 1);
    EXPECT_EQ(At(*w, 0, DetailFields::Account).substr(0, 4), "6000");
    EXPECT_EQ(At(*w, 0, DetailFields::Gross), "10.00");
    if (c.tip) EXPECT_NE(gTipBuffer.find(c.tip), std::string::npos) << gTipBuffer;
    DisposeCoachTip();
    Discard(*w);
  }
  // Item lines take no allocation.
  CTrnForm* items = NewItemInvoice({{"W100", "1"}});
  ASSERT_NE(items, nullptr);
  EXPECT_FALSE(Offered(kApplyNamedAllocation));
  Discard(*items);
}

}  // namespace
