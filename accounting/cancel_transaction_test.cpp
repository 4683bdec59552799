// Cancelling posted transactions over a real record book: a cancelled receipt reopens the
// invoices it paid and a cancelled invoice leaves every balance as before it was posted;
// each refusal leaves the book untouched; and random runs of invoices, allocations,
// write-offs and cancellations keep the book's invariants after every step.
#include "accounting/cancel_transaction.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "accounting/allocation_posting.h"
#include "accounting/contra_invoices.h"
#include "accounting/settlement_test_util.h"
#include "accounting/write_off_invoices.h"
#include "records/privileges.h"

namespace {

using namespace settlement_test;

// Fixture for the cancellation tests. The tests build their documents through the settlement
// helpers, cancel them by SequenceNumber through Cancel, and compare balances, allocation rows and
// flags with snapshots taken beforehand.
class CancelTest : public SettlementTest {
 protected:
  // The privilege hook is set through a free function and so outlives a test object; a test that
  // installs one would otherwise leave its refusals in force for the tests that run after it.
  void TearDown() override {
    SetCheckPrivilegeHook(nullptr);
    SettlementTest::TearDown();
  }
  static SCancelResult Cancel(std::int32_t sequence, const CancelDetails* details = nullptr) {
    Owned<CSelection> one = posting_books::TransactionsOf({sequence});
    // CancelPostedTransaction works on the selection's current record, so the cursor must be
    // placed even in a selection of one.
    one->GoToFirst();
    return CancelPostedTransaction(*one, details);
  }
  // A receipt posted through the posting command with its pending allocations.
  std::int32_t PaidBy(double amount, const std::vector<std::pair<std::int32_t, double>>& allocations) {
    // The order matters: the receipt is entered first because its allocations refer to it by
    // number, and they must be pending before Post so that posting applies them. A failed Post is
    // recorded with the alerts shown, yet the number is still returned.
    const std::int32_t receipt = Receipt(amount);
    for (const auto& [invoice, applied] : allocations) Pending(receipt, invoice, applied);
    EXPECT_TRUE(Post(receipt)) << ::testing::PrintToString(services.alerts);
    return receipt;
  }
  static std::int32_t TransactionCount() { return posting_books::AllTransactions()->Count(); }
};

TEST_F(CancelTest, CancellingAReceiptThatPaidTwoInvoicesReopensThem) {
  // The amount is net: 100 comes to a gross of 115. The receipt of 200 below therefore settles
  // this invoice in full (115) and leaves the second part paid (85).
  const std::int32_t first = Invoice("DI", "INV1", 100);
  const std::int32_t second = Invoice("DI", "INV2", 200);
  // Taken after the invoices are posted but before the receipt exists, so that equality at the end
  // means receipt and reversal cancel out exactly.
  const auto before = books_test::AllBalances();
  const auto names = NameBalances();
  const std::int32_t receipt = PaidBy(200, {{first, 115}, {second, 85}});
  // Shows that full payment had completed the invoice; without this the later check for "DII"
  // could pass on an invoice that never changed.
  ASSERT_EQ(TypeOf(first), "DIC");

  const SCancelResult result = Cancel(receipt);
  ASSERT_TRUE(result) << result.refusal;
  // The mask covers both bits, so the source must be cancelled (0x1) without being a reversal, and
  // the next line demands the opposite of the reversal.
  EXPECT_EQ(FlagsOf(receipt) & 0x3, 0x1u);
  EXPECT_EQ(FlagsOf(result.reversal) & 0x3, 0x2u);
  EXPECT_TRUE(posting_books::IsPosted(result.reversal));
  EXPECT_EQ(posting_books::TransactionText(result.reversal, TransactionFields::OurRef), "R1-");
  EXPECT_EQ(posting_books::TransactionText(result.reversal, TransactionFields::Description), "Cancel receipt");
  EXPECT_NEAR(Number(result.reversal, TransactionFields::Gross), -200, 0.005);
  for (std::int32_t invoice : {first, second}) {
    EXPECT_EQ(TypeOf(invoice), "DII");
    EXPECT_NEAR(Number(invoice, TransactionFields::AmtPaid), 0, 0.005);
  }
  std::vector<double> mirrors;
  // The mirrors are found by the reversal's number in CashTrans. Rows are not assumed to come in
  // any order, hence the sort, which puts -115 before -85.
  for (const SRow& row : Rows()) {
    if (row.cashTrans == result.reversal) mirrors.push_back(row.amount);
  }
  std::sort(mirrors.begin(), mirrors.end());
  EXPECT_EQ(mirrors, (std::vector<double>{-115, -85}));
  EXPECT_EQ(books_test::AllBalances(), before);
  EXPECT_NEAR(NameBalances().first, names.first, 0.005);
  ExpectInvariants("after the cancellation");

  // Neither the receipt nor its reversal can be cancelled again.
  const std::int32_t count = TransactionCount();
  // The source is refused for its 0x1 and the reversal for its 0x2, both with the same text. The
  // unchanged count then shows that no refused attempt left a reversal behind.
  EXPECT_EQ(Cancel(receipt).refusal,
            "Transaction already cancelled You can't cancel an already-cancelled transaction. Just enter a new one.");
  EXPECT_EQ(Cancel(result.reversal).refusal, Cancel(receipt).refusal);
  EXPECT_EQ(TransactionCount(), count);
}

TEST_F(CancelTest, ACancelledInvoiceLeavesEveryBalanceAsBeforeItsPosting) {
  // A second invoice that stays posted gives the book balances of its own, so returning to the
  // snapshot is more than returning to an empty book.
  Invoice("DI", "OTHER", 50);
  // The last argument leaves the invoice unposted, which lets the snapshot be taken between
  // entering and posting it.
  const std::int32_t invoice = Invoice("DI", "INV1", 100, true, 2502, false);
  const auto before = books_test::AllBalances();
  ASSERT_TRUE(Post(invoice));
  // Guards the comparison after the cancellation: had posting moved nothing, equal balances would
  // prove nothing.
  ASSERT_NE(books_test::AllBalances(), before);

  CancelDetails details;
  details.period = 2502;  // the invoice's own period: no balance of any period moves
  details.date = DateOf(2502);
  details.analysis = "FIX";
  // The asterisk is expanded to "Cancel " and the source's description, giving "Cancel Goods INV1"
  // below.
  details.description = "*";
  const SCancelResult result = Cancel(invoice, &details);
  ASSERT_TRUE(result) << result.refusal;
  EXPECT_EQ(books_test::AllBalances(), before);
  EXPECT_EQ(TypeOf(invoice), "DIC");
  EXPECT_EQ(TypeOf(result.reversal), "DIC");
  EXPECT_EQ(posting_books::TransactionText(result.reversal, TransactionFields::Description), "Cancel Goods INV1");
  EXPECT_EQ(posting_books::TransactionText(result.reversal, TransactionFields::Analysis), "FIX");
  EXPECT_EQ(Number(result.reversal, TransactionFields::Gross), -115);
  // The pair settles each other under one negative CashTrans.
  std::vector<SRow> pair;
  // The rows are gathered by invoice because the shared CashTrans is a number the test does not
  // know beforehand; it only has to be negative and the same in both.
  for (const SRow& row : Rows()) {
    if (row.invoice == invoice || row.invoice == result.reversal) pair.push_back(row);
  }
  // Must stop the test on failure, since both elements are indexed next.
  ASSERT_EQ(pair.size(), 2u);
  EXPECT_LT(pair[0].cashTrans, 0);
  EXPECT_EQ(pair[0].cashTrans, pair[1].cashTrans);
  // The date passed lies in 2503, but the answer must be 2502, the period in which both the
  // invoice and its reversal were posted.
  EXPECT_EQ(PairedAllocationPeriod(pair[0].cashTrans, invoice, DateOf(2503)), 2502);
  ExpectInvariants("after the cancellation");
}

// A banking journal moved two receipts from the holding account 1090 to the bank: its
// cancellation puts them back to wait for banking.
TEST_F(CancelTest, ACancelledBankingJournalReturnsItsReceiptsToTheHoldingAccount) {
  Account("1090", "CA", "  ");
  std::vector<std::int32_t> receipts;
  for (double amount : {40.0, 60.0}) {
    const std::int32_t receipt = Receipt(amount, true, 2503, "R" + std::to_string(int(amount)));
    OwnedRecord record = posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, receipt);
    // Read with the lock, change, write, then unlock: the setup must leave no lock behind, because
    // the cancellation takes locks of its own and refuses when one is denied.
    record->ReadWithLock();
    SetTextField(*record, TransactionFields::Contra, "1090");
    record->Write();
    record->Selection()->UnlockCurrentRecord();
    receipts.push_back(receipt);
  }
  posting_books::STransaction banking;
  banking.ourRef = "BK1";
  banking.period = 2503;
  // This flag makes it a banking journal, the one kind of journal that can be cancelled; the
  // reversal is expected to carry it too.
  banking.flags = 0x1000;
  // The 100 is the sum of the two receipts, 40 and 60, leaving 1090 for 1000.
  banking.lines = {{"1000", 100, 0}, {"1090", 0, 100}};
  const std::int32_t journal = posting_books::AddTransaction(banking);
  {
    OwnedRecord line = posting_books::Find(kDetailTable, DetailFields::ParentSeq, journal);
    line->Selection()->SetCursor(1);
    line->ReadWithLock();
    // A flag on one detail line, held in the Detail table's own field and set separately from the
    // transaction's flag of the same value. It has to be written before the journal is posted and
    // cancelled.
    SetField16(*line, DetailFields::Flags, 0x1000);
    line->Write();
    line->Selection()->UnlockCurrentRecord();
  }
  const auto before = books_test::AllBalances();
  ASSERT_TRUE(Post(journal));
  // Puts the receipts in the banked state by hand: BankJNSeq ties each to the journal and Contra
  // names the bank. The cancellation has to undo both fields.
  for (std::int32_t receipt : receipts) {
    OwnedRecord record = posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, receipt);
    record->ReadWithLock();
    SetField32(*record, TransactionFields::BankJNSeq, std::uint32_t(journal));
    SetTextField(*record, TransactionFields::Contra, "1000");
    record->Write();
    record->Selection()->UnlockCurrentRecord();
  }
  const SCancelResult result = Cancel(journal);
  ASSERT_TRUE(result) << result.refusal;
  EXPECT_EQ(posting_books::TransactionText(result.reversal, TransactionFields::Description), "Cancel banking");
  // The mask joins the banking bit to the two cancellation bits: the reversal must be banking
  // (0x1000) and a reversal (0x2), but not itself cancelled (0x1).
  EXPECT_EQ(FlagsOf(result.reversal) & 0x1003u, 0x1002u);
  EXPECT_EQ(books_test::AllBalances(), before);
  for (std::int32_t receipt : receipts) {
    EXPECT_EQ(posting_books::TransactionText(receipt, TransactionFields::Contra), "1090");
    OwnedRecord record = posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, receipt);
    EXPECT_EQ(RawField32(*record, TransactionFields::BankJNSeq), 0u);
  }
}

