// The session journal against real files: record layout, nesting, durability points, the
// scanner over cut and damaged journals, failed writes, global areas and the record files'
// reports.
#include "storage/session.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/exceptions.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/path_switches.h"
#include "foundation/server_hooks.h"
#include "platform/ui_port.h"
#include "storage/deferred_working_copy.h"
#include "storage/file_system.h"
#include "storage/file_test_util.h"
#include "storage/io_calls.h"
#include "storage/packed_record.h"
#include "storage/record_file_test_util.h"
#include "storage/session_records.h"
#include "storage/special_folders.h"
#include "storage/storage_fast_paths.h"
#include "storage/early_writeback.h"

namespace {

int sSyncCalls = 0;
std::uint32_t sNow = 1000;
std::vector<std::string> sLogLines;
std::vector<std::string> sDeferredAlerts;

int CountingSync(int fd) {
  ++sSyncCalls;
  return fdatasync(fd);
}
std::uint32_t FakeClock() { return sNow; }
void CaptureLog(bool, const char* text) { sLogLines.emplace_back(text); }
void CaptureAlert(const std::string& message, const std::string& detail) {
  sDeferredAlerts.push_back(message + " | " + detail);
}

std::vector<unsigned char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const unsigned char* bytes, std::size_t count) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes), std::streamsize(count));
}

struct ScanResult {
  std::vector<JournalRecord> records;
  JournalScan stop = JournalScan::kEnd;
  std::uint32_t offset = 0;
};

ScanResult Scan(CFile* journal) {
  ScanResult result;
  CJournalScanner scanner(journal);
  JournalRecord record;
  while ((result.stop = scanner.Next(&record)) == JournalScan::kRecord) result.records.push_back(record);
  result.offset = scanner.Offset();
  return result;
}

// Scans a journal file that no session holds.
ScanResult ScanFile(const std::string& path) {
  CDataFile* file = new CDataFile(path.c_str());
  EXPECT_EQ(file->Open(GENERIC_READ), noErr);
  ScanResult result = Scan(file);
  file->Dispose();
  return result;
}

std::vector<std::uint16_t> Opcodes(const std::vector<JournalRecord>& records) {
  std::vector<std::uint16_t> codes;
  for (const JournalRecord& record : records) codes.push_back(record.opcode);
  return codes;
}

class SessionTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = MakeScratchFolder();
    DocumentFileSpec.SetPath((folder + "/Duvi.brantovale").c_str());
    sSyncCalls = 0;
    sNow = 1000;
    sLogLines.clear();
    sDeferredAlerts.clear();
    SetJournalSync(CountingSync);
    SetSessionClock(FakeClock);
    SetDeferredAlertPoster(CaptureAlert);
    MessageCallback = CaptureLog;
    TheHeadlessUIPort().Reset();
    session = new CSession();
    session->sessionReference = 0x1a2b;
    gSession = session;
  }

  void TearDown() override {
    gSession = nullptr;
    session->Dispose();
    MessageCallback = nullptr;
    SetJournalSync(nullptr);
    SetSessionClock(nullptr);
    SetDeferredAlertPoster(nullptr);
    SetServerTransactions(nullptr);
    LeaveServerClientMode();
    ResetFileFaults();
    ResetWellKnownFolders();
  }

  std::string JournalPath() const { return folder + "/Duvi 1a2b.sess"; }
  // The syncs of a start outside the open's work: its start record's, unless the file waits
  // for its first need (the first sync then takes the start with it).
  static int StartSyncs() { return gFastPaths.journalMadeAtFirstNeed ? 0 : 1; }

  // A fresh session and journal, no sync counted yet.
  void NewSession() {
    gSession = nullptr;
    session->Dispose();
    std::filesystem::remove(JournalPath());
    session = new CSession();
    session->sessionReference = 0x1a2b;
    gSession = session;
    sSyncCalls = 0;
  }

  // One more transaction (kind 30), which must find the journal whole again; the journal
  // then read whole.
  ScanResult ScanOnceWhole() {
    { StSessionTransaction later(30); }
    EXPECT_EQ(session->writeFailed, 0);
    ScanResult scan = Scan(session);
    EXPECT_EQ(scan.stop, JournalScan::kEnd);
    return scan;
  }

  void AddRecord(std::int32_t slot, std::vector<unsigned char> data) {
    session->SessionAddRecord(data.data(), std::uint32_t(data.size()), 2, slot, slot + 100);
  }

  std::string folder;
  CSession* session = nullptr;
};

TEST(SessionJournalName, KeepsTheWholeNameUnlessTheFirstDotIsAmongTheLastEleven) {
  const struct {
    const char* document;
    const char* journal;
  } cases[] = {
      {"/d/Duvi.brantovale", "Duvi 1a2b.sess"},
      {"/d/Duvi Ltd.brantovale", "Duvi Ltd 1a2b.sess"},
      {"/d/Books.2024.brantovale", "Books.2024.brantovale 1a2b.sess"},
      {"/d/My.Company.Accounts.brantovale", "My.Company.Accounts.brantovale 1a2b.sess"},
      {"/d/Plain", "Plain 1a2b.sess"},
  };
  for (const auto& c : cases) EXPECT_EQ(CSession::JournalNameFor(c.document, 0x1a2b), c.journal) << c.document;
}

TEST(TransactionKinds, NamesCoverOneToFiftyFive) {
  EXPECT_STREQ(TransactionKindName(1), "Open Document");
  EXPECT_STREQ(TransactionKindName(13), "");
  EXPECT_STREQ(TransactionKindName(29), "Change Preferences");
  EXPECT_STREQ(TransactionKindName(55), "Build Product");
  EXPECT_EQ(TransactionKindName(0), nullptr);
  EXPECT_EQ(TransactionKindName(56), nullptr);
}

