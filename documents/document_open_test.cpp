// The open, new and close sequences on real document files: a new document closed and
// reopened, a crashed writer's journal replayed, refused opens that leave the file as it
// was, and saving back or discarding at close.
#include "documents/document_open.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "documents/document_session.h"
#include "documents/document_test_util.h"
#include "documents/general_data.h"
#include "documents/global.h"
#include "documents/local_startup.h"
#include "documents/periods_and_tax.h"
#include "documents/session_changes.h"
#include "foundation/path_switches.h"
#include "foundation/byte_order.h"
#include "foundation/dates.h"
#include "foundation/os_error.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "platform/ui_port.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/block_file.h"
#include "storage/block_header.h"
#include "storage/file_spec.h"
#include "storage/file_system.h"
#include "storage/io_calls.h"
#include "storage/release_thread.h"
#include "storage/key_index.h"
#include "storage/deferred_working_copy.h"
#include "storage/session.h"
#include "storage/superblock.h"
#include "storage/temp_folder.h"
#include "storage/working_copy.h"

namespace {

using document_test::DocumentTest;
using document_test::KilledAfter;

// Adds count empty Transaction records, each in its own journalled transaction.
void AddTransactions(int count) {
  CRecord* record = TableRecord(kTransactionTable);
  for (int i = 0; i < count; ++i) {
    StSessionTransaction transaction(kTransPostTransactions);
    record->Clear();
    ASSERT_EQ(record->Write(), noErr);
  }
}

std::int32_t TransactionCount() {
  CSelection* transactions = TableSelection(kTransactionTable);
  transactions->SelectAll();
  return transactions->Count();
}

// Changes a closed document file in place (no working copy), as an older or newer program,
// damage or a crash would have left it.
void RewriteInPlace(const std::string& path, const std::function<void(CFileSys&)>& change) {
  CFileSpec spec;
  spec.SetPath(path.c_str());
  auto* fs = new CFileSys(&CurrentSchema(), true, 0);
  fs->SetFilePath(spec);
  ASSERT_EQ(fs->Open(true), noErr);
  change(*fs);
  ASSERT_EQ(fs->Close(true), noErr);
  fs->Dispose();
}

// Rewrites the general data of a closed document file in place.
void RewriteGeneralData(const std::string& path, const std::function<void(CGlobal&)>& change) {
  RewriteInPlace(path, [&](CFileSys& fs) {
    ASSERT_EQ(LoadGeneralData(*gGlobal, &fs), noErr);
    change(*gGlobal);
    ASSERT_EQ(SaveGeneralData(&fs), noErr);
  });
  gGlobal->SetDefaults();
}

// Points every key of a closed document file at the given root and depth.
void RewriteKeyRoots(const std::string& path, std::uint32_t root, std::int16_t levels) {
  RewriteInPlace(path, [&](CFileSys& fs) {
    for (int i = 0; i < fs.superBlock->keyHdrCount; ++i) {
      fs.superBlock->keyHdrs[i]->root = root;
      fs.superBlock->keyHdrs[i]->levels = levels;
    }
  });
}

TEST_F(DocumentTest, NewDocumentClosedAndReopenedLoadsEverything) {
  New();
  EXPECT_TRUE(TableObjectsPresent());
  EXPECT_EQ(gGlobal->StateCode(), kDocumentStateOpen);
  gGlobal->SetText("name", "Duvi Ltd");
  const std::string uuid = gGlobal->Text("documentUUID");
  EXPECT_EQ(uuid.size(), 36u);
  const std::int16_t currentPeriod = gPeriods->Current();
  Reopen();

  EXPECT_TRUE(TableObjectsPresent());
  for (std::int16_t table = 0; table < kCurrentTableCount; ++table) {
    if (CRecord* record = TableRecord(table)) {
      EXPECT_EQ(record->Selection(), TableSelection(table)) << table;
    }
  }
  for (std::int16_t table : {16, 17}) EXPECT_EQ(TableSelection(table), nullptr) << table;
  EXPECT_NE(gLog, nullptr);
  EXPECT_EQ(gGlobal->Text("name"), "Duvi Ltd");
  EXPECT_EQ(gGlobal->Text("documentUUID"), uuid);
  EXPECT_EQ(gGlobal->DocumentVersion(), kCurrentDocumentVersion);
  EXPECT_EQ(gGlobal->StateCode(), kDocumentStateOpen);
  EXPECT_EQ(gGlobal->Short(kShortEditionLevel), kLocalEditionLevel);
  ASSERT_NE(gPeriods, nullptr);
  ASSERT_NE(gTaxTab, nullptr);
  EXPECT_EQ(gPeriods->Current(), currentPeriod);
  EXPECT_GT(gPeriods->YearNameCount(), 0);

  // The startup number is the one the next new transaction gets.
  const std::int32_t expected = StartupSequenceNumTransaction;
  AddTransactions(1);
  CSelection* transactions = TableSelection(kTransactionTable);
  transactions->Search(kSearchNew, 1, kRelationEqual, std::intptr_t(expected));
  EXPECT_EQ(transactions->Count(), 1);
}

// The open localises the program for the document's country and province.
TEST_F(DocumentTest, OpenLocalisesForTheDocumentsCountry) {
  New();
  gGlobal->SetChar(kCharCountryLetter, 'C');
  gGlobal->SetText("documentSublocale", "QC");
  gGlobal->WriteArea(kGeneralBlockArea);
  Reopen();
  EXPECT_EQ(CountryType, 9);
  EXPECT_EQ(TaxLabel(), "Tax");
  EXPECT_EQ(GetTaxNumberLabel(23), "QST");
  Str255 text = {0};
  CToPStr("GST Report", text);
  LocaliseSpelling(text);
  EXPECT_EQ(PStrToString(text), "Tax Report");
  ResetLocalisation();
}

TEST_F(DocumentTest, CloseSavesBackAndDiscardKeepsTheLastSave) {
  const int copiesBefore = WorkingCopiesLeft(PrivateTempFolder());
  New();
  AddTransactions(3);
  ASSERT_TRUE(CloseDocument(true));
  EXPECT_EQ(WorkingCopiesLeft(PrivateTempFolder()), copiesBefore);
  const std::string saved = ReadTextFile(path);

  ASSERT_TRUE(Open().opened);
  EXPECT_EQ(TransactionCount(), 3);
  AddTransactions(2);
  ASSERT_TRUE(CloseDocument(false));
  EXPECT_EQ(ReadTextFile(path), saved);
  EXPECT_EQ(WorkingCopiesLeft(PrivateTempFolder()), copiesBefore);

  ASSERT_TRUE(Open().opened);
  EXPECT_EQ(TransactionCount(), 3);
}

int sJournalSyncs = 0;
int CountJournalSync(int fd) {
  ++sJournalSyncs;
  return fdatasync(fd);
}

// With the unchanged close switched off, a writing session in which nothing is changed
// still changes the document: the close stores its close time and a new session
// reference, so the working copy goes back over the document (a new file) and differs from
// it in those (and their blocks' check values) alone. Its journal is synced for the start
// record at the open, not for the open's own work (the empty opening, the program
// version's note), and nothing of it stays behind. A document without the period prompt (as the sample) posts no reminder at
// open.
TEST_F(DocumentTest, AWritingSessionThatChangesNothingStoresOnlyItsCloseTime) {
  const StCloseKeepsUnchangedDocument everyCloseSaves(false);
  // Its first open notes the program version and repairs the missing profit and loss
  // account: the session measured is the second.
  New();
  gGlobal->SetLong(kLongFixedDateMarker, -1);
  Reopen();
  ASSERT_TRUE(CloseDocument(true));
  const std::string before = ReadTextFile(path);
  struct stat held {};
  ASSERT_EQ(stat(path.c_str(), &held), 0);
  const int copiesBefore = WorkingCopiesLeft(PrivateTempFolder());

  sJournalSyncs = 0;
  SetJournalSync(CountJournalSync);
  ASSERT_TRUE(Open().opened);
  const std::string journal = gSession->GetPath();
  const std::uint32_t reference = DocumentSessionReference();
  // Made at the first write, the journal's start is synced before the first change.
  EXPECT_EQ(sJournalSyncs, gPathSettings.deferredWorkingCopy ? 0 : 1);
  const std::uint32_t closing = DateTimeNow();
  ASSERT_TRUE(CloseDocument(true));
  SetJournalSync(nullptr);

  const std::string after = ReadTextFile(path);
  ASSERT_EQ(after.size(), before.size());
  const std::size_t general = kPackedBlockSize;
  const std::size_t closedAt = general + kBlockHeaderSize +
                               ReadLittle16(reinterpret_cast<const unsigned char*>(before.data()) + general +
                                            kBlockHeaderSize) +
                               4 * kLongClosedAt;
  std::vector<std::size_t> differing;
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (after[i] != before[i]) differing.push_back(i);
  }
  // Where the document keeps its session reference (a 4-byte value of the resource map).
  unsigned char stored[4];
  WriteBig32(stored, reference);
  const std::size_t referenceAt = before.find(std::string(reinterpret_cast<const char*>(stored), 4));
  ASSERT_NE(referenceAt, std::string::npos);
  const std::size_t referenceBlock = referenceAt - referenceAt % kPackedBlockSize;
  // Beside it the reference the save replaced, so that its journal can go at the next open.
  const std::size_t replacedAt = after.find(std::string(reinterpret_cast<const char*>(stored), 4));
  ASSERT_NE(replacedAt, std::string::npos);
  for (std::size_t at : differing) {
    const bool checkValue = (at >= general + 8 && at < general + 12) ||
                            (at >= referenceBlock + 8 && at < referenceBlock + 12);
    const bool newReference = (at >= referenceAt && at < referenceAt + 4) || (at >= replacedAt && at < replacedAt + 4);
    EXPECT_TRUE(checkValue || newReference || (at >= closedAt && at < closedAt + 4)) << "byte " << at << " changed";
  }
  EXPECT_NE(ReadBig32(reinterpret_cast<const unsigned char*>(after.data()) + referenceAt), reference);
  EXPECT_GE(ReadLittle32(reinterpret_cast<const unsigned char*>(after.data()) + closedAt), closing);
  struct stat put {};
  ASSERT_EQ(stat(path.c_str(), &put), 0);
  EXPECT_NE(put.st_ino, held.st_ino);
  EXPECT_FALSE(std::filesystem::exists(journal));
  EXPECT_EQ(WorkingCopiesLeft(PrivateTempFolder()), copiesBefore);
}


