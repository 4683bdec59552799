// Merging accounts over a settled book with departments: a plain account into another (the
// destination holds both balances; once the source is deleted the books balance and check
// clean), a grouped account department by department and into one department, a
// destination that lacks a department (the "[FAIL]" end, with nothing written), and bank
// accounts, whose contras move.
#include "admin/account_merge.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "admin/code_change.h"
#include "admin/code_change_test_util.h"
#include "foundation/failure.h"

namespace {

using namespace code_change_test;

class AccountMergeTest : public CodeChangeBooks {
 protected:
  // Deletes the account's ledgers and record, as the Delete & Merge window does after a
  // merge.
  static void DeleteAccount(const std::string& code) {
    Owned<CRecord> ledgers = posting_books::FindByText(kLedgerTable, LedgerFields::AccountCode, code);
    ASSERT_EQ(ledgers->Selection()->DeleteSelection(), noErr);
    Owned<CRecord> account = posting_books::FindByText(kAccountTable, AccountFields::Code, code);
    ASSERT_EQ(account->Selection()->DeleteSelection(), noErr);
  }

  // A grouped income account with a ledger for each department given.
  void GroupedAccount(const std::string& code, const std::vector<std::string>& departments) {
    Account(code, "IN", "  ", "3900", "G");
    SetTexts(kAccountTable, AccountFields::Code, code, {{AccountFields::Group, "RT"}});
    Owned<CRecord> plain = posting_books::FindByText(kLedgerTable, LedgerFields::Concat, code + "-");
    ASSERT_EQ(plain->Selection()->DeleteSelection(), noErr);
    for (const std::string& department : departments) Ledger(code, department, "IN", "  ");
  }

  // Each ledger's 92 balances summed with another's.
  static std::vector<double> Sum(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> out(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) out[i] = a[i] + b[i];
    return out;
  }
};

TEST_F(AccountMergeTest, APlainAccountsBalancesAndLinesMoveIntoTheDestination) {
  auto before = books_test::AllBalances();
  ChangeCode(kMergeAccounts, "4100", "4000");
  auto after = books_test::AllBalances();
  EXPECT_EQ(after["4000-"], Sum(before["4000-"], before["4100-"]));
  EXPECT_EQ(after["4100-"], before["4100-"]) << "the source is left for the caller";
  const std::vector<std::string> accounts = Texts(kDetailTable, DetailFields::Account);
  EXPECT_EQ(std::count(accounts.begin(), accounts.end(), "4100-"), 0);
  EXPECT_EQ(std::count(accounts.begin(), accounts.end(), "4000-"), 3);
  EXPECT_EQ(Texts(kLogTable, LogFields::Info1), std::vector<std::string>{"4100"});

  DeleteAccount("4100");
  for (std::int16_t period : {2412, 2501, 2502, 2503}) EXPECT_NEAR(posting_books::TrialBalance(period), 0, 1e-9);
  EXPECT_EQ(Diagnose(), Healthy());
}

TEST_F(AccountMergeTest, AGroupedAccountMergesDepartmentByDepartmentOrIntoOneDepartment) {
  struct Case {
    const char* destination;
    std::map<std::string, std::vector<std::string>> into;  // destination ledger: source ledgers
    std::vector<std::string> lines;                        // the moved lines' accounts, sorted
  };
  const std::vector<Case> cases = {
      {"4600", {{"4600-SALES", {"4500-SALES"}}, {"4600-SHOP", {"4500-SHOP"}}}, {"4600-SALES", "4600-SHOP"}},
      {"4600-SALES", {{"4600-SALES", {"4500-SALES", "4500-SHOP"}}, {"4600-SHOP", {}}}, {"4600-SALES", "4600-SALES"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    TearDown();
    SetUp();
    GroupedAccount("4600", {"SALES", "SHOP"});
    auto before = books_test::AllBalances();
    ChangeCode(kMergeAccounts, "4500", c.destination);
    auto after = books_test::AllBalances();
    for (const auto& [target, sources] : c.into) {
      std::vector<double> expected = before[target];
      for (const std::string& source : sources) expected = Sum(expected, before[source]);
      EXPECT_EQ(after[target], expected) << target;
    }
    std::vector<std::string> moved;
    for (const std::string& account : Texts(kDetailTable, DetailFields::Account))
      if (account.rfind("4600", 0) == 0) moved.push_back(account);
    EXPECT_EQ(moved, c.lines);
    EXPECT_EQ(TextOf(kProductTable, ProductFields::Code, "WIDGET", ProductFields::SalesAcct), "4600-SALES");
    DeleteAccount("4500");
    EXPECT_EQ(Diagnose(), Healthy());
  }
}

TEST_F(AccountMergeTest, ADestinationWithoutTheSourcesDepartmentEndsBeforeAnyWrite) {
  GroupedAccount("4700", {"SALES"});
  const auto before = books_test::AllBalances();
  const std::vector<std::string> lines = Texts(kDetailTable, DetailFields::Account);
  EXPECT_THROW(ChangeCode(kMergeAccounts, "4500", "4700"), FatalExit);
  EXPECT_EQ(books_test::AllBalances(), before);
  EXPECT_EQ(Texts(kDetailTable, DetailFields::Account), lines);
  EXPECT_THROW(ChangeCode(kMergeAccounts, "4500", "4999"), FatalExit) << "no destination account";
  EXPECT_EQ(gSession->depth, 0);
}

TEST_F(AccountMergeTest, MergingBankAccountsMovesTheirContrasUnlessBothKeepThem) {
  struct Case {
    std::uint16_t keepContras;  // Account.Flags bit 1
    const char* contra;
  };
  for (const Case& c : {Case{0, "1010"}, Case{2, "1000"}}) {
    SCOPED_TRACE(c.keepContras);
    TearDown();
    SetUp();
    Account("1010", "BK", "BK");
    // Contras stay only when both bank accounts keep them.
    for (const char* code : {"1000", "1010"}) {
      Owned<CRecord> bank = posting_books::FindByText(kAccountTable, AccountFields::Code, code);
      bank->ReadWithLock();
      SetField16(*bank, AccountFields::Flags, c.keepContras);
      ASSERT_EQ(bank->Write(), noErr);
    }
    AddRecord(kBankRecsTable, {{BankRecsFields::Account, "1000"}});
    // A receipt whose bank line is the transaction's system line.
    const std::int32_t receipt = posting_books::AddTransaction(
        {"CR", "R9", 2503, "", "1000", 20, 0, false, {{"1000", 20, 0}, {"4000", 0, 20}}});
    Owned<CRecord> bankLine = posting_books::Find(kDetailTable, DetailFields::ParentSeq, receipt);
    bankLine->ReadWithLock();
    SetField16(*bankLine, DetailFields::Flags, 0x8000);
    ASSERT_EQ(bankLine->Write(), noErr);
    ChangeCode(kMergeAccounts, "1000", "1010");
    EXPECT_EQ(Texts(kBankRecsTable, BankRecsFields::Account), std::vector<std::string>{"1010"});
    EXPECT_EQ(posting_books::TransactionText(receipt, TransactionFields::Contra), c.contra);
  }
}

}  // namespace