TEST_F(SessionTest, RecordsAreStoredLittleEndianAsLaidOut) {
  ASSERT_TRUE(session->StartSession());
  sNow = 0x01020304;
  std::int32_t reference = CSession::SessionBeginTransaction(25);
  session->SessionModifyRecord("\x11\x22\x33\x44", 4, 7, std::int32_t(0x80000005), 9);
  CSession::SessionEndTransaction(reference);

  const std::vector<unsigned char> expected = {
      // start-session: op 0, 0x0A01, time 1000, reference 0x1a2b, version 29, 0, -1
      0, 0, 0, 0, 0x01, 0x0A, 0xE8, 0x03, 0, 0, 0x2B, 0x1A, 0, 0, 29, 0, 0, 0, 0xFF, 0xFF,
      // start-transaction: op 1, kind 25, reference 1, no initials
      1, 0, 0, 0, 0x03, 0x0A, 4, 3, 2, 1, 25, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF,
      // modify-record: op 2, table 7 (one byte), slot, sequence 9, offset 0, 2 words, data,
      // check word 2
      2, 0, 0, 0, 0x06, 0x0A, 4, 3, 2, 1, 7, 5, 0, 0, 0x80, 9, 0, 0, 0, 0, 0, 2, 0, 0x11, 0x22, 0x33, 0x44, 2, 0,
      0xFF, 0xFF,
      // end-transaction: op 3, 0, reference 1, 0
      3, 0, 0, 0, 0x04, 0x0A, 4, 3, 2, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  EXPECT_EQ(FileBytes(JournalPath()), expected);
}

// Made and held in one open or by the general path's create and open, the journal is the
// same: a file left with its name is replaced, no other holder can open it for writing, the
// bytes land after those before though a reader moved the mark, and the end removes it.
TEST_F(SessionTest, TheJournalIsHeldFromItsMakingToItsRemoval) {
  gFileFaults.retryWait = [](int) {};
  for (const bool atOnce : {true, false}) {
    SCOPED_TRACE(atOnce ? "made at once" : "general path");
    const StPathSwitch<&SFastPaths::journalMadeAtOnce> madeAtOnce(atOnce);
    NewSession();
    WriteTextFile(JournalPath(), "left behind by another session");
    ASSERT_TRUE(session->StartSession());
    { StSessionTransaction first(25); AddRecord(1, {1, 2}); }
    CDataFile other(JournalPath().c_str());
    EXPECT_EQ(other.Open(GENERIC_READ | GENERIC_WRITE), opWrErr);
    char word[4] = {};
    ASSERT_EQ(session->SetMark(0, kMarkFromStart), noErr);
    ASSERT_EQ(session->ReadSome(word, 4), noErr);
    { StSessionTransaction second(25); AddRecord(2, {3, 4}); }
    const ScanResult scan = Scan(session);
    EXPECT_EQ(scan.stop, JournalScan::kEnd);
    EXPECT_EQ(Opcodes(scan.records),
              (std::vector<std::uint16_t>{dbop_startSession, dbop_startTransaction, dbop_addRecord, dbop_endTransaction,
                                          dbop_startTransaction, dbop_addRecord, dbop_endTransaction}));
    session->EndSession();
    EXPECT_FALSE(std::filesystem::exists(JournalPath()));
    EXPECT_FALSE(session->IsOpen());
  }
}

// The open's journal (repeatable work, its start not synced) reaches the file in one write
// at the work's end with the switch, its start record and each transaction on their own
// without; either way the journal then reads the same, and nothing was synced.
TEST_F(SessionTest, TheOpensRecordsReachTheFileInOneWriteAtItsEnd) {
  // The writes counted are those of a file made at the start.
  const StPathSwitch<&SFastPaths::journalMadeAtFirstNeed> madeAtStart(false);
  for (const bool atOnce : {true, false}) {
    SCOPED_TRACE(atOnce ? "made at once" : "general path");
    const StPathSwitch<&SFastPaths::journalMadeAtOnce> madeAtOnce(atOnce);
    const StDeferredWorkingCopy deferred(true);
    NewSession();
    const std::uint64_t writesBefore = IOCalls().writes;
    {
      const StRepeatableWork opening;
      ASSERT_TRUE(session->StartSession());
      { StSessionTransaction open(kTransOpenDocument); }
      { StSessionTransaction settings(29); AddRecord(1, {5, 6}); }
      EXPECT_EQ(FileBytes(JournalPath()).empty(), atOnce);
    }
    EXPECT_EQ(IOCalls().writes - writesBefore, atOnce ? 1u : 3u);
    EXPECT_EQ(sSyncCalls, 0);
    const ScanResult scan = Scan(session);
    EXPECT_EQ(scan.stop, JournalScan::kEnd);
    EXPECT_EQ(Opcodes(scan.records),
              (std::vector<std::uint16_t>{dbop_startSession, dbop_startTransaction, dbop_endTransaction,
                                          dbop_startTransaction, dbop_addRecord, dbop_endTransaction}));
  }
}

TEST_F(SessionTest, NestedTransactionsReadBackRecordByRecord) {
  ASSERT_TRUE(session->StartSession());
  {
    StSessionTransaction posting(25);
    AddRecord(1, {1, 2, 3, 4});
    {
      StSessionTransaction inner(4);
      session->SessionModifyRecord("abcdef", 6, 2, 1, 101);
    }
    session->SessionDeleteRecord(2, 1, 101);
  }
  ScanResult scan = Scan(session);
  EXPECT_EQ(scan.stop, JournalScan::kEnd);
  ASSERT_EQ(Opcodes(scan.records),
            (std::vector<std::uint16_t>{dbop_startSession, dbop_startTransaction, dbop_addRecord,
                                        dbop_startTransaction, dbop_modifyRecord, dbop_endTransaction,
                                        dbop_deleteRecord, dbop_endTransaction}));
  for (std::size_t i = 0; i < scan.records.size(); ++i) EXPECT_EQ(scan.records[i].opNumber, std::int32_t(i));
  EXPECT_EQ(scan.records[0].sessionReference, 0x1a2bu);
  EXPECT_EQ(scan.records[1].kind, 25);
  EXPECT_EQ(scan.records[3].kind, 4);
  EXPECT_EQ(scan.records[5].reference, scan.records[3].reference);
  EXPECT_EQ(scan.records[7].reference, scan.records[1].reference);
  EXPECT_EQ(scan.records[2].data, (std::vector<unsigned char>{1, 2, 3, 4}));
  EXPECT_EQ(scan.records[4].data, (std::vector<unsigned char>{'a', 'b', 'c', 'd', 'e', 'f'}));
  EXPECT_EQ(scan.records[4].checkWord, 3);
  EXPECT_EQ(scan.records[6].sequenceNumber, 101);
  // A transaction's journalling leaves the appending position at the end after a scan.
  { StSessionTransaction more(30); }
  EXPECT_EQ(Scan(session).records.size(), 10u);
}

// A transaction's records are written in one piece at its outermost end; until then a
// reader of the journal, or closing it, still finds every record, in order, and the
// records after a read still go to the end.
TEST_F(SessionTest, RecordsOfAnOpenTransactionAreWrittenTogetherYetSeenByReaders) {
  ASSERT_TRUE(session->StartSession());
  const std::size_t started = FileBytes(JournalPath()).size();
  {
    StSessionTransaction outer(25);
    AddRecord(1, {1, 2});
    AddRecord(2, {3, 4});
    EXPECT_EQ(FileBytes(JournalPath()).size(), started);
    EXPECT_EQ(Scan(session).records.size(), 4u);
    AddRecord(3, {5, 6});
    EXPECT_EQ(Scan(session).records.size(), 5u);
  }
  EXPECT_EQ(Opcodes(Scan(session).records),
            (std::vector<std::uint16_t>{dbop_startSession, dbop_startTransaction, dbop_addRecord, dbop_addRecord,
                                        dbop_addRecord, dbop_endTransaction}));
  session->Int_SessionBeginTransaction(26);
  AddRecord(4, {7, 8});
  session->Close();  // as the program's end closes it with the transaction open
  EXPECT_EQ(ScanFile(JournalPath()).records.size(), 8u);
}

TEST_F(SessionTest, TheJournalIsSyncedOnlyAtEachOutermostEnd) {
  ASSERT_TRUE(session->StartSession());
  const int start = StartSyncs();
  EXPECT_EQ(sSyncCalls, start);
  {
    StSessionTransaction outer(25);
    for (int i = 0; i < 5; ++i) {
      StSessionTransaction inner(3);
      AddRecord(i + 1, {0, 1});
    }
    EXPECT_EQ(sSyncCalls, start);
  }
  EXPECT_EQ(sSyncCalls, start + 1);
  AddRecord(9, {0, 1});  // outside any transaction
  EXPECT_EQ(sSyncCalls, start + 2);

  std::int16_t settings[2] = {1, 2};
  for (int i = 0; i < 3; ++i) session->RegisterGlobalArea(4, settings);
  session->SessionModifyGlobals(2);
  EXPECT_EQ(sSyncCalls, start + 2);
  WriteGlobalArea(2);
  EXPECT_EQ(sSyncCalls, start + 3);
}

// The open's own transactions end without a sync (the next open would do their work again);
// the first outermost end after the open syncs them with its own, and a crash between
// loses only whole transactions of the open.
TEST_F(SessionTest, TransactionsOfAnOpenAreSyncedWithTheFirstChangeAfterIt) {
  ASSERT_TRUE(session->StartSession());
  const int start = StartSyncs();
  EXPECT_EQ(sSyncCalls, start);
  {
    const StRepeatableWork opening;
    for (int i = 0; i < 3; ++i) {
      StSessionTransaction open(25);
      AddRecord(i + 1, {0, 1});
    }
  }
  EXPECT_EQ(sSyncCalls, start);
  {
    StSessionTransaction change(3);
    AddRecord(7, {0, 1});
  }
  EXPECT_EQ(sSyncCalls, start + 1);
}

// With the working copy made at the first write, a journal started by the open (repeatable
// work) syncs nothing, not even its start, until the first change: on the general path that
// change's begin makes the start durable (data, then folder) before anything is changed; on
// the fast path its end syncs the start and its records in one data sync, then the folder.
// Either way the journal holds the same records, and the folder is synced once, after data.
TEST_F(SessionTest, TheOpensJournalStartIsSyncedBeforeOrWithTheFirstChange) {
  const StDeferredWorkingCopy deferred(true);
  std::vector<std::uint16_t> written[2];
  for (const bool withChange : {false, true}) {
    SCOPED_TRACE(withChange ? "start synced with the change" : "start synced before it");
    const StPathSwitch<&SFastPaths::journalStartWithChange> startWithChange(withChange);
    NewSession();
    {
      const StRepeatableWork opening;
      ASSERT_TRUE(session->StartSession());
      StSessionTransaction open(25);
      AddRecord(1, {0, 1});
    }
    EXPECT_EQ(sSyncCalls, 0);
    const std::uint64_t foldersBefore = IOCalls().syncs;
    {
      StSessionTransaction change(3);
      EXPECT_EQ(sSyncCalls, withChange ? 0 : 1);
      EXPECT_EQ(IOCalls().syncs - foldersBefore, withChange ? 0u : 1u) << "the folder, after the start's data";
      AddRecord(7, {0, 1});
    }
    EXPECT_EQ(sSyncCalls, withChange ? 1 : 2);
    EXPECT_EQ(IOCalls().syncs - foldersBefore, 1u);
    written[withChange] = Opcodes(Scan(session).records);
    EXPECT_EQ(written[withChange].front(), dbop_startSession);
  }
  EXPECT_EQ(written[0], written[1]);
}

// A session that changes nothing, started by the open (its opening repeatable work) or by a
// save's restart (ended by the close), has no journal file at any moment when the file
// waits for its first need, and writes, syncs and removes nothing; made at the start, the
// file is there until the end.
TEST_F(SessionTest, ASessionThatChangesNothingMakesNoFileAtAnyMoment) {
  const StDeferredWorkingCopy deferred(true);
  for (const bool atFirstNeed : {true, false}) {
    for (const bool byTheOpen : {true, false}) {
      SCOPED_TRACE(std::string(atFirstNeed ? "made at its first need" : "made at the start") +
                   (byTheOpen ? ", started by the open" : ", started by a save"));
      const StPathSwitch<&SFastPaths::journalMadeAtFirstNeed> firstNeed(atFirstNeed);
      NewSession();
      sLogLines.clear();
      const IOCallCounts before = IOCalls();
      std::vector<bool> seen;
      const auto look = [&] { seen.push_back(std::filesystem::exists(JournalPath())); };
      {
        std::optional<StRepeatableWork> opening;
        if (byTheOpen) opening.emplace();
        ASSERT_TRUE(session->StartSession());
        look();
        if (byTheOpen) StSessionTransaction open(kTransOpenDocument);
        look();
      }
      look();
      // A file another made under the name since is not this session's to remove.
      if (atFirstNeed) WriteTextFile(JournalPath(), "not this session's");
      session->EndSession();
      look();
      const std::vector<bool> expected =
          atFirstNeed ? std::vector<bool>{false, false, false, true} : std::vector<bool>{true, true, true, false};
      EXPECT_EQ(seen, expected);
      if (atFirstNeed) {
        EXPECT_EQ(IOCalls().Total(), before.Total());
        EXPECT_EQ(sSyncCalls, 0);
        EXPECT_EQ(sLogLines, std::vector<std::string>{});
      }
    }
  }
}

// Waiting for its first need, the journal's file is made by the first change: at its end,
// in one write of all kept since the start, one data sync, then the folder's; or at its
// begin where the start is synced first. The file holds the bytes that the file made at
// the start holds at that point, with its mode and its lock.
TEST_F(SessionTest, TheFirstChangeMakesTheFileWithTheBytesOfOneMadeAtTheStart) {
  const StDeferredWorkingCopy deferred(true);
  gFileFaults.retryWait = [](int) {};
  std::vector<std::vector<unsigned char>> written;
  for (const bool atFirstNeed : {false, true}) {
    for (const bool withChange : {true, false}) {
      SCOPED_TRACE(std::string(atFirstNeed ? "made at its first need" : "made at the start") +
                   (withChange ? ", start synced with the change" : ", start synced before it"));
      const StPathSwitch<&SFastPaths::journalMadeAtFirstNeed> firstNeed(atFirstNeed);
      const StPathSwitch<&SFastPaths::journalStartWithChange> startWithChange(withChange);
      NewSession();
      {
        const StRepeatableWork opening;
        ASSERT_TRUE(session->StartSession());
        StSessionTransaction open(kTransOpenDocument);
        AddRecord(1, {5, 6});
      }
      const IOCallCounts before = IOCalls();
      {
        StSessionTransaction change(25);
        AddRecord(2, {7, 8});
        EXPECT_EQ(std::filesystem::exists(JournalPath()), !atFirstNeed || !withChange);
      }
      EXPECT_EQ(sSyncCalls, withChange ? 1 : 2);
      EXPECT_EQ(IOCalls().syncs - before.syncs, 1u) << "the folder, after the data";
      if (atFirstNeed) {
        EXPECT_EQ(IOCalls().writes - before.writes, withChange ? 1u : 2u);
      }
      struct stat info {};
      ASSERT_EQ(stat(JournalPath().c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, PermissionsOfFile(DocumentFileSpec.path) & 0777);
      CDataFile other(JournalPath().c_str());
      EXPECT_EQ(other.Open(GENERIC_READ | GENERIC_WRITE), opWrErr);
      written.push_back(FileBytes(JournalPath()));
      EXPECT_EQ(written.back(), written.front());
    }
  }
  EXPECT_EQ(Opcodes(Scan(session).records),
            (std::vector<std::uint16_t>{dbop_startSession, dbop_startTransaction, dbop_addRecord, dbop_endTransaction,
                                        dbop_startTransaction, dbop_addRecord, dbop_endTransaction}));
}

// A reader of a journal whose file waits for its first need, or a move of its mark, makes
// the file and finds every record kept, the mark where a new file has it; so do kept bytes
// passing the bound at which they are written anyway. None of them syncs, and the end
// removes the file.
TEST_F(SessionTest, AReaderOrTheBoundOfTheKeptBytesMakesTheFile) {
  const StPathSwitch<&SFastPaths::journalMadeAtFirstNeed> atFirstNeed(true);
  const StDeferredWorkingCopy deferred(true);
  static constexpr std::uint64_t kStartAndOpening = 20 + 2 * 24;
  const struct {
    const char* what;
    std::function<void()> need;
  } cases[] = {
      {"its length",
       [this] {
         std::uint64_t length = 0;
         EXPECT_EQ(session->GetLength64(&length), noErr);
         EXPECT_EQ(length, kStartAndOpening);
       }},
      {"its end",
       [this] {
         std::uint32_t length = 0;
         EXPECT_EQ(session->GetEOF(&length), noErr);
         EXPECT_EQ(length, kStartAndOpening);
       }},
      {"a move of its mark", [this] { EXPECT_EQ(session->SetMark(2, kMarkFromStart), noErr); }},
      {"a read at its mark",
       [this] {
         unsigned char start[6] = {};
         EXPECT_EQ(session->ReadSome(start, 6), noErr);
         EXPECT_EQ(std::vector<unsigned char>(start, start + 6), (std::vector<unsigned char>{0, 0, 0, 0, 0x01, 0x0A}));
       }},
      {"kept bytes past the bound inside a transaction",
       [this] {
         const StRepeatableWork opening;
         StSessionTransaction open(kTransOpenDocument);
         for (std::int32_t slot = 1; slot <= 40; ++slot) AddRecord(slot, std::vector<unsigned char>(8000, 7));
         EXPECT_TRUE(std::filesystem::exists(JournalPath()));
       }},
      {"kept bytes past the bound outside any transaction",
       [this] {
         static const std::vector<unsigned char> area(8000, 7);
         session->RegisterGlobalArea(2, area.data());
         session->RegisterGlobalArea(std::int16_t(area.size()), area.data());
         for (int i = 0; i < 40; ++i) session->SessionModifyGlobals(1);
       }},
  };
  for (const auto& c : cases) {
    for (const bool atOnce : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (atOnce ? ", made at once" : ", made by the general path"));
      const StPathSwitch<&SFastPaths::journalMadeAtOnce> madeAtOnce(atOnce);
      NewSession();
      {
        const StRepeatableWork opening;
        ASSERT_TRUE(session->StartSession());
        { StSessionTransaction open(kTransOpenDocument); }
      }
      ASSERT_FALSE(std::filesystem::exists(JournalPath()));
      c.need();
      EXPECT_TRUE(std::filesystem::exists(JournalPath()));
      EXPECT_EQ(sSyncCalls, 0);
      const ScanResult scan = Scan(session);
      EXPECT_EQ(scan.stop, JournalScan::kEnd);
      ASSERT_GE(scan.records.size(), 3u);
      EXPECT_EQ(scan.records[0].opcode, dbop_startSession);
      session->EndSession();
      EXPECT_FALSE(std::filesystem::exists(JournalPath()));
    }
  }
}

// The document's checkpoint as a save gives it: counted, the document saved whatever the
// journal's new start does.
int sSaves = 0;
OSErr SavingCheckpoint() {
  ++sSaves;
  gSession->StartSession();
  return noErr;
}

// A journal whose file cannot be made at its first need (a folder left under its name since
// the start, which the folder's probe cannot see and root cannot replace) meets its first
// change as a failed sync of its start does: the journal discarded, alert 141 and the
// checkpoint's save, which keeps a change whose end met the failure, and comes before one
// whose begin met it (the start synced first, or a reader met it before), which is refused.
// Later changes are refused while the journal cannot be made, and the change that makes it
// is its first.
TEST_F(SessionTest, AFileThatCannotBeMadeAtItsFirstNeedIsMetAsAFailedStart) {
  const StPathSwitch<&SFastPaths::journalMadeAtFirstNeed> atFirstNeed(true);
  const StDeferredWorkingCopy deferred(true);
  gFileFaults.retryWait = [](int) {};
  const struct {
    const char* what;
    bool withChange;  // the start synced with the first change
    bool readFirst;   // a reader meets the failure before the change
    bool refused;
  } cases[] = {
      {"met by the change's end", true, false, false},
      {"met by the change's begin", false, false, true},
      {"met by a reader first", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const StPathSwitch<&SFastPaths::journalStartWithChange> startWithChange(c.withChange);
    NewSession();
    session->checkpoint = SavingCheckpoint;
    sSaves = 0;
    sDeferredAlerts.clear();
    TheHeadlessUIPort().Reset();
    {
      const StRepeatableWork opening;
      ASSERT_TRUE(session->StartSession());
      StSessionTransaction open(kTransOpenDocument);
    }
    std::filesystem::create_directory(JournalPath());
    unsigned char word[4] = {};
    if (c.readFirst) {
      EXPECT_NE(session->ReadSome(word, 4), noErr);
    }
    bool refused = false;
    try {
      StSessionTransaction change(25);
      AddRecord(1, {1, 2});
    } catch (const SessionJournalFailure&) {
      refused = true;
    }
    EXPECT_EQ(refused, c.refused);
    EXPECT_EQ(sSaves, 1);
    EXPECT_EQ(session->recording, 0);
    EXPECT_EQ(session->journalMissing, 1);
    ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
    EXPECT_NE(TheHeadlessUIPort().Alerts()[0].message.find("Could not create the session file"), std::string::npos);
    EXPECT_EQ(sDeferredAlerts, std::vector<std::string>{}) << "a failed write's alert";
    EXPECT_THROW({ StSessionTransaction later(26); }, SessionJournalFailure);
    EXPECT_EQ(sSaves, 2);

    std::filesystem::remove(JournalPath());
    {
      StSessionTransaction made(27);
      AddRecord(2, {3, 4});
    }
    EXPECT_EQ(sSaves, 3);
    EXPECT_EQ(session->recording, 1);
    EXPECT_EQ(Opcodes(Scan(session).records),
              (std::vector<std::uint16_t>{dbop_startSession, dbop_startTransaction, dbop_addRecord,
                                          dbop_endTransaction}));
    EXPECT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
    session->EndSession();
    session->checkpoint = nullptr;
  }
}

// The document's opening with nothing in it, as the journal's first entry, is written but
// not synced: a crash that loses it leaves what the next open treats alike (the restore
// tests show it). Anything else keeps its sync.
TEST_F(SessionTest, OnlyAnEmptyOpeningAsTheFirstEntryEndsWithoutASync) {
  const auto opening = [this](bool withOperation, bool nested) {
    StSessionTransaction open(kTransOpenDocument);
    if (nested) StSessionTransaction inner(25);
    if (withOperation) AddRecord(5, {0, 1});
  };
  const auto other = [] { StSessionTransaction transaction(25); };
  const struct {
    const char* what;
    std::function<void()> work;
    int syncs;  // after the start record's
  } cases[] = {
      {"an empty opening", [&] { opening(false, false); }, 0},
      {"an opening holding only an empty transaction", [&] { opening(false, true); }, 0},
      {"an opening that journals an operation", [&] { opening(true, false); }, 1},
      {"an empty transaction of another kind", other, 1},
      {"an empty opening after a transaction",
       [&] {
         other();
         opening(false, false);
       },
       2},
      {"an empty opening after an operation outside any transaction",
       [&] {
         AddRecord(1, {0, 1});
         opening(false, false);
       },
       2},
      {"an empty opening, then a transaction",
       [&] {
         opening(false, false);
         other();
       },
       1},
      {"two empty openings",
       [&] {
         opening(false, false);
         opening(false, false);
       },
       1},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(session->StartSession()) << c.what;
    sSyncCalls = 0;
    c.work();
    EXPECT_EQ(sSyncCalls, c.syncs) << c.what;
    // Written all the same: a reader and the next sync see every record.
    const ScanResult scanned = Scan(session);
    EXPECT_EQ(scanned.stop, JournalScan::kEnd) << c.what;
    ASSERT_FALSE(scanned.records.empty()) << c.what;
    EXPECT_EQ(scanned.records.back().opcode, dbop_endTransaction) << c.what;
    session->EndSession();
  }
}

TEST_F(SessionTest, AJournalCutAnywhereInItsLastTransactionStopsAtTheCut) {
  ASSERT_TRUE(session->StartSession());
  {
    StSessionTransaction first(25);
    AddRecord(1, {1, 2, 3, 4, 5, 6});
  }
  const std::size_t lastStart = FileBytes(JournalPath()).size();
  std::int16_t area[3] = {5, 6, 7};
  session->RegisterGlobalArea(6, area);
  session->RegisterGlobalArea(5, area);  // odd: stored with a zero after it
  {
    StSessionTransaction last(31);
    AddRecord(2, std::vector<unsigned char>(40, 7));
    StSessionTransaction inner(4);
    session->SessionModifyRecord("abcd", 4, 3, 2, 102);
    session->SessionDeleteRecord(3, 2, 102);
    session->SessionModifyGlobals(1);
  }
  const std::vector<unsigned char> journal = FileBytes(JournalPath());
  const ScanResult whole = Scan(session);
  ASSERT_EQ(whole.stop, JournalScan::kEnd);
  ASSERT_EQ(whole.offset, journal.size());

  // The end offset of every record, from the memory decoder.
  std::vector<std::size_t> ends;
  for (std::size_t at = 0, length = 0; at < journal.size(); at += length) {
    JournalRecord record;
    ASSERT_EQ(DecodeJournalRecord(journal.data() + at, journal.size() - at, &record, &length), JournalScan::kRecord);
    ends.push_back(at + length);
  }
  ASSERT_EQ(ends.size(), whole.records.size());

  const std::string cutPath = folder + "/cut.sess";
  for (std::size_t cut = lastStart; cut < journal.size(); ++cut) {
    std::size_t whole_records = 0;
    while (whole_records < ends.size() && ends[whole_records] <= cut) ++whole_records;
    const std::size_t boundary = whole_records ? ends[whole_records - 1] : 0;
    const JournalScan expected = boundary == cut ? JournalScan::kEnd : JournalScan::kCut;

    WriteBytes(cutPath, journal.data(), cut);
    ScanResult scan = ScanFile(cutPath);
    ASSERT_EQ(scan.stop, expected) << "cut at " << cut;
    EXPECT_EQ(scan.offset, boundary) << "cut at " << cut;
    ASSERT_EQ(scan.records.size(), whole_records) << "cut at " << cut;
    EXPECT_TRUE(std::equal(scan.records.begin(), scan.records.end(), whole.records.begin()));

    // The memory decoder, over a buffer of exactly the cut length (the sanitizers see any
    // read past it).
    std::vector<unsigned char> prefix(journal.begin(), journal.begin() + std::ptrdiff_t(cut));
    std::size_t at = 0, length = 0, count = 0;
    JournalRecord record;
    JournalScan step;
    while ((step = DecodeJournalRecord(prefix.data() + at, prefix.size() - at, &record, &length)) ==
           JournalScan::kRecord) {
      at += length;
      ++count;
    }
    EXPECT_EQ(count, whole_records);
    EXPECT_EQ(at, boundary);
    EXPECT_EQ(step, JournalScan::kCut) << "cut at " << cut;
  }
}

TEST_F(SessionTest, DamageIsReportedWhereItIs) {
  ASSERT_TRUE(session->StartSession());
  {
    StSessionTransaction posting(25);
    session->SessionModifyRecord("abcd", 4, 3, 2, 102);
  }
  const std::vector<unsigned char> journal = FileBytes(JournalPath());
  // Offsets: start-session 0-19, start-transaction 20-43, modify-record 44-74, end 75-98.
  const struct {
    const char* what;
    std::size_t offset;
    std::vector<unsigned char> bytes;
    std::uint32_t stopsAt;
  } cases[] = {
      {"closing word", 73, {0xFF, 0x7F}, 44},
      {"check word", 71, {3, 0}, 44},
      {"unknown operation", 48, {0x09, 0x0A}, 44},
      {"negative data size", 65, {0xFE, 0xFF}, 44},
      {"data size above a block", 65, {0x01, 0x40}, 44},
      {"operation number out of order", 75, {7, 0}, 75},
      {"start-session closing word", 18, {0, 0}, 0},
  };
  const std::string damagedPath = folder + "/damaged.sess";
  for (const auto& c : cases) {
    std::vector<unsigned char> damaged = journal;
    std::copy(c.bytes.begin(), c.bytes.end(), damaged.begin() + std::ptrdiff_t(c.offset));
    WriteBytes(damagedPath, damaged.data(), damaged.size());
    ScanResult scan = ScanFile(damagedPath);
    EXPECT_EQ(scan.stop, JournalScan::kDamaged) << c.what;
    EXPECT_EQ(scan.offset, c.stopsAt) << c.what;
  }
}

TEST_F(SessionTest, NestingStopsAtTwentyAndAMismatchLogsTheStackInnermostFirst) {
  ASSERT_TRUE(session->StartSession());
  std::vector<std::int32_t> references;
  for (int i = 0; i < kMaxTransactionDepth; ++i) references.push_back(CSession::SessionBeginTransaction(3));
  EXPECT_THROW(CSession::SessionBeginTransaction(3), FatalExit);
  for (auto it = references.rbegin(); it != references.rend(); ++it) CSession::SessionEndTransaction(*it);
  EXPECT_EQ(session->depth, 0);

  const std::int32_t outer = CSession::SessionBeginTransaction(25);
  CSession::SessionBeginTransaction(99);
  CSession::SessionBeginTransaction(4);
  sLogLines.clear();
  EXPECT_THROW(CSession::SessionEndTransaction(outer), FatalExit);
  ASSERT_GE(sLogLines.size(), 3u);
  EXPECT_EQ(sLogLines[0], "Transaction stack [2] = Modify Record");
  EXPECT_EQ(sLogLines[1], "Transaction stack [1] = 99");
  EXPECT_EQ(sLogLines[2], "Transaction stack [0] = Post Transactions");
  EXPECT_EQ(session->depth, 3);
  EXPECT_EQ(session->DescribeTransactionStack(), "Post Transactions \u2192 Modify Record");
  session->depth = 0;
}

TEST_F(SessionTest, AnOutermostTransactionOfMoreThanASecondIsLogged) {
  ASSERT_TRUE(session->StartSession());
  for (std::uint32_t seconds : {1u, 2u}) {
    sLogLines.clear();
    {
      StSessionTransaction posting(25);
      { StSessionTransaction inner(3); }
      sNow += seconds;
    }
    const std::vector<std::string> expected =
        seconds == 1 ? std::vector<std::string>{}
                     : std::vector<std::string>{"[INFO] Database transaction Post Transactions took 2 seconds"};
    EXPECT_EQ(sLogLines, expected);
  }
}

TEST_F(SessionTest, WithoutRecordingOrWithoutASessionNothingIsJournalled) {
  // Made but not started: begin answers 1 and end(1) does nothing.
  EXPECT_EQ(CSession::SessionBeginTransaction(25), 1);
  CSession::SessionEndTransaction(1);
  session->SessionAddRecord("ab", 2, 1, 1, 1);
  EXPECT_FALSE(std::filesystem::exists(JournalPath()));

  // No session: begin answers -1, end accepts -1 only.
  gSession = nullptr;
  { StSessionTransaction guard(25); }
  EXPECT_EQ(CSession::SessionBeginTransaction(25), -1);
  CSession::SessionEndTransaction(-1);
  EXPECT_THROW(CSession::SessionEndTransaction(5), FatalExit);
}

// A transaction whose records could not be written is not reported done: its end throws.
// The next transaction writes them again first, so the journal holds every transaction the
// document holds, in order, and a write cut short leaves no broken record behind.
TEST_F(SessionTest, AFailedWriteFailsItsTransactionAndTheNextWritesItAgain) {
  const struct {
    const char* what;
    std::uint32_t chunk;  // each write call passes at most this many bytes (0: all)
    int callsBefore;      // write calls that pass before the failing one
  } cases[] = {{"nothing written", 0, 0}, {"a part written", 10, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sDeferredAlerts.clear();
    ASSERT_TRUE(session->StartSession());
    { StSessionTransaction first(25); }
    const std::size_t before = FileBytes(JournalPath()).size();
    gFileFaults.writeErrno = ENOSPC;
    gFileFaults.maxWriteChunk = c.chunk;
    gFileFaults.writeCallsBeforeError = c.callsBefore;
    OSErr thrown = noErr;
    try {
      StSessionTransaction failing(26);
      AddRecord(1, {1, 2, 3, 4});
    } catch (const Exception& failure) {
      thrown = OSErr(failure.Code());
    }
    EXPECT_EQ(thrown, dskFulErr);
    ResetFileFaults();
    EXPECT_EQ(session->writeFailed, 1);
    EXPECT_EQ(session->depth, 0);
    EXPECT_GE(FileBytes(JournalPath()).size(), before);
    const ScanResult scan = ScanOnceWhole();
    ASSERT_EQ(Opcodes(scan.records),
              (std::vector<std::uint16_t>{dbop_startSession, dbop_startTransaction, dbop_endTransaction,
                                          dbop_startTransaction, dbop_addRecord, dbop_endTransaction,
                                          dbop_startTransaction, dbop_endTransaction}));
    EXPECT_EQ(scan.records[3].kind, 26);
    EXPECT_EQ(scan.records[6].kind, 30);
    ASSERT_EQ(sDeferredAlerts.size(), 1u);
    EXPECT_EQ(sDeferredAlerts[0],
              "Error (-34) writing to session file. | Changes cannot be recorded in the session file until it can "
              "be written again. Free some disk space, or close the document to save your work.");
    session->EndSession();
  }
}

// A transaction whose kept bytes fill several pieces, its write failing after a part of
// them reached the file: the next transaction writes them all again, each record whole.
TEST_F(SessionTest, AFailedWriteOfALongTransactionWritesEveryKeptPieceAgain) {
  ASSERT_TRUE(session->StartSession());
  std::vector<unsigned char> image(8000);
  constexpr std::uint32_t kAdds = 400;  // about three mebibytes
  gFileFaults.writeErrno = ENOSPC;
  gFileFaults.writeCallsBeforeError = 6;  // after the first pieces' writes on the way
  EXPECT_THROW(
      {
        StSessionTransaction failing(6);
        for (std::uint32_t i = 0; i < kAdds; ++i) {
          std::fill(image.begin(), image.end(), static_cast<unsigned char>(i));
          session->JournalAddRecord(image.data(), std::uint32_t(image.size()), 3, i, i + 100);
        }
      },
      Exception);
  ResetFileFaults();
  EXPECT_EQ(session->writeFailed, 1);
  const ScanResult scan = ScanOnceWhole();
  ASSERT_EQ(scan.records.size(), 1 + 2 + 3 * kAdds + 2);
  for (std::uint32_t i = 0; i < kAdds; ++i) {
    const JournalRecord& added = scan.records[3 + 3 * i];
    ASSERT_EQ(added.opcode, dbop_addRecord);
    EXPECT_EQ(added.slot, std::int32_t(i));
    EXPECT_EQ(added.data, std::vector<unsigned char>(image.size(), static_cast<unsigned char>(i))) << i;
  }
}

// The journal's lengths at each sync, and a sync that fails once at a chosen call.
std::vector<std::uint64_t> sSyncedLengths;
int sFailingSync = 0;  // the sync call (counted from 1) that fails with EIO; 0: none

int RecordingSync(int fd) {
  ++sSyncCalls;
  struct stat info {};
  fstat(fd, &info);
  sSyncedLengths.push_back(std::uint64_t(info.st_size));
  if (sSyncCalls == sFailingSync) {
    errno = EIO;
    return -1;
  }
  return fdatasync(fd);
}

class LongTransactionTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    SetJournalSync(RecordingSync);
    SetJournalSyncBytes(64 * 1024);
  }
  void TearDown() override {
    SetJournalSyncBytes(0);
    sFailingSync = 0;
    SessionTest::TearDown();
  }

  // A fresh session and journal, the seam's counts back to zero.
  void Renew() {
    NewSession();
    sSyncedLengths.clear();
    sDeferredAlerts.clear();
  }

  // An import-like transaction of kAdds record changes of 8000 bytes each (about three
  // mebibytes) in units of work; whether its end threw.
  bool LongTransaction() {
    std::vector<unsigned char> image(8000);
    try {
      StSessionTransaction import(6);
      for (std::uint32_t i = 0; i < kAdds; ++i) {
        StSessionTransaction unit(30);
        std::fill(image.begin(), image.end(), static_cast<unsigned char>(i));
        session->JournalAddRecord(image.data(), std::uint32_t(image.size()), 3, i, i + 100);
      }
    } catch (const SessionJournalFailure&) {
      return true;
    }
    return false;
  }

  // Every record of the long transaction is in the journal once, whole.
  void ExpectEveryAdd(const ScanResult& scan) {
    // The start record, the transaction's marks, five records a unit, and a later transaction.
    ASSERT_EQ(scan.records.size(), 1 + 2 + 5 * kAdds + 2);
    for (std::uint32_t i = 0; i < kAdds; ++i) {
      const JournalRecord& added = scan.records[2 + 5 * i + 2];
      ASSERT_EQ(added.opcode, dbop_addRecord);
      EXPECT_EQ(added.slot, std::int32_t(i));
      EXPECT_EQ(added.data, std::vector<unsigned char>(8000, static_cast<unsigned char>(i))) << i;
    }
  }

  static constexpr std::uint32_t kAdds = 400;
};

// With BV_EARLY_WRITEBACK a long transaction's written journal is synced on the way, each
// time at the end of a record, and its end syncs the rest; without, only its end syncs.
// The journal's bytes are the same either way.
TEST_F(LongTransactionTest, IsSyncedOnTheWayAtRecordEndsWithTheSameBytes) {
  // The caller syncs each time; beside the work a sync sees whatever was written meanwhile.
  const StPathSwitch<&SFastPaths::journalSyncsBeside> waited(false);
  std::vector<unsigned char> written[2];
  for (const bool early : {false, true}) {
    SCOPED_TRACE(early);
    const StEarlyWriteback writeback(early);
    Renew();
    ASSERT_TRUE(session->StartSession());
    ASSERT_FALSE(LongTransaction());
    written[early] = FileBytes(JournalPath());
    std::vector<std::uint64_t> ends;
    for (std::size_t at = 0, length = 0; at < written[early].size(); at += length) {
      JournalRecord record;
      ASSERT_EQ(DecodeJournalRecord(written[early].data() + at, written[early].size() - at, &record, &length),
                JournalScan::kRecord);
      ends.push_back(at + length);
    }
    // The start's sync (with the file made at the start), those on the way, the end's
    // with the whole journal.
    ASSERT_GE(sSyncedLengths.size(), 1u + StartSyncs());
    EXPECT_EQ(sSyncedLengths.back(), written[early].size());
    if (early) {
      EXPECT_GE(sSyncedLengths.size(), 10u);  // a sync for each 256 KB written
    } else {
      EXPECT_EQ(sSyncedLengths.size(), 1u + StartSyncs());
    }
    for (const std::uint64_t synced : sSyncedLengths) {
      EXPECT_TRUE(std::find(ends.begin(), ends.end(), synced) != ends.end()) << synced;
    }
    ExpectEveryAdd(ScanOnceWhole());
  }
  EXPECT_TRUE(written[0] == written[1]);
}

// A write or a sync failing inside a long transaction is met the same way with the switch
// on or off: the session is broken (one alert), and the bytes since the last good sync,
// synced on the way or not, are written again whole, to the same journal.
// Only a long transaction's runs ask the kernel for an early writeback: the start record and
// a short transaction's records, synced at its end at once, ask none (all of them do on the
// general path). The journal's bytes and syncs are the same either way.
TEST_F(LongTransactionTest, OnlyRunsInsideATransactionAskForAnEarlyWriteback) {
  const StEarlyWriteback writeback(true);
  std::vector<unsigned char> written[2];
  for (const bool unhinted : {false, true}) {
    SCOPED_TRACE(unhinted);
    const StPathSwitch<&SFastPaths::journalEdgesUnhinted> edges(unhinted);
    Renew();
    std::uint64_t asked = WritebacksAsked();
    ASSERT_TRUE(session->StartSession());
    {
      StSessionTransaction change(30);
      const std::vector<unsigned char> image(100, 7);
      session->JournalAddRecord(image.data(), std::uint32_t(image.size()), 3, 1, 101);
    }
    EXPECT_EQ(WritebacksAsked() - asked > 0, !unhinted) << "the start and a short transaction";
    asked = WritebacksAsked();
    ASSERT_FALSE(LongTransaction());
    EXPECT_GE(WritebacksAsked() - asked, 10u) << "a run for each 256 KB written";
    written[unhinted] = FileBytes(JournalPath());
    EXPECT_EQ(sSyncedLengths.back(), written[unhinted].size());
  }
  // The records carry their times: the same layout, record by record.
  EXPECT_EQ(written[0].size(), written[1].size());
}

TEST_F(LongTransactionTest, AFailureOnTheWayIsWrittenAgainFromTheLastGoodSync) {
  const struct {
    const char* what;
    int writeCallsBefore;  // write calls that pass before each later one fails (-1: none fails)
    int failingSync;       // the transaction's sync call that fails once (0: none)
  } cases[] = {{"a write fails after some syncs on the way", 6, 0},
               {"the transaction's first sync fails", -1, 1}};
  for (const auto& c : cases) {
    std::vector<unsigned char> written[3];
    for (const int way : {0, 1, 2}) {
      const bool early = way > 0;
      SCOPED_TRACE(std::string(c.what) + (way == 2 ? ", synced beside the work" : early ? ", early writeback" : ", without"));
      const StEarlyWriteback writeback(early);
      const StPathSwitch<&SFastPaths::journalSyncsBeside> beside(way == 2);
      Renew();
      ASSERT_TRUE(session->StartSession());
      if (c.writeCallsBefore >= 0) {
        gFileFaults.writeErrno = ENOSPC;
        gFileFaults.writeCallsBeforeError = c.writeCallsBefore;
      }
      sFailingSync = c.failingSync ? c.failingSync + StartSyncs() : 0;
      const bool thrown = LongTransaction();
      // A failed write stays failed till the faults go, so the end cannot write the kept
      // bytes again; a sync failed on the way is repaired by the end, but a failure of the
      // end's own sync fails the transaction.
      EXPECT_EQ(thrown, c.writeCallsBefore >= 0 || !early);
      ResetFileFaults();
      EXPECT_EQ(session->writeFailed, thrown ? 1 : 0);
      ASSERT_EQ(sDeferredAlerts.size(), 1u);
      ExpectEveryAdd(ScanOnceWhole());
      written[way] = FileBytes(JournalPath());
    }
    EXPECT_TRUE(written[0] == written[1]) << c.what;
    EXPECT_TRUE(written[0] == written[2]) << c.what;
  }
}

// The syncs on the way, on the release thread, with the transaction's work going on while
// one runs (the journal grows under it); the caller waiting for each on the general path.
// The bytes, and the end's sync of the whole journal, are the same either way.
std::thread::id sCallerThread;
int sSyncsAway = 0;     // syncs not made on the caller's thread
int sSyncsOvertaken = 0;  // syncs during which the journal grew

int WatchingSync(int fd) {
  ++sSyncCalls;
  struct stat info {};
  fstat(fd, &info);
  sSyncedLengths.push_back(std::uint64_t(info.st_size));
  const bool away = std::this_thread::get_id() != sCallerThread;
  if (away) ++sSyncsAway;
  // Only a sync away from the caller can see the journal grow; under load the caller may
  // take a while to get a processor, so it is given up to a second.
  for (int wait = 0; away && wait < 1000; ++wait) {
    struct stat now {};
    fstat(fd, &now);
    if (now.st_size > info.st_size) {
      ++sSyncsOvertaken;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return fdatasync(fd);
}

TEST_F(LongTransactionTest, SyncsOnTheWayRunBesideTheWork) {
  const StEarlyWriteback writeback(true);
  SetJournalSync(WatchingSync);
  sCallerThread = std::this_thread::get_id();
  std::vector<unsigned char> written[2];
  for (const bool beside : {false, true}) {
    SCOPED_TRACE(beside);
    const StPathSwitch<&SFastPaths::journalSyncsBeside> syncs(beside);
    // On a loaded machine the release thread may start each sync only once the caller waits
    // for it, so no sync sees the journal grow: the transaction is run again, a few times.
    for (int attempt = 0; attempt < 5; ++attempt) {
      Renew();
      sSyncsAway = sSyncsOvertaken = 0;
      ASSERT_TRUE(session->StartSession());
      ASSERT_FALSE(LongTransaction());
      if (!beside || sSyncsOvertaken > 0) break;
    }
    written[beside] = FileBytes(JournalPath());
    ASSERT_GE(sSyncCalls, 10);  // the start's (made at the start), those on the way, the end's
    EXPECT_EQ(sSyncsAway, beside ? sSyncCalls - 1 - StartSyncs() : 0);
    if (beside) {
      EXPECT_GE(sSyncsOvertaken, 1);
    } else {
      EXPECT_EQ(sSyncsOvertaken, 0);
    }
    EXPECT_EQ(sSyncedLengths.back(), written[beside].size());
    ExpectEveryAdd(ScanOnceWhole());
  }
  EXPECT_TRUE(written[0] == written[1]);
}

// While the journal cannot be made whole (here every sync fails) every outermost
// transaction is refused before it changes anything, but for the transactions of a save
// under way. Once the journal can be written it holds all of them, each once.
TEST_F(SessionTest, WhileTheJournalCannotBeWrittenNothingMoreIsBegunButASavesOwnWork) {
  ASSERT_TRUE(session->StartSession());
  SetJournalSync([](int) {
    errno = EIO;
    return -1;
  });
  const auto refused = [](const std::function<void()>& work) {
    try {
      work();
    } catch (const Exception& failure) {
      return failure.Code() == ioErr;
    }
    return false;
  };
  EXPECT_TRUE(refused([this] {
    StSessionTransaction failing(26);
    AddRecord(1, {1, 2});
  }));
  EXPECT_TRUE(refused([] { CSession::SessionBeginTransaction(30); }));
  EXPECT_EQ(session->depth, 0);
  EXPECT_TRUE(refused([this] { AddRecord(2, {3, 4}); }));  // outside any transaction
  {
    const StSavingDocument saving;
    StSessionTransaction saved(29);
  }
  EXPECT_EQ(session->writeFailed, 1);
  EXPECT_EQ(sDeferredAlerts.size(), 1u);

  SetJournalSync(CountingSync);
  // The refused add outside any transaction is in the record file already: it stays in the
  // journal, as the document holds it.
  EXPECT_EQ(Opcodes(ScanOnceWhole().records),
            (std::vector<std::uint16_t>{dbop_startSession, dbop_startTransaction, dbop_addRecord,
                                        dbop_endTransaction, dbop_addRecord, dbop_startTransaction,
                                        dbop_endTransaction, dbop_startTransaction, dbop_endTransaction}));
}

// A journal that could not be written is whole again in the next session: its first
// record is the start-session record.
TEST_F(SessionTest, ANewSessionAfterAFailedOneRecordsFromItsStart) {
  ASSERT_TRUE(session->StartSession());
  gFileFaults.writeErrno = ENOSPC;
  EXPECT_THROW({ StSessionTransaction failing(25); }, SessionJournalFailure);
  ResetFileFaults();
  session->EndSession();
  session->sessionReference = 0x1a2c;
  ASSERT_TRUE(session->StartSession());
  { StSessionTransaction next(29); }
  const std::string next = folder + "/Duvi 1a2c.sess";
  EXPECT_FALSE(std::filesystem::exists(JournalPath()));
  ScanResult scan = Scan(session);
  EXPECT_EQ(scan.stop, JournalScan::kEnd);
  EXPECT_EQ(Opcodes(scan.records),
            (std::vector<std::uint16_t>{dbop_startSession, dbop_startTransaction, dbop_endTransaction}));
  EXPECT_TRUE(std::filesystem::exists(next));
}

// A transaction that another failure ends is still ended; that failure is the one seen.
TEST_F(SessionTest, AnEndFailingWhileAnotherFailureLeavesKeepsThatFailure) {
  ASSERT_TRUE(session->StartSession());
  gFileFaults.writeErrno = ENOSPC;
  try {
    StSessionTransaction failing(25);
    throw std::runtime_error("the work failed");
  } catch (const std::runtime_error& failure) {
    EXPECT_STREQ(failure.what(), "the work failed");
  }
  EXPECT_EQ(session->depth, 0);
  EXPECT_EQ(session->writeFailed, 1);
}

// The document's checkpoint as the session sees it: counted, and starting the journal again
// (the document's own saves it first).
int sCheckpoints = 0;
OSErr RestartingCheckpoint() {
  ++sCheckpoints;
  return gSession->StartSession() ? noErr : OSErr(ioErr);
}

// A journal that cannot be made refuses every change but a save's own until a checkpoint
// has made it; a record file asks before it changes anything.
TEST_F(SessionTest, AJournalThatCannotBeMadeRefusesChangesUntilACheckpointMakesIt) {
  using namespace record_test;
  TestDatabase db(folder + "/books.brantovale");
  ASSERT_EQ(db.Create(), noErr);
  CLFile* things = db.Table(test_schema::kThings);
  const std::vector<unsigned char> data = ThingData({1, "abc", 0, 0, 0, ""});
  DocumentFileSpec.SetPath((folder + "/missing/Duvi.brantovale").c_str());
  EXPECT_FALSE(session->StartSession());
  EXPECT_EQ(session->recording, 0);
  EXPECT_EQ(session->journalMissing, 1);
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].message,
            "Could not create the session file. In the event of system crash, unsaved changes will be lost. "
            "Remember to save regularly.");

  // No checkpoint: refused, with the error that kept the journal from being made.
  try {
    StSessionTransaction refused(26);
    ADD_FAILURE() << "a change without a journal was begun";
  } catch (const SessionJournalFailure& failure) {
    EXPECT_NE(failure.Code(), noErr);
    EXPECT_NE(failure.Message().find("creating the session file"), std::string::npos) << failure.Message();
  }
  EXPECT_THROW(things->Write(data.data(), kWriteAllocate, false, 0, 0), SessionJournalFailure);
  EXPECT_EQ(things->FileHdr()->recordCount, 0u) << "a refused record change changed the file";
  {
    const StSavingDocument saving;
    StSessionTransaction saved(29);
    things->Write(data.data(), kWriteAllocate, false, 0, 0);
  }
  EXPECT_EQ(things->FileHdr()->recordCount, 1u);

  // A checkpoint that cannot make it either: refused again, with alert 141 shown once only.
  sCheckpoints = 0;
  session->checkpoint = RestartingCheckpoint;
  EXPECT_THROW({ StSessionTransaction refused(26); }, SessionJournalFailure);
  EXPECT_THROW(things->Delete(), SessionJournalFailure);
  EXPECT_EQ(sCheckpoints, 2);
  EXPECT_EQ(things->FileHdr()->recordCount, 1u);
  EXPECT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);

  // Once it can be made, the change that made it is its first.
  std::filesystem::create_directories(folder + "/missing");
  things->Delete();
  EXPECT_EQ(sCheckpoints, 3);
  EXPECT_EQ(session->recording, 1);
  EXPECT_EQ(session->journalMissing, 0);
  EXPECT_TRUE(std::filesystem::exists(folder + "/missing/Duvi 1a2b.sess"));
  EXPECT_EQ(Opcodes(Scan(session).records),
            (std::vector<std::uint16_t>{dbop_startSession, dbop_startTransaction, dbop_deleteRecord,
                                        dbop_endTransaction}));
  session->EndSession();

  // An ended session waits for no journal.
  std::filesystem::remove_all(folder + "/missing");
  EXPECT_FALSE(session->StartSession());
  session->EndSession();
  EXPECT_EQ(session->journalMissing, 0);
  EXPECT_NO_THROW({ StSessionTransaction after(26); });
  EXPECT_EQ(sCheckpoints, 3);
  session->checkpoint = nullptr;

  // A read-only file system records nothing and says nothing.
  auto* readOnly = new CFileSys(&test_schema::TestSchema(), true, 1 << 20);
  readOnly->readOnly = true;
  session->fileSystem = readOnly;
  DocumentFileSpec.SetPath((folder + "/Duvi.brantovale").c_str());
  EXPECT_FALSE(session->StartSession());
  EXPECT_FALSE(std::filesystem::exists(JournalPath()));
  session->fileSystem = nullptr;
  readOnly->Dispose();
}

