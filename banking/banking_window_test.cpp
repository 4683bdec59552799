// The Banking window on the headless host over the sample with two receipts held in its
// receipts holding account UNBANK (a cheque from ALPINE, cash from BAYSIDE): the totals of
// the highlighted receipts, the rule that offers Deposit..., the confirmation "Banking
// Journal" and the posted journal that moves the net deposit to BANK1 (golden pictures of
// both windows); cancelling the confirmation writes nothing; the refusals (no holding
// account; a receipt banked meanwhile). The books balance and diagnose clean afterwards.
#include "banking/banking_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounting/periods.h"
#include "dialogs/sample_books_test_util.h"
#include "dialogs/list_pane.h"
#include "dialogs/sample_window_test_fixture.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/pane.h"

namespace {

// The window's own item numbers sit in an unnamed namespace in its source file, so those used here
// are repeated and have to change along with them.
enum : std::int16_t {
  B_OK = 4, M_BANKTO = 7, C_XFER = 8, M_XFERTO = 9, E_CASH = 10, T_SUM = 12, T_TOTAL = 14, C_XFERFEE = 17,
  E_FEE = 19, E_FEEACCT = 20, T_ACCTNAME = 22, T_CASH = 23
};
enum : std::int16_t { CONF_OK = 4, CONF_DESC = 8, CONF_X1 = 10, CONF_X2 = 11, CONF_NET = 17, CONF_ANALYSIS = 19 };

using Books = banking_test::SampleBooksTest;

// Gives each test two receipts in the holding account, 3593.75 and 5732.75, together 9326.50.
// Tests compare balances with those taken at the start, so whatever else the sample books hold
// does not matter.
class BankingWindowTest : public list_test::SampleWindowTest {
 protected:
  void SetUp() override {
    SampleWindowTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
    // here before going on.
    if (HasFatalFailure()) return;
    TheHeadlessUIPort().Reset();
    period = CPeriods::Installed()->Current();
    cheque = banking_test::ReceiveIntoHolding("ALPINE", "R9001", 3593.75, 2, period,
                                              "Alpine Hardware/ANZ/Queenstown/Alpine Trading");
    cash = banking_test::ReceiveIntoHolding("BAYSIDE", "R9002", 5732.75, 1, period);
    ASSERT_NE(cheque, 0);
    ASSERT_NE(cash, 0);
    // Read after both receipts are in, so this balance already includes their 9326.50 and a full
    // deposit lowers it by that sum.
    holding = Books::LedgerBalance("UNBANK-", period);
    bank = Books::LedgerBalance("BANK1-", period);
  }

