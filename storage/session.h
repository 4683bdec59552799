// CSession: the journal of the open local document's database transactions. Every change
// runs between SessionBeginTransaction and SessionEndTransaction (usually through the
// StSessionTransaction guard), nested at most 20 deep; the record files report each added,
// modified and deleted record through MRecordJournal, and the journal file is forced to
// disk at the end of each outermost transaction, so a crash can be replayed up to there.
// The record formats are in session_records.h; a server document has no journal and its
// transactions go to the server through MServerTransactions.
//
// Durability contract. An outermost transaction whose end returns has its journal records
// on disk: nothing is reported done that a crash could lose. When a journal write or sync
// fails, the end of the outermost transaction throws SessionJournalFailure(error), and the
// session is broken (writeFailed): the bytes journalled since the last good sync are kept
// in memory, so the journal can still be made to match the document. While it is broken,
// every outermost transaction first re-establishes the journal (cuts the file back to its
// last synced length, writes the kept bytes again and syncs); when that fails too, the
// begin throws SessionJournalFailure(error) and nothing is changed. A save under way
// (StSavingDocument) is the exception: the document itself is about to hold every change,
// so its own transactions go on whatever the journal does. A new session (StartSession)
// starts whole. A long transaction's journal is also synced on the way (early_writeback.h;
// on the release thread while the work goes on, BV_JOURNAL_SYNCS_BESIDE): that makes durable
// no more than a crash could leave of it anyway, an unfinished transaction the restore rolls
// back, and lets the kept bytes before it go.
//
// The journal's file is made at its first need (BV_JOURNAL_MADE_AT_FIRST_NEED; without it,
// by StartSession): its first sync (in practice the end of the first outermost transaction
// with a change), the first reader or move of the mark, or its kept bytes passing the
// bound at which they are written anyway. Until then the start record and all after it are
// kept in memory, where unsynced they promise nothing a crash could not take, so a session
// that changes nothing makes no file and removes none. A crash before the first change
// leaves no journal, which restores nothing, as a journal of the opening alone would not.
//
// A journal that cannot be made at all (StartSession fails: alert 141) leaves the session
// waiting for one (journalMissing). Made at its first need, the journal's folder is probed
// at the start instead, so that the common failures still meet it there; a making that
// fails later (a full disk, a race) goes where a failed sync of the start goes: the first
// change's end discards the journal and waits for one (alert 141), the checkpoint saving
// the document with that change. The work done so far is then in the working copy only,
// so a journal made later would replay over a document that lacks it: the session's
// checkpoint (given by the document layer) first saves the document as it stands, and the
// journal is started anew over that. An outermost transaction begun while the journal is
// missing runs the checkpoint first and is refused (SessionJournalFailure) when it fails, and
// so is a record change begun with no transaction open (asked before the record file
// changes anything). A save under way goes on, as with a broken journal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundation/exceptions.h"
#include "foundation/types.h"
#include "storage/kept_journal_bytes.h"
#include "storage/record_file_journal.h"
#include "storage/transaction_kinds.h"
#include "storage/x_data_file.h"

class CFileSys;
struct JournalRecord;
struct SSyncBeside;

// The failure an outermost transaction begins or ends with when the journal cannot hold it
// (see the durability contract in CSession). The document is whole at a transaction's
// edge: the command that meets it has failed, and later commands may run (they are refused
// the same way until the journal can be written).
class SessionJournalFailure : public Exception {
 public:
  using Exception::Exception;
};

// Nesting limit of database transactions.
constexpr int kMaxTransactionDepth = 20;
// Registered document-global areas at most.
constexpr int kMaxGlobalAreas = 9;
// The journal's file type.
constexpr FourCharCode kSessionFileType = MakeFourCharCode("SESS");
// Alert number of a journal that could not be made.
constexpr int kSessionFileAlert = 141;