// Whether a lock of another open file description keeps a writer out of the file.
bool LockedAgainstWriting(const std::string& file) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock probe = {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  const bool locked = fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  close(fd);
  return locked;
}

// Once the process only ends, a close that leaves the document as it was leaves the file
// system to the exit: the document, its journal and the working copies end as the general
// close leaves them, and nothing of the document stays open to the program. A reset of the
// process state then disposes what was left, which lets the document go.
TEST_F(DocumentTest, ACloseAsTheProcessEndsLeavesTheFilesAsTheGeneralCloseDoes) {
  // Its first open notes the program version and repairs the missing profit and loss
  // account: the sessions compared come after it.
  New();
  gGlobal->SetLong(kLongFixedDateMarker, -1);
  Reopen();
  ASSERT_TRUE(CloseDocument(true));
  const std::string before = ReadTextFile(path);
  const int copiesBefore = WorkingCopiesLeft(PrivateTempFolder());
  NoteProcessEnding();
  for (bool readOnly : {false, true}) {
    for (bool leftToExit : {true, false}) {
      const StPathSwitch<&SFastPaths::endingCloseLeavesObjects> close(leftToExit);
      const std::string context = std::string(readOnly ? "read-only" : "writing") + (leftToExit ? ", left" : ", closed");
      options.readOnly = readOnly;
      ASSERT_TRUE(Open().opened) << context;
      const std::string journal = gSession && gSession->recording ? gSession->GetPath() : std::string();
      EXPECT_EQ(journal.empty(), readOnly) << context;
      ASSERT_TRUE(CloseDocument(true)) << context;
      EXPECT_EQ(gFileSys, nullptr) << context;
      EXPECT_EQ(gSession, nullptr) << context;
      EXPECT_EQ(DocumentHoldFile, nullptr) << context;
      EXPECT_TRUE(TableObjectsAbsent()) << context;
      EXPECT_FALSE(LocalDocumentIsOpen()) << context;
      if (!journal.empty()) EXPECT_FALSE(std::filesystem::exists(journal)) << context;
      EXPECT_TRUE(ReadTextFile(path) == before) << context;
      EXPECT_EQ(WorkingCopiesLeft(PrivateTempFolder()), copiesBefore) << context;
      EXPECT_EQ(LockedAgainstWriting(path), leftToExit) << context << ": the exit lets the document go";
      // The held document is let go by the reset as by the close.
      ResetProcessState();
      InstallSelectionEngine();
      InstallCurrentSchema();
      HeadlessFlag = true;
      gGlobal->SetDefaults();
      SetSessionJournal(true);
      NoteProcessEnding();
    }
  }
  options.readOnly = false;
  ASSERT_TRUE(Open().opened);
  EXPECT_TRUE(gSession && gSession->recording);
}

