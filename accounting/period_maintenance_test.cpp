// Period maintenance on a record-file document: closing, locking and reopening periods by
// the period block's counts and dates, and the purge of closed periods - which transactions
// and allocations go, which stay, and that every ledger balance is the same afterwards.
#include "accounting/period_maintenance.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "accounting/allocation_records.h"
#include "accounting/books_test_util.h"
#include "foundation/dates.h"
#include "records/raw_fields.h"

namespace {

using namespace books_test;

// A purge's log entry carries this code in its Description field, which is read back as a raw
// 32-bit value to tell the entry's kind.
constexpr FourCharCode kPurgeKind = MakeFourCharCode("PURG");

// Tests write counts straight into block and then ask periods, so periods has to work from the
// block's present counts and not from a copy taken at set-up.
class PeriodMaintenanceTest : public BooksTest {
 protected:
  // Current 2503 with 12 open periods (2404..2503) and 2 closed (2402, 2403).
  std::int16_t FirstOpen() const { return periods.FirstOpenPeriod(); }
};

// The open periods start at 2404, so closing up to 2406 takes 2404, 2405 and 2406: OpenCount goes
// from 12 to 9 and ClosedCount from 2 to 5.
TEST_F(PeriodMaintenanceTest, CloseTakesTheOpenPeriodsOldestFirstUpToTheSelection) {
  // Two locks against three closes let the count run out: 2, 1, 0, then 0 again. The field is an
  // unsigned byte, so one more decrement would wrap instead of staying at zero.
  block.LockedCount = 2;
  ASSERT_EQ(FirstOpen(), 2404);
  const PeriodTransactionCounts none = CountPeriodTransactions(2406);
  EXPECT_EQ(PeriodsToClose(periods, 2406), 3);
  EXPECT_EQ(CloseQuestion(3), "Are you sure you want to close the 3 selected periods.");
  EXPECT_EQ(CloseQuestion(1), "Are you sure you want to close the selected period.");
  EXPECT_TRUE(CanClosePeriods(periods, 2406, none));

  EXPECT_EQ(ClosePeriods(periods, 2406), 3);
  EXPECT_EQ(block.OpenCount, 9);
  EXPECT_EQ(block.ClosedCount, 5);
  EXPECT_EQ(block.LockedCount, 0);  // one less per closed period while positive
  EXPECT_EQ(FirstOpen(), 2407);
  for (std::int16_t p : {2404, 2405, 2406}) EXPECT_EQ(block.ClosedDates[periods.WindowIndex(p)], DateToday()) << p;
  // The period just past the selection keeps a zero closed date, which shows that the loop stops
  // at 2406.
  EXPECT_EQ(block.ClosedDates[periods.WindowIndex(2407)], 0u);
}

TEST_F(PeriodMaintenanceTest, CloseIsRefusedWithUnpostedTransactionsTheCurrentPeriodOrAClosedOne) {
  // The unposted journal sits in 2405, below the selected 2406. It is therefore missing from
  // inPeriod but counted in unpostedUpTo, and that count is what blocks the close, since 2405
  // would be closed on the way.
  AddTransaction({"JN", 2405, {{"1000-", 5, 0}}}, false);
  const PeriodTransactionCounts counts = CountPeriodTransactions(2406);
  EXPECT_EQ(counts.unpostedUpTo, 1);
  EXPECT_EQ(counts.inPeriod, 0);
  EXPECT_FALSE(CanClosePeriods(periods, 2406, counts));
  EXPECT_EQ(CantCloseText(periods, 2406, counts),
            "The selected periods cannot be closed because one or more of them contain unposted transactions.");
  // The counts taken for 2406 are passed again, so only the wording changes: 2404 is the first
  // open period, one period would close, and the singular sentence is used.
  EXPECT_EQ(CantCloseText(periods, 2404, counts),
            "The selected period cannot be closed because it contains unposted transactions.");
  EXPECT_EQ(PeriodTransactionsText(CountPeriodTransactions(2405)), "1 transaction (1 unposted)");
  EXPECT_EQ(ClosePeriods(periods, 2406), 0);
  EXPECT_EQ(ClosePeriods(periods, 2503), 0);  // the current period
  EXPECT_EQ(ClosePeriods(periods, 2403), 0);  // closed already
  EXPECT_EQ(block.OpenCount, 12);
  EXPECT_EQ(block.ClosedCount, 2);
}

// Locked periods are always the oldest open ones, so one count describes them all. With 2404 as
// the first open period, locking 2406 gives 3; unlocking 2405 out of three leaves only 2404
// locked, which gives 1.
TEST_F(PeriodMaintenanceTest, LockAndUnlockMoveTheLockedCount) {
  struct Case {
    const char* name;
    int lockedBefore;
    std::int16_t period;
    int lockedAfter;
  };
  const Case cases[] = {
      {"lock the third open period with none locked", 0, 2406, 3},
      {"lock further than the locked ones", 2, 2407, 4},
      {"unlock the second of three locked", 3, 2405, 1},
      {"unlock the first locked unlocks them all", 3, 2404, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from its own count, so the result of the previous toggle does not carry
    // over.
    block.LockedCount = std::uint8_t(c.lockedBefore);
    EXPECT_TRUE(ToggleLockPeriod(periods, c.period));
    EXPECT_EQ(block.LockedCount, c.lockedAfter);
  }
  EXPECT_FALSE(ToggleLockPeriod(periods, 2503));  // the current period
  EXPECT_FALSE(ToggleLockPeriod(periods, 2402));  // closed
}

// Closed periods form an unbroken run ending just before the first open one, so only the newest,
// 2403, can go back. Reopening 2402 first would leave a closed period between open ones.
TEST_F(PeriodMaintenanceTest, ReopenMovesTheNewestClosedPeriodBackToOpen) {
  EXPECT_TRUE(CanReopenPeriod(periods, 2403));
  EXPECT_FALSE(CanReopenPeriod(periods, 2402));
  ASSERT_TRUE(ReopenNewestClosedPeriod(periods));
  EXPECT_EQ(FirstOpen(), 2403);
  EXPECT_EQ(block.ClosedCount, 1);
}

// ---- Purge ----

struct Stamp {
  // Cycle 1 stands for a transaction already in a tax return; 0 marks one not yet reported, which
  // a purge keeps while the document reports tax.
  std::int16_t taxCycle = 1;
  std::uint32_t flags = 0;
  bool recurring = false;
};

// Sets the stamps a purge reads on the transaction.
void Restamp(std::uint32_t sequence, const Stamp& stamp) {
  // All three stamps are overwritten on every call, so a later call must repeat any earlier value
  // it wants to keep. A failed ASSERT here leaves only this helper, not the calling test.
  OwnedRecord trans = FindBySequence(kTransactionTable, std::int32_t(sequence));
  ASSERT_TRUE(trans);
  trans->ReadWithLock();
  SetField16(*trans, TransactionFields::TaxCycle, std::uint16_t(stamp.taxCycle));
  SetField32(*trans, TransactionFields::Flags, stamp.flags);
  SetField16(*trans, TransactionFields::Recurring, stamp.recurring ? 1 : 0);
  ASSERT_EQ(trans->Write(), noErr);
  trans->Selection()->UnlockCurrentRecord();
}

// Marks the detail lines of the transaction as on bank statement n.
void OnStatement(std::uint32_t sequence, std::int32_t statement) {
  OwnedRecord lines = NewRecordOnSelection(kDetailTable);
  // Lines are found by their parent's sequence, and every one is stamped, not just the bank line.
  // Only the bank line's stamp matters to a purge.
  lines->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(sequence));
  for (std::int32_t i = 0; i < lines->Selection()->Count(); ++i) {
    lines->Selection()->SetCursor(i);
    lines->ReadWithLock();
    SetField32(*lines, DetailFields::Statement, std::uint32_t(statement));
    ASSERT_EQ(lines->Write(), noErr);
    lines->Selection()->UnlockCurrentRecord();
  }
}

// The invoice is unsigned so that a caller can set its top bit, which turns the allocation into an
// overpayment.
void AddAllocation(std::uint32_t invoice, std::uint32_t cash, double amount) {
  OwnedRecord allocation = NewRecordOnSelection(kPaymentsTable);
  allocation->Clear();
  SetField32(*allocation, PaymentsFields::InvoiceID, invoice);
  SetField32(*allocation, PaymentsFields::CashTrans, cash);
  SetMoneyField(*allocation, PaymentsFields::Amount, amount);
  ASSERT_EQ(allocation->Write(), noErr);
}

std::set<std::string> References() {
  std::set<std::string> out;
  OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
  trans->Selection()->SelectAll();
  for (std::int32_t i = 0; i < trans->Selection()->Count(); ++i)
    if (trans->LoadAt(i)) out.insert(record_test::FieldText(*trans, TransactionFields::OurRef));
  return out;
}

std::int32_t Count(std::int16_t table) {
  OwnedRecord records = NewRecordOnSelection(table);
  // The comma operator guarantees that SelectAll finishes before Count reads the size of the
  // selection.
  return records->Selection()->SelectAll(), records->Selection()->Count();
}

// Builds one transaction for each reason to go or to stay, mostly in 2402 and 2403, so that a
// wrong rule shows up as a single reference missing or left over.
class PurgeTest : public PeriodMaintenanceTest {
 protected:
  void SetUp() override {
    PeriodMaintenanceTest::SetUp();
    AddAccount("1000", "CA", "", "BK");
    AddAccount("1100", "CA", "", "AR");
    AddAccount("4000", "IN", "3900");
    AddAccount("3900", "SF", "", "PL");
    // Period 2402 (closed): what goes.
    invoice = Posted({"DIC", 2402, {{"1100-", 100, 0}, {"4000-", 0, 100}}, "INV1"});
    receipt = Posted({"CRD", 2402, {{"1000-", 100, 0}, {"1100-", 0, 100}}, "RCPT1"});
    // Without a statement on its bank line the receipt would be refused, and its allocation to the
    // invoice would stay too.
    OnStatement(receipt, 7);
    AddAllocation(invoice, receipt, 100);
    const std::uint32_t reconciled = Posted({"JN", 2402, {{"1000-", 20, 0}, {"4000-", 0, 20}}, "JN-REC"});
    OnStatement(reconciled, 7);
    // Flag 0x40 lets this payment go although its line on 1000 is on no statement.
    Restamp(Posted({"CPC", 2402, {{"4000-", 5, 0}, {"1000-", 0, 5}}, "CP-BATCH"}), {1, 0x40});
    Posted({"JN", 2403, {{"4000-", 3, 0}, {"3900-", 0, 3}}, "JN-NOBANK"});
    // What stays.
    Posted({"DII", 2402, {{"1100-", 50, 0}, {"4000-", 0, 50}}, "INV-OPEN"});
    Posted({"JN", 2402, {{"1000-", 9, 0}, {"4000-", 0, 9}}, "JN-UNREC"});
    // Neither account is a bank account, so the zero tax cycle is the only thing that holds this
    // journal back.
    Restamp(Posted({"JN", 2403, {{"4000-", 1, 0}, {"3900-", 0, 1}}, "JN-UNREP"}), {0});
    Restamp(Posted({"JN", 2403, {{"4000-", 2, 0}, {"3900-", 0, 2}}, "JN-RECUR"}), {1, 0, true});
    Posted({"SOC", 2402, {}, "SO1"});
    const std::uint32_t over = Posted({"CRD", 2402, {{"1000-", 40, 0}, {"1100-", 0, 40}}, "RCPT-OVER"});
    // With the bank line on a statement, the overpayment allocation alone is left as the reason to
    // keep this receipt.
    OnStatement(over, 7);
    AddAllocation(0x80000000u | 1, over, 40);
    Posted({"JN", 2404, {{"1000-", 11, 0}, {"4000-", 0, 11}}, "JN-OPEN"});  // an open period
  }

