// Folder traversal: hands every file of a folder (and, down to a chosen depth, every
// sub-folder) to a callback in name order, and deletes a folder with everything in it.
// Plug-in, log, backup, temporary, picture and script folders are walked through it.
#pragma once

#include "storage/file_spec.h"

// Called for each entry: depth is the entry's depth (the walked folder's depth + 1). For
// a file, true stops the walk; for a folder, true keeps the walk out of it.
using FolderWalkProc = bool (*)(void* context, CFileSpec* entry, int depth, bool isFolder);

// Walks the folder: its entries (hidden ones too, "." and ".." skipped) sorted by name
// ignoring ASCII letter case (PStrCompare; names equal that way keep byte order). A file
// goes to the callback; a folder, when depth + 1 <= maxDepth, goes to the callback and,
// unless that answers true, is walked at depth + 1 (folders below the limit are passed
// over). Entries carry the folder's valid flag and the low 32 bits of their size in
// entrySize. Returns true for an invalid, missing or empty folder and when a file's
// callback stopped the walk; otherwise the result of the last entry handled (false after
// a file's false, false after a folder's true, a sub-walk's result after an entered
// folder). A folder reached through a symbolic link is walked like any other.
// Callers hold FolderWalkLock around a top-level walk (or call the locked form).
bool ForEachFileInFolder(void* context, const CFileSpec* folder, int depth, int maxDepth, FolderWalkProc callback);

// ForEachFileInFolder inside FolderWalkLock (recursive, so a callback may walk again).
bool ForEachFileInFolderLocked(void* context, const CFileSpec* folder, int depth, int maxDepth,
                               FolderWalkProc callback);

// Deletes everything inside the folder, then the folder; true when the folder itself was
// removed. Symbolic links are removed, never followed, so nothing outside the tree is
// touched; a folder is opened without following links, so an entry swapped for a link
// during the walk is not entered. A file that cannot be deleted is logged as
// "[ERROR] got error %d" and left (then the folder stays and the result is false). An
// invalid spec gives false. Main thread; takes no lock.
bool DeleteFolderTree(const CFileSpec* folder);
