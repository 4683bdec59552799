// Working copies: a local document is never edited in place. While it is open the
// document stays held (locked for writing) and all work goes to a working copy; saving
// syncs the copy and renames it over the document, so that at every moment the document's
// path holds either the old or the new document whole. The document lifecycle drives
// the protocol through the functions here; the storage engine works on CurrentDocumentFile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/types.h"

class CXDataFile;

// ---- The open local document (main thread) ----

// The data file the storage engine works on: the document itself until a working copy
// exists, afterwards the working copy. Not owned here: the document lifecycle owns it.
extern CXDataFile* CurrentDocumentFile;
// The document itself, held open for reading and writing (others may read it, not write
// it) while its working copy is in use; null when there is no working copy.
extern CXDataFile* DocumentHoldFile;
// The document lifecycle sets them as it opens, converts and closes documents.
void SetCurrentDocumentFile(CXDataFile* file);
void SetDocumentHoldFile(CXDataFile* file);
// Changes to document settings since the last save; every save and open set it to 0.
extern std::int32_t unsavedChangeCount;
// The preference '!kil': while set, KillTemps deletes nothing.
extern bool dontKillTemps;

// ---- Names ----

// Every working copy's name begins with this; it ends with a dot and the document's
// extension (nothing after the dot for a document without one).
constexpr const char kWorkingCopyPrefix[] = ".Brantovale.temp.";
// A temporary folder path longer than this cannot hold working copies.
constexpr std::size_t kMaxWorkingCopyFolderPath = 230;
// Progress message of the copy of a first opening (stoppable); a reopening shows
// kReopeningProgressMessage (x_data_file.h) without a Stop button.
constexpr std::int16_t kOpeningProgressMessage = 30;

// Returned by CXDataFile::BackupDataFile when the user pressed Stop: not null and no object.
extern CXDataFile* const kBackupStopped;

// The folder for the working copy of the document at documentPath, ending in '/': the
// private temporary folder, or the document's own folder when the temporary folder lies
// on another file system (so that putting the copy back is a rename). Empty with *error
// set when the temporary folder cannot be had or its path passes 230 bytes.
std::string WorkingCopyFolderFor(const char* documentPath, OSErr* error);

// The working copy name for attempt n: ".Brantovale.temp." + "%d-%08x%d" (process id,
// DateTimeNow, n) + "-" + a random suffix + "." + extension.
std::string WorkingCopyName(int attempt, const std::string& extension);

// ---- Making and putting back the working copy ----

// CXDataFile::BackupDataFile (error, reopening), called on CurrentDocumentFile while it
// names the document itself, is defined in working_copy.cpp: it makes the working copy
// and returns it closed; null with *error set on failure (the partial copy deleted);
// kBackupStopped when the user pressed Stop (no copy left). reopening chooses message 31
// (no Stop button) over 30. A temporary folder path over 230 bytes is an error (-37).

// Puts workingCopy in the place of heldDocument and closes both: the copy is synced and
// renamed over the document (whose path gets the extension of 'BVD8'; a file of that name
// other than the document is never replaced), then the folder is synced. Until then the
// old document keeps a second name "<path><n>.bak" (a hard link), removed afterwards. A
// document that another holder has open for writing is not replaced: after 6 attempts
// 330 ms apart the copy goes to the first free "<name> RECOVERED.brantovale" (or
// "<name> RECOVERED <n>.brantovale") in the document's folder, else in the user's
// documents or home folder, else beside itself, and the move's error is returned. The
// instance lock of the copy's folder is held throughout when it can be had (6 attempts,
// 300 ms apart). 0 or an OSErr; on success heldDocument's path names the document. A
// working copy whose writes are still deferred (deferred_working_copy.h) was never made:
// both are closed and the document stays as it is.
OSErr CopyTempToOrigAndDelete(CXDataFile* heldDocument, CXDataFile* workingCopy);

// True when something is found at path (which has an extension), or at path with any
// extension (when it has none): a file or a folder.
bool FileExistsAnyExtension(const char* path);

// The "<documentPath><n>.bak" files beside the document, left when a save was cut off.
std::vector<std::string> FindOrphanedBackups(const char* documentPath);

// Called when a document is opened: logs every orphaned backup; removes one that is only
// a second name of the document itself; when the document is missing, renames the most
// recent backup back to the document's path. Returns the backups that remain. Beside a
// document that is there they are looked for by name, "<path>0.bak" on up to the first
// missing, as saves number them (gFastPaths.backupsProbedByName): the folder is listed only
// when the document is missing.
std::vector<std::string> CheckOrphanedBackups(const char* documentPath);

// ---- The protocol as the document lifecycle runs it ----

// Opens the document at documentPath for editing: checks for orphaned backups, makes the
// working copy, sets CurrentDocumentFile to it (open read-write for the engine) and
// DocumentHoldFile to the document (held open read-write: nobody else may open it for
// writing), and sets DocumentFileSpec and unsavedChangeCount. Closes what the globals held
// before (CloseDocumentWorkingCopy). 0, 1 for Stop, or an OSErr (a document that cannot be
// opened for writing gives its error; no working copy is left). With the deferred working
// copy on (deferred_working_copy.h), CurrentDocumentFile reads the document until its
// first write makes the copy; so does SaveDocumentWorkingCopy's new one.
OSErr OpenDocumentWorkingCopy(const char* documentPath, bool reopening);

// Saves: CopyTempToOrigAndDelete of the two globals; once the document is replaced,
// replaced (when given) runs: what only the old document needed (its session journal) may
// go then, and not before. Then, when goOn, a new working copy (message 31) as
// OpenDocumentWorkingCopy does, else the globals are disposed and cleared.
OSErr SaveDocumentWorkingCopy(bool goOn, void (*replaced)() = nullptr);

// Disposes and clears CurrentDocumentFile and DocumentHoldFile without saving; the
// working copy is deleted.
void CloseDocumentWorkingCopy();

// ---- Tests ----

// Called after each step of CopyTempToOrigAndDelete: 1 backup name chosen, 2 document
// closed, 3 backup name linked, 4 target path known, 5 lock taken, 6 copy synced, 7 copy
// renamed over the document, 8 backup removed; 9 the recovery move done (failure only). A
// test may end the process there to check that a save cut off anywhere leaves the
// document whole.
extern void (*gSaveStepHook)(int step);

// Puts the values of this unit back to their start: CloseDocumentWorkingCopy, then
// unsavedChangeCount 0, dontKillTemps off, no gSaveStepHook.
void ResetWorkingCopyState();
