// A batch of debtor receipts over the sample, without its window: what a debtor code loads (a
// customer's open invoices but those on hold; not a supplier, not a second receipt of one
// debtor), an invoice number naming its debtor, and the creation: the whole batch in one
// database transaction, refused as a whole into a bank account of another currency, the
// payment method and the rest of an invoice written off to the confirmed account; a write-off
// beyond the document's limit needs privilege 110. The books balance and diagnose clean.
#include "banking/receipt_batch.h"

#include <gtest/gtest.h>

#include <string>

#include "dialogs/sample_books_test_util.h"
#include "accounting/allocation_records.h"
#include "accounting/currency.h"
#include "accounting/smart_distribute.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/int_set.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "server/distributed_lock.h"
#include "storage/session.h"

namespace {

class ReceiptBatchTest : public banking_test::SampleBooksTest {
 protected:
  PaymentPostingInfo Confirmed(const ReceiptBatch& batch, const std::string& bank) {
    PaymentPostingInfo info = batch.PostingInfo();
    info.bankAccount = bank;
    info.period = period;
    info.writeOffAccount = "6500";
    return info;
  }
  // Loads ALPINE's open invoices (two at least) and what each owes on the last one's date.
  void LoadAlpine(ReceiptBatch& batch, Date1904& date, std::vector<double>& owed) {
    std::string refusal;
    ASSERT_TRUE(batch.LoadDebtor("ALPINE", refusal)) << refusal;
    ASSERT_GE(batch.Rows().size(), 2u);
    date = batch.Rows().back().transDate;
    owed.clear();
    for (const AllocationRow& row : batch.Rows()) owed.push_back(DistributionOutstanding(row.money, date));
  }
  // Loads the debtor and pays its first invoice in full (or part of it, the rest written
  // off); the receipt's amount is what the rows pay.
  static void Receive(ReceiptBatch& batch, const std::string& code, const std::string& number, double part = 0) {
    std::string refusal;
    ASSERT_TRUE(batch.LoadDebtor(code, refusal)) << refusal;
    ASSERT_FALSE(batch.Rows().empty());
    const Date1904 date = batch.Rows()[0].transDate;
    batch.TogglePayInFull(0, date);
    if (part > 0) {
      batch.SetPay(0, part, date);
      batch.SetWriteOff(0, true, date);
    }
    double remainder = 0;
    const double amount = batch.RecomputeTotals(date).pay;
    ASSERT_EQ(batch.CheckAllocation(amount, date, remainder), ReceiptBatch::Check::kReady);
    batch.AddReceipt(number, amount, date, 4);
  }
};

TEST_F(ReceiptBatchTest, WhatACodeLoads) {
  ReceiptBatch batch;
  std::string refusal;
  EXPECT_FALSE(batch.LoadDebtor("POWERCO", refusal)) << "a supplier";
  EXPECT_FALSE(refusal.empty());
  EXPECT_FALSE(batch.LoadDebtor("NOSUCH", refusal));
  ASSERT_TRUE(batch.LoadDebtor("ALPINE", refusal)) << refusal;
  ASSERT_GE(batch.Rows().size(), 2u);
  EXPECT_LE(batch.Rows()[0].transDate, batch.Rows()[1].transDate) << "oldest first";
  EXPECT_EQ(ReceiptBatch::DebtorOfInvoice(batch.Rows()[1].ourRef), "ALPINE");
  EXPECT_EQ(ReceiptBatch::DebtorOfInvoice("NO-SUCH"), "");

  // An invoice on hold is left out, and counted.
  const std::size_t open = batch.Rows().size();
  {
    StSessionTransaction transaction(kReceiptTransactionKind);
    OwnedRecord held = FindBySequence(kTransactionTable, std::int32_t(batch.Rows()[0].invoiceSeq));
    held->ReadWithLock();
    SetField16(*held, TransactionFields::Hold, 1);
    held->Write();
    held->Selection()->UnlockCurrentRecord();
  }
  ASSERT_TRUE(batch.LoadDebtor("ALPINE", refusal));
  EXPECT_EQ(batch.Rows().size(), open - 1);
  EXPECT_EQ(batch.Held(), 1);

  ASSERT_NO_FATAL_FAILURE(Receive(batch, "ALPINE", "RX1"));
  EXPECT_FALSE(batch.LoadDebtor("alpine", refusal)) << "a second receipt of one debtor";
  EXPECT_NE(refusal.find("A cheque has already been entered for alpine"), std::string::npos) << refusal;
}

// A receipt that covers the oldest invoice and half the next is spread over them oldest
// first by each distribution method (the debtor has no credits), and posting it completes
// the oldest, leaves the next open with what it was paid and the later ones untouched.
TEST_F(ReceiptBatchTest, AReceiptIsSpreadOverTheOpenInvoicesOldestFirst) {
  for (int method : {kDistributeSmart, kDistributeTopDown, kDistributeIgnoreCredits}) {
    SCOPED_TRACE(method);
    ReceiptBatch batch;
    std::string refusal;
    Date1904 date = 0;
    std::vector<double> owed;
    ASSERT_NO_FATAL_FAILURE(LoadAlpine(batch, date, owed));
    for (std::size_t i = 1; i < batch.Rows().size(); ++i)
      EXPECT_LE(batch.Rows()[i - 1].transDate, batch.Rows()[i].transDate) << "oldest first";
    const double amount = RoundMoney(owed[0] + owed[1] / 2);
    batch.Distribute(method, amount, date);
    EXPECT_NEAR(batch.Rows()[0].money.payAmount, owed[0], 0.005);
    EXPECT_NEAR(batch.Rows()[1].money.payAmount, amount - owed[0], 0.005);
    for (std::size_t i = 2; i < batch.Rows().size(); ++i) EXPECT_EQ(batch.Rows()[i].money.payAmount, 0) << i;
    if (method != kDistributeIgnoreCredits) continue;

    // Posted: the oldest complete, the next paid in part.
    const std::string oldest = batch.Rows()[0].ourRef, next = batch.Rows()[1].ourRef;
    const double paidBefore = Number(kTransactionTable, TransactionByRef(next), TransactionFields::AmtPaid);
    double remainder = 0;
    ASSERT_EQ(batch.CheckAllocation(amount, date, remainder), ReceiptBatch::Check::kReady);
    batch.AddReceipt("RX-SPREAD", amount, date, 4);
    ASSERT_EQ(batch.Create(Confirmed(batch, "BANK1"), refusal).size(), 1u) << refusal;
    EXPECT_EQ(Text(kTransactionTable, TransactionByRef(oldest), TransactionFields::Type), "DIC");
    EXPECT_EQ(Text(kTransactionTable, TransactionByRef(next), TransactionFields::Type), "DII");
    EXPECT_NEAR(Number(kTransactionTable, TransactionByRef(next), TransactionFields::AmtPaid),
                paidBefore + amount - owed[0], 0.005);
  }
  ExpectBooksBalance();
}

TEST_F(ReceiptBatchTest, AnInvoiceAnotherWindowClaimsIsPassedOverAndRowsAboveTheStartKeepTheirAmounts) {
  ReceiptBatch batch;
  std::string refusal;
  Date1904 date = 0;
  std::vector<double> owed;
  ASSERT_NO_FATAL_FAILURE(LoadAlpine(batch, date, owed));
  ASSERT_GT(owed[0], 0);
  ASSERT_GT(owed[1], 0);

  MDistributedLock thisWindow, otherWindow;
  ASSERT_TRUE(otherWindow.LockTransaction(batch.Rows()[0].invoiceSeq));
  TheHeadlessUIPort().Reset();
  const double amount = RoundMoney(owed[1] / 2);
  EXPECT_EQ(batch.Distribute(kDistributeSmart, amount, date, 0, &thisWindow), 1);
  EXPECT_EQ(batch.Rows()[0].money.payAmount, 0) << "claimed by the other window";
  EXPECT_NEAR(batch.Rows()[1].money.payAmount, amount, 0.005);
  EXPECT_FALSE(otherWindow.LockTransaction(batch.Rows()[1].invoiceSeq)) << "now this window's";
  otherWindow.ReleaseAll();

  // From the second row: the first keeps what it has and counts against the amount.
  batch.SetPay(0, 10, date);
  EXPECT_EQ(batch.Distribute(kDistributeTopDown, 10 + owed[1], date, 1, &thisWindow), 0);
  EXPECT_NEAR(batch.Rows()[0].money.payAmount, 10, 0.005);
  EXPECT_NEAR(batch.Rows()[1].money.payAmount, owed[1], 0.005);
  for (std::size_t i = 2; i < batch.Rows().size(); ++i) EXPECT_EQ(batch.Rows()[i].money.payAmount, 0) << i;

  // The claims do not stand in the way of posting the receipt.
  const std::string second = batch.Rows()[1].ourRef;
  double remainder = 0;
  ASSERT_EQ(batch.CheckAllocation(10 + owed[1], date, remainder), ReceiptBatch::Check::kReady);
  batch.AddReceipt("RX-CLAIMED", 10 + owed[1], date, 4);
  ASSERT_EQ(batch.Create(Confirmed(batch, "BANK1"), refusal).size(), 1u) << refusal;
  EXPECT_EQ(Text(kTransactionTable, TransactionByRef(second), TransactionFields::Type), "DIC");
  thisWindow.ReleaseAll();
  ExpectBooksBalance();
}

TEST_F(ReceiptBatchTest, TheBatchIsMadeWholeOrNotAtAll) {
  ReceiptBatch batch;
  ASSERT_NO_FATAL_FAILURE(Receive(batch, "ALPINE", "RX1"));
  ASSERT_NO_FATAL_FAILURE(Receive(batch, "EDGE", "RX2"));
  const std::int32_t first = TransactionByRef(batch.Receipts()[0]->FieldText(-2));
  ASSERT_GT(first, 0);

  std::string refusal;
  EXPECT_TRUE(batch.Create(Confirmed(batch, "1020"), refusal).empty()) << "a US dollar account";
  EXPECT_NE(refusal.find("another currency"), std::string::npos) << refusal;
  EXPECT_EQ(TransactionByRef("RX1"), 0);
  EXPECT_EQ(batch.Receipts().size(), 2u) << "the batch is kept";

  const std::vector<std::int32_t> made = batch.Create(Confirmed(batch, "BANK1"), refusal);
  ASSERT_EQ(made.size(), 2u) << refusal;
  for (const std::int32_t receipt : made) {
    EXPECT_EQ(Text(kTransactionTable, receipt, TransactionFields::Type), "CRD");
    EXPECT_EQ(Text(kTransactionTable, receipt, TransactionFields::Status), "P");
    EXPECT_EQ(Text(kTransactionTable, receipt, TransactionFields::Contra), "BANK1");
    EXPECT_EQ(RawField16(*FindBySequence(kTransactionTable, receipt), TransactionFields::PaymentMethod), 2)
        << "cheque: popup item 4";
  }
  EXPECT_EQ(Text(kTransactionTable, first, TransactionFields::Type), "DIC") << "paid in full";
  EXPECT_TRUE(batch.Receipts().empty());
  ExpectBooksBalance();
}

TEST_F(ReceiptBatchTest, TheRestOfAnInvoiceIsWrittenOffToTheConfirmedAccount) {
  ReceiptBatch batch;
  ASSERT_NO_FATAL_FAILURE(Receive(batch, "ALPINE", "RX3", 100));
  const std::string invoice = batch.Receipts()[0]->FieldText(-2);
  const PaymentPostingInfo info = Confirmed(batch, "BANK1");
  EXPECT_TRUE(info.hasWriteOffs);
  EXPECT_FALSE(info.hasDiscounts);
  EXPECT_EQ(info.analysis, "10000") << "the batch total in cents";
  std::string refusal;
  ASSERT_EQ(batch.Create(info, refusal).size(), 1u) << refusal;
  EXPECT_NEAR(Number(kTransactionTable, TransactionByRef("RX3"), TransactionFields::Gross), 100, 0.005);
  EXPECT_EQ(Text(kTransactionTable, TransactionByRef(invoice), TransactionFields::Type), "DIC")
      << "settled by the receipt and the write-off";
  ExpectBooksBalance();
}

// Up to the write-off limit anyone writes off the rest of an invoice; beyond it only a user
// with "Unlimited Write-offs" (110), the others told and the box left off. A pay lowered
// under a write-off beyond the limit goes back to the outstanding; stopping a write-off cuts a
// pay beyond the outstanding back to it.
TEST_F(ReceiptBatchTest, AWriteOffBeyondTheLimitNeedsPrivilege110) {
  banking_test::WriteOffLimitOf5WithoutPrivilege110 limited;
  ReceiptBatch batch;
  std::string refusal;
  ASSERT_TRUE(batch.LoadDebtor("ALPINE", refusal)) << refusal;
  const Date1904 date = batch.Rows()[0].transDate;
  const double due = DistributionOutstanding(batch.Rows()[0].money, date);
  ASSERT_GT(due, 20);

  struct Case { double pay; bool allowed; } cases[] = {{due - 4.99, true}, {due - 5.01, false}, {due - 3, true}};
  for (const Case& c : cases) {
    batch.SetWriteOff(0, false, date);
    batch.SetPay(0, c.pay, date);
    TheHeadlessUIPort().Reset();
    EXPECT_EQ(batch.SetWriteOff(0, true, date), c.allowed) << c.pay;
    EXPECT_EQ(batch.Rows()[0].writeOff, c.allowed) << c.pay;
    EXPECT_EQ(TheHeadlessUIPort().Alerts().empty(), c.allowed) << "the privilege alert, " << c.pay;
  }

  // Written off within the limit, then a pay that leaves more: put back to the outstanding.
  batch.SetPay(0, due - 2, date);
  ASSERT_TRUE(batch.SetWriteOff(0, true, date));
  EXPECT_FALSE(batch.SetPay(0, due - 20, date));
  EXPECT_NEAR(batch.Rows()[0].money.payAmount, due, 0.001);
  // Over the outstanding while written off; stopping cuts it back.
  EXPECT_TRUE(batch.SetPay(0, due + 3, date));
  EXPECT_FALSE(batch.SetWriteOff(0, false, date));
  EXPECT_NEAR(batch.Rows()[0].money.payAmount, due, 0.001);

  GrantAllPrivileges();
  batch.SetPay(0, 1, date);
  EXPECT_TRUE(batch.SetWriteOff(0, true, date)) << "with privilege 110 any amount";
}

// The Disc box takes an invoice's prompt-payment discount: the row pays the discounted amount
// and writes off nothing; again, it stops. Nothing for an expired offer, a row without one, or a
// discount beyond the write-off limit without privilege 110 (the user told).
TEST_F(ReceiptBatchTest, TheDiscBoxTakesTheDiscountWithinTheLimit) {
  banking_test::WriteOffLimitOf5WithoutPrivilege110 limited;
  ReceiptBatch batch;
  std::string refusal;
  ASSERT_TRUE(batch.LoadDebtor("ALPINE", refusal)) << refusal;
  AllocationRow& row = batch.Rows()[0];
  const Date1904 date = row.transDate;
  const Date1904 expires = date + 7 * 86400;
  using D = RowDiscount;
  EXPECT_EQ(batch.ToggleDiscount(0, date), D::kUnchanged) << "no discount on offer";

  row.money.promptDate = expires;
  row.money.promptAmount = row.money.gross - 30;
  TheHeadlessUIPort().Reset();
  EXPECT_EQ(batch.ToggleDiscount(0, date), D::kUnchanged) << "30.00 off is beyond the limit";
  EXPECT_FALSE(row.money.discountTaken);
  EXPECT_FALSE(TheHeadlessUIPort().Alerts().empty()) << "the privilege alert";

  row.money.promptAmount = row.money.gross - 3;
  row.writeOff = true;
  EXPECT_EQ(batch.ToggleDiscount(0, expires + 86400), D::kExpired);
  EXPECT_TRUE(row.writeOff);
  EXPECT_EQ(batch.ToggleDiscount(0, date), D::kTaken);
  EXPECT_TRUE(row.money.discountTaken);
  EXPECT_FALSE(row.writeOff) << "one or the other";
  EXPECT_NEAR(row.money.payAmount, row.money.promptAmount - row.money.amtPaid, 0.001);
  EXPECT_EQ(batch.ToggleDiscount(0, date), D::kStopped);
  EXPECT_FALSE(row.money.discountTaken);
}

// An earlier overpayment allocated in a batch beside a new receipt: Accept writes no receipt
// for it but applies it to the invoices; the new receipt alone asks for the bank account.
TEST_F(ReceiptBatchTest, AnEarlierOverpaymentIsAllocatedBesideANewReceipt) {
  // EDGE pays 5,000.00 for INV1035 (4,180.25): 819.75 held for the customer.
  Owned<CTempChqInfo> surplus = AutoAllocateStatementLine("EDGE", "R9200", MakeDate(29, 1, 2025), 5000, "CR",
                                                          std::uint32_t(TransactionByRef("INV1035")), {});
  ASSERT_TRUE(surplus);
  ReceiveInto(*surplus, "BANK1", MakeDate(29, 1, 2025));
  ReceiptBatch batch;
  std::string refusal;
  ASSERT_TRUE(batch.LoadDebtor("EDGE", refusal)) << refusal;
  const std::vector<EarlierOverpayment> offered = batch.OfferedOverpayments();
  ASSERT_EQ(offered.size(), 1u);
  batch.UseOverpayment(offered[0], nullptr);
  const Date1904 date = MakeDate(30, 1, 2025);
  batch.Distribute(kDistributeTopDown, offered[0].amount, date);
  double remainder = 0;
  ASSERT_EQ(batch.CheckAllocation(offered[0].amount, date, remainder), ReceiptBatch::Check::kReady);
  const double before = Number(kTransactionTable, TransactionByRef("INV1015"), TransactionFields::AmtPaid);
  batch.AddReceipt(offered[0].reference, offered[0].amount, offered[0].date, 1);
  EXPECT_TRUE(batch.HasEarlierOverpayment());
  Receive(batch, "ALPINE", "RX9");

  PaymentPostingInfo info = Confirmed(batch, "BANK1");
  EXPECT_EQ(info.newReceipts, 1);
  ASSERT_EQ(batch.Create(info, refusal).size(), 1u) << refusal;
  EXPECT_NEAR(Number(kTransactionTable, TransactionByRef("INV1015"), TransactionFields::AmtPaid), before + 819.75,
              0.005);
  EXPECT_TRUE(NameOverpayments("EDGE").empty()) << "the overpayment is used up";
  EXPECT_GT(TransactionByRef("RX9"), 0);
  ExpectBooksBalance();
}

}  // namespace