  // A posted transaction stamped as reported in cycle 1, its lines in the ledgers.
  std::uint32_t Posted(const TransSpec& spec) {
    const std::uint32_t sequence = AddTransaction(spec);
    // The defaults stamp cycle 1, no flags and not recurring; callers needing something else
    // restamp the returned sequence.
    Restamp(sequence, {});
    PostThroughLedgers(sequence);
    return sequence;
  }

  std::uint32_t invoice = 0, receipt = 0;
};

TEST_F(PurgeTest, KeepsEveryBalanceAndOnlyWhatMayNotGo) {
  const auto before = AllBalances();
  const PurgeHoldCounts holds = CountPurgeHolds(2403);
  EXPECT_EQ(holds.incompleteInvoices, 1);
  EXPECT_EQ(holds.unreported, 1);
  EXPECT_EQ(holds.unreconciledBankLines, 2);  // JN-UNREC and the batch payment's bank line
  // The text says "up to" because the count looks at bank lines alone: the batch payment is one of
  // the 2 yet is purged, and only JN-UNREC stays.
  EXPECT_EQ(PurgeQuestionDetail(holds, true, "GST"),
            "\rThere are 1 incomplete invoices in or prior to the selected period that will not be purged."
            "\rThere are 1 transactions not processed for GST that will not be purged."
            "\rThere are up to 2 unreconciled cash transactions that will not be purged.");
  std::vector<std::int32_t> attachmentsDeleted;
  PurgeOptions options;
  options.deleteAttachments = [&](std::int32_t sequence) { attachmentsDeleted.push_back(sequence); };
  // Cycle 1 is repeated because the stamp replaces every field; bit 0x100000 makes this the one
  // transaction whose attachments are deleted.
  Restamp(invoice, {1, 0x100000});

  ASSERT_TRUE(PurgePeriods(periods, 2403, options));

  EXPECT_EQ(References(), (std::set<std::string>{"INV-OPEN", "JN-UNREC", "JN-UNREP", "JN-RECUR", "SO1",
                                                 "RCPT-OVER", "JN-OPEN"}));
  EXPECT_EQ(AllBalances(), before);
  EXPECT_EQ(Count(kPaymentsTable), 1);  // the overpayment stays with its receipt
  EXPECT_EQ(attachmentsDeleted, std::vector<std::int32_t>{std::int32_t(invoice)});
  // Detail lines went with their transactions.
  OwnedRecord lines = NewRecordOnSelection(kDetailTable);
  lines->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(receipt));
  EXPECT_EQ(lines->Selection()->Count(), 0);
  EXPECT_EQ(block.ClosedCount, 0);
  EXPECT_TRUE(periods.IsPurgedPeriod(2402));
  EXPECT_TRUE(periods.IsPurgedPeriod(2403));
  EXPECT_FALSE(periods.IsPurgedPeriod(2404));
  OwnedRecord entries = NewRecordOnSelection(kLogTable);
  entries->Selection()->SelectAll();
  // Two periods are purged in one call, yet one entry is logged.
  ASSERT_EQ(entries->Selection()->Count(), 1);
  ASSERT_TRUE(entries->LoadAt(0));
  EXPECT_EQ(RawField32(*entries, LogFields::Description), kPurgeKind);
}

