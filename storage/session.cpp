// The session journal: transaction nesting, the journal file's life and the records the
// record files and the document globals report. Records are encoded through
// EncodeJournalRecord and kept back while a transaction is open; the end of an outermost
// transaction (or a record written outside any transaction) writes them in one piece and
// forces the file to disk. The bytes stay in memory until that sync succeeds, so that a
// failed write or sync can be repaired by writing them again; a long transaction syncs
// what it has written on the way, so that few stay (see early_writeback.h).
#include "storage/session.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <future>
#include <span>
#include <unistd.h>
#include <vector>

#include "foundation/dates.h"
#include "foundation/failure.h"
#include "foundation/format.h"
#include "foundation/log.h"
#include "foundation/os_error.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/server_hooks.h"
#include "platform/ui_port.h"
#include "storage/deferred_working_copy.h"
#include "storage/early_writeback.h"
#include "storage/file_system.h"
#include "storage/key_batch.h"
#include "storage/release_thread.h"
#include "storage/session_records.h"
#include "storage/special_folders.h"
#include "storage/storage_fast_paths.h"
#include "storage/working_copy_lock.h"
#include "storage/io_calls.h"

CSession* gSession = nullptr;

void SetDocumentSession(CSession* session) { gSession = session; }

namespace {

// A server document without a server client behaves as a document without a session.
class CNullServerTransactions : public MServerTransactions {
 public:
  std::int32_t BeginTransaction(DbTransactionKind) override { return -1; }
  void EndTransaction(std::int32_t reference) override {
    if (reference != -1) BV_FAIL("bad transref");
  }
  void WriteGlobalArea(std::int16_t) override {}
};

CNullServerTransactions sNullServer;
MServerTransactions* sServer = &sNullServer;

int DefaultJournalSync(int fd) { return StorageDataSync(fd); }
// The clock itself, not a call through another: every journal record reads it.
constexpr SessionClockProc DefaultSessionClock = DateTimeNow;
void DefaultDeferredAlert(const std::string& message, const std::string& detail) {
  DoAlert(message.c_str(), detail.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

JournalSyncProc sJournalSync = DefaultJournalSync;
// Inside a transaction, the written journal is synced once this many bytes are kept (under
// BV_EARLY_WRITEBACK): a few mebibytes kept, each sync finding most of them written back.
// With BV_JOURNAL_SYNCS_BESIDE the sync runs on the release thread while the work goes on,
// and is waited for once as many bytes again have gathered.
constexpr std::size_t kDefaultJournalSyncBytes = 4 * 1024 * 1024;
std::size_t sJournalSyncBytes = kDefaultJournalSyncBytes;
SessionClockProc sSessionClock = DefaultSessionClock;
DeferredAlertProc sDeferredAlert = DefaultDeferredAlert;


// The room a unit of work asks of the kept piece at its begin, so that its records (an
// imported transaction's are about 2.5 KB) are kept together.
constexpr std::size_t kUnitJournalBytes = 16 * 1024;

// Saves under way (StSavingDocument).
int sSavesUnderWay = 0;
// Scopes of work done again after a crash (StRepeatableWork).
int sRepeatableWork = 0;

const ProcessStateReset kResetSessionServices([] {
  sServer = &sNullServer;
  sJournalSync = DefaultJournalSync;
  sJournalSyncBytes = kDefaultJournalSyncBytes;
  sSessionClock = DefaultSessionClock;
  sDeferredAlert = DefaultDeferredAlert;
  sSavesUnderWay = 0;
  sRepeatableWork = 0;
});

}  // namespace

bool IsLocalDocument() { return gFileSys != nullptr || !ServerClientMode; }

MServerTransactions& ServerTransactions() { return *sServer; }
void SetServerTransactions(MServerTransactions* server) { sServer = server ? server : &sNullServer; }
void SetJournalSync(JournalSyncProc sync) { sJournalSync = sync ? sync : DefaultJournalSync; }
void SetJournalSyncBytes(std::size_t bytes) { sJournalSyncBytes = bytes ? bytes : kDefaultJournalSyncBytes; }
void SetSessionClock(SessionClockProc clock) { sSessionClock = clock ? clock : DefaultSessionClock; }
void SetDeferredAlertPoster(DeferredAlertProc poster) { sDeferredAlert = poster ? poster : DefaultDeferredAlert; }

// ---- Life ----

CSession::CSession(CFileSys* fileSystem) : fileSystem(fileSystem) { Init(); }

void CSession::Dispose() {
  AwaitSyncBeside();
  recording = 0;
  CXDataFile::Dispose();
}

CObject* CSession::Clone() { BV_FAIL("a session is never copied"); }

CSession::~CSession() {
  if (gSession == this) gSession = nullptr;
  if (gRecordJournal == this) gRecordJournal = nullptr;
}

std::string CSession::JournalNameFor(const char* documentPath, std::uint32_t reference) {
  CDataFile document;
  document.Init();
  document.SetPath(documentPath);
  Str255 name;
  document.GetFileNameWithoutExtension(name);
  char journalName[300];
  my_snprintf(journalName, sizeof journalName, "%s %x.sess", PStrToString(name).c_str(), reference);
  return journalName;
}

bool CSession::StartSession() {
  // Cleared first, so that a session after a failed one records from its start.
  writeFailed = 0;
  failure = noErr;
  alerted = false;
  recording = 0;
  nextOpNumber = 0;
  outermostEntries = 0;
  outermostHasOperation = false;
  if (fileSystem && fileSystem->readOnly) {
    journalMissing = 0;
    return false;
  }
  const OSErr error = MakeJournal();
  if (error == noErr) {
    journalMissing = 0;
    return true;
  }
  WaitForJournal(error);
  return false;
}

void CSession::WaitForJournal(OSErr error) {
  // A later try that fails again is answered by the change it refuses.
  if (!journalMissing) ErrorAlert(2, kSessionFileAlert);
  journalMissing = 1;
  failure = error;
  gRecordJournal = this;  // every record change asks for the journal first
}

void CSession::DiscardJournalFile() {
  // A file not made yet, or whose making failed, left nothing to remove.
  if (fileToMake) {
    fileToMake = false;
  } else if (GetPath()[0] != 0) {
    Delete();
  }
  writeFailed = 0;
  pending.Clear();
  pendingWritten = 0;
}

void CSession::SyncJournalStart() {
  alerted = true;  // a failure here is alert 141's
  const OSErr error = Flush();
  alerted = false;
  if (error == noErr) return;
  // As a journal whose start could not be written at the open: the session waits for one,
  // and the checkpoint saves the document before the change.
  DiscardJournalFile();
  recording = 0;
  WaitForJournal(error);
}

OSErr CSession::MakeJournal() {
  Close();
  syncedLength = 0;
  CFileSpec place;
  const std::string name = JournalNameFor(DocumentFileSpec.path, sessionReference);
  OSErr error = place.SpecifyInMagicFolderC(kMagicBesideDocument, name.c_str(), kMagicMayBeNew) ? SetPath(place.path)
                                                                                                 : OSErr(fnfErr);
  createMode = PermissionsOfFile(DocumentFileSpec.path);  // the journal holds the document's data
  // The open's journal holds nothing a crash could lose until the first change: its name
  // and start record reach the disk before that change begins (or with any earlier sync).
  const bool startWaits = gPathSettings.deferredWorkingCopy && sRepeatableWork > 0;
  // Its name is made durable by the sync of its start record, after the data (one commit of
  // the file system where a data sync of a new file commits its name too, as on ext4).
  durableName = false;
  startToSync = true;
  // Until that first sync the journal promises nothing, so its file can wait for its first
  // need (gFastPaths.journalMadeAtFirstNeed): the folder is only asked whether it takes a
  // new file, so that the common failures still meet the start. A session waiting for its
  // journal (a checkpoint's start) makes it at once: the change that waits must not begin
  // on a journal that cannot be made.
  fileToMake = gFastPaths.journalMadeAtFirstNeed && !journalMissing;
  if (error == noErr) error = fileToMake ? ProbeFolder() : MakeFile();
  if (error == noErr) {
    JournalRecord start;
    start.opcode = dbop_startSession;
    start.sessionReference = sessionReference;
    start.version = kJournalVersion;
    alerted = true;  // a failure here is alert 141's
    error = AppendRecord(start);
    if (error == noErr && !startWaits && !fileToMake) error = Flush();
    alerted = false;
  }
  if (error != noErr) {
    DiscardJournalFile();
    return error;
  }
  recording = 1;
  gRecordJournal = this;
  return noErr;
}

OSErr CSession::MakeFile() {
  making = true;
  OSErr error = gFastPaths.journalMadeAtOnce ? CreateHeld() : CreateReplacing(kCreatorCode, kSessionFileType, false);
  if (error == noErr && !IsOpen() && (error = Open(GENERIC_READ | GENERIC_WRITE)) != noErr) unlink(GetPath());
  making = false;
  return error;
}

OSErr CSession::ProbeFolder() const {
  // As the create would see it: the effective identity's write and search rights, a
  // read-only file system, a folder missing.
  if (faccessat(AT_FDCWD, FolderHolding(GetPath()).c_str(), W_OK | X_OK, AT_EACCESS) == 0) return noErr;
  return TranslateWindowsFsError(errno, GetPath());
}

OSErr CSession::CreateHeld() {
  for (int attempt = 0;; ++attempt) {
    const int fd = open(GetPath(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(createMode & 0777));
    if (fd < 0 && errno == EEXIST && attempt == 0) {
      Delete();  // as CreateReplacing replaces a journal left with this name
      continue;
    }
    if (fd < 0) return TranslateWindowsFsError(errno, GetPath());
    // Locked as Open locks a file opened for writing; no other holder can have the new file.
    if (const int error = TryLockWholeFile(fd, F_WRLCK); error != 0 && error != EINVAL) {
      close(fd);
      unlink(GetPath());
      return TranslateWindowsFsError(error, GetPath());
    }
    handle = fd;
    writable = true;
    return noErr;
  }
}

bool CSession::RemoveWhileHeld() {
  if (!gFastPaths.journalMadeAtOnce || !IsOpen()) return false;
  AwaitSyncBeside();
  WritePending();
  // The lock held keeps every other holder out, so nothing can have the file open for
  // writing: the name goes at once, and the descriptor is closed on the release thread, as
  // Delete's probe is, where the file's last reference frees it.
  if (unlink(GetPath()) != 0) return false;
  pending.Clear();
  pendingWritten = 0;
  const int fd = handle;
  handle = INVALID_HANDLE_VALUE;
  writable = false;
  ReleaseDeletedFile(fd);
  return true;
}

void CSession::EndSession() {
  journalMissing = 0;
  if (!recording) {
    if (gRecordJournal == this) gRecordJournal = nullptr;
    return;
  }
  if (fileToMake) {
    Close();  // never needed: no file to end or remove, the kept bytes dropped
  } else {
    JournalRecord end;
    end.opcode = dbop_endSession;
    end.version = kJournalVersion;
    AppendRecord(end);
    if (!RemoveWhileHeld()) Delete();
  }
  recording = 0;
  if (gRecordJournal == this) gRecordJournal = nullptr;
}

void CSession::CheckpointForMissingJournal() {
  if (sSavesUnderWay > 0) return;
  OSErr error = checkpoint ? checkpoint() : OSErr(noErr);
  if (recording) return;
  if (error == noErr) error = failure != noErr ? failure : OSErr(ioErr);
  RefuseUnlessSaving(error, true);
}

void CSession::JournalBeforeChange() {
  if (gSession == this && !recording && journalMissing) CheckpointForMissingJournal();
}

// ---- Transactions ----

std::int32_t CSession::SessionBeginTransaction(DbTransactionKind kind) {
  if (!IsLocalDocument()) return ServerTransactions().BeginTransaction(kind);
  if (!gSession) return -1;
  return gSession->Int_SessionBeginTransaction(kind);
}

void CSession::SessionEndTransaction(std::int32_t reference) {
  if (!IsLocalDocument()) return ServerTransactions().EndTransaction(reference);
  if (!gSession) {
    if (reference != -1) BV_FAIL("bad transref");
    return;
  }
  gSession->Int_SessionEndTransaction(reference);
}

std::int32_t CSession::Int_SessionBeginTransaction(DbTransactionKind kind) {
  std::int32_t reference = 0;
  std::uint32_t time = 0;
  // Nested in an open transaction, a begin is numbered, stacked and marked, nothing more.
  if (NestFast(kind, &reference, &time)) {
    depth += 1;
    PutMark(dbop_startTransaction, kind, reference, time);
    return reference;
  }
  // The open's unsynced start is made durable before the first change, or (the fast path)
  // with it: that change's end syncs the start and its records at once, then the folder.
  // A crash before that sync leaves the start whole, cut, lost or zeros, with no ended
  // transaction after it, all of which a restore drops as nothing to restore.
  // So is one whose file could not be made at an earlier need (a reader's, or a change's end
  // with no checkpoint to take it): it goes where a failed sync of the start goes.
  if (recording && startToSync && depth == 0 && sRepeatableWork == 0 &&
      (!gFastPaths.journalStartWithChange || (fileToMake && writeFailed))) {
    SyncJournalStart();
  }
  // Not recording, no transaction is counted: every begin is an outermost one.
  if (!recording && journalMissing) CheckpointForMissingJournal();
  if (!recording) return 1;
  if (depth == kMaxTransactionDepth) BV_FAIL("too many open trans");
  // Nothing more is done on a journal that lacks work already done: it is made whole first.
  if (depth == 0 && writeFailed) {
    const OSErr error = Reestablish();
    if (error != noErr) RefuseUnlessSaving(error);
  }
  if (depth == 0) {
    outermostStartTime = sSessionClock();
    outermostHasOperation = false;
  }
  reference = Push(kind);
  depth += 1;
  unitTime = AppendMark(dbop_startTransaction, kind, reference, outermostStartTime);
  return reference;
}

void CSession::Int_SessionEndTransaction(std::int32_t reference) {
  if (!recording) return;
  if (depth == 0 || transactionIds[depth - 1] != reference) {
    LogTransactionStack();
    BV_FAIL("trans_mismatch");
  }
  // Nested in another, an end is only its mark, carrying its unit's reading.
  if (depth > 1 && gFastPaths.storage) {
    depth -= 1;
    PutMark(dbop_endTransaction, 0, reference, unitTime);
    return;
  }
  // A key batch's pending entries reach the index before the outermost end reaches the
  // journal: a duplicate primary key among them fails the transaction, as at its write.
  if (depth == 1) FlushPendingKeys();
  std::uint32_t now = 0;
  if (depth == 1) {
    now = sSessionClock();
    const std::int64_t seconds = std::int64_t(now) - std::int64_t(outermostStartTime);
    if (seconds > 1) {
      LogMessage("[INFO] Database transaction %s took %d seconds", DescribeTransactionStack().c_str(), int(seconds));
    }
  }
  depth -= 1;

  AppendMark(dbop_endTransaction, 0, reference, now);
  if (depth > 0) return;
  // The durability point: everything the outermost transaction wrote reaches the disk.
  // A failed flush is left for the next one to retry. The document's opening with nothing
  // in it, as the journal's first entry, is written (above) but not synced: whether a crash
  // keeps it, cuts it or loses it, the next open finds nothing to restore all the same (a
  // journal of that opening alone is dropped as trivial, and a replay of it replays
  // nothing, as the replay of an empty journal does); the next sync makes it durable.
  const bool trivialOpening =
      outermostEntries == 0 && !outermostHasOperation && transactionKinds[0] == kTransOpenDocument;
  outermostEntries += 1;
  if (trivialOpening || sRepeatableWork > 0) return;
  const bool startWithThisChange = startToSync;
  const OSErr error = Flush();
  if (error == noErr) return;
  // The journal's start, synced with this first change, could not be: as with a start that
  // fails before the change (SyncJournalStart), the journal goes and the session waits for
  // one, and the checkpoint saves the document, this time with the change, so that nothing
  // reported done is lost; the next change is refused while no journal can be made.
  if (startWithThisChange && checkpoint && sSavesUnderWay == 0) {
    DiscardJournalFile();
    recording = 0;
    WaitForJournal(error);
    if (checkpoint() == noErr) return;
  }
  RefuseUnlessSaving(error);
}

std::int32_t CSession::Push(DbTransactionKind kind) {
  const std::int32_t reference = nextTransactionId++;
  transactionKinds[depth] = kind;
  transactionIds[depth] = reference;
  return reference;
}

bool CSession::NestFast(DbTransactionKind kind, std::int32_t* reference, std::uint32_t* time) {
  if (!gFastPaths.storage || !recording || depth == 0 || depth == kMaxTransactionDepth) return false;
  // A transaction directly inside the outermost is a unit of work: it reads the clock, its
  // records go together into one kept piece where they fit, and all it holds carries that
  // reading.
  if (depth == 1) {
    unitTime = sSessionClock();
    pending.PieceFor(kUnitJournalBytes);
  }
  *time = unitTime;
  *reference = Push(kind);
  return true;
}

void CSession::RefuseUnlessSaving(OSErr error, bool missing) const {
  if (sSavesUnderWay > 0) return;
  char message[200];
  my_snprintf(message, sizeof message,
              missing ? "Error (%d) creating the session file: the change is not made, as a crash would lose it. No "
                        "change is accepted until the session file can be created."
                      : "Error (%d) writing to session file: this change may be lost in a crash, and no further "
                        "change is accepted until the session file can be written again.",
              int(error));
  throw SessionJournalFailure(error, message);
}

StRepeatableWork::StRepeatableWork() { ++sRepeatableWork; }
StRepeatableWork::~StRepeatableWork() {
  // The open's records kept while it went on reach the file in one write (KeepsOpening).
  if (--sRepeatableWork == 0 && gSession && gSession->recording && gSession->IsOpen() && gSession->depth == 0) {
    gSession->WriteWhenDue();
  }
}

StSavingDocument::StSavingDocument() { ++sSavesUnderWay; }
StSavingDocument::~StSavingDocument() { --sSavesUnderWay; }

std::string CSession::DescribeTransactionStack() const {
  std::string text;
  for (int i = 0; i < depth; ++i) {
    const char* name = TransactionKindName(transactionKinds[i]);
    if (!name) continue;
    if (!text.empty()) text += " \u2192 ";
    text += name;
  }
  return text;
}

void CSession::LogTransactionStack() const {
  for (int i = depth - 1; i >= 0; --i) {
    if (const char* name = TransactionKindName(transactionKinds[i])) {
      LogMessage("Transaction stack [%d] = %s", i, name);
    } else {
      LogMessage("Transaction stack [%d] = %d", i, int(transactionKinds[i]));
    }
  }
}

StSessionTransaction::StSessionTransaction(DbTransactionKind kind)
    : mReference(CSession::SessionBeginTransaction(kind)), mUncaught(std::uncaught_exceptions()) {}

StSessionTransaction::~StSessionTransaction() noexcept(false) {
  if (mReference == 0) BV_FAIL("double destruct");
  const std::int32_t reference = mReference;
  mReference = 0;
  if (std::uncaught_exceptions() == mUncaught) {
    CSession::SessionEndTransaction(reference);
    return;
  }
  // Leaving through another exception: that one is the failure the caller sees.
  try {
    CSession::SessionEndTransaction(reference);
  } catch (const std::exception& failure) {
    LogMessage("[ERROR] a database transaction ended by a failure could not be ended: %s", failure.what());
  }
}

// ---- Records ----

namespace {
// Kept-back records are written once this many bytes have gathered.
constexpr std::size_t kPendingJournalBytes = 256 * 1024;

// A record image as given (no bytes for a null one).
std::span<const unsigned char> ImageBytes(const void* data, std::uint32_t size) {
  if (!data) return {};
  return {static_cast<const unsigned char*>(data), size};
}
}  // namespace

OSErr CSession::AppendRecord(JournalRecord& record) { return AppendRecord(record, record.data); }

OSErr CSession::AppendRecord(JournalRecord& record, std::span<const unsigned char> data) {
  if (IsJournalOperation(record.opcode)) {
    if (depth > 0) {
      outermostHasOperation = true;
    } else {
      outermostEntries += 1;
    }
  }
  EncodeNext(record, data);
  return WriteWhenDue();
}

void CSession::EncodeNext(JournalRecord& record, std::span<const unsigned char> data) {
  record.opNumber = nextOpNumber++;
  record.time = sSessionClock();
  EncodeJournalRecord(record, data, pending.PieceFor(data.size() + kJournalMostBesideData));
}

std::uint32_t CSession::AppendMark(std::uint16_t opcode, std::int16_t kind, std::int32_t reference,
                                 std::uint32_t time) {
  if (gFastPaths.storage) {
    PutMark(opcode, kind, reference, time);
    return time;
  }
  JournalRecord mark;
  mark.opcode = opcode;
  mark.kind = kind;
  mark.reference = reference;
  AppendRecord(mark);
  return mark.time;
}

void CSession::PutMark(std::uint16_t opcode, std::int16_t kind, std::int32_t reference, std::uint32_t time) {
  // A mark is no operation on the document: only numbered, stamped and laid out.
  EncodeTransactionMark(opcode, nextOpNumber++, time, kind, reference, pending.PieceFor(kTransactionMarkBytes));
  WriteWhenDue();
}

bool CSession::KeepsOpening() const {
  return gFastPaths.journalMadeAtOnce && sRepeatableWork > 0 && startToSync && !writeFailed &&
         pending.Size() - pendingWritten < kPendingJournalBytes;
}

OSErr CSession::WriteWhenDue() {
  if (depth == 0 && (KeepsOpening() || KeepsUntilMade())) return noErr;
  if (depth > 0 && pending.Size() - pendingWritten < kPendingJournalBytes) return noErr;
  // A long transaction's written bytes are made durable on the way, so that they need not
  // be kept: a crash still rolls the unfinished transaction back, and a failed sync breaks
  // the session as a failed write does. Synced before the next run is written, their
  // writeback has had that run's time. Repeatable work is not synced before its end.
  if (depth > 0 && gPathSettings.earlyWriteback && sRepeatableWork == 0 && !writeFailed && pendingWritten >= sJournalSyncBytes) {
    if (const OSErr error = gFastPaths.journalSyncsBeside ? SyncBeside() : SyncWritten()) return error;
  }
  return WritePending();
}

bool CSession::KeepsUntilMade() const { return fileToMake && pending.Size() < kPendingJournalBytes; }

OSErr CSession::WritePending() {
  if (writeFailed) return failure;
  // The journal's first need: its file is made, and everything kept since the start goes
  // into it. A failure breaks the session as a failed write does, the bytes still kept, but
  // is alert 141's (the journal cannot be made), not a failed write's.
  if (fileToMake) {
    if (const OSErr error = MakeFile()) {
      writeFailed = 1;
      failure = error;
      return error;
    }
    fileToMake = false;
  }
  if (pendingWritten == pending.Size()) return noErr;
  // Right after the bytes written before, even after a reader moved the mark: written there
  // (the mark left alone), or with the mark moved there first.
  const std::size_t from = pendingWritten;
  const bool atPlace = gFastPaths.journalMadeAtOnce;
  OSErr error = atPlace ? noErr : CXDataFile::SetMark(std::int64_t(syncedLength + from), kMarkFromStart);
  while (error == noErr && pendingWritten < pending.Size()) {
    const std::span<const unsigned char> run = pending.RunAt(pendingWritten, kPendingJournalBytes);
    error = atPlace ? WriteSomeAt(syncedLength + pendingWritten, run.data(), std::uint32_t(run.size()))
                    : WriteSome(run.data(), std::uint32_t(run.size()));
    if (error == noErr) pendingWritten += run.size();
  }
  if (error != noErr) return Broken(error);
  // Written at a transaction's edge, the bytes are synced at once (an end) or never need the
  // device (the start record and the opening, gone with the journal of a session that
  // changes nothing, or synced with the first change): only a long transaction's runs gain
  // from a writeback started as they are written.
  if (depth > 0 || !gFastPaths.journalEdgesUnhinted) StartWriteback(GetHandle(), syncedLength + from, pendingWritten - from);
  return noErr;
}

OSErr CSession::Broken(OSErr error) {
  writeFailed = 1;
  failure = error;
  if (!alerted) {
    alerted = true;
    char message[100];
    my_snprintf(message, sizeof message, "Error (%d) writing to session file.", int(error));
    sDeferredAlert(message,
                   "Changes cannot be recorded in the session file until it can be written again. Free some disk "
                   "space, or close the document to save your work.");
  }
  return error;
}

OSErr CSession::Reestablish() {
  AwaitSyncBeside();
  if (!IsOpen() && !fileToMake) return failure;
  writeFailed = 0;
  pendingWritten = 0;
  // Whatever a failed write left after the last good sync goes: the kept bytes replace it
  // (a file whose making failed is made by the flush).
  if (IsOpen() && ftruncate(GetHandle(), off_t(syncedLength)) != 0) {
    return Broken(TranslateWindowsFsError(errno, GetPath()));
  }
  const OSErr error = Flush();
  if (error == noErr) LogMessage("[INFO] the session file is written again");
  return error;
}

void CSession::FlushOutsideTransactions() {
  if (depth > 0) return;
  const OSErr error = Flush();
  if (error != noErr) RefuseUnlessSaving(error);
}

void CSession::JournalRecordImage(std::uint16_t opcode, const void* data, std::uint32_t size, std::int16_t table,
                                  std::int32_t slot, std::int32_t sequence) {
  if (!recording) return;
  if (size % 2 != 0) BV_FAIL("");
  JournalRecord record;
  record.opcode = opcode;
  record.table = table;
  record.slot = slot;
  record.sequenceNumber = sequence;
  // Encoded from the caller's bytes: the image is copied once, into the kept bytes.
  AppendRecord(record, ImageBytes(data, size));
  FlushOutsideTransactions();
}

bool CSession::JournalInnerChange(DbTransactionKind kind, std::uint16_t opcode, const void* data, std::uint32_t size,
                                  std::int16_t table, std::uint32_t slot, std::uint32_t sequence) {
  // Inside an open transaction an inner one's begin and end do nothing but write their
  // records (no sync, no re-establishing, no clock of the outermost): the three records are
  // laid out at once. Anything else (a failure report among them) takes the general path.
  if (size % 2 != 0 || size > kMaxJournalDataBytes || !IsLocalDocument()) return false;
  std::int32_t reference = 0;
  std::uint32_t time = 0;
  if (!NestFast(kind, &reference, &time)) return false;
  // Below a unit the record takes a reading of its own, close to its stamp's: a restore
  // stamps the record it adds with it.
  if (depth > 1) time = sSessionClock();
  outermostHasOperation = true;
  JournalChange change;
  change.opcode = opcode;
  change.kind = kind;
  change.reference = reference;
  change.table = table;
  change.slot = std::int32_t(slot);
  change.sequenceNumber = std::int32_t(sequence);
  // Numbered in turn as EncodeNext would, and appended into one piece.
  const std::int32_t opNumber = nextOpNumber;
  nextOpNumber += 3;
  const std::span<const unsigned char> image = ImageBytes(data, size);
  EncodeJournalChange(change, opNumber, time, image, pending.PieceFor(image.size() + 3 * kJournalMostBesideData));
  WriteWhenDue();
  return true;
}

void CSession::SessionAddRecord(const void* data, std::uint32_t size, std::int16_t table, std::int32_t slot,
                                std::int32_t sequence) {
  JournalRecordImage(dbop_addRecord, data, size, table, slot, sequence);
}

void CSession::SessionModifyRecord(const void* data, std::uint32_t size, std::int16_t table, std::int32_t slot,
                                   std::int32_t sequence) {
  JournalRecordImage(dbop_modifyRecord, data, size, table, slot, sequence);
}

void CSession::SessionDeleteRecord(std::int16_t table, std::int32_t slot, std::int32_t sequence) {
  JournalRecordImage(dbop_deleteRecord, nullptr, 0, table, slot, sequence);
}

void CSession::JournalAddRecord(const void* record, std::uint32_t length, std::int16_t table,
                                std::uint32_t recordAddress, std::uint32_t sequenceNumber) {
  if (gSession != this) return;
  if (JournalInnerChange(kTransAddRecord, dbop_addRecord, record, length, table, recordAddress, sequenceNumber)) return;
  StSessionTransaction transaction(kTransAddRecord);
  SessionAddRecord(record, length, table, std::int32_t(recordAddress), std::int32_t(sequenceNumber));
}

void CSession::JournalModifyRecord(const void* record, std::uint32_t length, std::int16_t table,
                                   std::uint32_t recordAddress, std::uint32_t sequenceNumber) {
  if (gSession != this) return;
  if (JournalInnerChange(kTransModifyRecord, dbop_modifyRecord, record, length, table, recordAddress, sequenceNumber))
    return;
  StSessionTransaction transaction(kTransModifyRecord);
  SessionModifyRecord(record, length, table, std::int32_t(recordAddress), std::int32_t(sequenceNumber));
}

void CSession::JournalDeleteRecord(std::int16_t table, std::uint32_t recordAddress, std::uint32_t sequenceNumber) {
  if (gSession != this) return;
  if (JournalInnerChange(kTransDeleteRecords, dbop_deleteRecord, nullptr, 0, table, recordAddress, sequenceNumber))
    return;
  StSessionTransaction transaction(kTransDeleteRecords);
  SessionDeleteRecord(table, std::int32_t(recordAddress), std::int32_t(sequenceNumber));
}

// ---- Global areas ----

void CSession::RegisterGlobalArea(std::int16_t size, const void* address, const char* name) {
  if (areaCount == kMaxGlobalAreas) BV_FAIL("");
  if (size < 0 || std::size_t(size) + 1 > kMaxJournalDataBytes || (size > 0 && !address)) BV_FAIL("bad global area");
  areas[areaCount] = address;
  areaBytes[areaCount] = size;
  areaSizes[areaCount] = std::int16_t((size + 1) & ~1);
  areaNames[areaCount] = name ? name : "";
  areaCount += 1;
}

void CSession::SessionModifyGlobals(std::int16_t area) {
  if (!recording) return;
  if (area == 0) {
    for (std::int16_t piece = 3; piece <= 8; ++piece) SessionModifyGlobals(piece);
    return;
  }
  if (area < 0 || area >= areaCount) BV_FAIL("bad global area");
  JournalRecord record;
  record.opcode = dbop_modifyGlobals;
  record.area = area;
  // The stored size is even; an odd area is padded with a zero instead of reading past it.
  record.data.assign(std::size_t(areaSizes[area]), 0);
  if (areaBytes[area] > 0) std::memcpy(record.data.data(), areas[area], std::size_t(areaBytes[area]));
  AppendRecord(record);
}

void WriteGlobalArea(std::int16_t area) {
  StSessionTransaction transaction(kTransChangePreferences);
  if (!IsLocalDocument()) {
    ServerTransactions().WriteGlobalArea(area);
  } else if (gSession) {
    gSession->SessionModifyGlobals(area);
  }
}

// ---- File ----

OSErr CSession::Flush() {
  if (!IsOpen() && !fileToMake) return noErr;
  AwaitSyncBeside();
  if (writeFailed) return Reestablish();
  const OSErr error = WritePending();
  return error != noErr ? error : SyncWritten();
}

OSErr CSession::SyncWritten() {
  if (sJournalSync(GetHandle()) != 0) return Broken(TranslateWindowsFsError(errno, GetPath()));
  // A new journal's name once its bytes are durable: both before the sync returns.
  if (startToSync) {
    SyncFolderOf(GetPath());
    startToSync = false;
  }
  // Durable: the bytes written need not be kept any longer.
  syncedLength += pendingWritten;
  pending.DropFront(pendingWritten);
  pendingWritten = 0;
  return noErr;
}

// The outcome of a sync on the way: the seam's answer and its errno, from the release thread.
struct SSyncBeside {
  std::future<std::pair<int, int>> outcome;
};

OSErr CSession::SyncBeside() {
  // The sync before has the time the next sync's bytes take to gather: only then is it
  // waited for (a few mebibytes kept twice over at most).
  if (syncBeside && pendingWritten - besideBytes < sJournalSyncBytes) return noErr;
  if (const OSErr error = AwaitSyncBeside()) return error;
  if (pendingWritten < sJournalSyncBytes) return noErr;
  // The bytes written so far are what this sync makes durable; those written after it
  // starts wait for the next.
  auto done = std::make_shared<std::promise<std::pair<int, int>>>();
  syncBeside = std::make_shared<SSyncBeside>();
  syncBeside->outcome = done->get_future();
  besideBytes = pendingWritten;
  ReleaseLater([done, sync = sJournalSync, fd = GetHandle()] {
    const int result = sync(fd);
    done->set_value({result, result != 0 ? errno : 0});
  });
  return noErr;
}

OSErr CSession::AwaitSyncBeside() {
  if (!syncBeside) return noErr;
  const auto [result, error] = syncBeside->outcome.get();
  const std::size_t bytes = besideBytes;
  syncBeside.reset();
  besideBytes = 0;
  if (result != 0) return Broken(TranslateWindowsFsError(error, GetPath()));
  if (startToSync) {
    SyncFolderOf(GetPath());
    startToSync = false;
  }
  // A failed write since the sync began leaves the file to be written again from its
  // synced length on, these bytes among those it keeps.
  if (writeFailed) return noErr;
  syncedLength += bytes;
  pending.DropFront(bytes);
  pendingWritten -= bytes;
  return noErr;
}

OSErr CSession::SetMark(std::int64_t offset, std::int16_t mode) {
  WritePendingKeepingMark();  // a move from the mark starts where the reader left it
  return CXDataFile::SetMark(offset, mode);
}

void CSession::WritePendingKeepingMark() {
  if (pendingWritten == pending.Size() || writeFailed || (!IsOpen() && !fileToMake)) return;
  if (gFastPaths.journalMadeAtOnce) {
    WritePending();  // written at its place: the mark stays
    return;
  }
  // A file made by this write has its mark at its start, as a new file has.
  std::uint64_t mark = 0;
  const bool marked = !IsOpen() || GetMark64(&mark) == noErr;
  WritePending();
  if (marked) CXDataFile::SetMark(std::int64_t(mark), kMarkFromStart);
}

OSErr CSession::GetLength64(std::uint64_t* length) {
  WritePendingKeepingMark();
  return CXDataFile::GetLength64(length);
}

OSErr CSession::GetEOF(std::uint32_t* length) {
  WritePendingKeepingMark();
  return CXDataFile::GetEOF(length);
}

OSErr CSession::Close() {
  AwaitSyncBeside();
  if (IsOpen()) WritePending();
  // A file not made yet is not made now: its bytes were never promised. The making itself
  // closes nothing of the session's (a file left with the journal's name is replaced
  // through Delete): what is kept is what the file is made for.
  if (making) return CXDataFile::Close();
  fileToMake = false;
  pending.Clear();
  pendingWritten = 0;
  return CXDataFile::Close();
}

OSErr CSession::ReadSome(void* buffer, std::uint32_t count) {
  WritePendingKeepingMark();
  const OSErr error = CXDataFile::ReadSome(buffer, count);
  if (error != noErr) std::memset(buffer, 0, count);
  return error;
}

OSErr CSession::WriteSome(const void* bytes, std::uint32_t count) {
  const OSErr error = CXDataFile::WriteSome(bytes, count);
  return error == noErr ? noErr : Broken(error);
}
