// The rate-change journal as written: the revaluation of each account kept in the
// currency (1,000.00 at 0.5 becoming 0.625 gives 400.00 lines), realised and unrealised
// sides netted on the linked accounts, the reversal of a back-dated change, the rate
// stored afterwards, and the refusals that leave everything as it was.
#include "accounting/exchange_rate_journal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "accounting/books_test_util.h"
#include "accounting/currency.h"
#include "foundation/pstring.h"
#include "records/privileges.h"

namespace {

using namespace books_test;
using periods_test::MonthEnd;
using testing::ElementsAre;
using testing::StartsWith;
using testing::UnorderedElementsAre;

// A Pascal string: the length 3, then the code.
const unsigned char kEUR[] = {3, 'E', 'U', 'R'};

// Adds an income account to the currency books, so that the test transactions have a line to
// balance against.
class ExchangeRateJournalTest : public CurrencyBooksTest {
 protected:
  void SetUp() override {
    CurrencyBooksTest::SetUp();
    AddAccount("4000", "IN", "3900");
  }
  // 1,000.00 owed in the currency, worth 2,000.00 at home at 0.5.
  void Receivable(std::int16_t period) {
    // The foreign 1,000 stands on 1100- and the other 1,000 of home value on its delta ledger;
    // together they balance the 2,000 credited to 4000.
    PostThroughLedgers(AddTransaction({"DI", period, {{"1100-", 1000}, {"1100-~~DEL", 1000}, {"4000-", 0, 2000}}}));
  }
};

// 1,000 / 0.625 = 1,600 against 2,000 in the books. The receivable loses 400, credited to its
// delta ledger and debited to 3850.
TEST_F(ExchangeRateJournalTest, ReceivableRevaluedAtTheNewRateGivesAnUnrealisedLossOf400) {
  Receivable(2503);
  ASSERT_EQ(ExchangeRateJournal("EUR", MonthEnd(25, 3), 2503, 0.625), ERateChange::kDone);

  const std::vector<Journal> journals = Journals();
  ASSERT_EQ(journals.size(), 1u);
  const Journal& journal = journals[0];
  EXPECT_EQ(journal.ourRef.substr(1, 1), "X");
  EXPECT_EQ(journal.description, "Rate change EUR 0.5 to 0.625");
  EXPECT_EQ(journal.period, 2503);
  EXPECT_EQ(journal.date, MonthEnd(25, 3));
  EXPECT_EQ(journal.gross, 400);
  ASSERT_EQ(journal.lines.size(), 2u);
  EXPECT_EQ(journal.lines[0].account, "1100-~~DEL");
  EXPECT_EQ(journal.lines[0].credit, 400);
  EXPECT_EQ(journal.lines[0].debit, 0);
  // Compares up to the first digit of the amount, so the test does not depend on how the rest is
  // formatted.
  EXPECT_THAT(journal.lines[0].description, StartsWith("Unrealised loss on EUR 1"));
  // The values are account, debit, credit and description; the balancing line has no description.
  EXPECT_EQ(journal.lines[1], (JournalLine{"3850-", 400, 0, ""}));
  EXPECT_EQ(GetCurrencyRateForPeriod(kEUR, 2503), 0.625);
}

// Period 2503 is the current one in these books, which makes a change in 2502 back-dated.
TEST_F(ExchangeRateJournalTest, BackDatedChangeIsReversedInTheNextPeriod) {
  Receivable(2502);
  ASSERT_EQ(ExchangeRateJournal("EUR", MakeDate(20, 2, 2025), 2502, 0.625), ERateChange::kDone);

  const std::vector<Journal> journals = Journals();
  ASSERT_EQ(journals.size(), 2u);
  // The X in the reference tells the change from its reversal, so the order of the list does not
  // matter.
  const Journal& change = journals[0].ourRef[1] == 'X' ? journals[0] : journals[1];
  const Journal& reversal = journals[0].ourRef[1] == 'X' ? journals[1] : journals[0];
  EXPECT_NE(reversal.ourRef[1], 'X');
  EXPECT_EQ(change.period, 2502);
  EXPECT_EQ(reversal.period, 2503);
  // A change dated 20 February is reversed on the first day of the following month.
  EXPECT_EQ(reversal.date, MakeDate(1, 3, 2025));
  EXPECT_EQ(reversal.description, "Reverse backdated rate change EUR 0.5 to 0.625");
  EXPECT_EQ(reversal.gross, 400);
  ASSERT_EQ(reversal.lines.size(), 2u);
  EXPECT_EQ(reversal.lines[0].account, "1100-~~DEL");
  EXPECT_EQ(reversal.lines[0].debit, 400);
  EXPECT_EQ(reversal.lines[1], (JournalLine{"3850-", 0, 400, ""}));
  // Only the changed period's rate moves.
  EXPECT_EQ(GetCurrencyRateForPeriod(kEUR, 2502), 0.625);
  EXPECT_EQ(GetCurrencyRateForPeriod(kEUR, 2503), 0.5);
}

// At 0.4 the receivable goes from 2,000 to 2,500, a gain of 500. The payable goes from -400 to
// -500, a loss of 100, and the bank from 1,000 to 1,250, a gain of 250. Unrealised nets to 400 and
// realised to 250, so the gross is 650.
TEST_F(ExchangeRateJournalTest, BankDifferencesAreRealisedOthersUnrealisedEachNettedOnItsAccount) {
  Receivable(2503);
  PostThroughLedgers(AddTransaction({"CR", 2503, {{"1010-", 500}, {"1010-~~DEL", 500}, {"4000-", 0, 1000}}}));
  PostThroughLedgers(AddTransaction({"CI", 2503, {{"2100-", 0, 200}, {"2100-~~DEL", 0, 200}, {"4000-", 400}}}));
  ASSERT_EQ(ExchangeRateJournal("EUR", MonthEnd(25, 3), 2503, 0.4), ERateChange::kDone);

  const std::vector<Journal> journals = Journals();
  ASSERT_EQ(journals.size(), 1u);
  std::vector<std::string> sides;
  for (const JournalLine& line : journals[0].lines) {
    // Keeps the description up to " on ". Balancing lines have an empty one, which leaves the
    // trailing space seen in their expected texts.
    sides.push_back(line.account + (line.debit ? " Dr " + std::to_string(int(line.debit))
                                               : " Cr " + std::to_string(int(line.credit))) +
                    " " + line.description.substr(0, line.description.find(" on ")));
  }
  // Compared without order, because the order in which the accounts are selected is not what is
  // tested.
  EXPECT_THAT(sides, UnorderedElementsAre("1100-~~DEL Dr 500 Unrealised gain", "2100-~~DEL Cr 100 Unrealised loss",
                                          "1010-~~DEL Dr 250 Realised gain", "3850- Cr 400 ", "3860- Cr 250 "));
  EXPECT_EQ(journals[0].gross, 650);
}

// 1,000 / 0.5000001 is about 1,999.9996 and rounds to 2,000.00, so no line arises. The period is
// back-dated, yet one journal is expected, since a reversal needs lines to copy.
TEST_F(ExchangeRateJournalTest, NoDifferenceWritesAnEmptyJournalWithoutReversalAndStoresTheRate) {
  Receivable(2502);
  ASSERT_EQ(ExchangeRateJournal("EUR", MonthEnd(25, 2), 2502, 0.5000001), ERateChange::kDone);
  const std::vector<Journal> journals = Journals();
  ASSERT_EQ(journals.size(), 1u);
  EXPECT_TRUE(journals[0].lines.empty());
  EXPECT_EQ(GetCurrencyRateForPeriod(kEUR, 2502), 0.5000001);
}

// Each call must stop at a different test, in the order the function makes them, and the single
// check at the end covers all four.
TEST_F(ExchangeRateJournalTest, RefusalsWriteNothing) {
  Receivable(2503);
  EXPECT_EQ(ExchangeRateJournal("EUR", MonthEnd(25, 3), 2503, 0), ERateChange::kBadNewRate);
  EXPECT_EQ(ExchangeRateJournal("EUR", MonthEnd(25, 3), 2503, -2), ERateChange::kBadNewRate);
  // The script built-in needs the Edit Currencies privilege as the menu command does.
  SetCheckPrivilegeHook([](std::int16_t privilege, bool) { return privilege != kEditCurrenciesPrivilege; });
  EXPECT_EQ(ExchangeRateJournal("EUR", MonthEnd(25, 3), 2503, 0.625), ERateChange::kNotAllowed);
  // The hook has to go before the next call, or the privilege refusal would come first and hide
  // the one for the old rate.
  SetCheckPrivilegeHook(nullptr);
  // A rate that counts as zero cannot be revalued from.
  SetRate(2503, 0.000001);
  EXPECT_EQ(ExchangeRateJournal("EUR", MonthEnd(25, 3), 2503, 0.625), ERateChange::kNoOldRate);
  // The receivable is a DI transaction and not a journal, so an empty list shows that none of the
  // calls wrote one.
  EXPECT_TRUE(Journals().empty());
}

}  // namespace
