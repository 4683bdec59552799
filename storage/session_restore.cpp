// Session restore: the listing and the replay of a crashed session's journal, and the two
// restore entries that the opening of a local document calls.
#include "storage/session_restore.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "foundation/byte_order.h"
#include "foundation/log.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "platform/progress.h"
#include "platform/ui_port.h"
#include "storage/block_file.h"
#include "storage/file_spec.h"
#include "storage/file_system.h"
#include "storage/packed_record.h"
#include "storage/record_file.h"
#include "storage/record_file_journal.h"
#include "storage/session_dump.h"
#include "storage/session.h"
#include "storage/session_records.h"
#include "storage/special_folders.h"

namespace {

// Recovers the work in a journal by reading it twice with CJournalScanner. The first pass lists
// the finished outermost transactions and the operations outside any transaction; the second
// applies operations to the record files until it has completed as many units as were listed. Both
// passes read through the session object, so OpenJournal must have pointed it at the journal and
// opened it first. The two restore entries then choose whether the journal is deleted, kept or
// replayed. A failed replay goes through AbandonReplay, which closes the file system and deletes
// the working file unless its path is the document's own.
constexpr int kDamagedSessionAlert = 138;
constexpr int kOtherVersionAlert = 227;

// Names the kind of an operation that stands outside any transaction. The listing calls this only
// for journal operations, so the default case is modify-globals.
DbTransactionKind LoneKind(std::uint16_t opcode) {
  switch (opcode) {
    case dbop_addRecord: return kTransAddRecord;
    case dbop_modifyRecord: return kTransModifyRecord;
    case dbop_deleteRecord: return kTransDeleteRecords;
    default: return kTransChangePreferences;
  }
}

// The four arrays run in parallel and are kept at capacity entries, of which the first count are
// in use. They grow together by 1000: with 1000 entries stored, the next append resizes them to
// 2000.
void AppendEntry(SessionTransactionList& list, const JournalRecord& first, DbTransactionKind kind,
                 std::uint32_t users) {
  if (list.count == list.capacity) {
    list.capacity += 1000;
    list.kinds.resize(std::size_t(list.capacity));
    list.times.resize(std::size_t(list.capacity));
    list.opNumbers.resize(std::size_t(list.capacity));
    list.users.resize(std::size_t(list.capacity));
  }
  const auto at = std::size_t(list.count);
  list.kinds[at] = kind;
  list.times[at] = first.time;
  list.opNumbers[at] = first.opNumber;
  list.users[at] = users;
  list.count += 1;
}

// Applies one record operation to the file system; false when it does not land where the
// journal says.
class CReplayer {
 public:
  explicit CReplayer(CSession& session) : mSession(session), mFileSys(*session.fileSystem) {}

  bool Apply(const JournalRecord& record) {
    switch (record.opcode) {
      case dbop_addRecord: return Add(record);
      case dbop_modifyRecord: return Modify(record);
      case dbop_deleteRecord: return Remove(record);
      case dbop_modifyGlobals: return ModifyGlobals(record);
      default: return true;
    }
  }

 private:
  // The record data of the journalled image in mData (the image from offset 16).
  bool TakeImage(CLFile& file, const JournalRecord& record) {
    // RecordLength counts the record header, which the journalled data of a fixed-slot table
    // lacks, so the header is taken off before the sizes are compared.
    const std::size_t dataLength = std::size_t(file.RecordLength() - kRecordHeaderBytes);
    if (!file.IsPacked()) {
      // Fixed-slot images are the record data, padded to an even length.
      if (record.data.size() < dataLength || record.data.size() > dataLength + 1) return false;
      // Drops the padding byte. A table with 25 data bytes is journalled as 26, and only the first
      // 25 are kept.
      mData.assign(record.data.begin(), record.data.begin() + std::ptrdiff_t(dataLength));
      return true;
    }
    // Soundness is tested before the header is read or the record unpacked, since both work on
    // bytes straight from the journal. The sequence number stands in the packed header and in the
    // journal record, and the two must agree.
    if (!IsSoundPackedRecord(record.data.data(), record.data.size())) return false;
    if (ReadPackedHeader(record.data.data()).sequenceNumber != std::uint32_t(record.sequenceNumber)) return false;
    mImage.assign(std::size_t(file.RecordLength()), 0);
    if (!UnpackRecord(*file.Table(), record.data.data(), mImage.data(), mImage.size())) return false;
    // Unpacking gives a whole record with its header; cutting the header off leaves mData in the
    // same form as for a fixed-slot table, so Add and Modify need not tell them apart.
    mData.assign(mImage.begin() + kRecordHeaderBytes, mImage.end());
    return true;
  }

