// Restore against real documents and journals: a child process killed at random while it
// journals transactions, journals cut or damaged at every place that matters, a replay that
// does not land where the journal says, the deepest nesting, and the windowed choices.
#include "storage/session_restore.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "foundation/failure.h"
#include "foundation/path_switches.h"
#include "platform/ui_port.h"
#include "storage/block_file.h"
#include "storage/deferred_working_copy.h"
#include "storage/early_writeback.h"
#include "storage/file_spec.h"
#include "storage/file_system.h"
#include "storage/file_test_util.h"
#include "storage/key_index.h"
#include "storage/record_file.h"
#include "storage/record_file_test_util.h"
#include "storage/session.h"
#include "storage/session_records.h"
#include "storage/special_folders.h"
#include "storage/storage_fast_paths.h"
#include "storage/temp_folder.h"
#include "storage/working_copy.h"
#include "storage/session_restore_test_util.h"

using namespace test_schema;
using namespace session_test;
using record_test::Thing;

namespace {

std::vector<unsigned char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes, std::size_t count) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(count));
}

// The offsets just after each record of a journal, and the outermost transaction each
// ends (0 for records that end none).
struct JournalLayout {
  std::vector<std::uint32_t> recordEnds;
  std::vector<std::uint32_t> recordStarts;
  std::vector<int> endsTransaction;  // the number of whole transactions once this record is read
};

JournalLayout Layout(const std::string& path) {
  JournalLayout layout;
  CDataFile* file = new CDataFile(path.c_str());
  EXPECT_EQ(file->Open(GENERIC_READ), noErr);
  CJournalScanner scanner(file);
  JournalRecord record;
  int depth = 0, whole = 0;
  std::uint32_t start = 0;
  while (scanner.Next(&record) == JournalScan::kRecord) {
    if (record.opcode == dbop_startTransaction) depth += 1;
    if (record.opcode == dbop_endTransaction && --depth == 0) whole += 1;
    layout.recordStarts.push_back(start);
    layout.recordEnds.push_back(scanner.Offset());
    layout.endsTransaction.push_back(whole);
    start = scanner.Offset();
  }
  file->Dispose();
  return layout;
}

class RestoreTest : public SessionDocumentTest {
 protected:
  // A journal left by a crash after n transactions of the script: its bytes and layout.
  void CrashAfter(int n) {
    StartSession();
    RunScript(kSeed, n);
    Crash();
    journal = FileBytes(JournalPath());
    layout = Layout(JournalPath());
  }

  // The journal cut at each of cuts replays the whole transactions before the cut.
  void ExpectCutsReplayTheWholeTransactions(const std::vector<std::size_t>& cuts) {
    for (std::size_t cut : cuts) {
      int whole = 0;
      for (std::size_t i = 0; i < layout.recordEnds.size() && layout.recordEnds[i] <= cut; ++i) {
        whole = layout.endsTransaction[i];
      }
      WriteFileBytes(JournalPath(), journal, cut);
      const int result = Restore();
      EXPECT_TRUE(result == kRestoreReplayed || result == kRestoreNothing) << cut;
      EXPECT_EQ(StoredThings(), ModelAt(kSeed, whole)) << "cut at " << cut;
      Discard();
    }
  }
  // Every byte around each record boundary (stride 0: those alone), and a stride through
  // the rest.
  std::vector<std::size_t> Cuts(std::size_t stride) const {
    std::vector<std::size_t> cuts;
    for (std::uint32_t end : layout.recordEnds) {
      for (int d = -2; d <= 2; ++d) {
        if (std::int64_t(end) + d >= 0 && std::size_t(end + d) <= journal.size()) cuts.push_back(end + d);
      }
    }
    for (std::size_t cut = 0; stride > 0 && cut < journal.size(); cut += stride) cuts.push_back(cut);
    return cuts;
  }

  std::vector<unsigned char> journal;
  JournalLayout layout;
};

TEST_F(RestoreTest, AJournalCutAnywhereReplaysTheWholeTransactionsBeforeTheCut) {
  CrashAfter(6);
  ASSERT_EQ(layout.endsTransaction.back(), 6);
  ExpectCutsReplayTheWholeTransactions(Cuts(41));
}