TEST_F(CancelTest, ARefusalLeavesTheBookUntouched) {
  const std::int32_t paid = Invoice("DI", "INV1", 100);
  const std::int32_t unposted = Invoice("DI", "INV2", 100, true, 2503, false);
  const std::int32_t held = Invoice("DI", "INV3", 100);
  const std::int32_t contra = Invoice("DI", "INV4", 100);
  const std::int32_t purged = Invoice("DI", "INV5", 100);
  // One receipt serves two cases: it makes the first invoice partly paid, and it later holds an
  // allocation to an invoice that has been deleted.
  const std::int32_t receipt = PaidBy(100, {{paid, 50}, {purged, 50}});
  const std::int32_t journal = posting_books::AddJournal("JN1", 2503, "5000", "1000", 10);
  ASSERT_TRUE(Post(journal));
  for (auto [sequence, field, value] : {std::tuple{held, TransactionFields::Hold, 1u}}) {
    OwnedRecord record = posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, sequence);
    record->ReadWithLock();
    SetField16(*record, field, std::uint16_t(value));
    record->Write();
    record->Selection()->UnlockCurrentRecord();
  }
  {
    OwnedRecord record = posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, contra);
    record->ReadWithLock();
    // Replaces the whole Flags field instead of adding a bit to it; 0x80 is what the contra case
    // below is refused for.
    SetField32(*record, TransactionFields::Flags, 0x80);
    record->Write();
    record->Selection()->UnlockCurrentRecord();
  }
  // The snapshots follow all the setup but precede the deletion of the purged invoice, which is
  // why the final count is expected to be one lower.
  const std::int32_t count = TransactionCount();
  const auto before = books_test::AllBalances();
  const std::size_t rows = Rows().size();

  struct SCase {
    const char* name;
    std::int32_t sequence;
    const char* refusal;
  };
  const std::vector<SCase> cases = {
      {"on hold", held, "Transaction is on hold Take the transaction off hold to cancel it."},
      {"not posted", unposted,
       "The transaction is not posted. There is no need to cancel it—it can be deleted. (If you want a record of the "
       "cancellation, post the transaction, then cancel it)."},
      {"a journal", journal,
       "Sorry, the Cancel Transaction command can not be used for journals (except banking journals).\r\rTo cancel a "
       "journal, you need to create a reversing journal."},
      {"a contra", contra,
       "This transaction can't be cancelled—You should enter a correcting invoice or credit note as appropriate."},
      {"a partly paid invoice", paid,
       "You cannot cancel an invoice that has been partially or fully paid. (You may want to create a credit note to "
       "contra it against)."},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Cancel(c.sequence).refusal, c.refusal);
  }
  // A receipt whose invoice was purged.
  posting_books::TransactionsOf({purged})->DeleteSelection();
  // Searching backwards from position 0 can match only at the start, so this compares the opening
  // sentence and leaves the rest of the message open.
  EXPECT_EQ(Cancel(receipt).refusal.rfind("Sorry, I can’t cancel this transaction.", 0), 0u);
  // Without the Adjustments privilege nothing happens.
  SetCheckPrivilegeHook([](std::int16_t privilege, bool) { return privilege != kAdjustmentsPrivilege; });
  EXPECT_EQ(Cancel(journal).refusal, "privilege violation");

  // The missing transaction is the invoice deleted above; the refusals themselves added and
  // removed nothing.
  EXPECT_EQ(TransactionCount(), count - 1);
  EXPECT_EQ(books_test::AllBalances(), before);
  EXPECT_EQ(Rows().size(), rows);
  EXPECT_EQ(FlagsOf(receipt) & 0x3, 0u);
}

