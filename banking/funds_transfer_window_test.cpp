// The Transfer Funds window on the headless host over the sample (BANK1 in New Zealand
// dollars, 1020 in US dollars at 0.60 in every period): what it offers, the currency section
// that shows for two currencies with the received amount following the amount and the rate,
// Transfer posting one "CP" with its delta line, a refused transfer that leaves nothing and
// keeps the window open. The books balance and diagnose clean afterwards.
#include "banking/funds_transfer_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "accounting/currency.h"
#include "accounting/funds_transfer.h"
#include "accounting/periods.h"
#include "dialogs/sample_books_test_util.h"
#include "dialogs/sample_window_test_fixture.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/pane.h"

namespace {

enum : std::int16_t { M_FROM = 1, M_TO = 2, E_AMOUNT = 3, E_USERREF = 4, E_DATE = 5, M_PERIOD = 6, B_OK = 9,
                      E_DESC = 13, T_CURRENCY = 16, T_SRC_CURRENCY = 18, E_REC_AMOUNT = 19, T_DST_CURRENCY = 21,
                      E_RATE = 22 };

using Books = banking_test::SampleBooksTest;

class FundsTransferWindowTest : public list_test::SampleWindowTest {
 protected:
  void SetUp() override {
    SampleWindowTest::SetUp();
    if (HasFatalFailure()) return;
    TheHeadlessUIPort().Reset();
  }

  std::uint32_t Run(const std::function<void(CFundsXfer&)>& act, int key = VK_ESCAPE) {
    std::uint32_t made = 0;
    RunAnswering<CFundsXfer>(act, key, [&] {
      made = RunFundsTransferWindow();
      return true;
    });
    return made;
  }

  static std::int16_t EntryOf(CFundsXfer& form, const std::string& code) {
    for (std::size_t i = 0; i < form.Banks().size(); ++i)
      if (form.Banks()[i] == code) return std::int16_t(i + 1);
    ADD_FAILURE() << "no bank " << code;
    return 1;
  }
  static void Choose(CFundsXfer& form, std::int16_t popup, const std::string& code) {
    form.SetPopupItem(popup, EntryOf(form, code));
    form.ItemHit(popup);
  }
  static void Type(CFundsXfer& form, std::int16_t item, double value) {
    form.SetFloat(item, value);
    form.ItemHit(item);
  }
  static void Transfer(CFundsXfer& form) { form.DoCommand(std::int32_t(B_OK | kItemHitBit)); }

  // The lines of a transaction: "account debit credit flags" in Sort order.
  static std::vector<std::string> Lines(std::int32_t sequence) {
    return banking_test::LinesInSortOrder(sequence, [](CRecord& line) {
      char amounts[80];
      std::snprintf(amounts, sizeof amounts, " %.2f %.2f %#x", line.GetNumber(DetailFields::Debit),
                    line.GetNumber(DetailFields::Credit), unsigned(RawValue<std::uint16_t>(line, DetailFields::Flags)));
      return line.GetFieldString(DetailFields::Account) + amounts;
    });
  }

