// The close of a writing session that changed nothing leaves the document as it was (the
// same file, byte for byte, with no working copy or journal left); any change, a reminder
// that moves on, a settings change or an index rebuild asked for makes it save as before;
// and a session killed before its close leaves the document whole.
#include "documents/session_changes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "accounting/recurring_transactions.h"
#include "documents/document_open.h"
#include "documents/document_session.h"
#include "documents/document_test_util.h"
#include "documents/global.h"
#include "documents/local_startup.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/deferred_working_copy.h"
#include "storage/file_system.h"
#include "storage/io_calls.h"
#include "storage/session.h"
#include "storage/special_folders.h"
#include "storage/temp_folder.h"
#include "storage/transaction_kinds.h"
#include "storage/working_copy.h"

namespace {

using document_test::DocumentTest;
using document_test::KilledAfter;

std::int32_t CountOf(std::int16_t table) {
  CSelection* records = TableSelection(table);
  records->SelectAll();
  return records->Count();
}

ino_t InodeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}


class UnchangedCloseTest : public DocumentTest {
 protected:
  // A document saved twice (its first open's own work done), closed.
  void SetUp() override {
    DocumentTest::SetUp();
    New();
    Reopen();
    ASSERT_TRUE(CloseDocument(true));
  }
  // Opens, runs work, closes with save; whether the document file was replaced (a new file
  // or other bytes). Nothing of the session may stay behind either way.
  bool SessionSaved(const std::function<void()>& work) {
    const std::string before = ReadTextFile(path);
    const ino_t inode = InodeOf(path);
    const int copies = WorkingCopiesLeft(PrivateTempFolder());
    EXPECT_TRUE(Open().opened);
    const std::string journal = gSession && gSession->recording ? gSession->GetPath() : std::string();
    work();
    EXPECT_TRUE(CloseDocument(true));
    EXPECT_EQ(WorkingCopiesLeft(PrivateTempFolder()), copies);
    if (!journal.empty()) EXPECT_FALSE(std::filesystem::exists(journal));
    return InodeOf(path) != inode || ReadTextFile(path) != before;
  }
};

TEST_F(UnchangedCloseTest, OnlyASessionThatChangedSomethingPutsItsCopyBack) {
  const StCloseKeepsUnchangedDocument unchangedStays(true);
  // The document's current period lies behind today: every open posts that notice, and
  // every close moves it on.
  EXPECT_FALSE(SessionSaved([] {}));
  // A reminder saved before shows at the next open and moves on at its close: a change.
  ASSERT_TRUE(Open().opened);
  PostReminderMessage("Ring the bank", false, 1);
  ASSERT_TRUE(SaveAndReopenWorkingCopy());
  ASSERT_TRUE(CloseDocument(false));
  EXPECT_TRUE(SessionSaved([] {}));
  EXPECT_FALSE(SessionSaved([] {}));
  const struct {
    const char* what;
    std::function<void()> work;
  } changes[] = {
      {"a record written",
       [] {
         StSessionTransaction transaction(kTransPostTransactions);
         CRecord* record = TableRecord(kTransactionTable);
         record->Clear();
         EXPECT_EQ(record->Write(), noErr);
       }},
      {"a document setting", [] { gGlobal->SetLong(kLongFixedDateMarker, 3); }},
      {"a settings change counted", [] { unsavedChangeCount += 1; }},
      {"an index rebuild asked for", [] { gReindexAtOpen = true; }},
  };
  for (const auto& change : changes) {
    EXPECT_TRUE(SessionSaved(change.work)) << change.what;
    gReindexAtOpen = false;
  }
  EXPECT_TRUE(Open().opened);
  EXPECT_EQ(CountOf(kTransactionTable), 1);
  EXPECT_EQ(gGlobal->Long(kLongFixedDateMarker), 3);
}

int sJournalSyncs = 0;
int CountJournalSync(int fd) {
  ++sJournalSyncs;
  return fdatasync(fd);
}