// A writer that journals 4 transactions and is killed.
bool JournalledAndKilled(const std::string& path, const OpenDocumentOptions& options) {
  return KilledAfter([&] {
    bool ok = OpenDocument(path.c_str(), options).opened && gSession && gSession->recording;
    CRecord* record = TableRecord(kTransactionTable);
    for (int i = 0; i < 4 && ok; ++i) {
      StSessionTransaction transaction(kTransPostTransactions);
      record->Clear();
      ok = record->Write() == noErr;
    }
    return ok;
  });
}

TEST_F(DocumentTest, JournalOfAKilledWriterIsReplayedAtTheNextOpen) {
  NewClosed();
  ASSERT_TRUE(JournalledAndKilled(path, options));

  ASSERT_TRUE(Open().opened);
  EXPECT_EQ(TransactionCount(), 4);
  EXPECT_TRUE(gSession->recording);
  // The replay was saved back: the document file alone now holds the work.
  ASSERT_TRUE(CloseDocument(false));
  ASSERT_TRUE(Open().opened);
  EXPECT_EQ(TransactionCount(), 4);
}

int gKillAtSaveStep = 0;

// A restore cut off before its save reached the document keeps the journal, so the next
// open restores the work again; once a restore is saved, its journal is gone.
TEST_F(DocumentTest, ARestoreCutOffBeforeItsSaveKeepsTheJournal) {
  NewClosed();
  ASSERT_TRUE(JournalledAndKilled(path, options));
  const auto journals = [&] {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) count += entry.path().extension() == ".sess";
    return count;
  };
  ASSERT_EQ(journals(), 1);
  for (const int step : {1, 6}) {  // the save's first step; the copy synced, not yet renamed
    SCOPED_TRACE("killed at step " + std::to_string(step));
    gKillAtSaveStep = step;
    EXPECT_FALSE(KilledAfter([&] {
      gSaveStepHook = [](int reached) {
        if (reached == gKillAtSaveStep) raise(SIGKILL);
      };
      Open();
      return true;
    }));
    EXPECT_EQ(journals(), 1);
  }
  ASSERT_TRUE(Open().opened);
  EXPECT_EQ(TransactionCount(), 4);
  ASSERT_TRUE(CloseDocument(false));
  EXPECT_EQ(journals(), 0);
  ASSERT_TRUE(Open().opened);
  EXPECT_EQ(TransactionCount(), 4);
}

