// The document-wide objects of the one open document: the database file system and the
// session journal of a local document (gFileSys, gSession, declared by the storage engine),
// one main selection and one record object per record table, and the activity-log writer
// gLog. The open, new and close sequences (document_open.h) create and release them here,
// in fixed orders; every other subsystem borrows them.
#pragma once

#include <cstdint>

#include "records/log_record.h"
#include "storage/file_system.h"
#include "storage/session.h"

class CRecord;
class CSelection;

// The page cache of a document opened with a cache request of 0 bytes.
constexpr std::uint32_t kDefaultDocumentCacheBytes = 1000000;

// Creates gFileSys for the current schema (packed records, a page cache of cacheBytes, 0
// meaning kDefaultDocumentCacheBytes) and gSession bound to it, and registers the nine
// areas of gGlobal (CGlobal::RegisterAreas). The file is not opened. Whatever an earlier
// session left is closed first. Main thread.
void OpenDocumentSession(std::uint32_t cacheBytes);
// Disposes gFileSys and gSession (each when present) and clears them, and drops the
// working-file globals without deleting anything (CurrentDocumentFile, which the file
// system owned, and a DocumentHoldFile still present is released: the document itself is
// never touched). Returns the last disposal's result (always 0 here); callers ignore it.
OSErr CloseDocumentSession();
// As CloseDocumentSession clears them, but gFileSys, gSession and the working-file globals
// are kept, undisposed, for the process's exit, which closes their files, drops their locks
// and frees their memory at once: for a process that only ends (release_thread.h's
// ProcessEnding) and a file system with nothing left to delete or write. A reset of the
// process state disposes what was kept.
void LeaveDocumentSessionToExit();

// Makes the open file system's record files the ones local selections open (none while
// gFileSys is absent or closed).
void InstallDocumentRecordFiles();

// Creates every main selection, record object and gLog in the document's order, then takes
// the six startup sequence numbers and makes the OffLedger, Filter and Stickies objects. A
// selection that cannot be made raises; the caller unwinds with ReleaseTableObjects.
void CreateTableObjects();
// Disposes every table object present, in the document's order, and clears them all. Safe
// when some or all are absent.
void ReleaseTableObjects();

// The main selection of table t, and its record object; null for a table without one (16,
// 17 and, for records, 19-21 and 7), outside 0..30, or while no document is open. Borrowed:
// leave cursor and buffer usable.
CSelection* TableSelection(std::int16_t table);
CRecord* TableRecord(std::int16_t table);
// Every one of the 28 main selections, the 25 record objects and gLog exist.
bool TableObjectsPresent();
// Not one table object (nor gLog) exists.
bool TableObjectsAbsent();

// The writer of Log entries of the open document; null while none is open.
extern CLog* gLog;

// The next sequence numbers of tables 5, 10, 15, 18, 13 and 24 when the document was
// opened (scripts read them by these names).
extern std::int32_t StartupSequenceNumTransaction;
extern std::int32_t StartupSequenceNumName;
extern std::int32_t StartupSequenceNumJob;
extern std::int32_t StartupSequenceNumJobSheet;
extern std::int32_t StartupSequenceNumProduct;
extern std::int32_t StartupSequenceNumUser;