  // Makes the journalled record current; false when it is not stored with the journalled
  // sequence number.
  bool MakeCurrent(CLFile& file, const JournalRecord& record) {
    // A packed table's records are addressed by slot number, a fixed table's by offset.
    const bool packedAddress = (std::uint32_t(record.slot) & kPackedAddressBit) != 0;
    // Slot 0 is refused as no address, and so is an address of the wrong form for the table: with
    // the packed bit set for a fixed table, or clear for a packed one.
    if (record.slot == 0 || packedAddress != file.IsPacked()) return false;
    file.SetCurrentSlot(std::uint32_t(record.slot));
    if (file.ReadRecord(nullptr) != 0) return false;
    return file.CurrentSequenceNumber() == std::uint32_t(record.sequenceNumber);
  }

  bool Add(const JournalRecord& record) {
    CLFile* file = mFileSys.Table(record.table);
    if (!file || !TakeImage(*file, record)) return false;
    file->Write(mData.data(), kWriteAllocate, false, record.time, 0);
    // The new record must land at the journalled address with the journalled sequence number.
    // Later modify and delete records find it by that pair, so a record placed elsewhere would
    // make them miss or hit another one.
    return file->CurrentSequenceNumber() == std::uint32_t(record.sequenceNumber) &&
           file->CurrentRecordAddress() == std::uint32_t(record.slot);
  }

  bool Modify(const JournalRecord& record) {
    CLFile* file = mFileSys.Table(record.table);
    // The image is checked before MakeCurrent moves the file's current slot, and MakeCurrent must
    // succeed before the write, which goes to the current record.
    if (!file || !TakeImage(*file, record) || !MakeCurrent(*file, record)) return false;
    file->Write(mData.data(), kWriteWhole, false, 0, 0);
    return file->CurrentSequenceNumber() == std::uint32_t(record.sequenceNumber);
  }

  bool Remove(const JournalRecord& record) {
    CLFile* file = mFileSys.Table(record.table);
    if (!file || !MakeCurrent(*file, record)) return false;
    file->Delete();
    return true;
  }

  bool ModifyGlobals(const JournalRecord& record) {
    const std::int16_t area = record.area;
    // An unknown area is logged and passed over with true, so the replay goes on; false would make
    // SessionReplay give up the whole restore.
    if (area < 0 || area >= mSession.areaCount) {
      LogMessage("[ERROR] Global area out of range (from newer version?)");
      return true;
    }
    const auto registered = std::size_t(mSession.areaBytes[area]);
    // Areas 0 to 2 must match their size exactly or they are left alone. Higher areas may differ
    // in size and are copied as far as both sides reach.
    if (record.data.size() != std::size_t(mSession.areaSizes[area]) && area <= 2) {
      LogMessage("[ERROR] Globals block in session is wrong size; not restoring!");
      return true;
    }
    // For an area above 2 with 100 registered bytes and 120 journalled, 100 are copied; with 80
    // journalled, 80 are copied and the last 20 keep their values. The smaller length keeps the
    // copy inside both buffers.
    const std::size_t n = std::min(registered, record.data.size());
    if (n > 0) std::memcpy(const_cast<void*>(mSession.areas[area]), record.data.data(), n);
    return true;
  }