// The transactions of a server document: requests 60 (begin, with the busy wait), 61
// (end) and 69 (a changed global area) with the client's nesting count. The server client
// installs the real one; until then the null implementation makes a server document
// behave as one without a session (begin -1, end accepts -1, globals nothing).
class MServerTransactions {
 public:
  virtual ~MServerTransactions() = default;
  virtual std::int32_t BeginTransaction(DbTransactionKind kind) = 0;
  virtual void EndTransaction(std::int32_t reference) = 0;
  virtual void WriteGlobalArea(std::int16_t area) = 0;
};
// A local document: a file system exists, or the program is no server client (a server
// document's transactions go to the server instead of the journal).
bool IsLocalDocument();
// The installed implementation (never null; SetServerTransactions(nullptr) restores the
// null one).
MServerTransactions& ServerTransactions();
void SetServerTransactions(MServerTransactions* server);

// Seams of the journal: the data sync of the journal's descriptor (fdatasync) and the
// clock of the slow-transaction report (DateTimeNow). Tests count or fake them; null
// restores the default.
using JournalSyncProc = int (*)(int fd);
using SessionClockProc = std::uint32_t (*)();
void SetJournalSync(JournalSyncProc sync);
// The kept bytes at which a transaction's written journal is synced before its end (under
// BV_EARLY_WRITEBACK; tests make it small). 0 restores the default.
void SetJournalSyncBytes(std::size_t bytes);
void SetSessionClock(SessionClockProc clock);

// Posts the two texts of a failed journal write as a deferred alert for the main loop.
// Until the alert chores exist the default shows it at once through DoAlert (headless: it
// is logged). Null restores the default.
using DeferredAlertProc = void (*)(const std::string& message, const std::string& detail);
void SetDeferredAlertPoster(DeferredAlertProc poster);

// Makes the open document durable as it stands and starts its journal anew over it (see
// the durability contract): noErr once saved, else the error.
using JournalCheckpointProc = OSErr (*)();

// The journal of one open local document. Owns its file; the file system and the global
// areas are the document's. Main thread only (the thread that owns the document).
class CSession : public CXDataFile, public MRecordJournal {
 public:
  // A session of the file system (null for an object that only reads a journal).
  explicit CSession(CFileSys* fileSystem = nullptr);
  // Closes the journal without ending the session (the journal stays for a replay: only
  // EndSession deletes it) and releases the object; clears gSession and gRecordJournal
  // when they name it.
  void Dispose() override;
  // A session owns its journal and is never copied: a failure report.
  CObject* Clone() override;
  ~CSession() override;

  // Starts a new journal beside the document (DocumentFileSpec), named "%#s %x.sess" from
  // the document's name without extension and sessionReference. With
  // gFastPaths.journalMadeAtFirstNeed its file is not made yet (see the durability
  // contract): its start record is kept, and the folder is only probed for write and search
  // rights; a session waiting for its journal makes the file at once. False, with nothing
  // recorded, when the file system is read-only; false when the journal cannot be made (or
  // its folder refuses): the session then waits for its journal (journalMissing), after
  // alert 141 at the first such failure.
  bool StartSession();
  // Writes the end-session record and deletes the journal; nothing when not recording. A
  // journal whose file was never made only drops its kept bytes. An ended session waits for
  // no journal.
  void EndSession();

  // Begins a transaction of kind: the reference to end it with. No session: -1; not
  // recording: 1; a server document: its server's reference. An outermost begin on a
  // broken session re-establishes the journal first, and one on a session waiting for its
  // journal runs the checkpoint first; each throws SessionJournalFailure when it cannot
  // (see the durability contract above).
  static std::int32_t SessionBeginTransaction(DbTransactionKind kind);
  // Ends the innermost transaction, which must carry reference (a failure report
  // otherwise); the end of an outermost one is synced, but for the document's opening with
  // nothing in it as the journal's first entry (see Int_SessionEndTransaction), and throws
  // SessionJournalFailure when the journal could not be written or synced. No session:
  // only -1 is accepted.
  static void SessionEndTransaction(std::int32_t reference);
  std::int32_t Int_SessionBeginTransaction(DbTransactionKind kind);
  void Int_SessionEndTransaction(std::int32_t reference);