TEST_F(SessionTest, GlobalAreasAreJournalledWholeAndAreaZeroAsItsSixPieces) {
  const std::int16_t sizes[kMaxGlobalAreas] = {3096, 766, 1556, 80, 72, 182, 35, 16, 2702};
  std::vector<std::vector<unsigned char>> areas;
  for (int i = 0; i < kMaxGlobalAreas; ++i) {
    areas.emplace_back(std::size_t(sizes[i]), static_cast<unsigned char>(0x30 + i));
    session->RegisterGlobalArea(sizes[i], areas.back().data());
  }
  EXPECT_THROW(session->RegisterGlobalArea(4, areas[0].data()), FatalExit);
  ASSERT_TRUE(session->StartSession());
  WriteGlobalArea(0);

  ScanResult scan = Scan(session);
  ASSERT_EQ(scan.stop, JournalScan::kEnd);
  ASSERT_EQ(scan.records.size(), 9u);  // start-session, start, six areas, end
  EXPECT_EQ(scan.records[1].kind, kTransChangePreferences);
  for (int piece = 3; piece <= 8; ++piece) {
    const JournalRecord& record = scan.records[std::size_t(piece - 1)];
    EXPECT_EQ(record.opcode, dbop_modifyGlobals);
    EXPECT_EQ(record.area, piece);
    std::vector<unsigned char> expected = areas[std::size_t(piece)];
    if (expected.size() % 2) expected.push_back(0);  // area 6: 35 bytes stored as 36
    EXPECT_EQ(record.data, expected) << "area " << piece;
  }
  EXPECT_EQ(scan.records[5].data.size(), 36u);  // area 6
}