int gKillAtCloseStep = 0;

// Opens the document, confirms added transactions and closes it with the closing save
// killed at step gKillAtCloseStep of putting the copy back (or lets it finish when the step
// is never reached). True when the close was killed.
bool CloseKilledAtStep(const std::string& path, const OpenDocumentOptions& options, int added) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    if (!OpenDocument(path.c_str(), options).opened) _exit(2);
    AddTransactions(added);
    gSaveStepHook = [](int reached) {
      if (reached == gKillAtCloseStep) raise(SIGKILL);
    };
    _exit(CloseDocument(true) ? 0 : 1);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The closing save killed at each step of putting the working copy back: every next open
// holds exactly the work confirmed before the close. While the old document is still in
// place its journal replays the work (and the open says so); once the copy has replaced it
// nothing needs replaying, and the stale journal never replays the work twice.
TEST_F(DocumentTest, ACloseKilledAtAnyStepKeepsTheConfirmedWork) {
  NewClosed();
  std::int32_t confirmed = 0;
  for (int step = 1; step <= 8; ++step) {
    SCOPED_TRACE("close killed at step " + std::to_string(step));
    gKillAtCloseStep = step;
    ASSERT_TRUE(CloseKilledAtStep(path, options, 3));
    confirmed += 3;

    LogRecorder log;
    ASSERT_TRUE(Open().opened);
    EXPECT_EQ(TransactionCount(), confirmed);
    const bool restored = std::any_of(log.lines().begin(), log.lines().end(), [](const std::string& line) {
      return line.rfind("Restored session.", 0) == 0;
    });
    EXPECT_EQ(restored, step < 7);  // 7: the copy has been renamed over the document
    ASSERT_TRUE(CloseDocument(true));
    ASSERT_TRUE(Open().opened);
    EXPECT_EQ(TransactionCount(), confirmed);
    ASSERT_TRUE(CloseDocument(true));
  }
}