  // Runs the window; act gets it once open (the key then answers whatever is in front).
  std::int32_t Run(const std::function<void(CBankingForm&)>& act, int key = VK_ESCAPE) {
    std::int32_t banked = 0;
    RunAnswering<CBankingForm>(act, key, [&] {
      banked = RunBankingWindow();
      return true;
    });
    return banked;
  }
  // Goes through the form's command route, as a click would, while Type, Check and Choose set a
  // control and then call ItemHit themselves.
  static void Hit(CForm& form, std::int16_t item) { form.DoCommand(std::int32_t(item | kItemHitBit)); }
  // Takes a field through the steps of typing: the text, the check on leaving, then the hit that
  // refreshes totals and buttons. The answer of ValidateField is ignored, so a refused value still
  // reaches ItemHit.
  static void Type(CForm& form, std::int16_t item, const std::string& text) {
    form.SetTextString(item, text);
    form.ValidateField(item);
    form.ItemHit(item);
  }
  static void Check(CForm& form, std::int16_t item, bool on) {
    // The tick alone does not run the window's handler; the ItemHit after it does.
    form.SetChecked(item, on);
    form.ItemHit(item);
  }
  // Finds the popup item by account code, one above its index in BankAccounts. It therefore suits
  // M_BANKTO and M_XFERTO, which are filled from that list, but not the holding account popup. An
  // unknown code leaves the choice as it was.
  static void Choose(CBankingForm& form, std::int16_t popup, const std::string& code) {
    const std::vector<BankAccountEntry>& banks = form.Banking().BankAccounts();
    for (std::size_t i = 0; i < banks.size(); ++i)
      if (banks[i].code == code) form.SetPopupItem(popup, std::int16_t(i + 1));
    form.ItemHit(popup);
  }
  static bool Offered(CForm& form, std::int16_t item) { return form.GetPane(item)->active; }
  void ExpectPicture(CForm& form, const std::string& name) {
    // Lets pending work finish first, so the picture shows the window fully painted.
    ws.RunUntilIdle();
    ImageSurface* picture = ws.GetWindowImage(form.window->hwnd);
    ASSERT_NE(picture, nullptr);
    ExpectGolden(*picture, name, "banking");
  }
  // The journal's lines: "account debit credit description" in Sort order.
  static std::vector<std::string> Lines(std::int32_t sequence) {
    // Each line becomes one string such as "BANK1- 9114.00 0.00 Deposit", so a whole journal can
    // be compared in a single expectation.
    return banking_test::LinesInSortOrder(sequence, [](CRecord& line) {
      char amounts[64];
      std::snprintf(amounts, sizeof amounts, " %.2f %.2f ", line.GetNumber(DetailFields::Debit),
                    line.GetNumber(DetailFields::Credit));
      return line.GetFieldString(DetailFields::Account) + amounts + TextOf(line, DetailFields::Description);
    });
  }
  static std::int32_t Count(std::int16_t table) { return banking_test::CountAll(table); }
  // Looks at both the receipts and the ledger, since a half-done deposit could change one and not
  // the other.
  void ExpectUnbanked() {
    for (std::int32_t receipt : {cheque, cash})
      EXPECT_EQ(Books::Text(kTransactionTable, receipt, TransactionFields::Contra), "UNBANK");
    EXPECT_NEAR(Books::LedgerBalance("UNBANK-", period), holding, 0.005);
    EXPECT_NEAR(Books::LedgerBalance("BANK1-", period), bank, 0.005);
  }
  void ExpectBooksBalance() {
    // The tolerance is half a cent: it absorbs rounding in the doubles but still catches a
    // difference of one cent.
    EXPECT_NEAR(posting_books::TrialBalance(period), 0, 0.005);
    Books::ExpectDiagnosticsClean();
  }