  // Journal a record image of size bytes (even, else a failure report) of table at
  // record address slot; nothing when not recording; flushed when no transaction is open.
  void SessionAddRecord(const void* data, std::uint32_t size, std::int16_t table, std::int32_t slot,
                        std::int32_t sequence);
  void SessionModifyRecord(const void* data, std::uint32_t size, std::int16_t table, std::int32_t slot,
                           std::int32_t sequence);
  void SessionDeleteRecord(std::int16_t table, std::int32_t slot, std::int32_t sequence);

  // Registers the next document-global area (a tenth is a failure report). The area is
  // journalled from address over size bytes, padded with a zero to an even length. name
  // says what it holds (for logs and dumps).
  void RegisterGlobalArea(std::int16_t size, const void* address, const char* name = "");
  // Journals area's current bytes; area 0 journals areas 3-8, each as its own record.
  // Nothing when not recording.
  void SessionModifyGlobals(std::int16_t area);

  // Writes the records kept back and forces the journal to disk (fdatasync through the
  // seam); on a broken session, re-establishes the journal. 0 once everything journalled
  // is on disk, else the error (the session is then broken).
  OSErr Flush();
  // The journal's own read (a failed read clears the buffer) and write (the first failure
  // of a session is posted as a deferred alert, and the error returned).
  OSErr ReadSome(void* buffer, std::uint32_t count) override;
  OSErr WriteSome(const void* bytes, std::uint32_t count) override;
  // The records of an open transaction are kept back and written in one piece at its
  // outermost end (before the sync) or when enough have gathered: only whole outermost
  // transactions replay, so the journal says the same. Whatever looks at the file
  // (its length, the mark, a read, a close) first writes them, a reader making the file
  // when it is not made yet (a close does not: the kept bytes go with it); a broken session
  // leaves the file as it is.
  OSErr SetMark(std::int64_t offset, std::int16_t mode) override;
  OSErr GetLength64(std::uint64_t* length) override;
  OSErr GetEOF(std::uint32_t* length) override;
  OSErr Close() override;

  // The open transactions' names, outermost first, joined by " → " (unknown kinds left
  // out).
  std::string DescribeTransactionStack() const;
  // One line per open transaction, innermost first: "Transaction stack [%d] = %s".
  void LogTransactionStack() const;

  // The journal's file name for the document at documentPath and reference.
  static std::string JournalNameFor(const char* documentPath, std::uint32_t reference);

  // MRecordJournal: each change is its own inner transaction of kind 3, 4 or 5. Nothing
  // while journalling is suspended (gSession is not this session). Before a change, a
  // session waiting for its journal runs the checkpoint as an outermost begin does.
  void JournalBeforeChange() override;
  void JournalAddRecord(const void* record, std::uint32_t length, std::int16_t table, std::uint32_t recordAddress,
                        std::uint32_t sequenceNumber) override;
  void JournalModifyRecord(const void* record, std::uint32_t length, std::int16_t table,
                           std::uint32_t recordAddress, std::uint32_t sequenceNumber) override;
  void JournalDeleteRecord(std::int16_t table, std::uint32_t recordAddress, std::uint32_t sequenceNumber) override;

