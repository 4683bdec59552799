// Carrying a changed name code: every transaction, job and item naming the old code gets
// the new one (cut to 11 bytes on a character boundary), others keep theirs; a record
// another user holds stops the change before anything is written; refusals change nothing.
#include "accounting/convert_trans_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounting/books_test_util.h"
#include "accounting/code_holder_test_util.h"
#include "foundation/exceptions.h"
#include "records/raw_fields.h"
#include "storage/file_test_util.h"
#include "storage/session.h"
#include "storage/shared_lock_file.h"

namespace {

// A table and the field in it that holds a name code.
struct SHeld {
  std::int16_t table;
  std::int16_t field;
};
// Codes and Expected both depend on there being three entries, read in this order.
const SHeld kHeld[] = {{kTransactionTable, TransactionFields::NameCode},
                       {kJobTable, JobFields::Client},
                       {kProductTable, ProductFields::Supplier}};

// Gives each test a book with two OLD holders and one KEEP holder per table, plus a real lock
// file, so that a second opener of the same path can act as another user.
class ConvertTransNamesTest : public books_test::BooksTest {
 protected:
  void SetUp() override {
    BooksTest::SetUp();
    documentPath = MakeScratchFolder() + "/Books.brantovale";
    ASSERT_EQ(ownLocks.Open(documentPath), noErr);
    SetDocumentLockFile(&ownLocks);
    for (const char* code : {"OLD", "OLD", "KEEP"}) {
      for (const SHeld& held : kHeld) Write(held, code);
    }
  }
  // The global pointer is cleared first, so it does not outlive ownLocks.
  void TearDown() override {
    SetDocumentLockFile(nullptr);
    BooksTest::TearDown();
  }
  static std::uint32_t Write(const SHeld& held, const std::string& code) {
    return WriteCodeHolder(held.table, held.field, code);
  }
  // The codes the holders' records carry, table by table, in slot order.
  static std::vector<std::string> Codes() {
    std::vector<std::string> codes;
    for (const SHeld& held : kHeld) {
      OwnedRecord record = NewRecordOnSelection(held.table);
      record->Selection()->SelectAll();
      for (std::int32_t i = 0; i < record->Selection()->Count(); ++i) {
        record->LoadAt(i);
        Str255 text;
        codes.push_back(PStrToString(record->ShortFieldText(held.field, text)));
      }
    }
    return codes;
  }
  static std::vector<std::string> Expected(const std::string& renamed) {
    std::vector<std::string> codes;
    // Repeats the order in which SetUp writes the records, once for each entry of kHeld.
    for (int table = 0; table < 3; ++table) codes.insert(codes.end(), {renamed, renamed, "KEEP"});
    return codes;
  }

  std::string documentPath;
  CSharedLockFile ownLocks;
};

TEST_F(ConvertTransNamesTest, EveryHolderOfTheOldCodeGetsTheNewOne) {
  const struct {
    const char* newCode;
    // The cut is at 11 bytes. Six two-byte letters take 12, and cutting at 11 would split the
    // sixth, so five letters (10 bytes) are stored.
    const char* stored;
  } cases[] = {
      {"NEW", "NEW"},
      {"CUSTOMER-NUMBER-7", "CUSTOMER-NU"},
      {"\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89", "\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.newCode);
    // Starts each case from a fresh book, since the previous case has already renamed every OLD.
    TearDown();
    SetUp();
    ASSERT_TRUE(ConvertTransNames("OLD", c.newCode));
    EXPECT_EQ(Codes(), Expected(c.stored));
    EXPECT_EQ(gSession ? gSession->depth : 0, 0);
  }
  // A code that no record holds succeeds, and the records keep the result of the last case above.
  ASSERT_TRUE(ConvertTransNames("UNUSED", "OTHER"));
  EXPECT_EQ(Codes(), Expected("\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89"));
}

TEST_F(ConvertTransNamesTest, ARecordAnotherUserHoldsStopsItWithNothingWritten) {
  for (const SHeld& held : kHeld) {
    SCOPED_TRACE(held.table);
    TearDown();
    SetUp();
    // A third OLD holder whose sequence number is known, so that exactly this record can be
    // locked.
    const std::uint32_t sequence = Write(held, "OLD");
    CSharedLockFile otherUser;
    ASSERT_EQ(otherUser.Open(documentPath), noErr);
    ASSERT_TRUE(otherUser.TryLock(RecordLockKey(held.table, sequence)));
    EXPECT_THROW(ConvertTransNames("OLD", "NEW"), DieException);
    // Checks all three tables, so a write to a table other than the locked one would show up too.
    for (const std::string& code : Codes()) EXPECT_NE(code, "NEW");
    // The locks it took went with it: once the other user lets go, it goes through.
    otherUser.Close();
    ASSERT_TRUE(ConvertTransNames("OLD", "NEW"));
    for (const std::string& code : Codes()) EXPECT_NE(code, "OLD");
  }
}

// Covers an empty code and a patterned one on either side. The setup is the one under which valid
// codes succeed, so the codes themselves cause the refusals.
TEST_F(ConvertTransNamesTest, RefusalsChangeNothing) {
  const char* cases[][2] = {{"", "NEW"}, {"OLD", ""}, {"OL@", "NEW"}, {"OLD", "N@"}};
  for (const auto& c : cases) EXPECT_FALSE(ConvertTransNames(c[0], c[1])) << c[0] << " -> " << c[1];
  EXPECT_EQ(Codes(), Expected("OLD"));
}

}  // namespace