// Whether a logged line holds the text.
bool Logged(const LogRecorder& log, const std::string& text) {
  return std::any_of(log.lines().begin(), log.lines().end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// A close killed after the copy replaced the document, before its clean-up, leaves the old
// document's second name (".bak") and the journal of the session it saved. The next open
// finds the document whole and removes both: later opens report nothing left over. (The
// folder synced after the rename alone shows it; with one sync for the rename and the
// removal a crash of the machine before that sync ends can leave the same.)
TEST_F(DocumentTest, LeftoversOfAKilledCloseGoAtTheNextOpen) {
  const StPathSwitch<&SFastPaths::oneFolderSyncAtSave> syncAfterEach(false);
  NewClosed();
  gKillAtCloseStep = 7;
  ASSERT_TRUE(CloseKilledAtStep(path, options, 3));
  const auto leftovers = [&] {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().extension() == ".sess" || entry.path().extension() == ".bak")
        found.push_back(entry.path().filename().string());
    return found;
  };
  ASSERT_EQ(leftovers().size(), 2u) << testing::PrintToString(leftovers());
  {
    LogRecorder log;
    ASSERT_TRUE(Open().opened);
    EXPECT_EQ(TransactionCount(), 3);
    EXPECT_TRUE(Logged(log, "[INFO] removed the backup of the document before its last save: "));
    EXPECT_TRUE(Logged(log, "[INFO] removed the session file of the document before its last save: "));
    // What is left is the open document's own journal, once its file is made.
    const std::vector<std::string> open = leftovers();
    ASSERT_EQ(open.size(), gSession && gSession->recording && !gFastPaths.journalMadeAtFirstNeed ? 1u : 0u)
        << testing::PrintToString(open);
    if (!open.empty())
      EXPECT_EQ(open[0], CSession::JournalNameFor(path.c_str(), DocumentSessionReference()));
    ASSERT_TRUE(CloseDocument(true));
  }
  EXPECT_TRUE(leftovers().empty()) << testing::PrintToString(leftovers());
  LogRecorder log;
  ASSERT_TRUE(Open().opened);
  EXPECT_EQ(TransactionCount(), 3);
  EXPECT_FALSE(Logged(log, "found a backup left by an interrupted save"));
  ASSERT_TRUE(CloseDocument(true));
}

// The backups that saves cut off left beside a document go at its next open, whether the
// open takes them from its first check's listing or lists the folder again; what only
// looks like one, or belongs to another document, stays.
TEST_F(DocumentTest, AnOpenRemovesTheBackupsItsCheckListedAndNothingElse) {
  NewClosed();
  // Numbered as saves number them, the first free number from 0: the last a second name of
  // the document, as a save cut off before its rename leaves it.
  const std::vector<std::string> removed = {path + "0.bak", path + "1.bak"};
  const std::vector<std::string> kept = {path + "x.bak", path + ".bak", folder + "/Other.brantovale1.bak"};
  for (bool listedOnce : {true, false}) {
    const StPathSwitch<&SFastPaths::openBackupsListedOnce> listing(listedOnce);
    for (const std::string& name : removed) WriteTextFile(name, "an old document");
    for (const std::string& name : kept) WriteTextFile(name, "something else");
    // A second name of the document itself goes at the check.
    ASSERT_EQ(link(path.c_str(), (path + "2.bak").c_str()), 0);
    for (bool readOnly : {true, false}) {
      options.readOnly = readOnly;
      ASSERT_TRUE(Open().opened);
      ASSERT_TRUE(CloseDocument(true));
      EXPECT_FALSE(std::filesystem::exists(path + "2.bak")) << listedOnce << readOnly;
      // A read-only open holds no document and removes nothing more.
      for (const std::string& name : removed)
        EXPECT_EQ(std::filesystem::exists(name), readOnly) << name << (listedOnce ? ", listed once" : ", listed again");
    }
    for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(name)) << name;
  }
  options.readOnly = false;
}

// A close killed once the copy has replaced the document leaves the journal of its session
// beside the document. Later saves draw their references from the clock; none may draw the
// name of a journal lying there, or the next open would replay it into the saved work.
TEST_F(DocumentTest, AJournalLeftByAKilledCloseNeverReplaysIntoALaterSave) {
  NewClosed();
  gKillAtCloseStep = 7;
  ASSERT_TRUE(CloseKilledAtStep(path, options, 3));
  std::vector<std::filesystem::path> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".sess") left.push_back(entry.path());
  }
  ASSERT_EQ(left.size(), 1u);
  std::string journal = ReadTextFile(left[0].string());
  ASSERT_GT(journal.size(), 14u);
  ASSERT_TRUE(Open().opened);
  EXPECT_EQ(TransactionCount(), 3);
  // Copies of it made out for every reference the saves below could draw (the start record
  // names the reference from its 11th byte); the open document's own journal stays, and its
  // name is left to it while its file waits for its first need.
  const std::uint32_t now = DateTimeNow() + Ticks();
  for (std::uint32_t reference = now; reference < now + 2000; ++reference) {
    const std::string name = folder + "/" + CSession::JournalNameFor(path.c_str(), reference);
    if (reference == DocumentSessionReference() || std::filesystem::exists(name)) continue;
    WriteLittle32(reinterpret_cast<unsigned char*>(journal.data()) + 10, reference);
    WriteTextFile(name, journal);
  }
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(CloseDocument(true));
    ASSERT_TRUE(Open().opened);
    EXPECT_EQ(TransactionCount(), 3);
  }
  ASSERT_TRUE(CloseDocument(true));
}

// A close whose working copy cannot be written to disk is not put back: the copy goes to a
// recovered document beside the document, and the journal stays with the document left in
// place. The work is then held twice over, never twice in one document: the recovered
// document holds it and replays nothing, and the document in place gets it once from its
// journal, which then goes. A reopening of the document in place must not replay it again.
TEST_F(DocumentTest, ACloseThatCannotPutTheCopyBackHoldsTheWorkOnceInEachDocument) {
  NewClosed();
  ASSERT_TRUE(Open().opened);
  AddTransactions(3);
  // The next storage call once the lock is taken is the copy's sync: it finds the disk full.
  gSaveStepHook = [](int reached) {
    if (reached == 5) SetIOFaultPlan({IOFaultPlan::kFail, IOCalls().Total() + 1, ENOSPC, 0});
  };
  EXPECT_FALSE(CloseDocument(true));
  gSaveStepHook = nullptr;
  ResetIOFaults();
  const std::string recovered = folder + "/Books RECOVERED.brantovale";
  ASSERT_TRUE(std::filesystem::exists(recovered));
  const auto journals = [&] {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) count += entry.path().extension() == ".sess";
    return count;
  };
  ASSERT_EQ(journals(), 1);

  const auto openCounting = [&](const std::string& books, bool restores) {
    SCOPED_TRACE(books);
    LogRecorder log;
    ASSERT_TRUE(OpenDocument(books.c_str(), options).opened);
    EXPECT_EQ(TransactionCount(), 3);
    const bool restored = std::any_of(log.lines().begin(), log.lines().end(), [](const std::string& line) {
      return line.rfind("Restored session.", 0) == 0;
    });
    EXPECT_EQ(restored, restores);
    ASSERT_TRUE(CloseDocument(true));
  };
  openCounting(recovered, false);
  EXPECT_EQ(journals(), 1);
  openCounting(path, true);
  EXPECT_EQ(journals(), 0);
  openCounting(path, false);
}