  CSession& mSession;
  CFileSys& mFileSys;
  std::vector<unsigned char> mImage;
  // Holds the data of the image last taken, until the next TakeImage replaces it. Add and Modify
  // must therefore write it before another record is applied.
  std::vector<unsigned char> mData;
};

constexpr std::int16_t kScanningMessage = 40;   // "Scanning Session File…"
constexpr std::int16_t kRestoringMessage = 41;  // "Restoring Session…"

// The progress window for a scope (nothing is shown in a headless run).
class StProgressWindow {
 public:
  StProgressWindow(std::int16_t message, std::int32_t maximum, bool stoppable) {
    StartProgress(message, maximum, 0);
    if (gProgress) gProgress->mStoppable = stoppable;
  }
  ~StProgressWindow() { EndProgress(); }
  // Copying is barred because a copy's destructor would call EndProgress a second time for one
  // StartProgress.
  StProgressWindow(const StProgressWindow&) = delete;
  StProgressWindow& operator=(const StProgressWindow&) = delete;
};

// Only a regular file counts: an empty path, a failed stat or a directory of that name gives
// false.
bool FileExists(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void SetJournalNameParameter(CSession& session) {
  Str255 name;
  session.GetFileName(name);
  ParamText(name, nullptr, nullptr, nullptr);
}

// Closes before deleting, so callers can pass the session with its journal still open from
// OpenJournal.
void DeleteJournal(CSession& session) {
  session.Close();
  session.Delete();
}

// Opens the journal of the session's document for reading: false when there is none.
bool OpenJournal(CSession& session) {
  const std::string path = SessionJournalPath(session);
  if (!FileExists(path)) return false;
  session.Close();
  if (session.SetPath(path.c_str()) != noErr) return false;
  // Opened for reading only, as the listing and the replay have nothing to write to the journal.
  // On success the caller must close it.
  return session.Open(GENERIC_READ) == noErr;
}

// Replays the listed entries; on a mismatch the working copy is discarded and the journal
// kept. kRestoreReplayed or kRestoreRefused.
int ReplayOrDiscard(CSession& session, const SessionTransactionList& list) {
  std::int32_t failedOp = 0;
  if (SessionReplay(session, list, &failedOp) != SessionScanResult::kDone) {
    AbandonReplay(session, failedOp);
    // The journal is closed here only after a failure; after a successful replay it is still open
    // and the caller closes it.
    session.Close();
    return kRestoreRefused;
  }
  LogMessage("Restored session. %d database transactions", int(list.count));
  return kRestoreReplayed;
}

bool IsReplayableVersion(std::uint16_t version) {
  return version >= kOldestReplayableJournalVersion && version <= kJournalVersion;
}

// A journal whose first record is not whole and that holds nothing but zeros past the most
// a start record takes: a crash before its first sync kept a part of the start at most
// (cut anywhere, lost, or the rest of its place zeros), so no transaction in it ever ended.
bool StartNeverWhole(CSession& session, JournalScan first) {
  if (first == JournalScan::kRecord) return false;
  std::uint64_t length = 0;
  // The scanner has already read from this file, so the mark goes back to 0 before the bytes are
  // examined. If the length or the mark cannot be had, the answer is false and the journal is not
  // taken for an unstarted one.
  if (session.GetLength64(&length) != noErr || session.SetMark(0, kMarkFromStart) != noErr) return false;
  std::vector<unsigned char> chunk(64 * 1024);
  for (std::uint64_t at = 0; at < length;) {
    const std::size_t count = std::size_t(std::min<std::uint64_t>(chunk.size(), length - at));
    if (session.ReadSome(chunk.data(), std::uint32_t(count)) != noErr) return false;
    // The first 27 bytes may hold anything, so checking starts at byte 27 of the first chunk and
    // at byte 0 of later ones. In a 20-byte journal from is 20 and nothing is checked, so it
    // counts as never started; an empty one does too.
    const std::size_t from = at >= kJournalMostBesideData ? 0 : std::min(count, std::size_t(kJournalMostBesideData - at));
    if (std::any_of(chunk.begin() + std::ptrdiff_t(from), chunk.begin() + std::ptrdiff_t(count),
                    [](unsigned char byte) { return byte != 0; }))
      return false;
    at += count;
  }
  return true;
}

}  // namespace

void FreeTransactionList(SessionTransactionList& list) { list = SessionTransactionList(); }

// Decodes hex pairs into a little-endian count followed by four columns: kinds of 2 bytes, then
// times, operation numbers and users of 4 each, 14 bytes an entry. Two entries take 4 + 28 = 32
// bytes, or 64 digits, with the columns at offsets 4, 8, 16 and 24. The list is cleared first and
// filled only after the last check, so a refused text leaves it empty.
bool ParseTransactionListHex(const std::string& text, SessionTransactionList& list) {
  FreeTransactionList(list);
  std::vector<unsigned char> bytes;
  if (text.size() % 2 != 0) return false;
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = digit(text[i]);
    const int low = digit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<unsigned char>(high << 4 | low));
  }
  if (bytes.size() < 4) return false;
  const auto count = std::int32_t(ReadLittle32(bytes.data()));
  // The count is bounded before it enters the size calculation; a negative one would turn into a
  // huge unsigned number there.
  if (count < 0 || count > kMaxTransactionListCount) return false;
  if (bytes.size() != 4 + std::size_t(count) * 14) return false;
  const unsigned char* kinds = bytes.data() + 4;
  const unsigned char* times = kinds + std::size_t(count) * 2;
  const unsigned char* ops = times + std::size_t(count) * 4;
  const unsigned char* users = ops + std::size_t(count) * 4;
  for (std::int32_t i = 0; i < count; ++i) {
    list.kinds.push_back(std::int16_t(ReadLittle16(kinds + 2 * i)));
    list.times.push_back(ReadLittle32(times + 4 * i));
    list.opNumbers.push_back(std::int32_t(ReadLittle32(ops + 4 * i)));
    list.users.push_back(ReadLittle32(users + 4 * i));
  }
  list.count = list.capacity = count;
  return true;
}

