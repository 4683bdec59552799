// Receipts allocated to the sample's open invoices and entered into its receipts holding
// account (UNBANK), then banked: the Banking window lists them, a fee and a cash float are taken
// off, the journal moves the money to the bank and each receipt leaves the list; the books
// balance afterwards. Also the deposit slip and its drawer splitting.
#include "banking/receipts_banking.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "dialogs/sample_books_test_util.h"
#include "books/allocated_cash.h"
#include "dialogs/invoice_allocation.h"
#include "records/selection.h"
#include "reports/report_file.h"
#include "storage/plugin_folders.h"

namespace {

using banking_test::SampleBooksTest;

// Adds a shorthand for entering a receipt into the holding account in the fixture's period.
class ReceiptsBankingTest : public SampleBooksTest {
 protected:
  std::int32_t Receive(const std::string& code, const std::string& reference, double amount, std::int16_t method,
                       const std::string& drawer = "") {
    return banking_test::ReceiveIntoHolding(code, reference, amount, method, period, drawer);
  }
};

// Follows two receipts through the whole course: entry, listing, limits on the transfers, slip,
// confirmation, posting and the resulting balances.
TEST_F(ReceiptsBankingTest, ReceiptsHeldInTheHoldingAccountAreBankedByOnePostedJournal) {
  const std::int32_t inv1031 = TransactionByRef("INV1031"), inv1032 = TransactionByRef("INV1032");
  // The drawer text has the three slashes the slip needs to split it. The second receipt, with
  // method 1, is the one counted as cash.
  const std::int32_t cheque = Receive("ALPINE", "R9001", 3593.75, 2, "Alpine Hardware/ANZ/Queenstown/Alpine Trading");
  const std::int32_t cash = Receive("BAYSIDE", "R9002", 5732.75, 1);
  ASSERT_NE(cheque, 0);
  EXPECT_EQ(Text(kTransactionTable, inv1031, TransactionFields::Type), "DIC") << "allocated and paid in full";
  EXPECT_EQ(Text(kTransactionTable, inv1032, TransactionFields::Type), "DIC");
  // Balances taken before banking, so that the checks at the end measure only what the journal
  // moved.
  const double unbanked = LedgerBalance("UNBANK-", period), bank = LedgerBalance("BANK1-", period);
  EXPECT_NEAR(unbanked, 3593.75 + 5732.75, 0.005);
  ExpectBooksBalance();

  CBanking banking;
  ASSERT_TRUE(banking.Setup());
  ASSERT_EQ(banking.HoldingAccounts().size(), 1u);
  EXPECT_EQ(banking.HoldingAccounts()[0].code, "UNBANK");
  ASSERT_EQ(banking.Receipts().Count(), 2);
  // Setup has highlighted every row, so the totals cover both receipts: 3593.75 + 5732.75 =
  // 9326.50.
  EXPECT_NEAR(banking.Total(), 9326.50, 0.005);
  EXPECT_NEAR(banking.CashTotal(), 5732.75, 0.005);
  EXPECT_EQ(banking.CashText(), "($5732.75 in cash)");
  // Accounts are chosen by code, not by a fixed position, so the order of the popup does not
  // matter. Deposit and cash transfer go to different banks, which keeps their debits apart in the
  // balances.
  for (std::size_t i = 0; i < banking.BankAccounts().size(); ++i) {
    if (banking.BankAccounts()[i].code == "BANK1") banking.DepositChosen(i);
    if (banking.BankAccounts()[i].code == "BANK2") banking.CashAccountChosen(i);
  }
  banking.CashTransferSwitched(true);
  // 5732.76 against 5732.75 shows that the tolerance in DepositEnabled is smaller than a cent.
  banking.CashTyped(5732.76);
  EXPECT_FALSE(banking.DepositEnabled()) << "a cent more than the cash received";
  banking.CashTyped(200);
  banking.FeeTransferSwitched(true);
  banking.FeeTyped(12.50);
  banking.FeeAccountTyped("6400");
  EXPECT_TRUE(banking.DepositEnabled());
  EXPECT_NEAR(banking.Net(), 9326.50 - 200 - 12.50, 0.005);

  std::string slip;
  ASSERT_TRUE(banking.PrintDepositSlip({kReportTextInMemory, "", &slip}));
  EXPECT_NE(slip.find("Deposit to account Main Bank Acct"), std::string::npos) << slip;
  EXPECT_NE(slip.find("Alpine Hardware"), std::string::npos) << "the drawer split from ToFrom";
  EXPECT_NE(slip.find("Alpine Trading"), std::string::npos);
  EXPECT_NE(slip.find("Number of cheques"), std::string::npos);
  // 5732.75 received less the 200 transferred; the amounts typed above must already be set when
  // the slip is printed.
  EXPECT_NE(slip.find("5,532.75"), std::string::npos) << "the cash less the float";

  BankingJournalParams params = banking.PrepareJournal();
  EXPECT_EQ(params.description, "Banking: Net amount banked = $9114.00");
  // The confirmation holds a reference to params, so After fills in the date and period that
  // Deposit reads from the same object.
  CBankingConf confirmation(params);
  EXPECT_TRUE(confirmation.CashLineShown());
  confirmation.After("DEP1", params.description);
  const std::int32_t journal = banking.Deposit(params);
  ASSERT_NE(journal, 0);
  EXPECT_EQ(Text(kTransactionTable, journal, TransactionFields::Type), "JN");
  // Deposit writes the journal as "U"; "P" here shows that it was posted as well.
  EXPECT_EQ(Text(kTransactionTable, journal, TransactionFields::Status), "P");
  EXPECT_EQ(RawField32(*FindBySequence(kTransactionTable, journal), TransactionFields::Flags), kTransBankingJournal);
  for (std::int32_t receipt : {cheque, cash}) {
    EXPECT_EQ(Text(kTransactionTable, receipt, TransactionFields::Contra), "BANK1");
    OwnedRecord stored = FindBySequence(kTransactionTable, receipt);
    EXPECT_EQ(RawValue<std::int32_t>(*stored, TransactionFields::BankJNSeq), journal);
  }
  // The holding account falls by the gross, the bank rises by the net only; the difference of
  // 212.50 went to BANK2 (200) and the fee account (12.50).
  EXPECT_NEAR(LedgerBalance("UNBANK-", period), unbanked - 9326.50, 0.005);
  EXPECT_NEAR(LedgerBalance("BANK1-", period), bank + 9114.00, 0.005);
  EXPECT_EQ(banking.Receipts().Count(), 0) << "banked receipts leave the list";
  ExpectBooksBalance();
}

// The receipt changes after Setup has listed it, so the list is out of date and only the check
// inside Deposit can notice.
TEST_F(ReceiptsBankingTest, AReceiptBankedMeanwhileStopsTheDeposit) {
  const std::int32_t receipt = Receive("ALPINE", "R9003", 3593.75, 2);
  CBanking banking;
  ASSERT_TRUE(banking.Setup());
  ASSERT_EQ(banking.Receipts().Count(), 1);
  BankingJournalParams params = banking.PrepareJournal();
  // A temporary is enough, since After writes into params; without it the date and period would
  // still be 0.
  CBankingConf(params).After("", params.description);
  // Another user banks it first.
  OwnedRecord stored = FindBySequence(kTransactionTable, receipt);
  // Changes the stored receipt through a separate record, leaving the list in banking untouched.
  // The lock is given up afterwards so that Deposit can lock the receipt and get as far as
  // comparing its Contra.
  stored->ReadWithLock();
  SetTextField(*stored, TransactionFields::Contra, "BANK2");
  stored->Write();
  stored->Selection()->UnlockCurrentRecord();
  // Counted just before the call: an equal count afterwards proves that the check comes before the
  // journal is written.
  const std::int32_t journals = posting_books::AllTransactions()->Count();
  EXPECT_EQ(banking.Deposit(params), 0);
  EXPECT_EQ(posting_books::AllTransactions()->Count(), journals) << "nothing written";
}

// A "~Banking.crep" in the custom reports folder is the slip: it runs in place of the built-in one.
TEST_F(ReceiptsBankingTest, ACustomSlipInTheReportsFolderIsPrintedInstead) {
  ASSERT_NE(Receive("ALPINE", "R9004", 3593.75, 2), 0);
  SetUpPlugInFolders();
  ASSERT_TRUE(EnsureCustomPluginsFolder());
  // The folder and file name must match what RunCustomDepositSlip looks for; the custom folder is
  // the first it searches.
  const std::string slip = PlugInFolderSpec(PlugInFolder::CustomReports).GetPathString() + "/~Banking.crep";
  CReportDocument report;
  CRGPart heading;
  heading.SetSpecText("Our own deposit slip");
  report.parts = {heading};
  ASSERT_EQ(SaveReportFile(report, slip), noErr);
  CBanking banking;
  ASSERT_TRUE(banking.Setup());
  std::string text;
  const bool printed = banking.PrintDepositSlip({kReportTextInMemory, "", &text});
  // Removed before the results are checked, because a slip left in the folder would replace the
  // built-in one in later runs.
  std::filesystem::remove(slip);
  EXPECT_TRUE(printed);
  EXPECT_NE(text.find("Our own deposit slip"), std::string::npos) << text;
  // "Deposit to account" is printed only by the built-in slip, so its absence shows that the
  // custom one did not merely come in addition.
  EXPECT_EQ(text.find("Deposit to account"), std::string::npos) << "not the built-in slip";
}

// The first case also cuts the bank to 7 characters, "Westpacific" to "Westpac"; the second keeps
// a fourth slash in the account name. The last two have fewer than three slashes and must come
// back whole.
TEST(DepositSlipSplitDrawerTest, FourPartsSplitFewerStayWhole) {
  const std::vector<std::tuple<std::string, std::string, std::string, std::string, std::string>> cases = {
      {"Ann Smith/Westpacific/Karori/A Smith Trust", "Ann Smith", "Westpac", "Karori", "A Smith Trust"},
      {"Ann/B/C/D/E", "Ann", "B", "C", "D/E"},
      {"Ann Smith/Westpac/Karori", "Ann Smith/Westpac/Karori", "", "", ""},
      {"Ann Smith", "Ann Smith", "", "", ""},
  };
  for (const auto& [text, drawer, bank, branch, account] : cases) {
    // The function changes its arguments, so each case works on a copy. The other three start
    // empty, which lets the cases with too few slashes show that they are left alone.
    std::string d = text, b, br, a;
    CBanking::DepositSlipSplitDrawer(d, b, br, a);
    EXPECT_EQ(d, drawer) << text;
    EXPECT_EQ(b, bank) << text;
    EXPECT_EQ(br, branch) << text;
    EXPECT_EQ(a, account) << text;
  }
}

}  // namespace