  std::int16_t period = 0;
  // Sequence numbers of the two receipts, by which the tests find them again.
  std::int32_t cheque = 0, cash = 0;
  double holding = 0, bank = 0;
};

TEST_F(BankingWindowTest, DepositBanksTheHighlightedReceiptsLessTheCashFloatAndTheFees) {
  std::string confirmed;
  // Registered before the window runs, because the confirmation opens inside the hit on B_OK and
  // that hit does not return until it closes.
  WhenFormOpens(kBankingConfForm, 5, [&](CForm& form) {
    EXPECT_EQ(form.GetTextString(CONF_DESC), "Banking: Net amount banked = $9114.00");
    EXPECT_EQ(form.GetTextString(CONF_NET), "9,114.00");
    EXPECT_TRUE(form.GetPane(CONF_X1)->IsVisible());
    EXPECT_TRUE(form.GetPane(CONF_X2)->IsVisible());
    form.SetTextString(CONF_ANALYSIS, "DEPOSIT123");
    ExpectPicture(form, "banking_journal");
    // Tested after the run; without it, a confirmation that never opened would skip the
    // expectations above unnoticed.
    confirmed = "shown";
    Hit(form, CONF_OK);
  });
  const std::int32_t journal = Run([&](CBankingForm& form) {
    ASSERT_NE(form.ListPane(), nullptr);
    EXPECT_EQ(form.ListPane()->selection.Count(), 2) << "every receipt held is highlighted";
    EXPECT_EQ(form.GetTextString(T_SUM), "9,326.50");
    EXPECT_EQ(form.GetTextString(T_CASH), "($5732.75 in cash)");
    EXPECT_TRUE(Offered(form, B_OK));
    EXPECT_FALSE(Offered(form, E_CASH)) << "until the cash transfer is ticked";
    ExpectPicture(form, "banking");

    // The deposit and the cash go to different accounts so that their journal lines can be told
    // apart.
    Choose(form, M_BANKTO, "BANK1");
    Check(form, C_XFER, true);
    Choose(form, M_XFERTO, "BANK2");
    Check(form, C_XFERFEE, true);
    // The rule that offers Deposit..., step by step as the fields are typed.
    const struct {
      std::int16_t item;
      const char* text;
      bool offered;
      const char* why;
    } steps[] = {
        {E_FEEACCT, "NOSUCH", false, "no such fee account"},
        {E_FEEACCT, "6400", true, "the fee account"},
        {E_FEE, "12.50", true, "the fees"},
        {E_CASH, "5732.76", false, "a cent more than the cash received"},
        {E_CASH, "5732.75", true, "all the cash may stay out"},
        {E_CASH, "200", true, "a float"},
    };
    // The steps build on one another, as each leaves its field filled for the next. After the last
    // one, cash is 200 and fees are 12.50, which gives 9326.50 - 200.00 - 12.50 = 9114.00.
    for (const auto& step : steps) {
      Type(form, step.item, step.text);
      EXPECT_EQ(Offered(form, B_OK), step.offered) << step.why;
    }
    EXPECT_FALSE(form.GetTextString(T_ACCTNAME).empty());
    EXPECT_EQ(form.GetTextString(T_TOTAL), "9,114.00");
    Hit(form, B_OK);
  });
  EXPECT_EQ(confirmed, "shown");
  ASSERT_NE(journal, 0);
  EXPECT_EQ(Books::Text(kTransactionTable, journal, TransactionFields::Type), "JN");
  EXPECT_EQ(Books::Text(kTransactionTable, journal, TransactionFields::Status), "P");
  // Ten characters were typed in the confirmation, and the last one is cut off.
  EXPECT_EQ(Books::Text(kTransactionTable, journal, TransactionFields::Analysis), "DEPOSIT12") << "9 bytes";
  // The credit of 9326.50 equals the three debits, 9114.00 + 200.00 + 12.50, so the journal
  // balances.
  EXPECT_EQ(Lines(journal), (std::vector<std::string>{"UNBANK- 0.00 9326.50 Receipts", "BANK1- 9114.00 0.00 Deposit",
                                                      "BANK2- 200.00 0.00 Transfer Cash", "6400- 12.50 0.00 Fees"}));
  // Banking leaves two marks on each receipt: the bank account in place of the holding account,
  // and the number of the journal that moved it.
  for (std::int32_t receipt : {cheque, cash}) {
    EXPECT_EQ(Books::Text(kTransactionTable, receipt, TransactionFields::Contra), "BANK1");
    OwnedRecord stored = FindBySequence(kTransactionTable, receipt);
    EXPECT_EQ(RawValue<std::int32_t>(*stored, TransactionFields::BankJNSeq), journal);
  }
  EXPECT_NEAR(Books::LedgerBalance("UNBANK-", period), holding - 9326.50, 0.005);
  EXPECT_NEAR(Books::LedgerBalance("BANK1-", period), bank + 9114.00, 0.005);
  ExpectBooksBalance();

  // The window opens again on what was chosen, with nothing left to bank.
  Run([&](CBankingForm& form) {
    EXPECT_EQ(form.Banking().Receipts().Count(), 0);
    EXPECT_FALSE(Offered(form, B_OK));
    EXPECT_TRUE(form.IsSet(C_XFERFEE) || !Offered(form, C_XFERFEE)) << "nothing to take fees from";
    // This run has a new CBanking object, so the fee account and the deposit account must have
    // been stored by the first deposit.
    EXPECT_EQ(form.GetTextString(E_FEEACCT), "6400");
    EXPECT_EQ(form.Banking().BankAccounts()[form.Banking().DepositIndex()].code, "BANK1");
  });
}

TEST_F(BankingWindowTest, OneHighlightedChequeBankedWithoutTransfersWhileCancellingWritesNothing) {
  // Counted before the window opens, so that any record written during the cancelled run would
  // show.
  const std::int32_t transactions = Count(kTransactionTable);
  bool cancelled = false;
  WhenFormOpens(kBankingConfForm, 5, [&](CForm& form) {
    EXPECT_EQ(form.GetTextString(CONF_DESC), "Banking");
    EXPECT_FALSE(form.GetPane(CONF_X1)->IsVisible()) << "no cash transferred";
    EXPECT_FALSE(form.GetPane(CONF_X2)->IsVisible()) << "no fees";
    cancelled = true;
    form.CancelAndClose();
  });
  const std::int32_t none = Run([&](CBankingForm& form) {
    // Only the cheque: no cash to transfer.
    CListSelection& rows = form.ListPane()->selection;
    rows.SelectNone();
    for (std::int32_t row = 0; row < rows.Rows(); ++row) {
      // Highlighting one row at a time in CBanking tells the receipts apart: the row whose cash
      // total is 0 is the cheque, and only that row is selected in the list.
      form.Banking().Highlight({row});
      if (form.Banking().CashTotal() == 0) rows.SelectRow(row, false, true);
    }
    // Item 6 is the list. The loop left CBanking on the last row it tried, so this hit is needed
    // to bring it back in line with the list's selection.
    Hit(form, 6);
    EXPECT_EQ(form.GetTextString(T_SUM), "3,593.75");
    EXPECT_EQ(form.GetTextString(T_CASH), "");
    EXPECT_FALSE(Offered(form, C_XFER));
    Hit(form, B_OK);
    // Can be checked straight away, because the hit on B_OK returns only after the confirmation
    // has closed.
    EXPECT_TRUE(cancelled);
    EXPECT_NE(form.window, nullptr) << "the window stays open after a cancelled confirmation";
  });
  // The window was still open after the cancel; the escape key that Run sends by default then
  // closes it without a deposit.
  EXPECT_EQ(none, 0);
  EXPECT_EQ(Count(kTransactionTable), transactions);
  ExpectUnbanked();
  ExpectBooksBalance();
}

// The receipts were loaded before the cheque changed, so the refusal has to come from a check made
// at the time of the deposit.
TEST_F(BankingWindowTest, AReceiptBankedMeanwhileIsRefusedAndNothingIsWritten) {
  const std::int32_t transactions = Count(kTransactionTable);
  WhenFormOpens(kBankingConfForm, 5, [&](CForm& form) {
    // Another user banks the cheque while the confirmation is open.
    Books::RewriteTransaction(cheque, [](CRecord& receipt) { SetTextField(receipt, TransactionFields::Contra, "BANK2"); });
    Hit(form, CONF_OK);
  });
  // The confirmation is accepted here, yet the answer is 0, as no journal was made.
  EXPECT_EQ(Run([&](CBankingForm& form) { Hit(form, B_OK); }), 0);
  const auto& alerts = TheHeadlessUIPort().Alerts();
  ASSERT_FALSE(alerts.empty());
  EXPECT_EQ(alerts.back().message, "Receipt already banked");
  EXPECT_EQ(Count(kTransactionTable), transactions) << "no journal";
  // The cash receipt was still free to bank but stays held: one stale receipt refuses the whole
  // deposit. ExpectUnbanked does not fit here, because the test itself has moved the cheque to
  // BANK2.
  EXPECT_EQ(Books::Text(kTransactionTable, cash, TransactionFields::Contra), "UNBANK");
  EXPECT_NEAR(Books::LedgerBalance("BANK1-", period), bank, 0.005);
  ExpectBooksBalance();
}

TEST_F(BankingWindowTest, WithoutAHoldingAccountTheWindowDoesNotOpen) {
  Owned<CRecord> account = FindRecordByText(kAccountTable, AccountFields::Code, "UNBANK");
  ASSERT_TRUE(account);
  // Clears a single bit and keeps the other flags. Without it UNBANK no longer counts as a holding
  // account, as the alert below shows.
  SetField16(*account, AccountFields::Flags, std::uint16_t(RawField16(*account, AccountFields::Flags) & ~0x2u));
  ASSERT_EQ(account->Write(), noErr);
  bool opened = false;
  // The callback runs only once the window is open, so the flag stays false when the opening is
  // refused.
  EXPECT_EQ(Run([&](CBankingForm&) { opened = true; }), 0);
  ws.KillTimer(frame, 3);
  EXPECT_FALSE(opened);
  const auto& alerts = TheHeadlessUIPort().Alerts();
  ASSERT_FALSE(alerts.empty());
  // Message and detail are joined, so the test does not depend on which of the two names the
  // holding account.
  EXPECT_NE((alerts.back().message + alerts.back().detail).find("holding account"), std::string::npos)
      << alerts.back().message;
}

}  // namespace
