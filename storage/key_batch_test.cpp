// The key batch under a session journal: the entries a batch keeps pending reach their keys
// before the outermost transaction's end reaches the journal, and an inner end merges nothing;
// a duplicate primary key among them fails the outermost transaction with the failure of its
// write, its end not journalled, so a replay drops it whole.
#include "storage/key_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/failure.h"
#include "foundation/last_message.h"
#include "foundation/log.h"
#include "platform/ui_port.h"
#include "storage/file_test_util.h"
#include "storage/record_file_test_util.h"
#include "storage/session.h"
#include "storage/session_records.h"
#include "storage/special_folders.h"
#include "storage/storage_fast_paths.h"

namespace {

using namespace test_schema;

class KeyBatchTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = MakeScratchFolder();
    TheHeadlessUIPort().Reset();
  }
  void TearDown() override {
    EndSession();
    ResetWellKnownFolders();
  }

  void StartSession(const std::string& name) {
    EndSession();
    DocumentFileSpec.SetPath((folder + "/" + name + ".brantovale").c_str());
    session = new CSession();
    session->sessionReference = 0x1a2b;
    gSession = session;
    ASSERT_TRUE(session->StartSession());
  }
  void EndSession() {
    if (!session) return;
    gSession = nullptr;
    gRecordJournal = nullptr;
    session->Dispose();
    session = nullptr;
  }

  // The opcodes journalled so far.
  std::vector<std::uint16_t> Journalled() {
    std::vector<std::uint16_t> opcodes;
    CJournalScanner scanner(session);
    JournalRecord record;
    while (scanner.Next(&record) == JournalScan::kRecord) opcodes.push_back(record.opcode);
    return opcodes;
  }

  static void WriteParent(CLFile* parents, const std::string& code) {
    std::vector<unsigned char> data(TestSchema().tables[kParents].RecordLength() - kRecordHeaderBytes, 0);
    unsigned char* value = data.data() + TestSchema().tables[kParents].fields[kParentCode].offset - kRecordHeaderBytes;
    value[0] = static_cast<unsigned char>(code.size());
    std::memcpy(value + 1, code.data(), code.size());
    parents->Write(data.data(), kWriteAllocate, false, 0, 0);
  }
  static CKey* CodeKey(CLFile* parents) {
    return parents->Key(TestSchema().tables[kParents].fields[kParentCode].keyNumber);
  }

  // Batches open only with the storage fast paths, whatever the environment says.
  StStorageFastPaths fastPaths{true};
  StBatchedKeys batches{true};
  std::string folder;
  CSession* session = nullptr;
};

TEST_F(KeyBatchTest, TheOutermostEndMergesThePendingEntriesBeforeItIsJournalled) {
  StartSession("Merged");
  TestDatabase db(folder + "/merged.db");
  ASSERT_EQ(db.Create(), noErr);
  CLFile* parents = db.Table(kParents);
  StKeyBatch batch;
  {
    StSessionTransaction outer(25);
    WriteParent(parents, "P1");
    {
      StSessionTransaction inner(26);
      WriteParent(parents, "P2");
    }
    EXPECT_TRUE(CodeKey(parents)->HasPending());  // an inner end merges nothing
  }
  EXPECT_FALSE(CodeKey(parents)->HasPending());
  EXPECT_EQ(record_test::WalkKey(CodeKey(parents)).size(), 2u);
}

TEST_F(KeyBatchTest, ADuplicatePrimaryKeyFailsTheOutermostTransactionWithTheFailureOfItsWrite) {
  for (const bool batched : {true, false}) {
    SCOPED_TRACE(batched ? "batched" : "entry by entry");
    StBatchedKeys batching(batched);
    StartSession(batched ? "Batched" : "General");
    TestDatabase db(folder + (batched ? "/batched.db" : "/general.db"));
    ASSERT_EQ(db.Create(), noErr);
    CLFile* parents = db.Table(kParents);
    StKeyBatch batch;
    std::string failure;
    try {
      StSessionTransaction outer(25);
      WriteParent(parents, "P1");
      WriteParent(parents, "Q1");
      WriteParent(parents, "p1");
    } catch (const FatalExit& exit) {
      failure = exit.what();
    }
    EXPECT_EQ(failure, "dup primary key: Parents.Code='p1'");
    // Batched, the failure comes before the end: the transaction is not whole in the journal.
    if (batched) {
      const std::vector<std::uint16_t> opcodes = Journalled();
      EXPECT_EQ(std::count(opcodes.begin(), opcodes.end(), dbop_addRecord), 3);
      EXPECT_EQ(std::count(opcodes.begin(), opcodes.end(), dbop_startTransaction),
                std::count(opcodes.begin(), opcodes.end(), dbop_endTransaction) + 1);
    }
  }
}


// A failure leaving the batch finds its entries merged on the way out (the records are written
// and stay); should the merge fail as well, the failure already leaving is the one passed on
// and the merge's is logged.
TEST_F(KeyBatchTest, AFailureLeavingTheBatchMergesItsEntriesAndGoesOn) {
  TestDatabase db(folder + "/failed.db");
  ASSERT_EQ(db.Create(), noErr);
  CLFile* parents = db.Table(kParents);
  const struct {
    const char* what;
    std::vector<std::string> codes;
    std::size_t keys;  // at least this many entries in the code key afterwards
    bool logged;
  } cases[] = {
      {"entries that merge", {"A1", "B1"}, 2, false},
      {"a duplicate among them", {"C1", "c1"}, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ForgetLastMessage();
    std::string caught;
    try {
      StKeyBatch batch;
      for (const std::string& code : c.codes) WriteParent(parents, code);
      EXPECT_TRUE(CodeKey(parents)->HasPending());
      throw std::runtime_error("disk full");
    } catch (const std::exception& failure) {
      caught = failure.what();
    }
    EXPECT_EQ(caught, "disk full");
    EXPECT_FALSE(CodeKey(parents)->HasPending());
    const std::vector<std::uint32_t> forwards = record_test::WalkKey(CodeKey(parents));
    EXPECT_GE(forwards.size(), c.keys);
    std::vector<std::uint32_t> backwards = record_test::WalkKey(CodeKey(parents), false);
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(backwards, forwards);  // the tree left whole
    EXPECT_EQ(GetLastMessage().find("could not be merged") != std::string::npos, c.logged) << GetLastMessage();
  }
}

}  // namespace