// The journal syncs still to fail (the seam of the journal's data sync).
int sFailingJournalSyncs = 0;
int FailingJournalSync(int fd) {
  if (sFailingJournalSyncs == 0) return fdatasync(fd);
  --sFailingJournalSyncs;
  errno = ENOSPC;
  return -1;
}

// A journal whose start cannot be written at the open: the open saves its own work and the
// journal is started over that; while it still cannot be, changes are refused. With the
// start synced with the first change, that change meets the failure once it is made: the
// save keeps it, and the changes after it are refused. Killed afterwards, the next open
// holds exactly the changes reported done.
TEST_F(DocumentTest, AJournalThatCannotBeStartedAtTheOpenLosesNothingReportedDone) {
  const struct {
    const char* what;
    int failingSyncs;  // of the journal, from its start record on
    bool journalAfterOpen;
  } cases[] = {
      {"the start record's sync fails once", 1, true},
      {"the journal cannot be written until space is freed", 1000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path);
    NewClosed();
    const int keptBeforeTheJournal = !c.journalAfterOpen && gPathSettings.deferredWorkingCopy &&
                                     gFastPaths.journalStartWithChange;
    ASSERT_TRUE(KilledAfter([&] {
      sFailingJournalSyncs = c.failingSyncs;
      SetJournalSync(FailingJournalSync);
      // The working copy made at the first write, the journal's start waits for the first
      // change, which meets the failure instead of the open.
      const bool journalExpected = c.journalAfterOpen || gPathSettings.deferredWorkingCopy;
      if (!Open().opened || bool(gSession->recording) != journalExpected) return false;
      if (!c.journalAfterOpen) {
        int refused = 0;
        for (int change = 0; change < 2; ++change) {
          try {
            AddTransactions(1);
          } catch (const SessionJournalFailure&) {
            refused += 1;
          }
        }
        if (refused != 2 - keptBeforeTheJournal || gSession->recording) return false;
        sFailingJournalSyncs = 0;
      }
      AddTransactions(3);
      return gSession->recording && !testing::Test::HasFailure();
    }));
    ASSERT_TRUE(Open().opened);
    EXPECT_EQ(TransactionCount(), 3 + keptBeforeTheJournal);
    ASSERT_TRUE(CloseDocument(false));
  }
}

// A journal whose file, made at the first change, cannot be (a folder left under its name
// since the open): that change is kept by the save its failure brings, the journal is
// started again under the save's new reference, and a process killed after more changes
// loses none of them.
TEST_F(DocumentTest, AJournalThatCannotBeMadeAtTheFirstChangeLosesNothingReportedDone) {
  const StPathSwitch<&SFastPaths::journalMadeAtFirstNeed> atFirstNeed(true);
  NewClosed();
  ASSERT_TRUE(KilledAfter([&] {
    if (!Open().opened || !gSession->recording) return false;
    const std::uint32_t reference = gSession->sessionReference;
    std::filesystem::create_directory(folder + "/" + CSession::JournalNameFor(path.c_str(), reference));
    TheHeadlessUIPort().Reset();
    AddTransactions(1);
    const bool met = TheHeadlessUIPort().Alerts().size() == 1 && gSession->recording &&
                     gSession->sessionReference != reference && gSession->sessionReference == DocumentSessionReference();
    AddTransactions(2);
    return met && !testing::Test::HasFailure();
  }));
  ASSERT_TRUE(Open().opened);
  EXPECT_EQ(TransactionCount(), 3);
  ASSERT_TRUE(CloseDocument(false));
}

struct RefusedOpen {
  const char* what;
  DocumentFrontEnd frontEnd;
  std::int16_t version;
  FourCharCode state;
  bool opens;
  std::int32_t code;
};