// The records of each change inside a transaction are laid out at once unless
// BV_STORAGE_FAST_PATHS=0: a journal written either way and cut at a record boundary
// replays the other way as it does the same way.
TEST_F(RestoreTest, AJournalWrittenOneWayReplaysTheOtherWayAfterACut) {
  for (const bool writtenFast : {true, false}) {
    {
      StStorageFastPaths writing(writtenFast);
      CrashAfter(6);
    }
    ASSERT_EQ(layout.endsTransaction.back(), 6);
    StStorageFastPaths replaying(!writtenFast);
    ExpectCutsReplayTheWholeTransactions(Cuts(0));
    Discard();
    std::filesystem::remove(JournalPath());
  }
}

// An import journals outermost transactions (Import Information, 6) of units of work (Add
// Transaction, 30), each holding the posting's empty transaction (25) and its changes. Written
// with and without BV_STORAGE_FAST_PATHS under a still clock, the journal has the same bytes,
// and cut at each record boundary of its last outermost transaction (and a byte short of
// it) it replays the whole outermost transactions before the cut.
TEST_F(RestoreTest, AnImportsJournalIsTheSameBothWaysAndReplaysWholeTransactionsAfterACut) {
  constexpr int kOutermost = 3, kUnits = 2;
  SetSessionClock([]() -> std::uint32_t { return 3'900'000'000u; });
  const auto write = [this](bool fast) {
    StStorageFastPaths writing(fast);
    StartSession();
    std::mt19937 rng(kSeed);
    std::map<std::int32_t, Thing> model;
    std::int32_t next = 1;
    for (int i = 0; i < kOutermost; ++i) {
      StSessionTransaction import(6);
      for (int u = 0; u < kUnits; ++u) {
        StSessionTransaction unit(30);
        { StSessionTransaction posting(kTransPostTransactions); }
        for (const ThingOp& op : NextTransaction(rng, model, next)) Apply(op);
      }
    }
    Crash();
    const std::vector<unsigned char> bytes = FileBytes(JournalPath());
    std::filesystem::remove(JournalPath());
    return bytes;
  };
  // A record's header carries the wall clock's second, not the session clock's: the two ways
  // are written back to back, again where a second's tick fell between them.
  std::vector<unsigned char> written[2];
  for (int attempt = 0; attempt < 10; ++attempt) {
    const Date1904 second = DateTimeNow();
    for (const bool fast : {false, true}) written[fast] = write(fast);
    if (DateTimeNow() == second) break;
  }
  EXPECT_GT(written[0].size(), 0u);
  EXPECT_TRUE(written[0] == written[1]);
  for (const bool fast : {false, true}) {
    StStorageFastPaths replaying(fast);
    journal = written[fast];
    WriteFileBytes(JournalPath(), journal, journal.size());
    layout = Layout(JournalPath());
    ASSERT_EQ(layout.endsTransaction.back(), kOutermost);
    std::size_t last = 0;  // the first record of the last outermost transaction
    while (layout.endsTransaction[last] < kOutermost - 1) ++last;
    ++last;
    for (std::size_t i = last; i < layout.recordEnds.size(); ++i) {
      for (const std::size_t cut : {std::size_t(layout.recordEnds[i]), std::size_t(layout.recordEnds[i] - 1)}) {
        const int whole = layout.endsTransaction[cut == layout.recordEnds[i] ? i : i - 1];
        WriteFileBytes(JournalPath(), journal, cut);
        EXPECT_EQ(Restore(), kRestoreReplayed) << "cut at " << cut;
        EXPECT_EQ(StoredThings(), ModelAt(kSeed, whole * kUnits)) << (fast ? "fast" : "general") << ", cut at " << cut;
        Discard();
      }
    }
    std::filesystem::remove(JournalPath());
  }
  SetSessionClock(nullptr);
}

// A long transaction's journal as each sync finds it.
std::vector<std::vector<unsigned char>> sSyncedJournals;

int CapturingSync(int fd) {
  struct stat info {};
  fstat(fd, &info);
  std::vector<unsigned char> bytes(std::size_t(info.st_size));
  if (pread(fd, bytes.data(), bytes.size(), 0) != ssize_t(bytes.size())) return -1;
  sSyncedJournals.push_back(std::move(bytes));
  return fdatasync(fd);
}

// With BV_EARLY_WRITEBACK an import's journal is synced on the way: the same bytes as
// without, and each prefix synced before the import's end (all that a crash right after
// that sync is sure to leave) restores as a crash there does, the unfinished import rolled
// back; its end's sync restores it whole. The syncs are made by the caller: one made beside
// the work can read a journal that has grown past the import's end meanwhile (its own test,
// SyncsOnTheWayRunBesideTheWork).
TEST_F(RestoreTest, AnImportsPrefixesSyncedOnTheWayRestoreTheTransactionsBeforeIt) {
  constexpr int kBefore = 3, kUnits = 1500;
  const StPathSwitch<&SFastPaths::journalSyncsBeside> syncsByTheCaller(false);
  SetJournalSync(CapturingSync);
  SetJournalSyncBytes(1);
  const auto write = [this](bool early) {
    const StEarlyWriteback writeback(early);
    StartSession();
    std::mt19937 rng(kSeed);
    std::map<std::int32_t, Thing> model;
    std::int32_t next = 1;
    for (int i = 0; i < kBefore; ++i) RunTransaction(rng, model, next);
    sSyncedJournals.clear();
    {
      StSessionTransaction import(6);
      for (int u = 0; u < kUnits; ++u) {
        StSessionTransaction unit(30);
        for (const ThingOp& op : NextTransaction(rng, model, next)) Apply(op);
      }
    }
    Crash();
    std::filesystem::remove(JournalPath());
    return sSyncedJournals;
  };
  // A record's header carries the wall clock's second: the two ways are written back to
  // back, again where a second's tick fell between them.
  std::vector<std::vector<unsigned char>> synced[2];
  for (int attempt = 0; attempt < 10; ++attempt) {
    const Date1904 second = DateTimeNow();
    for (const bool early : {false, true}) synced[early] = write(early);
    if (DateTimeNow() == second) break;
  }
  ASSERT_EQ(synced[false].size(), 1u);
  ASSERT_GE(synced[true].size(), 3u);
  EXPECT_TRUE(synced[true].back() == synced[false].back());
  for (std::size_t i = 0; i < synced[true].size(); ++i) {
    const std::vector<unsigned char>& prefix = synced[true][i];
    const bool last = i + 1 == synced[true].size();
    EXPECT_TRUE(last || std::equal(prefix.begin(), prefix.end(), synced[true].back().begin())) << i;
    WriteFileBytes(JournalPath(), prefix, prefix.size());
    const int result = Restore();
    EXPECT_TRUE(result == kRestoreReplayed || result == kRestoreNothing) << i;
    EXPECT_EQ(StoredThings(), ModelAt(kSeed, last ? kBefore + kUnits : kBefore)) << "synced prefix " << i;
    Discard();
  }
  std::filesystem::remove(JournalPath());
  SetJournalSync(nullptr);
  SetJournalSyncBytes(0);
}

TEST_F(RestoreTest, ADamagedRecordEndsTheReplayWithTheTransactionsBeforeIt) {
  CrashAfter(6);
  // Damage each record in turn: its operation code, then its closing word.
  for (std::size_t i = 1; i < layout.recordStarts.size(); i += 3) {
    for (std::uint32_t at : {layout.recordStarts[i] + 4, layout.recordEnds[i] - 1}) {
      std::vector<unsigned char> damaged = journal;
      damaged[at] ^= 0x5A;
      WriteFileBytes(JournalPath(), damaged, damaged.size());
      EXPECT_EQ(Restore(), kRestoreReplayed);
      EXPECT_EQ(StoredThings(), ModelAt(kSeed, i == 0 ? 0 : layout.endsTransaction[i - 1])) << "byte " << at;
      Discard();
    }
  }
}

TEST_F(RestoreTest, AReplayThatMissesTheJournalledSequenceNumberKeepsTheJournalAndDiscardsTheCopy) {
  CrashAfter(4);
  // The sequence number of the last add record, changed (the record stays well-formed).
  std::size_t lastAdd = 0;
  for (std::size_t i = 0; i < layout.recordStarts.size(); ++i) {
    if (ReadLittle16(journal.data() + layout.recordStarts[i] + 4) == dbop_addRecord) lastAdd = i;
  }
  ASSERT_NE(lastAdd, 0u);
  journal[layout.recordStarts[lastAdd] + 16] += 7;
  WriteFileBytes(JournalPath(), journal, journal.size());

  OSErr noFolder = noErr;
  const std::string copies = WorkingCopyFolderFor(JournalPath().c_str(), &noFolder);
  const int copiesBefore = WorkingCopiesCount(copies);
  OpenCopy();
  session = new CSession(fs);
  session->sessionReference = kReference;
  EXPECT_EQ(RestoreSessionHeadless(*session), kRestoreRefused);
  EXPECT_EQ(WorkingCopiesCount(copies), copiesBefore);
  EXPECT_EQ(FileBytes(JournalPath()), journal);
  Discard();

  // The document is as it was: a later restore offers the journal again.
  OpenCopy();
  EXPECT_EQ(StoredThings(), ModelAt(kSeed, 0));
  Discard();
  EXPECT_TRUE(std::filesystem::exists(JournalPath()));
}

TEST_F(RestoreTest, OperationsOutsideAnyTransactionAreEntriesOfTheirOwnAndReplay) {
  CrashAfter(3);
  // The last transaction's start and end records dropped: its operations become lone.
  CDataFile* file = new CDataFile(JournalPath().c_str());
  ASSERT_EQ(file->Open(GENERIC_READ), noErr);
  std::vector<JournalRecord> records;
  {
    CJournalScanner scanner(file);
    JournalRecord record;
    while (scanner.Next(&record) == JournalScan::kRecord) records.push_back(record);
  }
  file->Dispose();
  std::vector<unsigned char> rewritten;
  std::vector<std::int16_t> loneKinds;
  std::int32_t op = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const bool last = i > 0 && layout.endsTransaction[i - 1] == 2;
    const std::uint16_t code = records[i].opcode;
    if (last && (code == dbop_startTransaction || code == dbop_endTransaction)) continue;
    if (last) loneKinds.push_back(code == dbop_addRecord ? 3 : code == dbop_modifyRecord ? 4 : 5);
    records[i].opNumber = op++;
    EncodeJournalRecord(records[i], rewritten);
  }
  ASSERT_FALSE(loneKinds.empty());
  WriteFileBytes(JournalPath(), rewritten, rewritten.size());

  session = new CSession();
  session->sessionReference = kReference;
  ASSERT_EQ(session->SetPath(JournalPath().c_str()), noErr);
  ASSERT_EQ(session->Open(GENERIC_READ), noErr);
  SessionTransactionList list;
  ASSERT_EQ(SessionListTransactions(*session, list), SessionScanResult::kDone);
  ASSERT_EQ(list.count, std::int32_t(2 + loneKinds.size()));
  EXPECT_EQ(std::vector<std::int16_t>(list.kinds.begin() + 2, list.kinds.begin() + list.count), loneKinds);
  EXPECT_EQ(list.kinds[0], kTransPostTransactions);
  Discard();

  EXPECT_EQ(Restore(), kRestoreReplayed);
  EXPECT_EQ(StoredThings(), ModelAt(kSeed, 3));
}

TEST_F(RestoreTest, TransactionsNestedTwentyDeepReplay) {
  StartSession();
  {
    // The record file's own transaction of the add is the twentieth level.
    std::vector<std::unique_ptr<StSessionTransaction>> nest;
    for (int i = 0; i < kMaxTransactionDepth - 1; ++i) nest.push_back(std::make_unique<StSessionTransaction>(25));
    Thing thing;
    thing.number = 7;
    thing.name = "deep";
    AddThing(thing);
    while (!nest.empty()) nest.pop_back();
  }
  Crash();
  EXPECT_EQ(Restore(), kRestoreReplayed);
  const std::map<std::int32_t, Thing> stored = StoredThings();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored.at(7).name, "deep");
  // Kept until the restored document is saved (the document layer deletes it then).
  EXPECT_TRUE(std::filesystem::exists(JournalPath()));
}