// Neither the open's own work nor the notices' moving on at the close waits for the disk:
// the journal is synced for its start record alone, and with the working copy made at the
// first write, or the journal's file made at its first need, not even for that (its name
// and start are synced before its first change, or on the fast path with it), so an
// unchanged session syncs nothing at all; a change syncs the journal at its end.
TEST_F(UnchangedCloseTest, AnUnchangedSessionSyncsOnlyItsJournalsStart) {
  const StCloseKeepsUnchangedDocument unchangedStays(true);
  SetJournalSync(CountJournalSync);
  for (const bool deferred : {true, false}) {
    SCOPED_TRACE(deferred ? "copy made at the first write" : "copy made at the open");
    const StDeferredWorkingCopy copyMade(deferred);
    const bool startWaits = deferred || gFastPaths.journalMadeAtFirstNeed;
    sJournalSyncs = 0;
    const std::uint64_t syncsBefore = IOCalls().syncs;
    EXPECT_FALSE(SessionSaved([] {}));
    EXPECT_EQ(sJournalSyncs, startWaits ? 0 : 1);
    if (deferred) EXPECT_EQ(IOCalls().syncs, syncsBefore);
    sJournalSyncs = 0;
    EXPECT_TRUE(SessionSaved([] {
      StSessionTransaction transaction(kTransPostTransactions);
      CRecord* record = TableRecord(kTransactionTable);
      record->Clear();
      EXPECT_EQ(record->Write(), noErr);
    }));
    EXPECT_EQ(sJournalSyncs, startWaits && gFastPaths.journalStartWithChange ? 1 : 2);
  }
  SetJournalSync(nullptr);
}

TEST_F(UnchangedCloseTest, WithTheSwitchOffEveryWritingCloseSaves) {
  const StCloseKeepsUnchangedDocument everyCloseSaves(false);
  EXPECT_TRUE(SessionSaved([] {}));
}

// A session that changed nothing, killed before its close: the document is as it was and
// opens with everything it held; the journal of the open's notices left behind replays.
TEST_F(UnchangedCloseTest, ASessionKilledBeforeItsCloseLeavesTheDocumentWhole) {
  const std::string before = ReadTextFile(path);
  EXPECT_TRUE(KilledAfter([this] { return Open().opened; }));
  EXPECT_EQ(ReadTextFile(path), before);
  ASSERT_TRUE(Open().opened);
  EXPECT_EQ(CountOf(kTransactionTable), 0);
  ASSERT_TRUE(CloseDocument(true));
  ASSERT_TRUE(Open().opened);
  EXPECT_EQ(CountOf(kTransactionTable), 0);
}

// The working copy is made at the session's first write-back: none while the session has only
// read, one once it wrote. Killed as the copy is made or after it, the document is as it was
// saved and the journal replays the session's work.
TEST_F(UnchangedCloseTest, ASessionKilledAtOrAfterItsFirstWriteLeavesTheDocumentWholeAndReplays) {
  const StDeferredWorkingCopy deferred(true);
  for (const bool killedAsTheCopyIsMade : {true, false}) {
    SCOPED_TRACE(killedAsTheCopyIsMade ? "killed as the copy is made" : "killed after the first write");
    const std::int32_t saved = killedAsTheCopyIsMade ? 0 : 1;
    const std::string before = ReadTextFile(path);
    const int copies = WorkingCopiesLeft(PrivateTempFolder());
    const bool answered = KilledAfter([&] {
      bool good = Open().opened && WorkingCopiesLeft(PrivateTempFolder()) == copies;
      {
        StSessionTransaction transaction(kTransPostTransactions);
        CRecord* record = TableRecord(kTransactionTable);
        record->Clear();
        good = good && record->Write() == noErr;
      }
      // The next write or sync is the copy's.
      if (killedAsTheCopyIsMade) SetIOFaultPlan({IOFaultPlan::kKill, IOCalls().Total() + 1, 0});
      return good && gFileSys->Flush() == noErr && WorkingCopiesLeft(PrivateTempFolder()) == copies + 1;
    });
    EXPECT_EQ(answered, !killedAsTheCopyIsMade);
    EXPECT_EQ(ReadTextFile(path), before);
    ASSERT_TRUE(Open().opened);
    EXPECT_EQ(CountOf(kTransactionTable), saved + 1);
    ASSERT_TRUE(CloseDocument(true));
    ASSERT_TRUE(Open().opened);
    EXPECT_EQ(CountOf(kTransactionTable), saved + 1);
    ASSERT_TRUE(CloseDocument(true));
  }
}

}  // namespace
