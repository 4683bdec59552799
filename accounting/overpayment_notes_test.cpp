// Overpayment notes and deposit credits written, completed and posted on a real document.
#include "accounting/overpayment_notes.h"

#include <gtest/gtest.h>

#include <memory>

#include "accounting/detail_lines.h"
#include "accounting/periods.h"
#include "accounting/posting_services.h"
#include "accounting/posting_test_util.h"
#include "accounting/reference_numbers.h"
#include "accounting/tax_table.h"
#include "foundation/app_flags.h"
#include "foundation/exceptions.h"
#include "platform/ui_port.h"
#include "records/record_test_util.h"
#include "records/tax_rate.h"

namespace {

using namespace posting_books;

// Names 2900, an account SetUp creates, so the suspense lines of a pair have a ledger account to
// post to.
class SuspenseSettings : public MTaxDocumentSettings {
 public:
  std::string ContraSuspenseAccount() override { return "2900"; }
};

// Sets up small books with one name, one tax code at 15 percent and the accounts they refer to,
// then hooks the fixture's own members into the global services the code under test reads.
class NotesTest : public record_test::RecordDatabaseTest {
 protected:
  NotesTest() : RecordDatabaseTest(&CurrentSchema()) {}
  void SetUp() override {
    RecordDatabaseTest::SetUp();
    block.PeriodsPerYear = 12;
    block.CurrentPeriod = 2503;
    // Four open periods ending at 2503 are 2412, 2501, 2502 and 2503, and the one lock falls on
    // the oldest of them.
    block.OpenCount = 4;
    block.LockedCount = 1;  // 2412 locked
    InstallPeriods(&periods);
    SetPostingServices(&services);
    SetTaxDocumentSettings(&settings);
    SetReferenceServices(&references);
    // The next reference handed out for a "DI" note, so the first note is expected under exactly
    // this text.
    references.Globals().di = "INV100";
    HeadlessFlag = true;
    TheHeadlessUIPort().Reset();
    AddAccount("1100", "AR");
    AddAccount("2000", "AP");
    AddAccount("2200", "GP");
    AddAccount("2210", "GR");
    AddAccount("2900", "LI");
    AddAccount("3900", "SF");
    AddAccount("4000", "IN", "3900");
    AddAccount("5000", "EX", "3900");
    Owned<CRecord> rate = NewRecord(kTaxRateTable);
    SetTextField(*rate, TaxRateFields::TaxCode, "G");
    SetTextField(*rate, TaxRateFields::PaidAccount, "2200");
    SetTextField(*rate, TaxRateFields::RecAccount, "2210");
    const double percent = 15;
    const std::int16_t type = 1;
    // Both rates hold 15, so the expected tax does not depend on which of them applies on the day
    // the test runs.
    rate->SetField(TaxRateFields::Rate1, &percent);
    rate->SetField(TaxRateFields::Rate2, &percent);
    rate->SetField(TaxRateFields::Type, &type);
    ASSERT_EQ(rate->Write(), noErr);
    // The table is loaded after the rate record is written, since a table loaded earlier would not
    // hold code "G".
    ASSERT_TRUE(taxTable.Load());
    SetDocumentTaxTable(&taxTable);
    Owned<CRecord> name = NewRecord(kNameTable);
    SetTextField(*name, NameFields::Code, "ACME");
    SetTextField(*name, NameFields::Name, "Acme Ltd");
    // ACME has different receivables and payables accounts, so the Contra a note ends up with
    // shows which side was used.
    SetTextField(*name, NameFields::RecAccount, "1100");
    SetTextField(*name, NameFields::TaxCode, "G");
    SetTextField(*name, NameFields::PayAccount, "2000");
    SetField16(*name, NameFields::CustomerType, 2);
    SetField16(*name, NameFields::SupplierType, 2);
    ASSERT_EQ(name->Write(), noErr);
  }
  // The global hooks point at members of this fixture, so they are cleared before those members
  // are destroyed and the next test starts.
  void TearDown() override {
    SetDocumentTaxTable(nullptr);
    SetTaxDocumentSettings(nullptr);
    SetReferenceServices(nullptr);
    SetPostingServices(nullptr);
    InstallPeriods(nullptr);
    RecordDatabaseTest::TearDown();
  }
  static double Field(std::int32_t sequence, std::int16_t field) {
    return Find(kTransactionTable, TransactionFields::SequenceNumber, sequence)->GetNumber(field);
  }

