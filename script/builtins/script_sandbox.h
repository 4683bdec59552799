// The script path sandbox: the one test every path a script names passes (file built-ins,
// curl path options, exports, SQLite, archives), the default folder of bare file names, the
// user's list of safe folders and the no-remote mode that shuts scripts out of the network
// and of files outside the sandbox.
//
// A path is judged on what it reaches, not on its spelling: it must be absolute, hold no
// ".", ".." or empty component and no refused extension, and its canonical form (symbolic
// links of every existing part resolved) must lie strictly inside an allowed folder,
// compared component by component. Allowed: the program's data folder (except its
// "Externals" folder and the standard plug-ins' "Scripts" folder, refused with everything
// in them whether they exist yet or not), the custom plug-ins folder (except its "Scripts"
// folder), the private temporary folder, and the folders of the safe-path list. Main thread.
#pragma once

#include <cstddef>
#include <string>

// No-remote mode (the -d and -D options, an import with "noremote" true): curl and file
// access outside the sandbox are refused with error 24. -D also permits SandboxedPOST.
extern bool gNoRemoteMode;
extern bool gSandboxedPostAllowed;
// Sets both for the run (the program's entry, from its options).
void SetNoRemoteMode(bool noRemote, bool sandboxedPostAllowed);

// Where the safe-path list lives: the document globals' text (entries separated by CR, LF
// or ';'). Installed at start-up by the composition root; until then a list of the
// process's own.
using SafePathListSource = std::string* (*)();
void InstallSafePathList(SafePathListSource source);
std::string& SafePathList();

// The folders of the sandbox, inside the program's data folder; each ends without '/'.
std::string AutomationFilesFolder();
std::string ScriptCacheFolder();
std::string ExternalsFolder();

// True when a script may use path. With resolved given, sets it to the canonical path that
// was judged (the path to open). Logs "[ERROR] Illegal extension: %s" for a refused one.
bool IsScriptPathAllowed(const std::string& path, std::string* resolved = nullptr);
// A relative path (a bare name, "sub/name") placed in the default script folder; an
// absolute one unchanged.
std::string QualifyScriptPath(const std::string& path);
// The first folder of the safe-path list that exists and can be written; else the
// Automation Files folder, made when missing. An empty list becomes that folder first.
std::string DefaultScriptFolder();
// The last entry of the safe-path list (empty when the walk met an empty entry).
std::string LastSafePathItem();
// The entry of list starting at position, moving position past it and its separator;
// false when the entry is empty (two separators in a row, or the end).
bool NextSafePathItem(const std::string& list, std::size_t& position, std::string& entry);
// The extension (after the last '.' within the last 11 bytes of the name, with no blank
// after it) or, without one, the whole path is one scripts may not name.
bool HasRefusedExtension(const std::string& path);
