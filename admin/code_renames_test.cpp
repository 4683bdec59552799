// Renaming codes over a settled book with departments: a departmental and a plain account
// renamed everywhere (the diagnose checks then pass), the system accounts' extra
// references, a department, the simple renames, and codes that must change nothing.
#include "admin/code_renames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "admin/code_change.h"
#include "admin/code_change_test_util.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"

namespace {

using namespace code_change_test;

class CodeRenameTest : public CodeChangeBooks {};

TEST_F(CodeRenameTest, ADepartmentalAccountIsRenamedInEveryRecordThatHoldsIt) {
  // The balances are taken before the rename and compared afterwards, so the test needs no amounts
  // of its own and fails if the rename loses or mixes up the figures of the two departments.
  const double sales = posting_books::LedgerBalance("4500-SALES", 2503);
  const double shop = posting_books::LedgerBalance("4500-SHOP", 2503);
  RenameAccount("4500", "4600");

  EXPECT_DOUBLE_EQ(posting_books::LedgerBalance("4600-SALES", 2503), sales);
  EXPECT_DOUBLE_EQ(posting_books::LedgerBalance("4600-SHOP", 2503), shop);
  // A balance of -1e12 is what the helper answers when no ledger carries the code, so this tells a
  // ledger that is gone from one left behind with a zero balance.
  EXPECT_EQ(posting_books::LedgerBalance("4500-SALES", 2503), -1e12) << "the old ledger is gone";
  EXPECT_EQ(TextOf(kLedgerTable, LedgerFields::Concat, "4600-SALES", LedgerFields::AccountCode), "4600");
  const std::vector<std::string> accounts = Texts(kDetailTable, DetailFields::Account);
  // The count must be exactly 1: a line left under the old code gives 0, and a line written twice
  // gives 2.
  EXPECT_EQ(std::count(accounts.begin(), accounts.end(), "4600-SALES"), 1);
  EXPECT_EQ(std::count(accounts.begin(), accounts.end(), "4600-SHOP"), 1);
  // A search from position 0 backwards can match only at the very start, so this catches "4500",
  // "4500-" and "4500-SALES" alike, while a code that merely contains 4500 further on passes.
  for (const std::string& account : accounts) EXPECT_NE(account.rfind("4500", 0), 0u) << account;
  // Combined codes keep their department; a job's work-in-progress account becomes bare;
  // bare references to a departmental account get a hyphen.
  EXPECT_EQ(TextOf(kProductTable, ProductFields::Code, "WIDGET", ProductFields::SalesAcct), "4600-SALES");
  EXPECT_EQ(TextOf(kProductTable, ProductFields::Code, "WIDGET", ProductFields::StockAcct), "4600");
  // COGAcct names another account and must come through untouched. It guards against a rewrite
  // that sets each account field of a matching product instead of only the fields that hold the
  // old code.
  EXPECT_EQ(TextOf(kProductTable, ProductFields::Code, "WIDGET", ProductFields::COGAcct), "5000");
  EXPECT_EQ(TextOf(kJobTable, JobFields::Code, "JOB1", JobFields::WIPAccount), "4600");
  EXPECT_EQ(Texts(kAutoSplitTable, AutoSplitFields::SplitAcct1), std::vector<std::string>{"4600-"});
  EXPECT_EQ(Texts(kAutoSplitTable, AutoSplitFields::SplitAcct2), std::vector<std::string>{"5000"});
  EXPECT_EQ(TextOf(kNameTable, NameFields::Code, "C1", NameFields::SplitAcct1), "4600-");
  // The whole column is compared, so one rename must leave exactly one log entry, with the old
  // code in Info1 and the new one in Info2.
  EXPECT_EQ(Texts(kLogTable, LogFields::Info1), std::vector<std::string>{"4500"});
  EXPECT_EQ(Texts(kLogTable, LogFields::Info2), std::vector<std::string>{"4600"});
  EXPECT_EQ(Diagnose(), Healthy());
}

TEST_F(CodeRenameTest, APlainAccountKeepsTheBareHyphenOnlyInLedgersAndDetailLines) {
  // The book's own rule leaves SplitAcct3 empty, so a second rule is added to hold the plain
  // account. That is why the list read below has two values, the first of them empty.
  AddRecord(kAutoSplitTable, {{AutoSplitFields::SplitAcct3, "4100"}});
  RenameAccount("4100", "4150");
  // The ledger is found by its bare code and must have the combined form "4150-": with no
  // department, the hyphen stays and nothing follows it.
  EXPECT_EQ(TextOf(kLedgerTable, LedgerFields::AccountCode, "4150", LedgerFields::Concat), "4150-");
  const std::vector<std::string> accounts = Texts(kDetailTable, DetailFields::Account);
  EXPECT_EQ(std::count(accounts.begin(), accounts.end(), "4150-"), 2);
  // Without departments the rule gets the bare "4150", where the departmental account of the test
  // above became "4600-" in the same kind of field.
  EXPECT_EQ(Texts(kAutoSplitTable, AutoSplitFields::SplitAcct3), (std::vector<std::string>{"", "4150"}));
  EXPECT_EQ(Diagnose(), Healthy());
}

// The system accounts: each type rewrites the references that only it has.
TEST_F(CodeRenameTest, SystemAccountsRewriteTheirOwnReferences) {
  // One rename and the column it must reach. The same read function runs before and after, so both
  // lists come from the same fields in the same order.
  struct Case {
    const char* from;
    const char* to;
    std::function<std::vector<std::string>()> read;
    std::vector<std::string> before, after;
  };
  const std::vector<Case> cases = {
      {"2210", "2215", [] { return Texts(kTaxRateTable, TaxRateFields::PaidAccount); }, {"2210", "2210"}, {"2215", "2215"}},
      {"2200", "2205", [] { return Texts(kTaxRateTable, TaxRateFields::RecAccount); }, {"2200", "2200"}, {"2205", "2205"}},
      {"1100", "1150", [] { return Texts(kNameTable, NameFields::RecAccount); }, {"1100", "1100"}, {"1150", "1150"}},
      {"2000", "2050", [] { return Texts(kNameTable, NameFields::PayAccount); }, {"2000", "2000"}, {"2050", "2050"}},
      {"3900", "3950",
       [] {
         // Only these two accounts are read, by code, because the whole PandL column would list a
         // value for each account in the book.
         return std::vector<std::string>{TextOf(kAccountTable, AccountFields::Code, "4000", AccountFields::PandL),
                                         TextOf(kAccountTable, AccountFields::Code, "5000", AccountFields::PandL)};
       },
       {"3900", "3900"}, {"3950", "3950"}},
      {"1000", "1010", [] { return Texts(kBankRecsTable, BankRecsFields::Account); }, {"1000", "1000"}, {"1010", "1010"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    // Each row starts from a fresh book, or the renames of earlier rows would still be in it. The
    // pairs stay balanced: the first TearDown closes the SetUp the framework ran before the body,
    // and the framework's own TearDown closes the last SetUp.
    TearDown();
    SetUp();
    // Added inside the loop because the reset drops them. There are two so that a rewrite stopping
    // after the first match would be caught.
    AddRecord(kBankRecsTable, {{BankRecsFields::Account, "1000"}});
    AddRecord(kBankRecsTable, {{BankRecsFields::Account, "1000"}});
    // Proves that the book holds the references at all; without it a row could go wrong in its
    // setup and blame the rename.
    EXPECT_EQ(c.read(), c.before);
    RenameAccount(c.from, c.to);
    EXPECT_EQ(c.read(), c.after);
    EXPECT_EQ(Diagnose(), Healthy());
  }
}

TEST_F(CodeRenameTest, TheContraOfTransactionsFollowsTheirAccount) {
  Receipt(25);
  Receipt(35, false, 2503, "P1");
  RenameAccount("1000", "1010");
  const std::vector<std::string> contras = Texts(kTransactionTable, TransactionFields::Contra);
  // Counting keeps the test independent of other transactions and of their order. Both receipts
  // must have moved, and the zero below shows that no transaction was left on the old code.
  EXPECT_EQ(std::count(contras.begin(), contras.end(), "1010"), 2);
  EXPECT_EQ(std::count(contras.begin(), contras.end(), "1000"), 0);
}

// An account code has at most 7 bytes: a longer new code is cut to that everywhere, so
// combined codes name the account that exists.
TEST_F(CodeRenameTest, ALongNewCodeIsCutToAnAccountCode) {
  AddRecord(kJobSheetTable, {{JobSheetFields::Account, "4500"}});
  // The account itself is written first, under the code already cut, because ChangeCode rewrites
  // only the records that refer to it. Of the 12 bytes "ABCDEFGHIJKL" passed next, the first 7,
  // "ABCDEFG", must arrive in each reference.
  SetTexts(kAccountTable, AccountFields::Code, "4500", {{AccountFields::Code, "ABCDEFG"}});
  ChangeCode(kChangeAccountCode, "4500", "ABCDEFGHIJKL");
  EXPECT_EQ(Texts(kJobSheetTable, JobSheetFields::Account), std::vector<std::string>{"ABCDEFG"});
  // The ledger is looked up by department, since its account code is the very thing under test.
  EXPECT_EQ(TextOf(kLedgerTable, LedgerFields::Department, "SALES", LedgerFields::Concat), "ABCDEFG-SALES");
  EXPECT_EQ(TextOf(kProductTable, ProductFields::Code, "WIDGET", ProductFields::SalesAcct), "ABCDEFG-SALES");
  EXPECT_EQ(TextOf(kJobTable, JobFields::Code, "JOB1", JobFields::WIPAccount), "ABCDEFG");
  EXPECT_EQ(Diagnose(), Healthy());
}

TEST_F(CodeRenameTest, ADepartmentIsRenamedInLedgersLinksLinesAndCombinedCodes) {
  AddRecord(kAssetCatTable, {{AssetCatFields::Code, "PLANT"}, {AssetCatFields::GainLoss, "4500-SALES"}});
  AddRecord(kJobSheetTable, {{JobSheetFields::CostCentre, "SALES"}});
  const double sales = posting_books::LedgerBalance("4500-SALES", 2503);
  // As with accounts, the department record gets its new code before ChangeCode is called for the
  // records that refer to it.
  SetTexts(kDepartmentTable, DepartmentFields::Code, "SALES", {{DepartmentFields::Code, "STORE"}});
  ChangeCode(kChangeDepartmentCode, "SALES", "STORE");

  EXPECT_DOUBLE_EQ(posting_books::LedgerBalance("4500-STORE", 2503), sales);
  EXPECT_EQ(Texts(kLinkTable, LinkFields::Dept), (std::vector<std::string>{"SHOP", "STORE"}));
  const std::vector<std::string> accounts = Texts(kDetailTable, DetailFields::Account);
  EXPECT_EQ(std::count(accounts.begin(), accounts.end(), "4500-STORE"), 1);
  // A detail line holds its department twice, inside Account and alone in Dept. Both must change
  // together, or the line would disagree with itself.
  EXPECT_EQ(TextOf(kDetailTable, DetailFields::Account, "4500-STORE", DetailFields::Dept), "STORE");
  EXPECT_EQ(TextOf(kProductTable, ProductFields::Code, "WIDGET", ProductFields::SalesAcct), "4500-STORE");
  EXPECT_EQ(TextOf(kJobTable, JobFields::Code, "JOB1", JobFields::WIPAccount), "4500-STORE");
  EXPECT_EQ(Texts(kJobSheetTable, JobSheetFields::CostCentre), std::vector<std::string>{"STORE"});
  EXPECT_EQ(TextOf(kAssetCatTable, AssetCatFields::Code, "PLANT", AssetCatFields::GainLoss), "4500-STORE");
  EXPECT_EQ(Diagnose(), Healthy());
  // Only a whole department part is renamed: "STO" is no part of "4500-STORE".
  ChangeCode(kChangeDepartmentCode, "STO", "ST");
  // Replacing text anywhere in the code would turn "4500-STORE" into "4500-STRE" here. The part
  // after the hyphen has to equal the old code as a whole.
  EXPECT_EQ(TextOf(kAssetCatTable, AssetCatFields::Code, "PLANT", AssetCatFields::GainLoss), "4500-STORE");
  EXPECT_EQ(TextOf(kProductTable, ProductFields::Code, "WIDGET", ProductFields::SalesAcct), "4500-STORE");
}

// The renames of one field in two tables, and the two field updates.
TEST_F(CodeRenameTest, SimpleRenamesRewriteTheirFields) {
  const auto ledger = [](const char* concat, std::int16_t field) {
    return TextOf(kLedgerTable, LedgerFields::Concat, concat, field);
  };
  struct Case {
    std::int32_t selector;
    const char* from;
    const char* to;
    std::function<std::vector<std::string>()> read;
    std::vector<std::string> after;
  };
  // In the two rename rows the second code replaces the first. In the two set rows the first code
  // picks the ledgers, by account or by department, and the second is the value written into them.
  const std::vector<Case> cases = {
      {kChangeGroupCode, "RT", "RX",
       [] {
         std::vector<std::string> out = Texts(kLinkTable, LinkFields::Group);
         out.push_back(TextOf(kAccountTable, AccountFields::Code, "4500", AccountFields::Group));
         return out;
       },
       {"RX", "RX", "RX"}},
      {kChangeClassificationCode, "FRONT", "FR",
       [] { return Texts(kDepartmentTable, DepartmentFields::Classification); }, {"FR", "FR"}},
      {kSetLedgerCategory, "4500", "INC",
       [&] {
         // The ledger "4100-" belongs to another account and must keep its empty category, which
         // shows that the update stays within account 4500.
         return std::vector<std::string>{ledger("4500-SALES", LedgerFields::Category),
                                         ledger("4500-SHOP", LedgerFields::Category),
                                         ledger("4100-", LedgerFields::Category)};
       },
       {"INC", "INC", ""}},
      {kSetDepartmentClassification, "SHOP", "BACK",
       [&] {
         return std::vector<std::string>{ledger("4500-SALES", LedgerFields::Classification),
                                         ledger("4500-SHOP", LedgerFields::Classification)};
       },
       {"", "BACK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    TearDown();
    SetUp();
    ChangeCode(c.selector, c.from, c.to);
    EXPECT_EQ(c.read(), c.after);
  }
  // A classification and a category are renamed in the ledgers that carry them too.
  ChangeCode(kChangeClassificationCode, "BACK", "REAR");
  // BACK is in this ledger only because the last row of the loop set it and no reset follows.
  // Moving that row or adding one after it would break this check.
  EXPECT_EQ(ledger("4500-SHOP", LedgerFields::Classification), "REAR");
  SetTexts(kAccountTable, AccountFields::Code, "4500", {{AccountFields::Category, "INC"}});
  // The loop's resets dropped the category set by an earlier row, so it is put back here. With INC
  // now in both the account and its ledgers, one rename has to change both tables.
  ChangeCode(kSetLedgerCategory, "4500", "INC");
  ChangeCode(kChangeCategoryCode, "INC", "SALES");
  EXPECT_EQ(TextOf(kAccountTable, AccountFields::Code, "4500", AccountFields::Category), "SALES");
  EXPECT_EQ(ledger("4500-SALES", LedgerFields::Category), "SALES");
}

TEST_F(CodeRenameTest, CodesThatWouldWidenTheChangeAndUnknownSelectorsChangeNothing) {
  const std::vector<std::string> ledgers = Texts(kLedgerTable, LedgerFields::Concat);
  const std::vector<std::string> lines = Texts(kDetailTable, DetailFields::Account);
  struct Case {
    std::int32_t selector;
    const char* from;
  };
  // The first five rows pass an old code that is empty or holds "@", once through merging, which
  // must refuse it too. The last four pass selectors that must do nothing even with the valid
  // account code 4500.
  for (const Case& c : {Case{kChangeAccountCode, ""}, Case{kChangeAccountCode, "4@"}, Case{kChangeAccountCode, "@"},
                        Case{kChangeDepartmentCode, ""}, Case{kMergeAccounts, "4@"}, Case{13, "4500"},
                        Case{14, "4500"}, Case{99, "4500"}, Case{-1, "4500"}}) {
    SCOPED_TRACE(c.selector);
    ChangeCode(c.selector, c.from, "9999");
    // The lists taken before the loop serve for each row, since no row may change anything. Once
    // one row does, the rows after it fail as well, so the first failure is the one to look at.
    EXPECT_EQ(Texts(kLedgerTable, LedgerFields::Concat), ledgers);
    EXPECT_EQ(Texts(kDetailTable, DetailFields::Account), lines);
  }
}

}  // namespace