TEST_F(SessionTest, TheRecordFilesJournalEachChangeAsItsOwnTransaction) {
  using namespace record_test;
  TestDatabase db(folder + "/books.brantovale");
  ASSERT_EQ(db.Create(), noErr);
  ASSERT_TRUE(session->StartSession());
  CLFile* things = db.Table(test_schema::kThings);
  std::vector<unsigned char> data = ThingData({1, "abc", 0, 0, 0, ""});
  {
    StSessionTransaction posting(30);
    things->Write(data.data(), kWriteAllocate, false, 0, 0);
    data = ThingData({2, "abcd", 0, 0, 0, ""});
    things->Write(data.data(), kWriteOrdinary, false, 0, 0);
  }
  const std::uint32_t address = things->CurrentRecordAddress();
  const std::uint32_t sequence = things->CurrentSequenceNumber();
  things->Delete();
  // Suspended journalling: the change is not recorded.
  gSession = nullptr;
  things->Write(data.data(), kWriteAllocate, false, 0, 0);
  gSession = session;

  ScanResult scan = Scan(session);
  ASSERT_EQ(scan.stop, JournalScan::kEnd);
  ASSERT_EQ(Opcodes(scan.records),
            (std::vector<std::uint16_t>{dbop_startSession, dbop_startTransaction, dbop_startTransaction,
                                        dbop_addRecord, dbop_endTransaction, dbop_startTransaction,
                                        dbop_modifyRecord, dbop_endTransaction, dbop_endTransaction,
                                        dbop_startTransaction, dbop_deleteRecord, dbop_endTransaction}));
  EXPECT_EQ(scan.records[2].kind, kTransAddRecord);
  EXPECT_EQ(scan.records[5].kind, kTransModifyRecord);
  EXPECT_EQ(scan.records[9].kind, kTransDeleteRecords);
  for (std::size_t i : {3u, 6u, 10u}) {
    EXPECT_EQ(scan.records[i].table, test_schema::kThings);
    EXPECT_EQ(std::uint32_t(scan.records[i].slot), address);
    EXPECT_EQ(std::uint32_t(scan.records[i].sequenceNumber), sequence);
  }
  // The packed record as stored: its 16-byte header first, the length a multiple of 4.
  const std::vector<unsigned char>& packed = scan.records[6].data;
  ASSERT_GE(packed.size(), 16u);
  EXPECT_EQ(packed.size() % 4, 0u);
  EXPECT_EQ(ReadPackedHeader(packed.data()).sequenceNumber, sequence);
  EXPECT_EQ(ReadPackedHeader(packed.data()).length, std::int16_t(packed.size()));
}

