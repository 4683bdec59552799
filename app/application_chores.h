// The chores of the windowed program: a file to open on a later round of the event loop
// (start-up arguments, a second instance's hand-over, recovered autosave files), an alert
// that an operation posts to show once it has finished, and the recovery of the autosave
// files that a process which has since ended left behind.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

#include "ui/framework/application.h"
#include "ui/framework/file_dialogs.h"

// Opens a file on a round of the main loop, never inside a modal window (it waits until
// the event nesting depth is below 2), a form layout's designer selecting the object the
// file names. Any thread may post one.
class COpenDocumentChore : public CChore {
 public:
  explicit COpenDocumentChore(FileToOpen file) : mFile(std::move(file)) {}
  void Perform() override;
  bool IsReady() override;
  bool AllowsMenuUpdate() override { return false; }

 private:
  FileToOpen mFile;
};

// Posts a COpenDocumentChore for the path to the application's chore queue (any thread).
void PostOpenDocumentChore(const std::string& path);
// The same for a file the open file queue hands on (installed as that queue).
void PostOpenFileChore(const FileToOpen& file);

// An alert shown on a later round of the main loop. Only the newest alert chore posted
// shows: an older one still queued is dropped unseen. It waits while the progress window
// is open, so that the alert does not hide behind it or stop the work it reports.
class CAlertChore : public CChore {
 public:
  static constexpr std::int32_t kKind = 2;
  // Message and detail are each cut to 254 bytes (at a character boundary).
  CAlertChore(const std::string& message, const std::string& detail);
  void Perform() override;
  bool IsReady() override;

 private:
  std::uint32_t mSerial;
  std::string mMessage;
  std::string mDetail;
};

// Posts a CAlertChore (any thread); nothing without an application object. The windowed
// program sends the document's alert chores here (SetAlertChoreRoutine).
void PostAlertChore(const std::string& message, const std::string& detail);

// Calls a script's handler with one text on a round of the main loop: the script is found
// by its name among the loaded scripts then (nothing when it has gone meanwhile), the
// handler in its table and their parents, and its result is dropped.
class CScriptCallbackChore : public CChore {
 public:
  CScriptCallbackChore(std::string script, std::string handler, std::string text)
      : mScript(std::move(script)), mHandler(std::move(handler)), mText(std::move(text)) {}
  void Perform() override;

 private:
  std::string mScript, mHandler, mText;
};

// A menu command run on a round of the main loop once the work that asked for it is over:
// it goes to the application (Exit too, which closes the windows and saves first).
class CCmdChore : public CChore {
 public:
  explicit CCmdChore(std::int32_t command) : mCommand(command) {}
  void Perform() override;

 private:
  std::int32_t mCommand;
};

// Posts a CCmdChore (any thread); nothing without an application object. The document's
// and the scripts' command chores come here (SetCommandChoreRoutine).
void QueueCommandChore(std::int32_t command);

// Whether the process with that id runs this program (its command name begins with
// "brantovale"): its autosave files are still its own.
bool ProgramProcessRuns(pid_t pid);

// Walks folder and its sub-folders for files whose names begin with "Autosave" (any case)
// and end with the writer's process id ("Autosave <name> <ticks> <pid>.<ext>"); each whose
// writer no longer runs is renamed "Recovered <old name>" in its folder. The new paths, in
// the walk's order. A missing folder: none.
std::vector<std::string> RecoverAutosaveFiles(const std::string& folder);