// Recurring transactions are held by a rule of their own, so JN-RECUR stays even when the tax rule
// is off.
TEST_F(PurgeTest, WithoutTaxReportingUnreportedTransactionsGoToo) {
  PurgeOptions options;
  options.taxReported = false;
  ASSERT_TRUE(PurgePeriods(periods, 2403, options));
  EXPECT_FALSE(References().count("JN-UNREP"));
  EXPECT_TRUE(References().count("JN-RECUR"));
}

TEST_F(PurgeTest, RefusedOnAnOpenPeriodAndRepeatableOnAPurgedOne) {
  EXPECT_FALSE(PurgePeriods(periods, 2404, {}));
  EXPECT_EQ(block.ClosedCount, 2);
  ASSERT_TRUE(PurgePeriods(periods, 2402, {}));
  EXPECT_EQ(block.ClosedCount, 1);  // 2403 stays closed
  EXPECT_TRUE(References().count("JN-NOBANK"));
  EXPECT_FALSE(References().count("INV1"));
  const Date1904 purged = block.PurgedDates[periods.WindowIndex(2402)];
  // An already purged period is accepted again, but it must not lower ClosedCount a second time,
  // or 2403 would lose its closed state.
  ASSERT_TRUE(PurgePeriods(periods, 2402, {}));
  EXPECT_EQ(block.ClosedCount, 1);
  EXPECT_EQ(block.PurgedDates[periods.WindowIndex(2402)], purged);
}