// A record change inside an open transaction is journalled as its inner transaction's three
// records laid out at once: the same bytes, numbers and state as the begin, the record and the
// end, for adds, modifies and deletes, at every depth, across the point where kept bytes are
// written, and for the changes it leaves to the general path (outside any transaction, at the
// deepest nesting, odd sizes).
TEST_F(SessionTest, AnInnerChangeJournalsWhatItsInnerTransactionJournals) {
  struct Outcome {
    std::vector<unsigned char> bytes;
    std::vector<std::size_t> seenInside;  // records a reader finds while the outer one is open
    std::int32_t opNumber = 0, transactionId = 0;
    bool failedTwice = false;
  };
  const auto run = [&](bool fastPaths) {
    StStorageFastPaths fast(fastPaths);
    Outcome outcome;
    std::filesystem::remove(JournalPath());
    sNow = 1000;
    session->nextTransactionId = 1;
    EXPECT_TRUE(session->StartSession());
    const std::vector<unsigned char> image(8000, 0x5a);
    session->JournalAddRecord(image.data(), 40, 2, 7, 8);  // outside: its own outermost
    {
      StSessionTransaction outer(6);  // Import Information
      for (std::uint32_t i = 0; i < 60; ++i) {  // over 300,000 bytes: the kept ones written on the way
        sNow += 1;
        if (i % 3 == 2) {
          session->JournalModifyRecord(image.data(), 2 * i, 3, i, i + 100);
        } else {
          session->JournalAddRecord(i == 4 ? nullptr : image.data(), std::uint32_t(image.size()), 3, i, i + 100);
        }
        if (i % 10 == 0) session->JournalDeleteRecord(3, i, i + 100);
        if (i % 20 == 0) outcome.seenInside.push_back(Scan(session).records.size());
      }
      std::vector<std::int32_t> nested;
      while (session->depth < kMaxTransactionDepth - 1) nested.push_back(CSession::SessionBeginTransaction(3));
      session->JournalAddRecord(image.data(), 10, 4, 1, 2);  // into the twentieth
      session->JournalModifyRecord(image.data(), 12, 4, 1, 2);
      session->JournalDeleteRecord(4, 1, 2);
      CSession::SessionBeginTransaction(3);
      int failures = 0;
      try {
        session->JournalAddRecord(image.data(), 10, 4, 1, 2);  // a twenty-first
      } catch (const FatalExit&) {
        ++failures;
      }
      session->depth = std::int16_t(kMaxTransactionDepth - 1);
      try {
        session->JournalAddRecord(image.data(), 11, 4, 1, 2);  // odd
      } catch (const FatalExit&) {
        ++failures;
      }
      outcome.failedTwice = failures == 2;
      for (auto it = nested.rbegin(); it != nested.rend(); ++it) CSession::SessionEndTransaction(*it);
    }
    outcome.opNumber = session->nextOpNumber;
    outcome.transactionId = session->nextTransactionId;
    session->Close();
    outcome.bytes = FileBytes(JournalPath());
    return outcome;
  };
  const Outcome general = run(false);
  const Outcome fast = run(true);
  EXPECT_TRUE(general.failedTwice);
  EXPECT_TRUE(fast.failedTwice);
  EXPECT_EQ(fast.seenInside, general.seenInside);
  EXPECT_EQ(fast.opNumber, general.opNumber);
  EXPECT_EQ(fast.transactionId, general.transactionId);
  ASSERT_EQ(fast.bytes.size(), general.bytes.size());
  EXPECT_TRUE(fast.bytes == general.bytes);
  EXPECT_GT(general.bytes.size(), 300000u);
  EXPECT_EQ(ScanFile(JournalPath()).stop, JournalScan::kEnd);
}