TEST_F(RestoreTest, TheWindowedChoicesKeepOrDeleteTheJournal) {
  const struct {
    int answer;
    int result;
    bool replayed;
    bool journalKept;
    bool shift;  // held: the journal is dumped first
    std::uint8_t version = kJournalVersion;
  } cases[] = {
      {1, kRestoreReplayed, true, true, false},      // Restore Work: the old journal stays on disk
      {2, kRestoreRefused, false, true, true},       // Don't Open
      {3, kRestoreNothing, false, false, false},     // Discard Session
      {1, kRestoreRefused, false, true, false, 27},  // Restore Work of another version: refused
  };
  for (const auto& c : cases) {
    CrashAfter(3);
    journal[14] = c.version;
    WriteFileBytes(JournalPath(), journal, journal.size());
    OpenCopy();
    session = new CSession(fs);
    session->sessionReference = kReference;
    TheHeadlessUIPort().QueueAnswer(c.answer);
    TheHeadlessUIPort().SetKeyDown(kKeyShift, c.shift);
    std::filesystem::remove(folder + "/session_dump.xml");
    test_schema::StTestSchema schema;
    EXPECT_EQ(RestoreSession(*session), c.result) << c.answer;
    TheHeadlessUIPort().SetKeyDown(kKeyShift, false);
    EXPECT_EQ(std::filesystem::exists(folder + "/session_dump.xml"), c.shift) << c.answer;
    EXPECT_EQ(StoredThings(), ModelAt(kSeed, c.replayed ? 3 : 0)) << c.answer;
    EXPECT_EQ(std::filesystem::exists(JournalPath()), c.journalKept) << c.answer;
    Discard();
    std::filesystem::remove(JournalPath());
  }
}