TEST_F(DocumentTest, RefusedOpenLeavesTheFileByteIdenticalAndNoWorkingCopy) {
  const RefusedOpen cases[] = {
      {"version 30, command line", DocumentFrontEnd::kCommandLine, 30, kDocumentStateClosed, false, 1},
      {"version 20, command line", DocumentFrontEnd::kCommandLine, 20, kDocumentStateClosed, false, 1},
      {"version 30, windowed", DocumentFrontEnd::kWindowed, 30, kDocumentStateClosed, false, 0},
      {"not closed, windowed", DocumentFrontEnd::kWindowed, 29, kDocumentStateOpening, false, 0},
      {"not closed, command line", DocumentFrontEnd::kCommandLine, 29, kDocumentStateOpening, true, 0},
  };
  for (const RefusedOpen& c : cases) {
    SCOPED_TRACE(c.what);
    path = folder + "/" + c.what + ".brantovale";
    NewClosed();
    RewriteGeneralData(path, [&](CGlobal& globals) {
      globals.SetDocumentVersion(c.version);
      globals.SetStateCode(c.state);
    });
    const std::string before = ReadTextFile(path);
    // Other tests' crashed writers may have left young copies that no clean-up takes yet.
    const int copiesBefore = WorkingCopiesLeft(PrivateTempFolder());
    options.frontEnd = c.frontEnd;
    DocumentOpenOutcome outcome = Open();
    EXPECT_EQ(outcome.opened, c.opens);
    if (c.opens) {
      ASSERT_TRUE(CloseDocument(false));
    } else {
      EXPECT_EQ(outcome.code, c.code);
      EXPECT_EQ(gFileSys, nullptr);
      EXPECT_EQ(gSession, nullptr);
      EXPECT_TRUE(TableObjectsAbsent());
      EXPECT_EQ(gGlobal->StateCode(), kDocumentStateClosed);
      // Releasing again after the failed open is harmless.
      ReleaseTableObjects();
      CloseDocumentSession();
      EXPECT_TRUE(TableObjectsAbsent());
    }
    EXPECT_EQ(ReadTextFile(path), before);
    EXPECT_EQ(WorkingCopiesLeft(PrivateTempFolder()), copiesBefore);
    EXPECT_EQ(WorkingCopiesLeft(folder), 0);
  }
}

TEST_F(DocumentTest, MissingOrUncreatableFilesOpenNothing) {
  DocumentOpenOutcome missing = Open();
  EXPECT_FALSE(missing.opened);
  EXPECT_EQ(missing.code, fnfErr);
  EXPECT_EQ(gFileSys, nullptr);

  NewClosed();
  const std::string before = ReadTextFile(path);
  DocumentOpenOutcome again = NewDocument(path.c_str(), options);
  EXPECT_FALSE(again.opened);
  EXPECT_EQ(ReadTextFile(path), before);
  EXPECT_EQ(gFileSys, nullptr);
}

// Files that cannot be documents are refused before anything opens or sizes them: the
// answer is an error, the file is as it was and nothing stays open.
TEST_F(DocumentTest, FilesThatAreNotDocumentsAreRefusedAndLeftAsTheyWere) {
  const std::string empty = folder + "/Empty.brantovale";
  WriteTextFile(empty, "");
  const std::string shortFile = folder + "/Short.brantovale";
  WriteTextFile(shortFile, "not a document");
  const std::string fifo = folder + "/Pipe.brantovale";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string zero = folder + "/Zero.brantovale";
  std::filesystem::create_symlink("/dev/zero", zero);
  const std::string sub = folder + "/Folder.brantovale";
  std::filesystem::create_directory(sub);
  for (const std::string& candidate : {empty, shortFile, fifo, zero, sub}) {
    SCOPED_TRACE(candidate);
    const std::string before = std::filesystem::is_regular_file(candidate) ? ReadTextFile(candidate) : "";
    DocumentOpenOutcome outcome = OpenDocument(candidate.c_str(), options);
    EXPECT_FALSE(outcome.opened);
    EXPECT_EQ(outcome.code, kNotSuperBlockErr);
    EXPECT_EQ(gFileSys, nullptr);
    if (std::filesystem::is_regular_file(candidate)) {
      EXPECT_EQ(ReadTextFile(candidate), before);
    }
  }
  EXPECT_EQ(WorkingCopiesLeft(folder), 0);
}

// Damage found while the open reads the document fails the open with an error instead of
// ending the program; the working copy and the journal this open made are gone.
TEST_F(DocumentTest, ADamagedDocumentFailsTheOpenAndLeavesNothingBehind) {
  New();
  AddTransactions(30);
  ASSERT_TRUE(CloseDocument(true));
  const std::string good = ReadTextFile(path);
  std::string bytes = good;
  const std::uint32_t B = kPackedBlockSize;
  ASSERT_GE(bytes.size(), 3 * B);
  bytes[2 * B + 100] = char(bytes[2 * B + 100] ^ 0x5A);  // block 2 no longer verifies
  WriteTextFile(path, bytes);
  const int copiesBefore = WorkingCopiesLeft(PrivateTempFolder());
  DocumentOpenOutcome outcome = Open();
  EXPECT_FALSE(outcome.opened);
  EXPECT_NE(outcome.code, 0);
  EXPECT_EQ(gFileSys, nullptr);
  EXPECT_EQ(gSession, nullptr);
  EXPECT_TRUE(TableObjectsAbsent());
  EXPECT_EQ(ReadTextFile(path), bytes);
  EXPECT_EQ(WorkingCopiesLeft(PrivateTempFolder()), copiesBefore);
  EXPECT_EQ(WorkingCopiesLeft(folder), 0);
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    EXPECT_NE(entry.path().extension(), ".sess") << entry.path();
  }
  // Nothing of the failed open holds on: no lock on the file, no cached block, and a failed
  // check ends the program again.
  EXPECT_FALSE(DamageFailsOpen());
  WriteTextFile(path, good);
  outcome = Open();
  ASSERT_TRUE(outcome.opened) << outcome.code << " " << outcome.message;
  EXPECT_EQ(TransactionCount(), 30);
}

