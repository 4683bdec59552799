// Deposits on the sample: a receipt taken when a sales invoice is saved ("CRD" allocated to the
// invoice) and a deposit on a sales order ("CR" on the deposits product's account, the order's
// OrderDeposit raised, the database transaction finished by the opener); the offered receipt
// number goes back on "No Deposit"; the books balance afterwards.
#include "trnentry/deposit_form.h"

#include <gtest/gtest.h>

#include "accounting/reference_numbers.h"
#include "dialogs/sample_books_test_util.h"
#include "records/transaction.h"

namespace {

using banking_test::SampleBooksTest;

class DepositFormTest : public SampleBooksTest {
 protected:
  // The transaction with that SequenceNumber, loaded on a selection of its own.
  static OwnedRecord Load(std::int32_t sequence) { return FindBySequence(kTransactionTable, sequence); }
  static std::string NextReceiptNumber() {
    std::string next;
    ReadReferenceSequence(RefCode("CR"), next, "");
    return next;
  }
};

TEST_F(DepositFormTest, AReceiptTakenOnASalesInvoiceIsAllocatedToIt) {
  const std::int32_t invoice = TransactionByRef("INV1036");
  OwnedRecord source = Load(invoice);
  CDepositForm form(static_cast<CTransaction&>(*source));
  ASSERT_TRUE(form.Setup());
  EXPECT_FALSE(form.IsOrder());
  EXPECT_NEAR(form.Outstanding(), 6404.06, 0.005);
  EXPECT_NEAR(form.MinimumAmount(), 0.01, 0.0001);
  EXPECT_EQ(form.Title(), "Receive Deposit");
  const std::string reference = form.Reference();
  form.AmountTyped(1000);
  ASSERT_TRUE(form.OKEnabled());
  ASSERT_TRUE(form.After());
  const std::int32_t receipt = TransactionByRef(reference);
  ASSERT_NE(receipt, 0) << reference;
  EXPECT_EQ(Text(kTransactionTable, receipt, TransactionFields::Type), "CRD");
  EXPECT_EQ(Text(kTransactionTable, receipt, TransactionFields::Status), "P");
  EXPECT_EQ(Text(kTransactionTable, receipt, TransactionFields::Description), "INV1036");
  EXPECT_NEAR(Number(kTransactionTable, invoice, TransactionFields::AmtPaid), 1000, 0.005);
  ExpectBooksBalance();
}

TEST_F(DepositFormTest, NoDepositHandsTheReceiptNumberBack) {
  StoreReferenceSequence(RefCode("CR"), "R00100");
  const std::string next = NextReceiptNumber();
  EXPECT_EQ(next, "R00100");
  OwnedRecord source = Load(TransactionByRef("INV1036"));
  {
    CDepositForm form(static_cast<CTransaction&>(*source));
    ASSERT_TRUE(form.Setup());
    EXPECT_EQ(form.Reference(), next);
    form.Cancel();
  }
  EXPECT_EQ(NextReceiptNumber(), next);
}

TEST_F(DepositFormTest, ADepositOnASalesOrderPostsToTheDepositsProduct) {
  ASSERT_NO_FATAL_FAILURE(banking_test::AddDepositsProduct(0x4 | 0x2));
  posting_books::STransaction order;
  order.type = "SO";
  order.ourRef = "SO9001";
  order.period = period;
  order.name = "ALPINE";
  order.gross = 575;
  const std::int32_t orderSequence = posting_books::AddTransaction(order);
  ASSERT_NE(orderSequence, 0);

  OwnedRecord source = Load(orderSequence);
  CTransaction& trans = static_cast<CTransaction&>(*source);
  CDepositForm form(trans);
  ASSERT_TRUE(form.Setup());
  EXPECT_TRUE(form.IsOrder());
  EXPECT_NEAR(form.Outstanding(), 575, 0.005);
  EXPECT_FALSE(form.OKEnabled()) << "no deposits product yet";
  form.ProductTyped("DEPOSIT");
  form.AmountTyped(115);
  ASSERT_TRUE(form.OKEnabled());
  ASSERT_TRUE(form.After());
  EXPECT_NE(DepositDbTransaction, 0) << "left open for the opener";
  ASSERT_NE(DepositSequenceNumber, 0);
  EXPECT_NEAR(trans.GetNumber(TransactionFields::OrderDeposit), 115, 0.005);
  // The opener writes the order back and finishes.
  trans.ReadWithLock();
  SetMoneyField(trans, TransactionFields::OrderDeposit, 115);
  trans.Write();
  trans.Selection()->UnlockCurrentRecord();
  FinishOrderDeposit(orderSequence);
  EXPECT_EQ(DepositDbTransaction, 0);
  const std::int32_t deposit = DepositSequenceNumber;
  EXPECT_EQ(Text(kTransactionTable, deposit, TransactionFields::Type), "CR");
  EXPECT_EQ(Text(kTransactionTable, deposit, TransactionFields::Description), "Deposit received");
  EXPECT_EQ(Text(kTransactionTable, deposit, TransactionFields::Status), "P");
  EXPECT_NEAR(Number(kTransactionTable, deposit, TransactionFields::TaxAmount), 15, 0.005) << "GST at 15%";
  EXPECT_EQ(RawValue<std::int32_t>(*Load(deposit), TransactionFields::OriginatingOrderSeq), orderSequence);
  ExpectBooksBalance();
}

}  // namespace
