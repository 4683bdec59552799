// Transaction attachments in a real document's pictures folder: the file named by the
// sequence number, replacement across extensions, refusals that keep the old one, and the
// has-scan flag written to the transaction and read back after a reopen.
#include "documents/transaction_attachments.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "documents/document_test_util.h"
#include "documents/picture_test_util.h"
#include "storage/plugin_folders.h"

namespace {

namespace fs = std::filesystem;

using picture_test::Fixture;

// Gives each test a new document with one posted journal, whose sequence number names the
// attachment under test.
class TransactionAttachmentsTest : public document_test::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    // Stops the setup when no document could be made, since the accounts and the journal below
    // need one open.
    ASSERT_NO_FATAL_FAILURE(New());
    using namespace posting_books;
    AddAccount("1000", "BK");
    AddAccount("5000", "EX");
    // The journal needs both accounts above, so they are added first.
    sequence = AddJournal("JN1", CPeriods::Installed()->Current(), "5000", "1000", 12.5);
  }

  CFileSpec Source(const std::string& name, const std::string& bytes) {
    return picture_test::SourceFile(folder, name, bytes);
  }
  fs::path Attachments() const { return fs::path(PlugInFolderSpec(PlugInFolder::TransactionPictures).path); }
  // Looks the transaction up again at each call, so a test compares what the table holds and not a
  // record it kept from before.
  std::uint32_t Flags() {
    return RawField32(*posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, sequence),
                      TransactionFields::Flags);
  }

  std::int32_t sequence = 0;
};

// Follows one transaction through a first store, a replacement of another type, a refused file and
// a deletion, so each step relies on the state the one before it left.
TEST_F(TransactionAttachmentsTest, AnAttachmentIsNamedByTheSequenceNumberAndReplacedWhole) {
  const std::string pdf = Fixture("receipt.pdf");
  const std::string jpg = Fixture("receipt.jpg");
  ASSERT_TRUE(LoadTransactionPictureFile(sequence, Source("scan.pdf", pdf)));
  const fs::path pdfFile = Attachments() / (std::to_string(sequence) + ".pdf");
  EXPECT_TRUE(fs::exists(pdfFile));
  std::string back;
  ASSERT_TRUE(GetTransactionImage(sequence, back));
  EXPECT_EQ(back, pdf);

  // Stored under ".jpg" although the source is called ".jpeg". The old PDF must go, or the
  // transaction would have two attachments and the lookup could find the wrong one.
  ASSERT_TRUE(LoadTransactionPictureFile(sequence, Source("photo.jpeg", jpg)));
  EXPECT_FALSE(fs::exists(pdfFile));
  CFileSpec found;
  ASSERT_TRUE(TransactionImageFileName(sequence, found));
  EXPECT_EQ(found.GetPathString(), (Attachments() / (std::to_string(sequence) + ".jpg")).string());
  ASSERT_TRUE(GetTransactionImage(sequence, back));
  EXPECT_EQ(back, jpg);

  // A damaged scan is refused and the old one stays.
  EXPECT_FALSE(LoadTransactionPictureFile(sequence, Source("cut.pdf", pdf.substr(0, pdf.size() / 2))));
  ASSERT_TRUE(GetTransactionImage(sequence, back));
  EXPECT_EQ(back, jpg);

  DeleteTransactionImages(sequence);
  EXPECT_FALSE(GetTransactionImage(sequence, back));
  // The folder must be empty, which also shows that the refused file left nothing behind.
  EXPECT_TRUE(fs::is_empty(Attachments()));
}

// Compares whole flag words, so a change to a bit other than the has-scan bit would fail the test
// as well.
TEST_F(TransactionAttachmentsTest, TheHasScanFlagIsWrittenToTheTransaction) {
  const std::uint32_t before = Flags();
  ASSERT_TRUE(SetTransactionHasScan(std::uint32_t(sequence), true));
  EXPECT_EQ(Flags(), before | kTransactionHasScan);
  // Closing and opening the document shows that the flag reached the file and not just memory.
  ASSERT_NO_FATAL_FAILURE(Reopen());
  EXPECT_EQ(Flags(), before | kTransactionHasScan);
  ASSERT_TRUE(SetTransactionHasScan(std::uint32_t(sequence), false));
  EXPECT_EQ(Flags(), before & ~kTransactionHasScan);

  // The document has no transaction with this number, so nothing may be written.
  EXPECT_FALSE(SetTransactionHasScan(std::uint32_t(sequence + 1000), true));
  EXPECT_FALSE(SetTransactionHasScan(0, true));
}

}  // namespace