// Key roots that lead into blocks of another kind: the first selection the open makes
// meets the damage while it counts its table's slots. The open fails and nothing it made
// stays (the sanitizer build sees what would).
TEST_F(DocumentTest, KeyRootsIntoOtherBlocksFailTheOpenAndLeaveNothing) {
  New();
  AddTransactions(5);
  ASSERT_TRUE(CloseDocument(true));
  RewriteKeyRoots(path, 2 * kPackedBlockSize, 1);
  DocumentOpenOutcome outcome = Open();
  EXPECT_FALSE(outcome.opened);
  EXPECT_NE(outcome.code, 0);
  EXPECT_NE(outcome.message.find("index page"), std::string::npos) << outcome.message;
  EXPECT_EQ(gFileSys, nullptr);
  EXPECT_TRUE(TableObjectsAbsent());
}

// A copy of the sample damaged from outside (index pages and records of many blocks) that
// the open cannot read: the open fails, and nothing it made stays (the sanitizer build sees
// what would: a table's selection once leaked here).
TEST_F(DocumentTest, ASampleDamagedFromOutsideFailsTheOpenAndLeavesNothing) {
  const std::string source = std::string(BV_SOURCE_DIR) + "/documents/testdata/failed_open.brantovale.gz";
  const std::string bytes = ReadGzipFile(source);
  ASSERT_EQ(bytes.size(), 83u * kPackedBlockSize);
  WriteTextFile(path, bytes);
  const int copiesBefore = WorkingCopiesLeft(PrivateTempFolder());
  DocumentOpenOutcome outcome = Open();
  EXPECT_FALSE(outcome.opened);
  EXPECT_NE(outcome.code, 0);
  EXPECT_EQ(gFileSys, nullptr);
  EXPECT_EQ(gSession, nullptr);
  EXPECT_TRUE(TableObjectsAbsent());
  EXPECT_EQ(WorkingCopiesLeft(PrivateTempFolder()), copiesBefore);
  EXPECT_EQ(ReadTextFile(path), bytes);
}

// Key headers that no longer match the schema (the signature stored in block 0 differs)
// rebuild the indexes at open: every record is found through its keys again.
TEST_F(DocumentTest, AnOpenRebuildsIndexesThatDoNotMatchTheSchema) {
  New();
  AddTransactions(38);
  ASSERT_TRUE(CloseDocument(true));
  RewriteKeyRoots(path, 0, 0);
  std::string bytes = ReadTextFile(path);
  const std::size_t signature = kSuperBlockHeaderSize + std::uint8_t(bytes[22]) * kFileHdrSize +
                                std::uint8_t(bytes[24]) * kKeyHdrSize;
  bytes[signature] = char(bytes[signature] ^ 1);
  StampBlockCheck(reinterpret_cast<unsigned char*>(bytes.data()), kPackedBlockSize, 0);
  WriteTextFile(path, bytes);

  DocumentOpenOutcome outcome = Open();
  ASSERT_TRUE(outcome.opened) << outcome.code << " " << outcome.message;
  EXPECT_FALSE(NeedsReindex);
  EXPECT_EQ(TransactionCount(), 38);
  EXPECT_NE(gFileSys->PrimaryKey(kTransactionTable)->KeyHdr()->root, 0u);
}

// A private document's copies are private too: the journal beside it and the working copy.
TEST_F(DocumentTest, CopiesOfAPrivateDocumentAreNoMoreReadableThanIt) {
  NewClosed();
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  const mode_t saved = umask(0);  // the widest the program could be given
  DocumentOpenOutcome outcome = Open();
  // The journal's file and the working copy made at the first change, if not at the open.
  if (outcome.opened) AddTransactions(1);
  umask(saved);
  ASSERT_TRUE(outcome.opened) << outcome.code << " " << outcome.message;
  int journals = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".sess") continue;
    ++journals;
    struct stat info {};
    ASSERT_EQ(stat(entry.path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << entry.path();
  }
  EXPECT_EQ(journals, 1);
  struct stat info {};
  ASSERT_EQ(stat(gFileSys->blockFile->GetPath(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