  // ---- State ----
  std::int32_t transactionIds[kMaxTransactionDepth] = {};
  std::int32_t transactionKinds[kMaxTransactionDepth] = {};
  std::int32_t nextTransactionId = 1;
  std::int32_t nextOpNumber = 0;
  CFileSys* fileSystem = nullptr;
  std::int16_t depth = 0;
  // Set when a journal write or sync failed and the journal has not been re-established
  // since: the file may lack, or hold only part of, the bytes kept in pending.
  std::uint8_t writeFailed = 0;
  // Set when StartSession could not make the journal, until a start makes it or the
  // session ends; failure then holds the error.
  std::uint8_t journalMissing = 0;
  // The document's checkpoint for a missing journal; null: none (the change is refused).
  JournalCheckpointProc checkpoint = nullptr;
  std::int16_t areaCount = 0;
  const void* areas[kMaxGlobalAreas] = {};
  std::int16_t areaSizes[kMaxGlobalAreas] = {};  // rounded up to even
  std::int16_t areaBytes[kMaxGlobalAreas] = {};  // as registered
  std::string areaNames[kMaxGlobalAreas];
  std::uint8_t recording = 0;
  std::uint8_t tolerant = 0;
  std::string dumpOutputPath;
  std::uint32_t outermostStartTime = 0;
  // The clock reading of the open unit of work: a transaction directly inside the outermost
  // reads it at its begin, and on the fast paths every record nested in it carries it (the
  // second the unit began), so an imported transaction reads the clock once.
  std::uint32_t unitTime = 0;
  // The outermost entries (transactions and operations outside any) journalled since the
  // start record, and whether the open outermost transaction has journalled an operation:
  // what decides whether its end needs a sync (Int_SessionEndTransaction).
  std::int32_t outermostEntries = 0;
  bool outermostHasOperation = false;
  // Given by the document's opener: the session reference number of the document globals
  // (saved with the document, new at each save).
  std::uint32_t sessionReference = 0;

