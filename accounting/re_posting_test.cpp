// Re-posting against ledgers posted line by line: clearing them and re-posting gives every
// balance back exactly (across a year end, with departments and the P&L carry), orders are
// skipped, and each kind of damaged transaction is fatal before any of its lines posts.
#include "accounting/re_posting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "accounting/books_test_util.h"
#include "foundation/failure.h"
#include "foundation/object.h"
#include "platform/ui_port.h"

namespace {

using namespace books_test;
using testing::HasSubstr;

class RePostingTest : public BooksTest {
 protected:
  void SetUp() override {
    BooksTest::SetUp();
    AddAccount("1000", "CA");
    AddAccount("1200", "CA", "", "AR");
    AddAccount("2200", "CL");
    AddAccount("3900", "SF", "", "PL");
    AddAccount("4000", "IN", "3900");
    AddLedger("4000", "SHOP", "IN");
    AddAccount("5000", "EX", "3900");
    AddAccount("6000", "SA", "3900");
    AddAccount("6500", "CS", "3900");
  }

  // A book of the last year and this one, posted line by line.
  void PostBook() {
    const std::vector<TransSpec> book = {
        {"DI", 2405, {{"1200-", 115}, {"4000-", 0, 100}, {"2200-", 0, 15}}},
        {"CR", 2407, {{"1000-", 115}, {"1200-", 0, 115}}},
        {"CP", 2411, {{"5000-", 40}, {"1000-", 0, 40}}},
        {"DI", 2412, {{"1200-", 60.33}, {"4000-SHOP", 0, 60.33}}},
        {"JN", 2412, {{"6500-", 12.5}, {"6000-", 0, 30}, {"1000-", 17.5}}},
        {"CP", 2501, {{"5000-", 7.77}, {"1000-", 0, 7.77}}},
        {"DI", 2503, {{"1200-", 9.99}, {"4000-", 0, 9.99}}},
    };
    for (const TransSpec& spec : book) PostThroughLedgers(AddTransaction(spec));
  }
};

TEST_F(RePostingTest, ClearingAndRePostingReproducesEveryBalanceExactly) {
  PostBook();
  // An order is never posted; its lines would unbalance the ledgers.
  AddTransaction({"SO", 2502, {{"1200-", 999}}});
  const auto before = AllBalances();
  // The year's result reached the P&L account at the year end.
  EXPECT_EQ(BalancesOf("3900-", {2412, 2501}), (std::vector<double>{0, -137.83}));

  ClearLedgers();
  ASSERT_NE(AllBalances(), before);
  std::unique_ptr<CSelection, ObjectDisposer> posted(PostedTransactions());
  EXPECT_EQ(RePostTransactions(*posted), 1);
  EXPECT_EQ(AllBalances(), before);
}

TEST_F(RePostingTest, RePostingFromAPeriodRebuildsOnlyTheTransactionsFromThere) {
  PostBook();
  const auto before = AllBalances();
  // Take the current period's sale out again, then let the repair's form re-post it.
  for (const char* code : {"1200-", "4000-"}) {
    OwnedRecord ledgers = NewRecordOnSelection(kLedgerTable);
    Str255 key;
    StringToPStr(code, key);
    ledgers->Selection()->Search(kSearchNew, LedgerFields::Concat, kRelationEqual, std::intptr_t(key));
    ledgers->Selection()->GoToFirst();
    ledgers->ReadLocked();
    CLedger& ledger = static_cast<CLedger&>(*ledgers);
    ledger.WBalance(2503, ledger.RBalance(2502));
    ledgers->WriteUnlockAndEnd();
  }
  ASSERT_NE(AllBalances(), before);
  RePostPostedTransactionsFrom(2503);
  EXPECT_EQ(AllBalances(), before);
}

TEST_F(RePostingTest, DamagedTransactionIsFatalBeforeAnyOfItsLinesPosts) {
  struct Case {
    const char* name;
    TransSpec trans;
    const char* failure;
  };
  const Case cases[] = {
      {"line after the current period", {"JN", 2504, {{"1000-", 5}, {"2200-", 0, 5}}}, "bad period"},
      {"line before the first closed period", {"JN", 2401, {{"1000-", 5}, {"2200-", 0, 5}}}, "bad period"},
      {"account without a ledger", {"JN", 2502, {{"1000-", 5}, {"7777-", 0, 5}}}, "bad account"},
      {"lines that do not balance", {"JN", 2502, {{"1000-", 5}, {"2200-", 0, 4.99}}}, "trans does not balance"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint32_t sequence = AddTransaction(c.trans);
    const auto before = AllBalances();
    std::unique_ptr<CSelection, ObjectDisposer> one(NewSelection(kTransactionTable));
    one->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(sequence));
    try {
      RePostTransactions(*one);
      ADD_FAILURE() << "not fatal";
    } catch (const FatalExit& fatal) {
      EXPECT_THAT(fatal.what(), HasSubstr(c.failure));
    }
    EXPECT_EQ(AllBalances(), before);
    // Each failure is announced by its numbered alert with the transaction's reference.
    ASSERT_FALSE(TheHeadlessUIPort().Alerts().empty());
    EXPECT_THAT(TheHeadlessUIPort().Alerts().back().message, HasSubstr("JN1"));
  }
}

}  // namespace