TEST_F(RestoreTest, AForeignOrTrivialJournalIsDroppedWithoutReplay) {
  // Only the opening of the document: dropped without asking.
  StartSession();
  { StSessionTransaction open(kTransOpenDocument); }
  Crash();
  OpenCopy();
  session = new CSession(fs);
  session->sessionReference = kReference;
  EXPECT_EQ(RestoreSession(*session), kRestoreNothing);
  EXPECT_FALSE(std::filesystem::exists(JournalPath()));
  Discard();

  // A start record of another reference under this document's journal name.
  StartSession();
  RunScript(kSeed, 2);
  Crash();
  std::vector<unsigned char> journal = FileBytes(JournalPath());
  journal[10] ^= 1;
  WriteFileBytes(JournalPath(), journal, journal.size());
  EXPECT_EQ(Restore(), kRestoreNothing);
  EXPECT_EQ(StoredThings(), ModelAt(kSeed, 0));
  Discard();
}

// The empty opening, as the journal's first entry, is not synced (session_test): a crash
// may leave the journal with the opening whole, cut anywhere, lost, or its place filled
// with zeros. Each restores as the whole opening does: the windowed restore drops the
// journal unasked, the headless one replays nothing, and the document stays as saved.
// With the journal's file made at its first need, the crash leaves no journal at all,
// which restores nothing either; the cuts are of the file made at the start.
TEST_F(RestoreTest, AnUnsyncedEmptyOpeningRestoresAsTheWholeOneWhateverACrashLeftOfIt) {
  {
    const StPathSwitch<&SFastPaths::journalMadeAtFirstNeed> atFirstNeed(true);
    {
      const StRepeatableWork opening;
      StartSession();
      StSessionTransaction open(kTransOpenDocument);
    }
    Crash();
    EXPECT_FALSE(std::filesystem::exists(JournalPath()));
    EXPECT_EQ(Restore(), kRestoreNothing);
    EXPECT_EQ(StoredThings(), ModelAt(kSeed, 0));
    Discard();
  }
  const StPathSwitch<&SFastPaths::journalMadeAtFirstNeed> madeAtStart(false);
  StartSession();
  { StSessionTransaction open(kTransOpenDocument); }
  Crash();
  const std::vector<unsigned char> whole = FileBytes(JournalPath());
  const std::size_t started = Layout(JournalPath()).recordEnds.front();
  ASSERT_EQ(whole.size(), started + 48);
  std::vector<std::vector<unsigned char>> left;
  for (std::size_t cut = started; cut <= whole.size(); ++cut) {
    left.emplace_back(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
    std::vector<unsigned char> zeroed = whole;
    std::fill(zeroed.begin() + std::ptrdiff_t(cut), zeroed.end(), 0);
    left.push_back(zeroed);
  }
  for (std::size_t i = 0; i < left.size(); ++i) {
    WriteFileBytes(JournalPath(), left[i], left[i].size());
    OpenCopy();
    session = new CSession(fs);
    session->sessionReference = kReference;
    EXPECT_EQ(RestoreSession(*session), kRestoreNothing) << i;
    EXPECT_FALSE(std::filesystem::exists(JournalPath())) << i;
    Discard();

    WriteFileBytes(JournalPath(), left[i], left[i].size());
    EXPECT_EQ(Restore(), kRestoreReplayed) << i;
    EXPECT_EQ(StoredThings(), ModelAt(kSeed, 0)) << i;
    EXPECT_TRUE(std::filesystem::exists(JournalPath())) << i;
    Discard();
  }
}

// With the open's journal start synced together with the first change (the fast path), a
// crash before that change's sync may leave the start and the change whole, cut anywhere
// (inside the start record too), lost, or their place filled with zeros. Each restores
// nothing: the windowed restore drops the journal unasked and with no damaged-session
// alert, the headless one replays nothing, and the document stays as saved. The journal
// whole restores the change.
TEST_F(RestoreTest, AStartSyncedWithTheFirstChangeRestoresNothingOrTheChangeWhateverACrashLeftOfIt) {
  const StDeferredWorkingCopy deferred(true);
  const StPathSwitch<&SFastPaths::journalStartWithChange> startWithChange(true);
  OpenCopy();
  session = new CSession(fs);
  session->sessionReference = kReference;
  gSession = session;
  {
    const StRepeatableWork opening;
    ASSERT_TRUE(session->StartSession());
    StSessionTransaction open(kTransOpenDocument);
  }
  RunScript(kSeed, 1);
  Crash();
  journal = FileBytes(JournalPath());
  layout = Layout(JournalPath());
  ASSERT_EQ(layout.endsTransaction.back(), 2);
  std::vector<std::size_t> cuts = Cuts(97);
  for (std::size_t cut = 0; cut <= layout.recordEnds.front(); ++cut) cuts.push_back(cut);
  for (const std::size_t cut : cuts) {
    if (cut >= journal.size()) continue;
    std::vector<unsigned char> zeroed = journal;
    std::fill(zeroed.begin() + std::ptrdiff_t(cut), zeroed.end(), 0);
    const std::vector<unsigned char> cutShort(journal.begin(), journal.begin() + std::ptrdiff_t(cut));
    for (const bool zeros : {false, true}) {
      const std::vector<unsigned char>* left = zeros ? &zeroed : &cutShort;
      SCOPED_TRACE((zeros ? "zeros from " : "cut at ") + std::to_string(cut));
      WriteFileBytes(JournalPath(), *left, left->size());
      OpenCopy();
      session = new CSession(fs);
      session->sessionReference = kReference;
      const std::size_t alerts = TheHeadlessUIPort().Alerts().size();
      EXPECT_EQ(RestoreSession(*session), kRestoreNothing);
      EXPECT_EQ(TheHeadlessUIPort().Alerts().size(), alerts);
      EXPECT_FALSE(std::filesystem::exists(JournalPath()));
      EXPECT_EQ(StoredThings(), ModelAt(kSeed, 0));
      Discard();

      WriteFileBytes(JournalPath(), *left, left->size());
      const int result = Restore();
      EXPECT_TRUE(result == kRestoreNothing || result == kRestoreReplayed);
      EXPECT_EQ(StoredThings(), ModelAt(kSeed, 0));
      Discard();
      std::filesystem::remove(JournalPath());
    }
  }
  WriteFileBytes(JournalPath(), journal, journal.size());
  EXPECT_EQ(Restore(), kRestoreReplayed);
  EXPECT_EQ(StoredThings(), ModelAt(kSeed, 1));
}

TEST(TransactionListHex, ReadsTheServerListAndRefusesBadLengths) {
  SessionTransactionList list;
  // count 1, kind 25, time 0x01020304, op 9, users "\x02JS\0".
  ASSERT_TRUE(ParseTransactionListHex("01000000" "1900" "04030201" "09000000" "00534a02", list));
  EXPECT_EQ(list.count, 1);
  EXPECT_EQ(list.capacity, 1);
  EXPECT_EQ(list.kinds[0], 25);
  EXPECT_EQ(list.times[0], 0x01020304u);
  EXPECT_EQ(list.opNumbers[0], 9);
  for (const char* bad : {"", "0", "01000000", "0100000019000403020109000000005" "34a0200", "02000000" "1900" "04030201"
                          "09000000" "00534a02", "ffffffff", "zz000000"}) {
    EXPECT_FALSE(ParseTransactionListHex(bad, list)) << bad;
    EXPECT_EQ(list.count, 0);
  }
}

// ---- The crash harness ----

// The child: opens the document, starts a session and runs the script until killed,
// writing the count of ended outermost transactions to countPath after each.
[[noreturn]] void RunChild(SessionDocumentTest& test, unsigned seed, const std::string& countPath) {
  try {
    const int fd = open(countPath.c_str(), O_CREAT | O_RDWR | O_TRUNC, 0600);
    if (fd < 0) _exit(3);
    test.OpenCopy();
    test.StartSession();
    std::mt19937 rng(seed);
    std::map<std::int32_t, Thing> model;
    std::int32_t next = 1;
    for (std::int32_t ended = 1; ended < 100000; ++ended) {
      test.RunTransaction(rng, model, next);
      if (pwrite(fd, &ended, sizeof ended, 0) != sizeof ended || fdatasync(fd) != 0) _exit(4);
    }
  } catch (...) {
    _exit(5);
  }
  _exit(0);
}

// Deletes the working copies a killed process left in the temporary folder (their names
// carry its process number), as the clean-up of a later start would: left, they are the
// copies later tests find there.
void RemoveWorkingCopiesOf(pid_t process) {
  const std::string prefix = std::string(kWorkingCopyPrefix) + std::to_string(process) + "-";
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(PrivateTempFolder(), ignored))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) std::filesystem::remove(entry.path(), ignored);
}