void AbandonReplay(CSession& session, std::int32_t failedOp) {
  LogMessage("[ERROR] restore failed at op number %d", int(failedOp));
  CFileSys* fileSystem = session.fileSystem;
  if (fileSystem && fileSystem->blockFile) {
    fileSystem->Close(false);
    // The working file is deleted only when its path differs from the document's, so that
    // abandoning a replay never removes the document itself. The file system is closed before
    // this.
    if (std::strcmp(fileSystem->blockFile->GetPath(), DocumentFileSpec.path) != 0) fileSystem->blockFile->Delete();
  }
  DoAlert("The session file could not be restored into the document.",
          "The document was not changed and the session file was kept.", 2, nullptr, kDefaultButtons, nullptr,
          nullptr, 0);
}

std::string SessionJournalPath(const CSession& session) { return SessionJournalPathFor(session.sessionReference); }

// Gives an empty string when the place cannot be specified. FileExists turns that into false, so
// OpenJournal reports no journal.
std::string SessionJournalPathFor(std::uint32_t reference) {
  const std::string name = CSession::JournalNameFor(DocumentFileSpec.path, reference);
  CFileSpec place;
  if (!place.SpecifyInMagicFolderC(kMagicBesideDocument, name.c_str(), kMagicMayBeNew)) return "";
  return place.path;
}