 private:
  // Creates the journal (or, made at its first need, probes its folder) and writes its
  // start record: noErr (then recording), or the error with nothing left behind.
  OSErr MakeJournal();
  // The journal's file made at path and held open for reading and writing (CreateHeld, or
  // CreateReplacing and Open): 0 or the error, nothing left behind. The kept bytes stay.
  OSErr MakeFile();
  // Whether the folder of path takes a new file, as far as can be told before making one:
  // 0, or the error a create would meet (no rights, a read-only file system, no folder).
  OSErr ProbeFolder() const;
  // The journal made at path and held, in one open (gFastPaths.journalMadeAtOnce): open for
  // reading and writing and locked as Open leaves it, a file left with its name replaced
  // as CreateReplacing replaces it. 0 or the error (nothing left behind).
  OSErr CreateHeld();
  // The end of a journal held open (gFastPaths.journalMadeAtOnce): the kept bytes written,
  // its name removed while the lock still keeps every other holder out, then closed. False,
  // with nothing removed, where Delete must remove it (the switch off, the file not open, or
  // the removal refused).
  bool RemoveWhileHeld();
  // The journal could not be started (error): alert 141 the first time, and the session
  // waits for its journal.
  void WaitForJournal(OSErr error);
  // Removes the journal file and forgets its bytes.
  void DiscardJournalFile();
  // Syncs the open's journal start before the first change; when it cannot, the journal is
  // discarded and the session waits for one, as a journal not started at the open.
  void SyncJournalStart();
  // At an outermost begin of a session waiting for its journal (but during a save): runs
  // the checkpoint, and throws SessionJournalFailure when no journal was made by it.
  void CheckpointForMissingJournal();
  // Appends one record (op number and time filled in); the write's error, when it was
  // written at once (outside any transaction). data stands for the record's own data.
  OSErr AppendRecord(JournalRecord& record);
  OSErr AppendRecord(JournalRecord& record, std::span<const unsigned char> data);
  // Numbers, stamps and encodes record with data after the kept bytes.
  void EncodeNext(JournalRecord& record, std::span<const unsigned char> data);
  // Appends a start- or end-transaction record (kind: the start's) as AppendRecord does:
  // laid out straight from its fields with time as its stamp (PutMark), or with
  // BV_STORAGE_FAST_PATHS=0 through AppendRecord with the clock's reading. The stamp it
  // carries.
  std::uint32_t AppendMark(std::uint16_t opcode, std::int16_t kind, std::int32_t reference, std::uint32_t time);
  // Numbers a start- or end-transaction record, lays it out stamped time and keeps it.
  void PutMark(std::uint16_t opcode, std::int16_t kind, std::int32_t reference, std::uint32_t time);
  // Numbers a transaction of kind and puts it on the stack at depth (the caller counts it
  // in depth while it stays open): its reference.
  std::int32_t Push(DbTransactionKind kind);
  // The core a begin and an inner change share on the fast paths: inside an open
  // transaction, while recording and below the deepest nesting, a transaction of kind is
  // pushed, with *reference its number and *time the stamp its records carry (unitTime).
  // False, with nothing done, where the general path must take it (BV_STORAGE_FAST_PATHS=0
  // among them).
  bool NestFast(DbTransactionKind kind, std::int32_t* reference, std::uint32_t* time);
  // Writes the kept bytes outside any transaction, or once enough have gathered; inside a
  // transaction, syncs them once enough are kept (see early_writeback.h). The open's
  // journal, its start not yet synced, is kept whole while repeatable work goes on
  // (KeepsOpening), and written in one call at that work's end (StRepeatableWork), or
  // before it by whatever looks at the file or syncs it.
  OSErr WriteWhenDue();
  // Whether WriteWhenDue keeps the bytes of the open's repeatable work outside transactions
  // (gFastPaths.journalMadeAtOnce): a crash before they are written leaves a journal never
  // synced, as one before their sync may (nothing a crash could lose is in it).
  bool KeepsOpening() const;
  // Whether WriteWhenDue keeps the bytes outside transactions because the file is not made
  // yet: below the bound at which kept bytes are written anyway.
  bool KeepsUntilMade() const;
  friend class StRepeatableWork;
  // A record change of kind journalled as its own inner transaction of an open one, its
  // three records laid out at once and stamped as NestFast says (not with
  // BV_STORAGE_FAST_PATHS=0): false, with nothing done, where the general path must take it.
  bool JournalInnerChange(DbTransactionKind kind, std::uint16_t opcode, const void* data, std::uint32_t size,
                          std::int16_t table, std::uint32_t slot, std::uint32_t sequence);
  // Writes the kept bytes not written yet after those that are; the write's error. A broken
  // session writes nothing and answers its error. A file not made yet is made first (its
  // failure breaks the session with no alert of its own: it is alert 141's).
  OSErr WritePending();
  // As WritePending, for a reader: the mark stays where it was.
  void WritePendingKeepingMark();
  // Cuts the file back to syncedLength, writes every kept byte and syncs: the journal then
  // holds all that was journalled and the session is whole again. 0 or the error.
  OSErr Reestablish();
  // Syncs the journal: the kept bytes written are durable then and no longer kept. 0, or
  // the error (the session is then broken).
  OSErr SyncWritten();
  // A long transaction's sync on the way, on the release thread (BV_JOURNAL_SYNCS_BESIDE):
  // the sync started before is waited for first, and a new one started over the bytes
  // written when enough are kept. Its bytes stay kept until it is waited for. 0, or the
  // error of the sync before (the session is then broken).
  OSErr SyncBeside();
  // Waits for the sync on the way, if one runs: its bytes are durable then and no longer
  // kept. 0, or its error (the session is then broken). Whatever closes, cuts or syncs the
  // journal waits for it first.
  OSErr AwaitSyncBeside();
  // Marks the session broken by error (the deferred alert posted once) and returns error.
  OSErr Broken(OSErr error);
  // Throws SessionJournalFailure(error) for an outermost transaction the journal cannot
  // make durable, unless a save is under way; missing: the journal could not be made.
  void RefuseUnlessSaving(OSErr error, bool missing = false) const;
  void JournalRecordImage(std::uint16_t opcode, const void* data, std::uint32_t size, std::int16_t table,
                          std::int32_t slot, std::int32_t sequence);
  // Flushes when no transaction is open (throwing as an outermost end does).
  void FlushOutsideTransactions();

