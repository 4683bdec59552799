// The local start-up: the two halves of opening a local document around the creation of
// its table objects. The first half opens the database through a working copy (falling
// back to read-only), reads the general data into gGlobal, checks version and state and
// marks the document open; the second half restores a crashed session's journal or starts
// a new one, loads periods and tax table and runs the start-up chores. The open sequence
// (document_open.h) calls both.
#pragma once

#include <cstdint>

#include "foundation/dates.h"
#include "foundation/types.h"

class CXDataFile;

// The database is to be reindexed once open (the document's request, moved here at open).
extern bool gReindexAtOpen;
// When the document was opened (seconds since 1904).
extern Date1904 gOpenTime;
// The document opened read-only because its volume, or its file, is locked.
extern bool gVolumeLocked;
extern bool gFileLocked;

// The oldest document version a command-line open accepts (the newest is
// kCurrentDocumentVersion of global.h).
constexpr std::int16_t kOldestHeadlessDocumentVersion = 21;
// The current period is this far behind today: a reminder instead of the question.
constexpr std::uint32_t kPeriodBehindReminderSeconds = 3888000;
// Above this logical length of the database file the size warning is given.
constexpr std::uint64_t kDatabaseSizeWarningBytes = 4000000000ull;

// Closes gFileSys without writing anything: a working copy that was made is deleted and the
// document released; a document opened in place is only closed. The document file itself
// is never deleted or written. Nothing when no file system exists.
void DiscardDocumentDatabase();

// The session reference number stored with the open document (0 when it has none): the
// journal of the document's session is named by it. NewSessionReference gives the document
// a new one (the current time plus the ticks since start, never the one it had nor one a
// journal beside the document is named by; written with the next flush) and passes it to
// gSession; a document gets one when it is made and at every save, the save at close
// included.
std::uint32_t DocumentSessionReference();
void NewSessionReference();

// The session journal is kept for the open document: the preference useSessionFile is
// on, a session exists and the database is writable.
bool SessionRecordingApplies();

// Creates and deletes a probe file in the folder of the document; true when both succeed.
bool PermissionProbe();

// The windowed first half, on gFileSys (made by OpenDocumentSession, path set). Raises an
// Exception on failure (code 0: the user has been told). On failure no working copy is left
// and the document file is unchanged. Returns the stored edition level in *editionLevel.
void OpenLocalDocument(std::int16_t* editionLevel, bool readOnlyFirst = false);
// The command-line first half: read-only first when readOnlyFirst (-o); versions 21 to 29
// only; the state code is not checked.
void OpenLocalDocumentHeadless(std::int16_t* editionLevel, bool readOnlyFirst);

// The second half, after CreateTableObjects and the log-in. rollBack: the open of the
// roll-back command. Raises an Exception to end the open.
void LocalFileStartup_X(std::int16_t editionLevel, bool rollBack);

// The open sequence ran the upgrade step set 19 already (the command line runs it before
// the log-in): the start-up does not run it again.
void NoteTaxStampUpgrade();

// Saves the open document back over its file and takes a fresh working copy: state 'CLSD',
// general data saved, flush, session ended, copy put back, a new working copy, state
// 'OPEN' saved, 'open' in memory, the open time reset, the session restarted when
// recording. Raises an Exception when the new working copy cannot be had; false when there
// was nothing to save (read-only, or no working copy).
bool SaveAndReopenWorkingCopy();

// The session's checkpoint for a journal that could not be made: the open document saved
// as it stands (SaveAndReopenWorkingCopy), which starts the journal again over exactly
// that. noErr once saved, else the error; a failed save leaves the document open as it
// was in memory (the session goes on refusing changes).
OSErr SaveForMissingJournal();

// The document file held while its working copy is in use (DocumentHoldFile); null when
// none was made.
CXDataFile* HeldDocumentFile();