// The clock is read once a unit of work (a transaction directly inside the outermost) on the
// fast paths for the marks: a nested transaction's begin and end carry the reading of the
// unit's begin, and the outermost's marks the readings of its begin and end. A record's
// change and its marks carry a reading of their own, as on the general path, since a restore
// stamps the record with it. The general path reads the clock for each record.
TEST_F(SessionTest, TheMarksOfAUnitOfWorkCarryTheReadingOfItsBeginAndAChangeItsOwn) {
  const struct {
    bool fastPaths;
    std::vector<std::uint32_t> times;  // of the records after the start-session record
  } cases[] = {
      {true, {1000, 2000, 2000, 2000, 2003, 2003, 2003, 2000, 3000, 3000, 3000, 3001}},
      {false, {1000, 2000, 2001, 2002, 2003, 2003, 2003, 2004, 3000, 3000, 3000, 3001}},
  };
  const std::vector<unsigned char> image(6, 9);
  for (const auto& c : cases) {
    StStorageFastPaths fast(c.fastPaths);
    std::filesystem::remove(JournalPath());
    sNow = 1000;
    ASSERT_TRUE(session->StartSession());
    {
      StSessionTransaction outer(6);
      sNow = 2000;
      {
        StSessionTransaction unit(30);
        sNow += 1;
        { StSessionTransaction posting(25); sNow += 1; }
        sNow += 1;
        session->JournalAddRecord(image.data(), 6, 2, 1, 2);
        sNow += 1;
      }
      sNow = 3000;
      session->JournalAddRecord(image.data(), 6, 2, 3, 4);  // directly in the outermost
      sNow += 1;
    }
    const ScanResult scan = Scan(session);
    ASSERT_EQ(scan.stop, JournalScan::kEnd);
    std::vector<std::uint32_t> times;
    for (std::size_t i = 1; i < scan.records.size(); ++i) times.push_back(scan.records[i].time);
    EXPECT_EQ(times, c.times) << (c.fastPaths ? "fast" : "general");
  }
}