// Random runs: invoices and credit notes of both sides, receipts and payments that settle
// some of what is owed (writing off the rest now and then), cancellations of receipts and of
// unpaid invoices, write-offs of what invoices still owe and contras of invoices against
// credit notes; the invariants after every step. BV_SETTLEMENT_STEPS and
// BV_SETTLEMENT_SEED change the run.
TEST_F(CancelTest, RandomSettlementsKeepTheInvariants) {
  const char* stepsText = std::getenv("BV_SETTLEMENT_STEPS");
  const char* seedText = std::getenv("BV_SETTLEMENT_SEED");
  const int steps = stepsText ? std::atoi(stepsText) : 60;
  const unsigned seed = seedText ? unsigned(std::atoi(seedText)) : 4401u;
  std::mt19937 random(seed);
  // Gives 0 to n - 1, and n must not be 0, so callers test for empty lists first. Plain modulo on
  // mt19937 repeats the same draws for a seed on every platform, which the standard distributions
  // do not promise.
  auto pick = [&](int n) { return int(random() % unsigned(n)); };
  struct SOpen {
    std::int32_t sequence;
    bool sale;
  };
  // Entries stay here after an invoice is paid, written off or cancelled, so each step reads the
  // current state from the book.
  std::vector<SOpen> invoices;
  std::vector<std::int32_t> receipts;
  int cancelledReceipts = 0, cancelledInvoices = 0, writeOffs = 0, contras = 0;
  // The side's invoices that still owe something, and what each owes.
  auto outstanding = [&](bool sale) {
    std::vector<std::pair<std::int32_t, double>> open;
    for (const SOpen& invoice : invoices) {
      const std::string type = TypeOf(invoice.sequence);
      // The third letter tells open ("DII") from complete ("DIC"); the length is tested first so
      // that the index is valid. A credit note has a negative gross and so yields a negative
      // amount owed.
      if (invoice.sale != sale || type.size() != 3 || type[2] != 'I') continue;
      open.push_back({invoice.sequence, Number(invoice.sequence, TransactionFields::Gross) -
                                            Number(invoice.sequence, TransactionFields::AmtPaid)});
    }
    return open;
  };
  for (int step = 0; step < steps; ++step) {
    const std::string trace = "seed " + std::to_string(seed) + " step " + std::to_string(step);
    SCOPED_TRACE(trace);
    // Until an invoice exists there is nothing to settle, so the first step always enters one.
    // Afterwards 0 and 1 enter invoices, 2 and 3 pay, 4 cancels a receipt, 5 an invoice, 6 writes
    // off and 7 contras; a 4 with no receipts falls through to cancelling an invoice.
    const int action = invoices.empty() ? 0 : pick(8);
    if (action <= 1) {
      const bool sale = pick(2) == 0;
      // From 10 to 209, and negative about one time in six, which makes a credit note.
      const double net = double(10 + pick(200)) * (pick(6) == 0 ? -1 : 1);
      invoices.push_back({Invoice(sale ? "DI" : "CI", "I" + std::to_string(step), net, pick(2) == 0), sale});
    } else if (action == 2 || action == 3) {
      const bool sale = pick(2) == 0;
      SAllocationRequest request;
      request.nameCode = sale ? "C1" : "S1";
      request.date = DateOf(2503);
      for (const SOpen& open : invoices) {
        if (open.sale != sale || pick(2) == 0) continue;
        const std::string type = TypeOf(open.sequence);
        if (type.size() != 3 || type[2] != 'I' || FlagsOf(open.sequence) & 0x3) continue;
        const double owing = Number(open.sequence, TransactionFields::Gross) - Number(open.sequence, TransactionFields::AmtPaid);
        // Applies 1 to 100 percent of what is owed, rounded to cents: with 72.45 owing and a draw
        // of 36, 37 percent is 26.8065, applied as 26.81.
        const double applied = std::round(owing * (1 + pick(100)) / 100 * 100) / 100;
        request.entries.push_back({open.sequence, applied, pick(4) == 0, false});
        request.amount += applied;
      }
      // Credit notes count against the total, so it can be zero or negative, as it also is when no
      // invoice was chosen. Nothing has been written yet, so the step is simply skipped.
      if (request.amount < 0.01) continue;
      request.amount += pick(3) == 0 ? double(pick(50)) : 0;  // now and then an overpayment
      const std::int32_t receipt = Receipt(request.amount, sale, 2503, "R" + std::to_string(step));
      SAllocationOptions options;
      options.bankAccount = "1000";
      options.period = 2503;
      options.writeOffAccount = pick(2) == 0 ? "6000" : "6010";
      // An empty string means success; the text of a refusal would show in the failure.
      ASSERT_EQ(CreateInvoicePaymentDetails(receipt, request, options, sale), "");
      receipts.push_back(receipt);
    } else if (action == 6) {
      // Some of a side's outstanding invoices are written off.
      const bool sale = pick(2) == 0;
      std::vector<std::int32_t> chosen;
      for (const auto& [sequence, owing] : outstanding(sale)) {
        if (pick(3) == 0) chosen.push_back(sequence);
      }
      if (chosen.empty()) continue;
      WriteOffDetails details;
      details.period = 2503;
      details.date = DateOf(2503);
      details.debtorAccount = details.creditorAccount = "6000";
      Owned<CSelection> selection = posting_books::TransactionsOf(chosen);
      const SWriteOffResult result = WriteOffTransactions(*selection, details);
      ASSERT_TRUE(result) << result.refusal;
      // One credit note for each chosen document, including those that were credit notes
      // themselves.
      EXPECT_EQ(result.creditNotes.size(), chosen.size());
      ++writeOffs;
    } else if (action == 7) {
      // An invoice against a credit note of the same side, either first.
      const bool sale = pick(2) == 0;
      std::vector<std::int32_t> owing, owed;
      for (const auto& [sequence, amount] : outstanding(sale)) (amount > 0 ? owing : owed).push_back(sequence);
      if (owing.empty() || owed.empty()) continue;
      std::int32_t first = owing[std::size_t(pick(int(owing.size())))];
      std::int32_t second = owed[std::size_t(pick(int(owed.size())))];
      // Either order must work, so the invoice is not always the first of the pair.
      if (pick(2) == 0) std::swap(first, second);
      const SContraResult result = ContraTransactions(*Pair(first, second));
      ASSERT_TRUE(result) << result.refusal;
      ++contras;
    } else if (action == 4 && !receipts.empty()) {
      const std::size_t at = std::size_t(pick(int(receipts.size())));
      // Must succeed for any receipt in the list: cancelled ones are removed below, and this run
      // deletes no invoice a receipt has paid.
      ASSERT_TRUE(Cancel(receipts[at])) << "receipt " << receipts[at];
      receipts.erase(receipts.begin() + std::ptrdiff_t(at));
      ++cancelledReceipts;
    } else {
      // An unpaid invoice is cancelled; a paid one is refused and stays as it was.
      const SOpen& open = invoices[std::size_t(pick(int(invoices.size())))];
      // The absolute value is needed because a credit note is paid by negative amounts. An invoice
      // cancelled in an earlier step can be drawn again; its flag then makes a refusal the
      // expected result.
      const bool unpaid = std::fabs(Number(open.sequence, TransactionFields::AmtPaid)) < 0.0001 &&
                          !(FlagsOf(open.sequence) & 0x3);
      const SCancelResult result = Cancel(open.sequence);
      // Checks both directions: an unpaid invoice must be cancelled, and any other must be
      // refused.
      EXPECT_EQ(bool(result), unpaid) << result.refusal;
      if (result) ++cancelledInvoices;
    }
    ExpectInvariants(trace);
    // Stops at the first step that breaks something, since later steps would only repeat the
    // damage under misleading step numbers.
    if (HasFailure()) return;
  }
  // The run reached both kinds of cancellation.
  EXPECT_GT(cancelledReceipts, 0);
  EXPECT_GT(cancelledInvoices, 0);
  EXPECT_GT(writeOffs, 0);
  EXPECT_GT(contras, 0);
}

}  // namespace
