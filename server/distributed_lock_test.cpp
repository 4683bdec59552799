// Claims of transactions by the holders of one program, on a real document.
#include "server/distributed_lock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "documents/document_test_util.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

// Each test starts with a new document holding three transactions: two of type "DI", which can be
// claimed, and one of type "CPC", which cannot.
class DistributedLockTest : public document_test::DocumentTest {
 public:
  void SetUp() override {
    DocumentTest::SetUp();
    New();
    invoice = Transaction("DI");
    other = Transaction("DI");
    payment = Transaction("CPC");
  }
  // The record is written first, since the sequence number that the tests claim it by is read back
  // from the selection afterwards.
  static std::uint32_t Transaction(const char* type) {
    OwnedRecord transaction = NewRecordOnSelection(kTransactionTable);
    transaction->Clear();
    SetTextField(*transaction, TransactionFields::Type, type);
    EXPECT_EQ(transaction->Write(), noErr);
    return transaction->Selection()->CurrentSequenceNumber();
  }
  std::uint32_t invoice = 0, other = 0, payment = 0;
};

TEST_F(DistributedLockTest, OneHolderPerTransaction) {
  // Held by pointer so that the test can end this holder midway with reset.
  auto first = std::make_unique<MDistributedLock>();
  MDistributedLock second;
  EXPECT_TRUE(first->LockTransaction(invoice));
  EXPECT_TRUE(first->LockTransaction(invoice));  // its own claim again
  EXPECT_FALSE(second.LockTransaction(invoice));
  EXPECT_TRUE(second.LockTransaction(other));
  EXPECT_FALSE(first->LockTransaction(other));
  // Released claims, and those of a holder that goes, are free again.
  first->ReleaseAll();
  EXPECT_TRUE(second.LockTransaction(invoice));
  // ReleaseAll left first without a claim set; this call starts a new one and is refused because
  // second holds the invoice.
  EXPECT_FALSE(first->LockTransaction(invoice));
  second.ReleaseAll();
  EXPECT_TRUE(first->LockTransaction(invoice));
  first.reset();
  EXPECT_TRUE(second.LockTransaction(invoice));
}

TEST_F(DistributedLockTest, CreditorPaymentsAndMissingTransactionsAreNotClaimed) {
  MDistributedLock holder;
  EXPECT_FALSE(holder.LockTransaction(payment));
  EXPECT_FALSE(holder.LockTransaction(999999));
  MDistributedLock second;
  // The failed calls have listed holder with an empty claim set, and an empty set blocks nobody.
  EXPECT_TRUE(second.LockTransaction(invoice));
}

}  // namespace