  // The journal's bytes since the last good sync: the file holds them from syncedLength on,
  // the first pendingWritten of them written already. Kept until a sync makes them durable,
  // so that a failed write or sync can be written again.
  CKeptJournalBytes pending;
  std::size_t pendingWritten = 0;
  std::uint64_t syncedLength = 0;
  OSErr failure = noErr;  // the error that broke the session
  bool alerted = false;   // the failure's deferred alert was posted this session
  // The open's journal: its name and start record are not yet on disk. The first outermost
  // begin that is not repeatable work syncs them (SyncJournalStart), or any sync before it.
  bool startToSync = false;
  // The journal's file is not made yet (gFastPaths.journalMadeAtFirstNeed): path is set and
  // every byte since the start record is kept; WritePending makes it at the first need.
  bool fileToMake = false;
  // Set while MakeFile runs: a close then (replacing a file left with the journal's name)
  // keeps what is kept.
  bool making = false;
  // The sync on the way running on the release thread (null: none), over the first
  // besideBytes of the kept bytes.
  std::shared_ptr<SSyncBeside> syncBeside;
  std::size_t besideBytes = 0;
};

// While one lives, outermost transactions end without a sync: their work is done again
// should a crash lose it. The open's own work is such (the open changed only its working
// copy, so a crash before the next sync finds the document as it was and the next open
// does that work again, with whatever whole transactions of it reached the journal), and
// so is the moving on at the close of notices the open posted. The first sync after them
// (a change made, or the save's) makes them durable with everything after them.
// Process-wide; they nest.
class StRepeatableWork {
 public:
  StRepeatableWork();
  ~StRepeatableWork();
  StRepeatableWork(const StRepeatableWork&) = delete;
  StRepeatableWork& operator=(const StRepeatableWork&) = delete;
};

// While one lives, a save of the document is under way: the document is about to hold
// every change itself, so a broken journal refuses none of the save's own transactions.
// Process-wide (the document the save closes may take its session with it); they nest.
class StSavingDocument {
 public:
  StSavingDocument();
  ~StSavingDocument();
  StSavingDocument(const StSavingDocument&) = delete;
  StSavingDocument& operator=(const StSavingDocument&) = delete;
};

// The session of the open local document; null when none (or while journalling is
// suspended: clearing it and restoring it afterwards).
extern CSession* gSession;
// The document lifecycle installs the open document's session (null: none).
void SetDocumentSession(CSession* session);

// Sets the whole session aside for its scope, its journal with it, and puts both back
// however the scope ends: neither a record written meanwhile nor a change of the globals
// or periods reaches the open document's journal (a replay, a copy's clone). Main thread.
class StSessionSetAside {
 public:
  StSessionSetAside() : mSession(gSession) { gSession = nullptr; }
  ~StSessionSetAside() { gSession = mSession; }
  StSessionSetAside(const StSessionSetAside&) = delete;
  StSessionSetAside& operator=(const StSessionSetAside&) = delete;

 private:
  StRecordJournalSetAside mJournal;
  CSession* mSession;
};

// Holds one transaction for its scope: begun with the kind when made, ended when it goes
// (the reference then set to 0; a guard found already at 0 is a "double destruct"). An
// end that throws passes the exception on, but while another exception is already leaving
// the scope: that one goes on and the end's failure is logged.
class StSessionTransaction {
 public:
  explicit StSessionTransaction(DbTransactionKind kind);
  ~StSessionTransaction() noexcept(false);
  StSessionTransaction(const StSessionTransaction&) = delete;
  StSessionTransaction& operator=(const StSessionTransaction&) = delete;

  std::int32_t Reference() const { return mReference; }

 private:
  std::int32_t mReference;
  int mUncaught;  // exceptions in flight when the guard was made
};

// Makes a change to the document globals durable as its own transaction of kind 29:
// journals area locally, or tells the server (request 69). 0 after changing document
// settings, 2 after changing the periods.
void WriteGlobalArea(std::int16_t area);
