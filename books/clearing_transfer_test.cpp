// A stored payment's transfer through its clearing account over a fresh copy of the sample:
// the transfer made and linked to the payment whichever record the caller's object stands
// on, and a refused transfer leaving neither a transfer nor a link.
#include "books/clearing_transfer.h"

#include <gtest/gtest.h>

#include <string>

#include "dialogs/sample_books_test_util.h"
#include "foundation/exceptions.h"
#include "records/transaction.h"

namespace {

using banking_test::SampleBooksTest;

// The helpers look at the stored records instead of the object handed to the transfer, so they
// show what was really written.
class ClearingTransferTest : public SampleBooksTest {
 protected:
  // The transfer number kept by the payment; 0 means it has no link.
  static std::uint32_t LinkOf(std::int32_t payment) {
    OwnedRecord record = FindBySequence(kTransactionTable, payment);
    return RawField32(*record, TransactionFields::CurrencyTransferSeq);
  }
  static std::int32_t CountCleared() {
    // Finds transfers by the description that TransferPaymentThroughClearing gives them, so the
    // two texts must change together.
    Owned<CRecord> found = FindRecordByText(kTransactionTable, TransactionFields::Description, "Cleared invoice payment");
    return found ? found->Selection()->Count() : 0;
  }
};

TEST_F(ClearingTransferTest, TheTransferIsMadeAndThePaymentKeepsItsNumber) {
  const std::int32_t payment = TransactionByRef("CP012");
  ASSERT_NE(payment, 0);
  // Both passes use the same payment: the second makes another transfer and replaces the link of
  // the first.
  for (const bool elsewhere : {false, true}) {
    SCOPED_TRACE(elsewhere ? "the caller's record moved to another transaction" : "the caller's record at the payment");
    // On the second pass the record stands on INV1031, which forces the function to look the
    // payment up by its sequence number.
    OwnedRecord record = FindBySequence(kTransactionTable, elsewhere ? TransactionByRef("INV1031") : payment);
    ClearingTransfer clearing;
    clearing.bank = "BANK1";
    clearing.clearingAccount = "1020";
    // The receipt flag stays false, so the 40 is what leaves BANK1. That is why the transfer is
    // expected to show BANK1 as contra and a gross of 40, whatever the payment's own gross is.
    clearing.bankAmount = 40;
    const std::uint32_t made =
        TransferPaymentThroughClearing(static_cast<CTransaction&>(*record), std::uint32_t(payment), clearing);
    ASSERT_NE(made, 0u);
    EXPECT_EQ(LinkOf(payment), made);
    EXPECT_EQ(Text(kTransactionTable, std::int32_t(made), TransactionFields::Contra), "BANK1") << "paid from the bank";
    EXPECT_DOUBLE_EQ(Number(kTransactionTable, std::int32_t(made), TransactionFields::Gross), 40);
    EXPECT_EQ(Text(kTransactionTable, std::int32_t(made), TransactionFields::OurRef), "CP012");
  }
  // One transfer from each pass of the loop.
  EXPECT_EQ(CountCleared(), 2);
  ExpectBooksBalance();
}

TEST_F(ClearingTransferTest, ARefusedTransferLeavesNothingAndThePaymentUnlinked) {
  const std::int32_t payment = TransactionByRef("CP012");
  OwnedRecord record = FindBySequence(kTransactionTable, payment);
  ClearingTransfer clearing;
  clearing.bank = "BANK1";
  // With receipt false this account is the transfer's destination, and the transfer is expected to
  // be refused because of it.
  clearing.clearingAccount = "NOACCT";
  clearing.bankAmount = 40;
  EXPECT_THROW(TransferPaymentThroughClearing(static_cast<CTransaction&>(*record), std::uint32_t(payment), clearing),
               Exception);
  // The link is written only after a transfer was made, so the exception leaves it at 0.
  EXPECT_EQ(LinkOf(payment), 0u);
  EXPECT_EQ(CountCleared(), 0);
  ExpectBooksBalance();
}

}  // namespace