SessionScanResult SessionListTransactions(CSession& session, SessionTransactionList& list, std::uint16_t* version) {
  FreeTransactionList(list);
  CJournalScanner scanner(&session);
  JournalRecord record;
  const JournalScan opened = scanner.Next(&record);
  // This test comes first because a journal cut before its start was whole would otherwise be
  // reported as foreign, which RestoreSession answers with a damage alert.
  if (opened != JournalScan::kRecord && StartNeverWhole(session, opened)) return SessionScanResult::kUnstarted;
  if (opened != JournalScan::kRecord || record.opcode != dbop_startSession ||
      (record.sessionReference != session.sessionReference && !session.tolerant)) {
    LogMessage("[ERROR] bad session ref num");
    return SessionScanResult::kForeign;
  }
  if (version) *version = record.version;

  // The open transactions' references, outermost first, and the first record of the
  // outermost one.
  std::vector<std::int32_t> open;
  JournalRecord first;
  std::uint64_t length = 0;
  session.GetLength64(&length);
  StProgressWindow progress(kScanningMessage, std::int32_t(std::min<std::uint64_t>(length, INT32_MAX)), true);
  // Whether the scan stops at a clean end, a torn tail or damage, the entries gathered so far
  // stand. A transaction whose end was not reached has no entry, so it is not restored.
  while (scanner.Next(&record) == JournalScan::kRecord) {
    if (gProgress) {
      gProgress->SetValue(std::int32_t(scanner.Offset()));
      if (gProgress->mStop) return SessionScanResult::kStopped;
    }
    switch (record.opcode) {
      case dbop_startTransaction:
        // The writer nests at most kMaxTransactionDepth deep: a deeper start is damage.
        if (open.size() == std::size_t(kMaxTransactionDepth)) return SessionScanResult::kDone;
        // Only the outermost start is kept. For start A, start B, end B, end A the list gets one
        // entry, with A's kind, time and operation number.
        if (open.empty()) first = record;
        open.push_back(record.reference);
        continue;
      case dbop_endTransaction:
        if (open.empty()) {
          LogMessage("[ERROR] dbop_endTransaction -- degenerate session");
          continue;
        }
        if (open.back() != record.reference) return SessionScanResult::kDone;
        open.pop_back();
        // The initials are read as one big-endian number with the length byte on top: the bytes 2,
        // 'A', 'B', 0 give 0x02414200. Zero initials give 0, the value a lone operation gets.
        if (open.empty()) AppendEntry(list, first, first.kind, ReadBig32(first.initials));
        continue;
      case dbop_startSession:
        continue;
      default:
        if (!IsJournalOperation(record.opcode)) return SessionScanResult::kDone;  // end-session
        // An operation inside an open transaction adds no entry, as the outermost end will account
        // for it.
        if (open.empty()) AppendEntry(list, record, LoneKind(record.opcode), 0);
        continue;
    }
  }
  return SessionScanResult::kDone;
}

SessionScanResult SessionReplay(CSession& session, const SessionTransactionList& list, std::int32_t* failedOp) {
  if (list.count <= 0) return SessionScanResult::kDone;
  if (!session.fileSystem) return SessionScanResult::kMismatch;
  // The replay goes through the record files, which must not journal what they are given again.
  const StSessionSetAside suspended;
  CReplayer replayer(session);
  StProgressWindow progress(kRestoringMessage, list.count, false);
  CJournalScanner scanner(&session);
  JournalRecord record;
  int depth = 0;
  // Counts units as the listing does: the end of an outermost transaction or an operation at depth
  // 0. Take start, add, end, a lone globals record, then a start and a modify with no end: two
  // units are listed, and the loop ends after the globals, so the unfinished modify is never
  // applied.
  std::int32_t restored = 0;
  while (restored < list.count) {
    // Operation numbers run from 0 in file order, so the count of records read is the number of
    // the one that failed: after records 0 to 4 it is 5.
    if (scanner.Next(&record) != JournalScan::kRecord) {
      // The listing saw these records whole: the journal changed under the replay.
      if (failedOp) *failedOp = scanner.RecordCount();
      return SessionScanResult::kMismatch;
    }
    switch (record.opcode) {
      case dbop_startSession:
        break;
      case dbop_startTransaction:
        depth += 1;
        break;
      case dbop_endTransaction:
        if (depth == 0) break;  // degenerate, as the listing passed it
        // References are not compared here: the listing stopped at the first end that did not
        // match its start, and the units it counted lie before that point.
        depth -= 1;
        if (depth == 0) {
          restored += 1;
          StepProgress();
        }
        break;
      default:
        if (!IsJournalOperation(record.opcode) || !replayer.Apply(record)) {
          if (failedOp) *failedOp = record.opNumber;
          return SessionScanResult::kMismatch;
        }
        if (depth == 0) {
          restored += 1;
          StepProgress();
        }
        break;
    }
  }
  return SessionScanResult::kDone;
}

