// The GST journal of a finalisation over posted books: each code's tax leaves its control
// account for the suspense account, the journal is posted in the cycle's period and carries
// the cycle, and the books stay in balance.
#include "accounting/gst_journal.h"

#include <gtest/gtest.h>

#include "accounting/gst_cycle.h"
#include "accounting/settlement_test_util.h"

namespace {

class CSuspenseSettings : public MTaxDocumentSettings {
 public:
  // A one-month cycle gives the "1 Mths" in the journal's description and moves the end date from
  // 31 March to 30 April.
  int GSTCycleMonths() override { return 1; }
  std::string GstSuspenseAccount() override { return "2300"; }
};

class GSTJournalTest : public settlement_test::SettlementTest {
 protected:
  void SetUp() override {
    SettlementTest::SetUp();
    SetTaxDocumentSettings(&suspense);
    // The suspense account must exist in the books before the journal can post lines to it.
    Account("2300", "CL", "  ");
    references.Globals().gstCycleEndDate = std::int32_t(MakeDate(31, 3, 2025));
  }

  // The finalised cycle's journal: its sequence number, 0 when there is none.
  static std::int32_t JournalOfCycle(std::int16_t cycle) {
    Owned<CSelection> all = posting_books::AllTransactions();
    OwnedRecord trans(NewRecordForTable(kTransactionTable));
    trans->AttachSelection(all.get());
    for (std::int32_t i = 0; i < all->Count(); ++i) {
      // The type is checked first because other transactions have a TaxCycle field too.
      if (!trans->LoadAt(i) || TextOf(*trans, TransactionFields::Type) != "JN") continue;
      // LoadAt has made this row the selection's current one, so its sequence number belongs to
      // the matching journal. The first match wins.
      if (RawValue<std::int16_t>(*trans, TransactionFields::TaxCycle) == cycle) return std::int32_t(all->CurrentSequenceNumber());
    }
    return 0;
  }

  // Descriptions come back in the order the search yields the lines, without sorting, and the
  // tests compare that order.
  static std::vector<std::string> LineDescriptions(std::int32_t journal) {
    std::vector<std::string> out;
    OwnedRecord line = NewRecordOnSelection(kDetailTable);
    line->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, journal);
    for (std::int32_t i = 0; i < line->Selection()->Count(); ++i) {
      EXPECT_TRUE(line->LoadAt(i));
      out.push_back(TextOf(*line, DetailFields::Description));
    }
    return out;
  }

  CSuspenseSettings suspense;
};

TEST_F(GSTJournalTest, TheJournalClearsTheControlAccountsIntoSuspense) {
  Invoice("DI", "INV1", 100);  // GST received 15
  Invoice("CI", "BILL1", 40);  // GST paid 6
  // These starting balances are asserted because the zeros expected later prove nothing unless tax
  // was there to be moved.
  ASSERT_NEAR(posting_books::LedgerBalance("2200-", 2503), -15, 0.005);
  ASSERT_NEAR(posting_books::LedgerBalance("2210-", 2503), 6, 0.005);

  SGSTRunRequest request;
  // Both flags are needed: finalise closes the cycle and makeJournal asks for the journal.
  request.choice.finalise = request.choice.makeJournal = true;
  ASSERT_EQ(RunGSTReport(request), EGSTOutcome::kFinalised);

  const std::int32_t journal = JournalOfCycle(3);
  ASSERT_NE(journal, 0);
  EXPECT_EQ(posting_books::TransactionText(journal, TransactionFields::Status), "P");
  EXPECT_EQ(posting_books::TransactionText(journal, TransactionFields::Description), "GST for 1 Mths; Cycle 3");
  // The header total is the net of both sides, 15 received less 6 paid.
  EXPECT_NEAR(Number(journal, TransactionFields::Gross), 9, 0.005);
  // Each side gives a control line followed by its suspense line, received before paid, so "Tax
  // Code: G" appears twice.
  EXPECT_EQ(LineDescriptions(journal), (std::vector<std::string>{"Tax Code: G", "GST to pay [Rate G]", "Tax Code: G",
                                                                  "GST to claim [Rate G]"}));
  EXPECT_NEAR(posting_books::LedgerBalance("2200-", 2503), 0, 0.005);
  EXPECT_NEAR(posting_books::LedgerBalance("2210-", 2503), 0, 0.005);
  // Suspense takes -15 from the received side and +6 from the paid side; the negative rest is tax
  // to pay.
  EXPECT_NEAR(posting_books::LedgerBalance("2300-", 2503), -9, 0.005);
  EXPECT_EQ(references.Globals().gstCycleNum, 4);  // posting the journal leaves the new cycle alone
  // The new end is the last day of the next month, not the same day number.
  EXPECT_EQ(references.Globals().gstCycleEndDate, std::int32_t(MakeDate(30, 4, 2025)));
  ExpectInvariants("after the GST journal");
}

TEST_F(GSTJournalTest, ASideWithoutTaxGetsNoLines) {
  Invoice("DI", "INV1", 100);
  // The bill still exists but carries no tax, so this covers a side with zero tax while the other
  // side has some.
  Invoice("CI", "BILL1", 40, false);  // untaxed: nothing paid
  SGSTRunRequest request;
  request.choice.finalise = request.choice.makeJournal = true;
  ASSERT_EQ(RunGSTReport(request), EGSTOutcome::kFinalised);
  const std::int32_t journal = JournalOfCycle(3);
  // Without a journal the line search below would run for parent 0, so the test stops here.
  ASSERT_NE(journal, 0);
  EXPECT_EQ(LineDescriptions(journal), (std::vector<std::string>{"Tax Code: G", "GST to pay [Rate G]"}));
  ExpectInvariants("after a one-sided GST journal");
}

}  // namespace