// The two CRD cases differ only in flag 0x80: with it the bank line is not consulted, without it
// the receipt follows the journal rule and is refused.
TEST_F(PurgeTest, IsPurgeableTransactionFollowsTheFirstBankLine) {
  struct Case {
    const char* type;
    std::vector<LineSpec> lines;
    std::int32_t statement;
    std::uint32_t flags;
    bool purgeable;
  };
  const Case cases[] = {
      {"DIC", {{"1000-", 1, 0}}, 0, 0, true},
      {"JN", {{"1000-", 1, 0}, {"4000-", 0, 1}}, 0, 0, false},
      {"JN", {{"1000-", 1, 0}, {"4000-", 0, 1}}, 3, 0, true},
      {"JN", {{"4000-", 1, 0}, {"3900-", 0, 1}}, 0, 0, true},
      {"CRD", {{"1000-", 1, 0}}, 0, 0x80, true},
      {"CRD", {{"1000-", 1, 0}}, 0, 0, false},
      {"SOC", {}, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::uint32_t sequence = AddTransaction({c.type, 2402, c.lines, "CASE"});
    Restamp(sequence, {1, c.flags});
    // Zero means on no statement, which is how new lines start here, so those cases are left
    // unstamped.
    if (c.statement) OnStatement(sequence, c.statement);
    OwnedRecord trans = FindBySequence(kTransactionTable, std::int32_t(sequence));
    EXPECT_EQ(IsPurgeableTransaction(*trans), c.purgeable);
  }
}

}  // namespace
