/*
 * Defers work to the main loop: each post function wraps its request in a new chore and hands it
 * to gApplication, which performs it on a later round once IsReady allows. Without an application
 * object a file or command is dropped, while an alert goes to the log. Alert chores share one
 * atomic serial, by which an older one knows that it has been overtaken. Autosave recovery uses no
 * chores: it walks a folder and renames the files whose writer no longer runs.
 */
#include "app/application_chores.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/document_commands.h"
#include "app/home_window.h"
#include "foundation/helper_script.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "platform/progress.h"
#include "platform/ui_port.h"
#include "script/compiler/native_helper_script.h"
#include "script/script_value.h"
#include <cctype>

void COpenDocumentChore::Perform() {
  OpenDocumentCommand(mFile.path, mFile.objectToSelect);
  // A file that is not a document (a report, a layout) may leave the program without one.
  if (!AnyDocumentOpen()) ShowWelcomeWindow();
}

// With no application object there is no nesting to wait for, so the chore counts as ready.
bool COpenDocumentChore::IsReady() { return !gApplication || gApplication->eventDepth < 2; }

void PostOpenDocumentChore(const std::string& path) { PostOpenFileChore(FileToOpen{path}); }

void PostOpenFileChore(const FileToOpen& file) {
  if (gApplication) gApplication->PostChore(new COpenDocumentChore(file));
}

namespace {

constexpr std::size_t kAlertTextBytes = 254;

// The serial number of the newest alert chore: posted from any thread.
std::atomic<std::uint32_t> sLatestAlertSerial{0};

// text cut to at most bytes, never inside a UTF-8 sequence.
std::string CutText(const std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  // text[end] is the first byte to be dropped. While it is a continuation byte the cut moves back
  // to the character's lead byte: a two-byte character at 253 and 254 gives a cut at 253, so it
  // goes whole.
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

CAlertChore::CAlertChore(const std::string& message, const std::string& detail)
    : mSerial(++sLatestAlertSerial),
      mMessage(CutText(message, kAlertTextBytes)),
      mDetail(CutText(detail, kAlertTextBytes)) {
  kind = kKind;
}

void CAlertChore::Perform() {
  // An overtaken chore still runs, and so leaves the queue, but shows nothing: serial 1 returns
  // here once serial 2 exists.
  if (mSerial != sLatestAlertSerial) return;
  DoAlert(mMessage.c_str(), mDetail.c_str(), 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

bool CAlertChore::IsReady() { return gProgress == nullptr; }

void PostAlertChore(const std::string& message, const std::string& detail) {
  if (!gApplication) {
    LogMessage("[ALERT] %s %s", message.c_str(), detail.c_str());
    return;
  }
  gApplication->PostChore(new CAlertChore(message, detail));
}

void CScriptCallbackChore::Perform() {
  // The cast also gives null when there is no helper script at all, so one test covers both cases.
  auto* host = dynamic_cast<NativeHelperScript*>(gHelperScript);
  if (!host) return;
  Str255 key;
  StringToPStr(mScript + ":" + mHandler, key);
  std::vector<ScriptValue> arguments(1);
  arguments[0].SetText(mText);
  host->InvokeHandler(key, arguments);
  arguments[0].Clear();
}

// Exit (command 1) quits as the menu does: windows close and the document is saved first.
void CCmdChore::Perform() {
  if (gApplication) gApplication->DoCommand(mCommand, 0, 0);
}

void QueueCommandChore(std::int32_t command) {
  if (gApplication) gApplication->PostChore(new CCmdChore(command));
}

bool ProgramProcessRuns(pid_t pid) {
  // WriterOf gives 0 for a name without a process id, so such a file counts as having no running
  // writer.
  if (pid <= 0) return false;
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  // Checking the name as well as the id matters because ids are reused: another program that now
  // has the id does not hold the file back.
  return std::getline(comm, name) && name.rfind("brantovale", 0) == 0;
}

namespace {

// The writer's process id: the name's last space-separated word, before its first '.'.
pid_t WriterOf(const std::string& name) {
  const std::size_t space = name.rfind(' ');
  if (space == std::string::npos) return 0;
  // "Autosave Sales 1a 4711.crep" gives "4711". Without a '.' the count becomes huge and substr
  // stops at the end of the name.
  const std::string word = name.substr(space + 1, name.find('.', space) - space - 1);
  char* end = nullptr;
  const long pid = std::strtol(word.c_str(), &end, 10);
  // The whole word must be a positive number: "47x" or an empty word gives 0.
  return end != word.c_str() && *end == 0 && pid > 0 ? pid_t(pid) : 0;
}

bool BeginsWithAutosave(const std::string& name) {
  constexpr std::string_view kPrefix = "autosave";
  if (name.size() < kPrefix.size()) return false;
  for (std::size_t i = 0; i < kPrefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != kPrefix[i]) return false;
  return true;
}

}  // namespace

std::vector<std::string> RecoverAutosaveFiles(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> recovered;
  std::error_code error;
  // Files are collected first and renamed after the walk, as renaming during it could make the
  // iterator skip entries or meet them twice.
  std::vector<fs::path> candidates;
  for (fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error), end;
       !error && walk != end; walk.increment(error)) {
    if (!walk->is_regular_file(error)) continue;
    const std::string name = walk->path().filename().string();
    if (BeginsWithAutosave(name) && !ProgramProcessRuns(WriterOf(name))) candidates.push_back(walk->path());
  }
  for (const fs::path& file : candidates) {
    // The new name no longer begins with "Autosave", so a later recovery passes it over.
    const fs::path target = file.parent_path() / ("Recovered " + file.filename().string());
    fs::rename(file, target, error);
    if (error) {
      LogMessage("[ERROR] could not recover %s (%d)", file.c_str(), error.value());
      continue;
    }
    LogMessage("recovered autosave file %s", target.c_str());
    recovered.push_back(target.string());
  }
  return recovered;
}