// Both ways: a record change inside the script's transactions journalled through its inner
// transaction's begin and end, or laid out at once (the child inherits the switch).
TEST_F(RestoreTest, AfterAKillAtARandomMomentTheDocumentEqualsTheModelAtTheLastEndedTransaction) {
  const char* longRun = std::getenv("BV_LONG");
  const int runs = longRun && std::string(longRun) == "1" ? 200 : 12;
  std::mt19937 delays(20261213);
  const std::string countPath = folder + "/ended";
  for (int run = 0; run < 2 * runs; ++run) {
    StStorageFastPaths fastPaths(run % 2 == 0);
    const unsigned seed = 1000u + unsigned(run);
    std::filesystem::remove(countPath);
    std::filesystem::remove(JournalPath());
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) RunChild(*this, seed, countPath);
    usleep(useconds_t(2000 + delays() % 60000));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    RemoveWorkingCopiesOf(child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;

    std::int32_t ended = 0;
    std::ifstream(countPath, std::ios::binary).read(reinterpret_cast<char*>(&ended), sizeof ended);
    const int result = Restore();
    EXPECT_TRUE(result == kRestoreReplayed || result == kRestoreNothing) << run;
    // The kill may fall between a transaction's durable end and the count's write.
    const auto stored = StoredThings();
    EXPECT_TRUE(stored == ModelAt(seed, ended) || stored == ModelAt(seed, ended + 1))
        << "run " << run << " seed " << seed << " ended " << ended << " stored " << stored.size();
    Discard();
  }
}

}  // namespace
