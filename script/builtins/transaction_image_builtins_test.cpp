// SyncTransactionImage on a real document: the has-scan flag follows the attachment file
// both ways, a transaction that is not there gives the error value 24 without stopping the
// run, and the guards (count, document, per-record evaluation) raise their codes.
#include "script/builtins/transaction_image_builtins.h"

#include <gtest/gtest.h>

#include <string>

#include "documents/picture_folder.h"
#include "documents/transaction_attachments.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "script/builtins/book_document_test_util.h"
#include "script/record_evaluation.h"

namespace {

class SyncTransactionImageTest : public book_test::BookDocumentTest {
 protected:
  void SetUp() override {
    BookDocumentTest::SetUp();
    book_test::AddTransaction("T1", 202, {{"1000-", 10}});
    OwnedRecord transaction = NewRecordOnSelection(kTransactionTable);
    Str255 key;
    StringToPStr("T1", key);
    transaction->Selection()->Search(kSearchNew, TransactionFields::OurRef, kRelationEqual,
                                     reinterpret_cast<std::intptr_t>(key));
    ASSERT_EQ(transaction->Selection()->Count(), 1);
    sequence = transaction->Selection()->CurrentSequenceNumber();
    call = "SyncTransactionImage(" + std::to_string(sequence) + ")";
  }
  bool HasScanFlag() {
    OwnedRecord transaction = NewRecordOnSelection(kTransactionTable);
    transaction->Selection()->Search(kSearchNew, 1, kRelationEqual, std::intptr_t(sequence));
    return transaction->ReadCurrent() == noErr &&
           (RawField32(*transaction, TransactionFields::Flags) & kTransactionHasScan) != 0;
  }

  std::uint32_t sequence = 0;
  std::string call;
};

TEST_F(SyncTransactionImageTest, TheFlagFollowsTheAttachmentFile) {
  EXPECT_EQ(Shown(call), "0");
  EXPECT_FALSE(HasScanFlag());
  ASSERT_TRUE(ReplacePictureFileOf(PictureFolderKind::kTransactions, std::to_string(sequence), "jpg", "scan"));
  EXPECT_EQ(Shown(call), "1");
  EXPECT_TRUE(HasScanFlag());
  DeleteTransactionImages(std::int32_t(sequence));
  EXPECT_EQ(Shown(call), "0");
  EXPECT_FALSE(HasScanFlag());
}

TEST_F(SyncTransactionImageTest, Errors) {
  // Not found: an error value, not a raised error, so a script can test it.
  EXPECT_EQ(Text("SyncTransactionImage(" + std::to_string(sequence + 1000) + ")"), "#error 24");
  EXPECT_EQ(Text("SyncTransactionImage(0)"), "#error 24");
  EXPECT_EQ(Text("SyncTransactionImage(-3)"), "#error 24");
  EXPECT_EQ(Text("SyncTransactionImage(\"x\")"), "#error 24");
  ExpectErrors({{"SyncTransactionImage()", kErrWrongArgumentCount},
                {"SyncTransactionImage(1, 2)", kErrWrongArgumentCount},
                {"SyncTransactionImage(Abs())", kErrWrongArgumentCount}});
  {
    SavedFlagRestorer perRecord;
    EXPECT_EQ(Error(call), kErrNotNow);
  }
  CloseDocument(false);
  EXPECT_EQ(Error(call), kErrNoContext);
}

}  // namespace