  // block stands before periods because members are built in the order they are declared, and
  // periods is built on block.
  PeriodBlock block;
  CPeriods periods{block};
  MPostingServices services;
  SuspenseSettings settings;
  MReferenceServices references;
  CTaxTab taxTable;
};

TEST_F(NotesTest, OverpaymentBecomesAPostedPairUnderOneReference) {
  // 115 including 15 percent splits into 100 net and 15 tax. The second note must show the same
  // figures with the sign turned.
  const std::int32_t first = CreateDebitCreditPair("DI", "ACME", 115, "overpaid", 2503, DateToday(), "");
  Owned<CSelection> all = AllTransactions();
  ASSERT_EQ(all->Count(), 2);
  const std::string ref = TransactionText(first, TransactionFields::OurRef);
  EXPECT_EQ(ref, "INV100");
  // Only the first note's number is returned, so the second is looked up by its reference with the
  // trailing "-".
  Owned<CRecord> pair = FindByText(kTransactionTable, TransactionFields::OurRef, "INV100-");
  ASSERT_EQ(pair->Selection()->Count(), 1);
  const auto second = std::int32_t(RawField32(*pair, TransactionFields::SequenceNumber));
  EXPECT_TRUE(IsPosted(first));
  EXPECT_TRUE(IsPosted(second));
  EXPECT_EQ(TransactionText(first, TransactionFields::NameCode), "ACME");
  EXPECT_EQ(TransactionText(first, TransactionFields::Contra), "1100");
  EXPECT_NEAR(Field(first, TransactionFields::Gross), 115, 0.005);
  EXPECT_NEAR(Field(first, TransactionFields::TaxAmount), 15, 0.005);
  EXPECT_NEAR(Field(second, TransactionFields::Gross), -115, 0.005);
  EXPECT_NEAR(Field(second, TransactionFields::TaxAmount), -15, 0.005);
  // The pair cancels out on every ledger it touches.
  for (const char* ledger : {"1100-", "2210-", "2900-"}) EXPECT_NEAR(LedgerBalance(ledger, 2503), 0, 0.005) << ledger;
  EXPECT_NEAR(TrialBalance(2503), 0, 0.005);
}

TEST_F(NotesTest, NotesThatDoNotPostAreDeletedAndRefused) {
  // 2412 is locked: the notes are written, refused by posting, and must not stay behind.
  EXPECT_THROW(CreateDebitCreditPair("DI", "ACME", 115, "overpaid", 2412, DateToday(), ""), Exception);
  EXPECT_THROW(CreateDepositCredit("DI", "ACME", "DEP", 50, "deposit", 2412, DateToday(), "", 7), Exception);
  EXPECT_EQ(AllTransactions()->Count(), 0);
  // Detail lines are written separately from their transaction, so they are counted too: a
  // clean-up that removed only the transaction would leave them behind.
  Owned<CSelection> lines(NewSelection(kDetailTable));
  lines->SelectAll();
  EXPECT_EQ(lines->Count(), 0);
}

// A purchase deposit: the line keeps the cost it is given (a sale's cost is the item's own).
TEST_F(NotesTest, NegativeDepositCarriesAPositiveCostAndItsOrder) {
  Owned<CRecord> item = NewRecord(kProductTable);
  SetTextField(*item, ProductFields::Code, "DEP");
  // A "CI" deposit takes its account from COGAcct, so the item needs no sales account.
  SetTextField(*item, ProductFields::COGAcct, "5000");
  ASSERT_EQ(item->Write(), noErr);
  // Account 5000 brings no tax into the note although ACME has code "G", so the cost and the
  // ledger below are expected at the full 20.
  const std::int32_t note = CreateDepositCredit("CI", "ACME", "DEP", -20, "deposit", 2503, DateToday(), "", 7);
  EXPECT_TRUE(IsPosted(note));
  EXPECT_NEAR(Field(note, TransactionFields::Gross), -20, 0.005);
  // The deposit is stored with the sign turned, so a note of -20 holds +20 here.
  EXPECT_NEAR(Field(note, TransactionFields::OrderDeposit), 20, 0.005);
  EXPECT_EQ(RawField32(*Find(kTransactionTable, TransactionFields::SequenceNumber, note),
                       TransactionFields::OriginatingOrderSeq), 7u);
  Owned<CRecord> line = Find(kDetailTable, DetailFields::ParentSeq, note);
  EXPECT_EQ(TextOf(*line, DetailFields::StockCode), "DEP");
  EXPECT_EQ(line->GetNumber(DetailFields::StockQty), -1);
  EXPECT_NEAR(line->GetNumber(DetailFields::CostPrice), 20, 0.005);
  EXPECT_EQ(TransactionText(note, TransactionFields::Contra), "2000");
  // The negative net is posted as a debit of -20, not as a credit of 20, and the account falls by
  // that amount.
  EXPECT_NEAR(LedgerBalance("5000-", 2503), -20, 0.005);
  EXPECT_NEAR(TrialBalance(2503), 0, 0.005);
}

}  // namespace