TEST_F(SessionTest, AFixedSlotTableJournalsTheRecordDataAfterItsHeader) {
  using namespace record_test;
  TestDatabase db(folder + "/fixed.brantovale", 256, false);
  ASSERT_EQ(db.Create(), noErr);
  ASSERT_TRUE(session->StartSession());
  CLFile* things = db.Table(test_schema::kThings);
  const std::vector<unsigned char> data = ThingData({7, "fixed", 0, 1234, 2, "notes"});
  things->Write(data.data(), kWriteAllocate, false, 0, 0);

  ScanResult scan = Scan(session);
  ASSERT_EQ(scan.records.size(), 4u);
  const JournalRecord& added = scan.records[2];
  EXPECT_EQ(added.opcode, dbop_addRecord);
  EXPECT_EQ(std::uint32_t(added.slot), things->CurrentRecordAddress());
  EXPECT_EQ(added.data, data);
}

class FakeServer : public MServerTransactions {
 public:
  std::int32_t BeginTransaction(DbTransactionKind kind) override {
    calls.push_back("60 " + std::to_string(kind));
    return 77;
  }
  void EndTransaction(std::int32_t reference) override { calls.push_back("61 " + std::to_string(reference)); }
  void WriteGlobalArea(std::int16_t area) override { calls.push_back("69 " + std::to_string(area)); }
  std::vector<std::string> calls;
};