int RestoreSessionHeadless(CSession& session) {
  if (session.fileSystem && session.fileSystem->readOnly) return kRestoreNothing;
  if (!OpenJournal(session)) return kRestoreNothing;
  SessionTransactionList list;
  std::uint16_t version = 0;
  const SessionScanResult listed = SessionListTransactions(session, list, &version);
  if (listed == SessionScanResult::kStopped) {
    session.Close();
    return kRestoreRefused;
  }
  if (listed == SessionScanResult::kUnstarted) {
    LogMessage("dropping a session file never synced");
    DeleteJournal(session);
    return kRestoreNothing;
  }
  // After the two cases above only a foreign journal is left here, and it is deleted without an
  // alert.
  if (listed != SessionScanResult::kDone) {
    LogMessage("[ERROR] bad session file");
    DeleteJournal(session);
    return kRestoreNothing;
  }
  SetJournalNameParameter(session);
  // An unreplayable version deletes the journal here, while RestoreSession keeps it and refuses.
  if (!IsReplayableVersion(version)) {
    LogMessage("[ERROR] bad session file version");
    DeleteJournal(session);
    return kRestoreNothing;
  }
  LogMessage("restoring from session file ---------------------------------------------------------");
  // An empty list also gives kRestoreReplayed, because SessionReplay then reports kDone without
  // touching the file system.
  const int result = ReplayOrDiscard(session, list);
  // Until the restored document is saved the journal is the work's only durable copy: the
  // caller deletes it once the save is done.
  if (result == kRestoreReplayed) session.Close();
  return result;
}

int RestoreSession(CSession& session) {
  if (session.fileSystem && session.fileSystem->readOnly) return kRestoreNothing;
  if (!OpenJournal(session)) return kRestoreNothing;
  // The dump needs the journal open and comes before any branch that could delete it.
  if (CurrentUIPort().KeyIsDown(kKeyShift)) DumpSession(session);
  SessionTransactionList list;
  std::uint16_t version = 0;
  const SessionScanResult listed = SessionListTransactions(session, list, &version);
  SetJournalNameParameter(session);
  if (listed == SessionScanResult::kStopped) {
    // Stopped by the user: nothing is decided, the journal is offered again next time.
    session.Close();
    return kRestoreRefused;
  }
  if (listed == SessionScanResult::kForeign) {
    ErrorAlert(2, kDamagedSessionAlert);
    DeleteJournal(session);
    return kRestoreNothing;
  }
  // With no finished transaction there is nothing to recover, so the user is not asked.
  if (listed == SessionScanResult::kUnstarted || list.count == 0) {
    DeleteJournal(session);
    return kRestoreNothing;
  }
  // A session whose only transaction is the opening of the document holds no work to offer.
  if (list.count == 1 && list.kinds[0] == kTransOpenDocument) {
    LogMessage("dropping trivial session");
    DeleteJournal(session);
    return kRestoreNothing;
  }
  const int answer = CurrentUIPort().Question(
      "The document was not closed properly last time it was used due to a system crash, but there is unsaved "
      "work that can be recovered from the session file.",
      {"Restore Work", "Don\u2019t Open", "Discard Session"}, 1);
  session.depth = 0;
  if (answer == 3) {
    DeleteJournal(session);
    return kRestoreNothing;
  }
  // Answers are button numbers from 1. Any answer but 1 or 3 keeps the journal and refuses, so the
  // work can still be recovered later.
  if (answer != 1) {
    session.Close();
    return kRestoreRefused;
  }
  if (!IsReplayableVersion(version)) {
    ErrorAlert(2, kOtherVersionAlert);
    session.Close();
    return kRestoreRefused;
  }
  LogMessage("Restoring session...");
  const int result = ReplayOrDiscard(session, list);
  // A windowed restore keeps the old journal: the saved document gets a new reference.
  session.Close();
  return result;
}