  static std::int32_t Count(std::int16_t table) { return banking_test::CountAll(table); }
};

TEST_F(FundsTransferWindowTest, ATransferToTheDollarAccountPostsOnePaymentWithItsDeltaLine) {
  std::string proposed;
  const std::uint32_t made = Run([&](CFundsXfer& form) {
    ASSERT_GE(form.Banks().size(), 2u);
    EXPECT_FALSE(form.GetPane(B_OK)->active) << "the same account in both popups";
    EXPECT_FALSE(form.GetPane(T_CURRENCY)->IsVisible());
    Choose(form, M_FROM, "BANK1");
    Choose(form, M_TO, "1020");
    // The number shown is the next cheque number of the account paid from.
    proposed = form.GetTextString(E_USERREF);
    EXPECT_EQ(proposed, "P0107");
    EXPECT_TRUE(form.GetPane(B_OK)->active);
    EXPECT_TRUE(form.GetPane(T_CURRENCY)->IsVisible()) << "two currencies";
    EXPECT_EQ(form.GetTextString(T_SRC_CURRENCY), Currencies().homeCode);
    EXPECT_EQ(form.GetTextString(T_DST_CURRENCY), "USD");
    EXPECT_NEAR(form.GetFloat(E_RATE), 0.6, 1e-9);
    Type(form, E_AMOUNT, 1000);
    EXPECT_NEAR(form.GetFloat(E_REC_AMOUNT), 600, 0.001) << "the amount at the rate";
    Type(form, E_REC_AMOUNT, 620);
    EXPECT_NEAR(form.GetFloat(E_RATE), 0.62, 1e-9) << "the rate of what was received";
    Type(form, E_AMOUNT, 0);
    EXPECT_FALSE(form.GetPane(B_OK)->active) << "no amount";
    Type(form, E_AMOUNT, 1000);
    Type(form, E_REC_AMOUNT, 600);
    Transfer(form);
  });
  ASSERT_NE(made, 0u) << "Transfer made the transfer and closed the window";
  const std::int32_t sequence = std::int32_t(made);
  EXPECT_EQ(Books::Text(kTransactionTable, sequence, TransactionFields::Type), "CP");
  EXPECT_EQ(Books::Text(kTransactionTable, sequence, TransactionFields::OurRef), proposed);
  EXPECT_EQ(Books::Text(kTransactionTable, sequence, TransactionFields::Status), "P");
  EXPECT_EQ(Books::Text(kTransactionTable, sequence, TransactionFields::Description),
            "Transfer NZD 1,000.00 to USD 600.00") << "the amounts in their currencies";
  // At exactly the period's rate no gain: the destination, its delta to the base value, the source.
  EXPECT_EQ(Lines(sequence),
            (std::vector<std::string>{"1020- 600.00 0.00 0x100", "1020-~~DEL 400.00 0.00 0x8200",
                                      "BANK1- 0.00 1000.00 0x8000"}));
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  Books::ExpectDiagnosticsClean();
}

// Posting refuses a transfer into a locked period: the alert says so, the window stays open,
// and neither the transaction nor a line of it is kept.
TEST_F(FundsTransferWindowTest, ARefusedTransferLeavesNothingAndKeepsTheWindowOpen) {
  const std::int32_t transactions = Count(kTransactionTable), lines = Count(kDetailTable);
  std::size_t alerts = 0;
  const std::uint32_t made = Run([&](CFundsXfer& form) {
    Choose(form, M_FROM, "BANK1");
    Choose(form, M_TO, "1020");
    Type(form, E_AMOUNT, 50);
    auto& block = CPeriods::Installed()->Block();
    const auto locked = block.LockedCount;
    block.LockedCount = block.OpenCount;  // every open period locked behind the window's back
    Transfer(form);
    block.LockedCount = locked;
    alerts = TheHeadlessUIPort().Alerts().size();
    ASSERT_GT(alerts, 0u) << "the window is still open";
    EXPECT_EQ(TheHeadlessUIPort().Alerts().back().message, "The funds transfer could not be made.");
  });
  EXPECT_EQ(made, 0u);
  EXPECT_EQ(Count(kTransactionTable), transactions);
  EXPECT_EQ(Count(kDetailTable), lines);
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  Books::ExpectDiagnosticsClean();
}

// The amount and the amount received are money: typed cents are kept and transferred.
TEST_F(FundsTransferWindowTest, TypedCentsAreKept) {
  double amount = 0, received = 0;
  const std::uint32_t made = Run([&](CFundsXfer& form) {
    Choose(form, M_FROM, "BANK1");
    Choose(form, M_TO, "1020");
    form.SetTextString(E_AMOUNT, "12.35");  // at the period's 0.60: 7.41, no gain
    form.ItemHit(E_AMOUNT);
    form.SetTextString(E_REC_AMOUNT, "7.41");
    form.ItemHit(E_REC_AMOUNT);
    amount = form.GetFloat(E_AMOUNT);
    received = form.GetFloat(E_REC_AMOUNT);
    Transfer(form);
  });
  EXPECT_NEAR(amount, 12.35, 1e-9);
  EXPECT_NEAR(received, 7.41, 1e-9);
  ASSERT_NE(made, 0u);
  const std::vector<std::string> lines = Lines(std::int32_t(made));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(), "1020- 7.41 0.00 0x100");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "BANK1- 0.00 12.35 0x8000"), lines.end());
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  Books::ExpectDiagnosticsClean();
}

}  // namespace