TEST_F(SessionTest, AServerDocumentsTransactionsGoToTheServer) {
  FakeServer server;
  SetServerTransactions(&server);
  EnterServerClientMode(nullptr);
  gSession = nullptr;
  WriteGlobalArea(2);
  EXPECT_EQ(server.calls, (std::vector<std::string>{"60 29", "69 2", "61 77"}));
  // Without a server client the null one stands in: a document without a session.
  SetServerTransactions(nullptr);
  EXPECT_EQ(CSession::SessionBeginTransaction(25), -1);
  EXPECT_THROW(CSession::SessionEndTransaction(3), FatalExit);
}

}  // namespace

// The guards that set the session aside put it back however their scope ends, a throw
// included; the journal-only one leaves the session where it is.
TEST_F(SessionTest, WhatASetAsideGuardTakesComesBackHoweverItsScopeEnds) {
  gRecordJournal = session;
  for (const bool throws : {false, true}) {
    try {
      const StSessionSetAside aside;
      EXPECT_EQ(gSession, nullptr);
      EXPECT_EQ(gRecordJournal, nullptr);
      EXPECT_EQ(CSession::SessionBeginTransaction(25), -1) << "nothing is journalled meanwhile";
      if (throws) throw Exception(ioErr, "a copy failed");
    } catch (const Exception&) {
    }
    EXPECT_EQ(gSession, session) << throws;
    EXPECT_EQ(gRecordJournal, session) << throws;
    try {
      const StRecordJournalSetAside aside;
      EXPECT_EQ(gSession, session);
      EXPECT_EQ(gRecordJournal, nullptr);
      if (throws) throw Exception(ioErr, "a copy failed");
    } catch (const Exception&) {
    }
    EXPECT_EQ(gRecordJournal, session) << throws;
  }
  gRecordJournal = nullptr;
}
