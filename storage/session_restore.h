// Session restore: reads the journal a crashed session left beside its document, lists its
// complete outermost transactions and replays them into the freshly opened working copy
// when the document opens. The listing stops at the first cut or damaged record, so what
// replays is every whole outermost transaction before it; a replay that goes wrong is
// stopped, its working copy discarded and the journal kept. Roll back and the dumps read
// the journal through the same scanner (session_records.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/types.h"
#include "storage/transaction_kinds.h"

class CSession;

// What a listing finds: one entry per complete outermost transaction (or per record
// operation written outside any transaction), in journal order. count may be lowered by
// the caller before a replay: the replay restores exactly count entries.
struct SessionTransactionList {
  std::vector<std::int16_t> kinds;       // DbTransactionKind; 3, 4, 5, 29 for lone operations
  std::vector<std::uint32_t> times;      // Date1904 of the entry's first record
  std::vector<std::int32_t> opNumbers;   // operation number of the entry's first record
  std::vector<std::uint32_t> users;      // 4 bytes of user initials (length byte + 3)
  std::int32_t count = 0;
  std::int32_t capacity = 0;
};

// Frees the arrays and zeroes the list.
void FreeTransactionList(SessionTransactionList& list);

// Reads the server's hexadecimal list: 4 bytes count (little-endian), then count x 2 bytes
// of kinds, count x 4 of times, of operation numbers and of users. False (list empty) when
// the text is not hexadecimal, is shorter or longer than the count says, or the count is
// negative or above kMaxTransactionListCount.
constexpr std::int32_t kMaxTransactionListCount = 10000000;
bool ParseTransactionListHex(const std::string& text, SessionTransactionList& list);

// Scan modes of SessionScan.
constexpr int kScanDump = 0;
constexpr int kScanList = 2;
constexpr int kScanReplay = 3;

// The journal versions a replay accepts.
constexpr std::uint16_t kOldestReplayableJournalVersion = 28;

// Why a scan stopped short.
enum class SessionScanResult {
  kDone,       // listed, or every wanted entry replayed
  kForeign,    // the first record is no start-session record of this document
  kUnstarted,  // the journal ends, or holds only zeros, before its start record is whole:
               // it was never synced, so nothing in it ever ended
  kMismatch,   // a replayed record did not land where the journal says (sequence number,
               // record address, table or image): the document is half-restored
  kStopped,    // the user stopped the scan
};

// Lists the journal of session (open for reading) into list (emptied first). The first
// record must be the start-session record of session.sessionReference unless the session
// is tolerant (kUnstarted when no start record was ever whole). A cut or damaged record, an end-session record, a nesting deeper than
// kMaxTransactionDepth or an end whose reference is not the innermost open one ends the
// listing with the entries found before it. *version, when given, receives the journal
// version.
SessionScanResult SessionListTransactions(CSession& session, SessionTransactionList& list,
                                          std::uint16_t* version = nullptr);

// Replays the first list.count entries of the journal into session.fileSystem through the
// record files, with journalling suspended. *failedOp receives the operation number of a
// mismatch.
SessionScanResult SessionReplay(CSession& session, const SessionTransactionList& list,
                                std::int32_t* failedOp = nullptr);

// The results of RestoreSession and RestoreSessionHeadless.
constexpr int kRestoreNothing = 0;    // no usable journal: open as usual, start a new session
constexpr int kRestoreRefused = 1;    // do not open: the journal is kept (and, after a failed
                                      // replay, the working copy has been discarded)
constexpr int kRestoreReplayed = 2;   // replayed: complete the opening, then save and restart

// The restore at the opening of a local document, for session (its file system open on the
// working copy, sessionReference the document's, no session started). The windowed form
// asks through the UI port (answers 1 Restore Work, 2 Don't Open, 3 Discard Session; a
// headless port answers with scripted answers or the default, Restore Work). The headless
// form replays any valid journal unasked. After a good replay both leave the journal closed
// on disk; the headless caller deletes it once the restored document is saved.
int RestoreSession(CSession& session);
int RestoreSessionHeadless(CSession& session);

// After a replay that went wrong: logs the operation number, closes session.fileSystem
// without writing and deletes its working copy (never the document itself), so that
// nothing half-restored reaches the document, and tells the user the journal was kept.
void AbandonReplay(CSession& session, std::int32_t failedOp);

// The journal path of session's document and reference (beside the document).
std::string SessionJournalPath(const CSession& session);
// The journal path of the open document's session of reference.
std::string SessionJournalPathFor(std::uint32_t reference);
