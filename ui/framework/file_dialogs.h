// The open and save dialogs of the prompts that ask for a file: the type filters built from
// the file-type table, the extension a save takes from the chosen filter, and the question
// before an existing file is replaced. They run the window layer's file dialog over the
// front window; a run without windows never shows one. The file types, whether a server
// document is open and the path the program takes for a chosen file are the books'
// answers, asked through the framework's port (toolkit_books.h). The storage layer's
// prompts reach these dialogs through dialogs/file_prompt_dialogs.h. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/types.h"
#include "platform/window/dialogs.h"

// The filters of a dialog offering types: with two or more types and no name first "All
// Readable Files" (the extensions of the offered types of the readable group), then one
// per type that has a description and an extension; 'crap' with a name offers the name's
// extension ("%s file"), or "Any file" and "*.*" when it has none.
std::vector<FileFilter> BuildFileFilter(const FourCharCode* types, int count, const std::string& name);

// The path a save writes: without a typed extension the chosen filter's is added; a known
// extension is replaced by the filter type's own (report.csv with the text filter gives
// report.txt); the any-file type's "*" becomes "txt".
std::string SaveDialogPath(const std::string& typed, const FileFilter& chosen);

// The dialogs (false when cancelled, in a run without windows, or when the program cannot
// take the chosen path). Each answers the chosen path as the program takes it (a shortcut
// followed to its target).
// The save dialog: starts in the folder of path when it names one; true with path set to
// the file chosen. A save whose first type is the kind 'fold' asks for a folder instead
// (AskFolderPath, starting in path).
bool AskSavePath(std::string& path, ConstStr255Param prompt, ConstStr255Param defaultName, const FourCharCode* types,
                 int count);
// The open dialog: true with path set to the one file chosen. Several files chosen at once
// are queued instead (QueueFileToOpen; of documents and backups only the first, each
// further one beeps) and the answer is false.
bool AskOpenPath(std::string& path, ConstStr255Param prompt, const FourCharCode* types, int count);
// The folder chooser: starts in folder when it names one; true with folder set to the
// chosen folder (a path of at most 258 bytes).
bool AskFolderPath(std::string& folder, ConstStr255Param prompt);

// Where the next open or save dialog starts ("" for nowhere): callers set it before a
// dialog; a dialog that starts there clears it (its path cut to the folder when it names a
// file with an extension, and only when that folder exists; the process's current folder
// follows), and a save dialog clears it in any case. Main thread.
extern std::string NextDialogFolder;

// Where the files of a multiple choice in an open dialog go to be opened one after another
// by the main loop (the application's open-document chores); installed at start-up.
// A file to open, with the number of the object a form layout's designer selects once it
// shows (0: none).
struct FileToOpen {
  std::string path;
  std::int16_t objectToSelect = 0;
};
using OpenFileQueue = void (*)(const FileToOpen& file);
void SetOpenFileQueue(OpenFileQueue queue);
// Queues one file there (nothing before the queue is installed).
void QueueFileToOpen(const FileToOpen& file);
void QueueFileToOpen(const std::string& path);
