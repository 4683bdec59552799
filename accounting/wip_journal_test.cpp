// The work-in-progress journal over a real record database: pending entries of the period
// move from their expense ledgers (by cost centre when the account has no ledger of its own)
// to their jobs' WIP ledgers; entries without ledgers, of later dates or already processed
// are left out; a message reverses the journal on the next day.
#include "accounting/wip_journal.h"

#include <gtest/gtest.h>

#include "accounting/recurrence_rules.h"
#include "accounting/stock_books_test_util.h"

namespace {

using namespace stock_books;

class WipJournalTest : public StockBooksTest {
 protected:
  static void AddJob(const std::string& code, const std::string& wipAccount) {
    Owned<CRecord> job = NewRecord(kJobTable);
    job->Clear();
    SetTextField(*job, JobFields::Code, code);
    SetTextField(*job, JobFields::WIPAccount, wipAccount);
    ASSERT_EQ(job->Write(), noErr);
  }
  static void AddEntry(const std::string& job, const std::string& account, const std::string& costCentre,
                       double cost, Date1904 date, const char status[3] = "PE") {
    Owned<CRecord> entry = NewRecord(kJobSheetTable);
    entry->Clear();
    SetTextField(*entry, JobSheetFields::Job, job);
    SetTextField(*entry, JobSheetFields::Account, account);
    SetTextField(*entry, JobSheetFields::CostCentre, costCentre);
    SetMoneyField(*entry, JobSheetFields::CostPrice, cost);
    SetField32(*entry, JobSheetFields::Date, date);
    SetCodeField(*entry, JobSheetFields::Status, status);
    ASSERT_EQ(entry->Write(), noErr);
  }
};

TEST_F(WipJournalTest, PendingCostsMoveToTheJobsWipAccountsUntilTheNextDay) {
  AddAccount("1400", "CA");
  AddLedger("6000", "EX", "NTH");  // 6000 has only a department ledger
  AddJob("J1", "1400");
  AddJob("J2", "1999");  // no WIP ledger
  const Date1904 end = periods.EndDate(kPeriod);
  AddEntry("J1", "5000", "", 100, end);
  AddEntry("J1", "6000", "NTH", 40, end - 86400);
  AddEntry("J1", "5000", "", 7, end + 86400);            // after the period
  AddEntry("J1", "5000", "", 9, end, "BI");               // billed
  AddEntry("J2", "5000", "", 11, end);                    // the job's WIP ledger is missing
  AddEntry("J1", "7777", "", 13, end);                    // no expense ledger
  const std::int32_t journal = CreateWIPJournal(kPeriod);
  ASSERT_GT(journal, 0);
  EXPECT_EQ(TransactionText(journal, TransactionFields::Description), "Work in progress");
  EXPECT_FALSE(IsPosted(journal));
  Owned<CSelection> one = TransactionsOf({journal});
  ASSERT_TRUE(PostSelectedTransactions(*one, kPostSilently, -1));
  EXPECT_NEAR(LedgerBalance("1400-", kPeriod), 140, 0.005);
  EXPECT_NEAR(LedgerBalance("5000-", kPeriod), -100, 0.005);
  EXPECT_NEAR(LedgerBalance("6000-NTH", kPeriod), -40, 0.005);
  EXPECT_NEAR(TrialBalance(kPeriod), 0, 0.005);

  Owned<CRecord> message = Find(kMessageTable, MessageFields::Ref, journal);
  ASSERT_EQ(message->Selection()->Count(), 1);
  const RecurrenceRule rule = ReadRecurrenceRule(*message);
  EXPECT_EQ(rule.NextDate, end + 86400);
  EXPECT_EQ(rule.Once, 1);
  EXPECT_EQ(RawField8(*message, MessageFields::Reverse), 1);
}

TEST_F(WipJournalTest, NothingPendingWritesNothing) {
  AddJob("J1", "1400");
  EXPECT_EQ(CreateWIPJournal(kPeriod), 0);
  EXPECT_EQ(AllTransactions()->Count(), 0);
}

}  // namespace
