// Fix-up journals of back-posted foreign-currency transactions, as written: by transaction
// type the realised and unrealised differences of 1,000.00 whose rate moved from 0.5 to
// 0.625 at the boundary after its period, one journal per boundary where the rate moved,
// none in the current period, none for equal rates or unknown types.
#include "accounting/exchange_rate_fixup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "accounting/books_test_util.h"
#include "accounting/currency.h"
#include "foundation/object.h"
#include "records/sub_file.h"
#include "records/transaction.h"

namespace {

using namespace books_test;

// Runs the fix-up on stored records rather than hand-made ones. The fixture's rate for 2503
// differs from the one before it, so the boundary after 2502 is the one that yields a difference.
class ExchangeRateFixupTest : public CurrencyBooksTest {
 protected:
  void SetUp() override {
    CurrencyBooksTest::SetUp();
    SetRate(2503, 0.625);
  }

  // Writes the transaction of 1,000.00 in EUR with its lines and runs the fix-up on it.
  void FixUp(const std::string& type, std::int16_t period, const std::string& contra,
             const std::vector<LineSpec>& lines, const std::string& currency = "EUR") {
    // The transaction is stored first and then found again by its sequence number, because contra,
    // currency, gross and date are set on the record afterwards.
    const std::uint32_t sequence = AddTransaction({type, period, lines});
    OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
    trans->Selection()->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(sequence));
    // A failed ASSERT leaves this helper only; the test that called it carries on.
    ASSERT_TRUE(trans->LoadAt(0));
    SetText(*trans, TransactionFields::Contra, contra);
    SetText(*trans, TransactionFields::Currency, currency);
    SetMoney(*trans, TransactionFields::Gross, 1000);
    const Date1904 date = MakeDate(10, 1, 2025);
    trans->SetField(TransactionFields::TransDate, &date);
    ASSERT_EQ(trans->Write(), noErr);
    ASSERT_TRUE(trans->LoadAt(0));
    CSubFile* details = new CSubFile;
    std::unique_ptr<CSelection, ObjectDisposer> selection(NewSelection(kDetailTable));
    details->Init(selection.get(), kDetailTable);
    // The lines are read by the sequence number of their transaction, so the fix-up searches the
    // stored lines for the control account.
    ASSERT_EQ(details->ReadSubRecords(std::int32_t(sequence)), noErr);
    FixUpBackPostedTransaction(static_cast<CTransaction&>(*trans), *details, 2503);
    // Disposed here, while the selection it was initialised with still exists.
    details->Dispose();
  }
};

