// Replacing an invoice over a real record book: an unposted invoice or order is deleted,
// a posted one cancelled by a "Deleted Invoice" reversal (in the current period today when
// its own period is locked), a paid debtor's invoice gives its payment to the name as an
// overpayment first; every refusal leaves the book as it was, and the replacements of a
// refused replacement are deleted again.
#include "accounting/replace_invoice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "accounting/allocation_posting.h"
#include "accounting/allocation_records.h"
#include "accounting/settlement_test_util.h"

namespace {

using namespace settlement_test;

// Adds lookups that read the stored records afresh, so the tests see what was written and not a
// copy held from before the call.
class ReplaceInvoiceTest : public SettlementTest {
 protected:
  static bool Exists(std::int32_t sequence) { return FindBySequence(kTransactionTable, sequence) != nullptr; }
  static std::int32_t TransactionCount() { return posting_books::AllTransactions()->Count(); }
  // Changes a stored transaction's record.
  static void Change(std::int32_t sequence, const std::function<void(CTransaction&)>& change) {
    // The ASSERTs need a void function and leave only this helper when they fail; the calling test
    // runs on with the failure recorded.
    OwnedRecord record = FindBySequence(kTransactionTable, sequence);
    ASSERT_TRUE(record);
    auto& trans = static_cast<CTransaction&>(*record);
    change(trans);
    ASSERT_EQ(trans.Write(), noErr);
  }
  // The reversal of the transaction of that reference (0 when none).
  static std::int32_t ReversalOf(const std::string& ourRef) {
    // A reversal is found by its reference, the original's with "-" added: "BILL1" gives "BILL1-".
    // The first match wins, so a test should give each invoice it cancels a reference of its own.
    Owned<CSelection> all = posting_books::AllTransactions();
    OwnedRecord trans(NewRecordForTable(kTransactionTable));
    trans->AttachSelection(all.get());
    for (std::int32_t i = 0; i < all->Count(); ++i)
      if (trans->LoadAt(i) && TextOf(*trans, TransactionFields::OurRef) == ourRef + "-")
        return std::int32_t(all->CurrentSequenceNumber());
    return 0;
  }
  // Posts an invoice of 100, which is 115 with tax, and a receipt allocated to it, so a paid value
  // of 50 leaves 65 owing. The allocation has to be pending before the receipt is posted. The
  // receipt's sequence comes back through the reference.
  std::int32_t PaidInvoice(double paid, std::int32_t& receipt) {
    const std::int32_t invoice = Invoice("DI", "INV1", 100);
    receipt = Receipt(paid);
    Pending(receipt, invoice, paid);
    EXPECT_TRUE(Post(receipt));
    return invoice;
  }
};

TEST_F(ReplaceInvoiceTest, UnpostedInvoicesAndOrdersAreDeletedAndAPostedInvoiceCancelled) {
  // The last argument, false, leaves both unposted, so they are deleted and no reversal is made.
  const std::int32_t draft = Invoice("DI", "INV1", 100, true, 2503, false);
  const std::int32_t order = Invoice("SO", "SO1", 40, true, 2503, false);
  EXPECT_EQ(CancelReplacedInvoice(draft), "");
  EXPECT_EQ(CancelReplacedInvoice(order), "");
  EXPECT_FALSE(Exists(draft));
  EXPECT_FALSE(Exists(order));

  // Taken before the bill is posted, so equal balances at the end mean that the bill and its
  // reversal cancel out to nothing.
  const auto before = books_test::AllBalances();
  const std::int32_t posted = Invoice("CI", "BILL1", 80, true, 2502);
  ASSERT_EQ(CancelReplacedInvoice(posted), "");
  // Unlike the drafts, the posted bill stays in the table, marked as cancelled.
  EXPECT_EQ(FlagsOf(posted) & 0x1, 0x1u);
  const std::int32_t reversal = ReversalOf("BILL1");
  ASSERT_NE(reversal, 0);
  EXPECT_EQ(posting_books::TransactionText(reversal, TransactionFields::Description), "Deleted Invoice");
  EXPECT_EQ(RawValue<std::int16_t>(*FindBySequence(kTransactionTable, reversal), TransactionFields::Period), 2502)
      << "an open period keeps the invoice's own";
  EXPECT_EQ(books_test::AllBalances(), before);
  ExpectInvariants("after the replacement");
}

TEST_F(ReplaceInvoiceTest, AnInvoiceOfALockedPeriodIsCancelledInTheCurrentPeriodToday) {
  // The invoice is posted first and the period window built afterwards, so that 2412 is locked by
  // the time of the cancellation.
  const std::int32_t invoice = Invoice("DI", "OLD1", 100, true, 2412);
  periods_test::BuildWindow(block, periods, 2503, 4, 2, 1);  // 2412 open but locked
  ASSERT_TRUE(periods.IsLockedPeriod(2412));
  ASSERT_EQ(CancelReplacedInvoice(invoice), "");
  OwnedRecord reversal = FindBySequence(kTransactionTable, ReversalOf("OLD1"));
  ASSERT_TRUE(reversal);
  EXPECT_EQ(RawValue<std::int16_t>(*reversal, TransactionFields::Period), 2503);
  EXPECT_EQ(RawField32(*reversal, TransactionFields::TransDate), DateToday());
}

// The receipt keeps what it took: its allocation becomes the customer's overpayment, and
// the invoice, owing again, is cancelled.
TEST_F(ReplaceInvoiceTest, APaidDebtorsInvoiceGivesItsPaymentToTheNameBeforeItIsCancelled) {
  std::int32_t receipt = 0;
  const std::int32_t invoice = PaidInvoice(50, receipt);
  const auto names = NameBalances();
  ASSERT_EQ(CancelReplacedInvoice(invoice), "");
  EXPECT_EQ(FlagsOf(invoice) & 0x1, 0x1u);
  // Without this flag the test would pass when no allocation of the receipt was left at all, since
  // the checks in the loop would never run.
  bool overpayment = false;
  for (const SRow& row : Rows()) {
    if (row.cashTrans == receipt) {
      EXPECT_NE(std::uint32_t(row.invoice) & kNameCreditBit, 0u);
      EXPECT_NEAR(row.amount, 50, 0.005);
      overpayment = true;
    }
  }
  EXPECT_TRUE(overpayment);
  // The name owed 115 - 50 = 65 before; with the invoice gone and the receipt kept it stands at
  // -50, which is 115 lower.
  EXPECT_NEAR(NameBalances().first, names.first - 115, 0.005) << "the invoice's 115 gone, the receipt's 50 kept";
  ExpectInvariants("after the replacement");
}

TEST_F(ReplaceInvoiceTest, WhatCannotBeReplacedIsRefusedWithTheBookAsItWas) {
  std::int32_t receipt = 0;
  // Only the receipt is needed here, as a transaction that exists but is of a type that can't be
  // replaced.
  PaidInvoice(30, receipt);
  const std::int32_t paidInAReturn = Invoice("DI", "INV2", 60);
  const std::int32_t inReturn = Receipt(20, true, 2503, "R2");
  Pending(inReturn, paidInAReturn, 20);
  ASSERT_TRUE(Post(inReturn));
  // The mark goes on the receipt, not the invoice, because the refusal depends on the TaxCycle of
  // the settling transaction. Any nonzero value would do.
  Change(inReturn, [](CTransaction& t) { SetField16(t, TransactionFields::TaxCycle, 2); });
  const std::int32_t bill = Invoice("CI", "BILL1", 80);
  const std::int32_t payment = Receipt(10, false, 2503, "P1");
  Pending(payment, bill, 10);
  ASSERT_TRUE(Post(payment));
  // Left unposted on purpose: this order and the next would simply be deleted if the deposit and
  // shipping checks didn't come first.
  const std::int32_t deposit = Invoice("SO", "SO1", 40, true, 2503, false);
  Change(deposit, [](CTransaction& t) { SetMoneyField(t, TransactionFields::OrderDeposit, 10); });
  const std::int32_t shipped = Invoice("PO", "PO1", 40, true, 2503, false);
  Change(shipped, [](CTransaction& t) { SetMoneyField(t, TransactionFields::OrderShipped, 1); });
  const std::int32_t cancelled = Invoice("DI", "INV3", 20);
  // One cancellation supplies two cases below, the cancelled invoice and its reversal, each caught
  // by its own flag bit.
  ASSERT_EQ(CancelReplacedInvoice(cancelled), "");

  const struct {
    std::int32_t sequence;
    const char* refusal;
  } cases[] = {
      {99999, "Transaction does not exist"},
      {receipt, "Not an invoice"},
      {deposit, "Order has deposit"},
      {shipped, "Order is partially shipped"},
      {cancelled, "Transaction already cancelled"},
      {ReversalOf("INV3"), "Transaction already cancelled"},
      {bill, "Creditor invoice has been paid"},
      {paidInAReturn, "Payment has been processed for GST"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    // Counted before the replacement is made: n records become n + 1, and the refusal must bring
    // them back to n.
    const std::int32_t count = TransactionCount();
    const auto balances = books_test::AllBalances();
    const std::size_t allocations = Rows().size();
    // Made anew for each case, since every refusal deletes the replacement it was given.
    const std::int32_t replacement = Invoice("DI", "NEW", 5, true, 2503, false);
    EXPECT_EQ(ReplaceInvoice(c.sequence, {std::uint32_t(replacement)}), c.refusal);
    EXPECT_FALSE(Exists(replacement)) << "the replacement stays";
    EXPECT_EQ(TransactionCount(), count);
    EXPECT_EQ(books_test::AllBalances(), balances);
    EXPECT_EQ(Rows().size(), allocations);
  }
  // ReleasePayments would have set AmtPaid to 0, so the 20 still there shows that it refused
  // before writing anything.
  EXPECT_EQ(TypeOf(paidInAReturn), "DII");
  EXPECT_NEAR(Number(paidInAReturn, TransactionFields::AmtPaid), 20, 0.005);
  ExpectInvariants("after the refusals");
}

}  // namespace