// The 400 is 1,000 / 0.5 - 1,000 / 0.625 = 2,000 - 1,600. The expected order is part of the check:
// contra delta, control delta, then 3850 for the unrealised and 3860 for the realised balance. DI
// and CI have no realised part, CR and CP no unrealised one.
TEST_F(ExchangeRateFixupTest, EachTypeGetsItsRealisedAndUnrealisedDifferences) {
  struct Case {
    const char* type;
    const char* contra;
    std::vector<LineSpec> lines;
    std::vector<std::string> expected;  // account, side and amount of each line in order
  };
  // These lines give the search for an AR or AP control account something to find; the types
  // without a control account pass no lines.
  const std::vector<LineSpec> receivable = {{"1100-", 0, 1000}};
  const std::vector<LineSpec> payable = {{"2100-", 1000}};
  const Case cases[] = {
      {"DI", "1100", {}, {"1100-~~DEL Cr 400", "3850- Dr 400"}},
      {"CI", "2100", {}, {"2100-~~DEL Dr 400", "3850- Cr 400"}},
      // Posted invoices: the kind and a status letter.
      {"DII", "1100", {}, {"1100-~~DEL Cr 400", "3850- Dr 400"}},
      {"CII", "2100", {}, {"2100-~~DEL Dr 400", "3850- Cr 400"}},
      {"CRD", "1010", receivable, {"1010-~~DEL Cr 400", "1100-~~DEL Dr 400", "3850- Cr 400", "3860- Dr 400"}},
      {"CPC", "1010", payable, {"1010-~~DEL Dr 400", "2100-~~DEL Cr 400", "3850- Dr 400", "3860- Cr 400"}},
      {"CR", "1010", {}, {"1010-~~DEL Cr 400", "3860- Dr 400"}},
      {"cp", "1010", {}, {"1010-~~DEL Dr 400", "3860- Cr 400"}},
      {"CRC", "1010", payable, {"1010-~~DEL Cr 400", "2100-~~DEL Dr 400", "3850- Cr 400", "3860- Dr 400"}},
      {"CPD", "1010", receivable, {"1010-~~DEL Dr 400", "1100-~~DEL Cr 400", "3850- Dr 400", "3860- Cr 400"}},
  };
  // The books are kept from case to case, so the journals pile up and each case must add exactly
  // one.
  std::size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    FixUp(c.type, 2502, c.contra, c.lines);
    const std::vector<Journal> journals = Journals();
    ASSERT_EQ(journals.size(), seen + 1);
    ++seen;
    // The newest journal: the one whose lines this case wrote.
    const Journal* journal = nullptr;
    for (const Journal& j : journals) {
      // The second character X picks out the rate-change journals, and the greatest reference in
      // text order is taken, whatever order Journals() lists them in.
      if (j.ourRef.size() > 1 && j.ourRef[1] == 'X' && (journal == nullptr || j.ourRef > journal->ourRef)) journal = &j;
    }
    ASSERT_NE(journal, nullptr);
    std::vector<std::string> lines;
    for (const JournalLine& line : journal->lines) {
      // A line without a debit is shown as a credit; the cast to int drops no cents here because
      // the amounts are whole.
      lines.push_back(line.account + (line.debit ? " Dr " + std::to_string(int(line.debit))
                                                 : " Cr " + std::to_string(int(line.credit))));
    }
    EXPECT_EQ(lines, c.expected);
    EXPECT_EQ(journal->period, 2503);
    EXPECT_EQ(journal->date, MakeDate(10, 1, 2025));
    // Stays 400 for the types with two differences as well, since the gross is the larger of them
    // and not their sum.
    EXPECT_EQ(journal->gross, 400);
  }
}

// A step is counted per boundary: 0.5, 0.625, 0.5 from 2501 moves after 2501 and back after 2502,
// which makes two journals although the first and last rates agree.
TEST_F(ExchangeRateFixupTest, OneJournalForEachBoundaryWhereTheRateMoved) {
  struct Case {
    const char* name;
    std::int16_t period;
    std::vector<double> rates;  // 2501, 2502, 2503
    std::size_t journals;
  };
  const Case cases[] = {
      {"current period", 2503, {0.5, 0.5, 0.625}, 0},
      {"equal rates at every boundary", 2501, {0.625, 0.625, 0.625}, 0},
      {"moved once", 2501, {0.5, 0.625, 0.625}, 1},
      {"moved back again", 2501, {0.5, 0.625, 0.5}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three rates are set anew, as the case before leaves its own behind.
    for (int i = 0; i < 3; ++i) SetRate(std::int16_t(2501 + i), c.rates[i]);
    // Counted before the call, because earlier cases have already written journals.
    const std::size_t before = Journals().size();
    FixUp("DI", c.period, "1100", {});
    EXPECT_EQ(Journals().size() - before, c.journals);
  }
}

TEST_F(ExchangeRateFixupTest, HomeCurrencyTransactionsAndUnknownTypesGetNoJournal) {
  FixUp("DI", 2502, "1100", {}, "");
  // JN has no row in the rule table, so the fix-up logs the type and returns.
  FixUp("JN", 2502, "1100", {});
  EXPECT_FALSE(IsExchangeRateFixupType("JN"));
  EXPECT_TRUE(IsExchangeRateFixupType("crd"));
  Currencies().multiCurrency = false;
  // The same call as a valid back-posted DI, so the switched-off option alone is what stops it.
  FixUp("DI", 2502, "1100", {});
  // The JN transaction written above can itself be listed, so the test looks at the references
  // instead of expecting an empty list.
  for (const Journal& journal : Journals()) EXPECT_EQ(journal.ourRef, "JN1");
}

}  // namespace
