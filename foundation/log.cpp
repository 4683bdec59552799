#include "foundation/log.h"

#include "foundation/last_message.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>

#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/format.h"
#include "foundation/log_lines_held.h"
#include "foundation/message_texts.h"
#include "foundation/num_formatter.h"
#include "foundation/path_switches.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "platform/startup_code.h"
#include "platform/ui_port.h"

CRecursiveMutex LogLock;
CRecursiveMutex FolderWalkLock;
const Str255 ProductName = "\x0f" "Brantovale Zint";
Str255 LogFileName = "\x13" "Brantovale_Zint.log";
const char WhitespaceChars[7] = " \n\r\t\f\v";
MessageCallbackProc MessageCallback = nullptr;

namespace {

// Whether log lines are echoed on standard error (unless quiet); the interactive shell turns
// it off, so that its answers are not interleaved with log lines.
bool sEchoLogLines = true;

// The log's own state stays (the file a run writes to); the name and the callback of the
// next run are the start-up ones.
const ProcessStateReset kResetLogOptions([] {
  MessageCallback = nullptr;
  CToPStr("Brantovale_Zint.log", LogFileName);
  sEchoLogLines = true;
});

// Log state; every field is guarded by LogLock. Never destroyed, so that lines logged by
// static destructors at exit still work.
struct LogState {
  std::string lastMessage;
  std::string folder;    // the log folder, ending in '/'
  std::string fileName;  // LogFileName when OpenLogFile ran
  std::string filePath;  // folder + fileName; empty until OpenLogFile
  int fd = -1;           // held open only while KeepLogOpen is on
  bool made = false;     // the folder and the file made (by OpenLogFile or a first line or ask)
  bool keepOpen = false;
  bool writingLine = false;
  std::uint32_t lastLineTick = 0;
};
LogState& State() REQUIRES(LogLock) {
  static LogState* state = new LogState;
  return *state;
}

constexpr const char* kErrorLevel = "[ERROR] ";
constexpr const char* kFailLevel = "[FAIL] ";
constexpr const char* kInfoLevel = "[INFO] ";

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }


int OpenLogForAppend(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
}

// Appends the line with one write (O_APPEND keeps it whole against other writers); a
// short write continues with the rest. Errors lose the line silently, as the log must.
void AppendToFile(int fd, const std::string& line) {
  const char* data = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    left -= std::size_t(written);
  }
}

void CloseHeldLogFile() REQUIRES(LogLock) {
  LogState& log = State();
  if (log.fd >= 0) ::close(log.fd);
  log.fd = -1;
}

// "2025-03-04 09:05:07.042" in local time.
std::string TimeStamp() {
  PreciseTime now;
  PreciseSystemTime(&now);
  time_t seconds = time_t(now.seconds);
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[64];
  std::size_t length = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::snprintf(stamp + length, sizeof stamp - length, ".%03d", int(now.microseconds / 1000));
  return stamp;
}

// "base.log" and the numbered names "base.<n>.log"; a name not ending in ".log" numbers
// as "name.<n>".
std::string NumberedLogName(const std::string& fileName, int number) {
  std::string base = fileName;
  std::string extension;
  if (base.size() > 4 && base.compare(base.size() - 4, 4, ".log") == 0) {
    base.resize(base.size() - 4);
    extension = ".log";
  }
  if (number < 0) return base + extension;
  return base + "." + std::to_string(number) + extension;
}

// The current log becomes number 0, number n becomes n + 1, and the former number 8 is
// lost: at most nine numbered logs remain.
void RotateOldLogs(const std::string& folder, const std::string& fileName) {
  namespace fs = std::filesystem;
  std::error_code error;
  for (int n = 8; n >= 0; --n) {
    std::string oldPath = folder + NumberedLogName(fileName, n - 1);
    std::string newPath = folder + NumberedLogName(fileName, n);
    if (!fs::exists(oldPath, error)) continue;
    fs::remove(newPath, error);
    fs::rename(oldPath, newPath, error);
  }
}

// Opens the log for a line: a log that has reached kLogRotationSize is first rotated away,
// so that it starts afresh.
// Opens the log for appending, its folder made where it is missing (not made yet, or
// removed since). Private to the user: log lines name customers and documents.
int OpenLogMakingFolder() REQUIRES(LogLock) {
  LogState& log = State();
  int fd = OpenLogForAppend(log.filePath);
  if (fd < 0 && errno == ENOENT) {
    ::mkdir(log.folder.c_str(), 0700);
    fd = OpenLogForAppend(log.filePath);
  }
  log.made = log.made || fd >= 0;
  return fd;
}

int OpenLogForLine() REQUIRES(LogLock) {
  LogState& log = State();
  int fd = OpenLogMakingFolder();
  struct stat status = {};
  if (fd < 0 || fstat(fd, &status) != 0 || std::uint64_t(status.st_size) < kLogRotationSize) return fd;
  ::close(fd);
  RotateOldLogs(log.folder, log.fileName);
  return OpenLogForAppend(log.filePath);
}

void WriteLogLine(const char* text) REQUIRES(LogLock) {
  LogState& log = State();
  if (log.writingLine) return;  // a log call made while this thread writes a line
  log.writingLine = true;
  std::string line = TimeStamp();
  char ids[48];
  std::snprintf(ids, sizeof ids, " %d/%d:\t", int(getpid()), int(gettid()));
  line += ids;
  line += text;
  line += "\r\n";
  log.lastLineTick = Ticks();
  int fd = log.fd >= 0 ? log.fd : OpenLogForLine();
  if (fd >= 0) {
    AppendToFile(fd, line);
    if (log.keepOpen) {
      log.fd = fd;
    } else {
      ::close(fd);
    }
  }
  log.writingLine = false;
}

void EchoToStandardError(const char* text) {
  if (QuietFlag || !sEchoLogLines) return;
  Str255 date = {0};
  if (gNumFormatter) gNumFormatter->FormatDate(-3, DateTimeNow(), date);
  std::fprintf(stderr, "%s: %s\r\n", PStrToString(date).c_str(), text);
}

void RememberLevelledMessage(const char* text) REQUIRES(LogLock) {
  if (StartsWith(text, kErrorLevel)) {
    State().lastMessage = text + std::strlen(kErrorLevel);
  } else if (StartsWith(text, kFailLevel) || StartsWith(text, kInfoLevel)) {
    State().lastMessage = text + std::strlen(kFailLevel);
  }
}

// The hooks through which the UI port logs, localises alert texts and finds built-in
// message texts.
void LogUILine(const char* line) { LogMessage("%s", line); }

void LocaliseAlertText(std::string& text) {
  Str255 local;
  CToPStr(text.c_str(), local);
  LocaliseSpelling(local);
  text = PStrToString(local);
}

}  // namespace

BV_STARTUP_CODE void InstallUIPortHooks() {
  SetUILogSink(LogUILine);
  SetAlertTextLocaliser(LocaliseAlertText);
  SetErrorTextSource(ErrorAlertText);
}

void LogMessage(const char* format, ...) {
  if (LogLineHeld()) return;
  const CRecursiveMutexLock guard(LogLock);
  va_list args;
  va_start(args, format);
  std::string text = my_vformat(format, args);
  va_end(args);

  RememberLevelledMessage(text.c_str());
  if (MessageCallback) {
    bool isError = StartsWith(text.c_str(), kErrorLevel);
    MessageCallback(isError, isError ? text.c_str() + std::strlen(kErrorLevel) : text.c_str());
  }
  if (!State().filePath.empty()) WriteLogLine(text.c_str());
  EchoToStandardError(text.c_str());
}

void SetLogLinesEchoed(bool echoed) {
  const CRecursiveMutexLock guard(LogLock);
  sEchoLogLines = echoed;
}

MessageCallbackProc InstallMessageCallback(MessageCallbackProc callback) {
  const CRecursiveMutexLock guard(LogLock);
  const MessageCallbackProc previous = MessageCallback;
  MessageCallback = callback;
  return previous;
}

std::string GetLastMessage() {
  const CRecursiveMutexLock guard(LogLock);
  return State().lastMessage;
}

void ForgetLastMessage() {
  const CRecursiveMutexLock guard(LogLock);
  State().lastMessage.clear();
}

// Makes the folder and the file where they are missing. A new file gets the current time as
// its birth time by itself on Linux. Old logs are rotated only when a line finds the log
// full, not on every start.
void MakeLogFile() REQUIRES(LogLock) {
  const int fd = OpenLogMakingFolder();
  if (fd >= 0) ::close(fd);
  State().made = true;
}

void OpenLogFile() {
  const CRecursiveMutexLock guard(LogLock);
  LogState& log = State();
  CloseHeldLogFile();
  log.folder = ProgramDataFolder() + "Logs/";
  log.fileName = PStrToString(LogFileName);
  log.filePath = log.folder + log.fileName;
  log.made = false;
  if (!gFastPaths.logMadeAtFirstUse) MakeLogFile();
}

std::string LogFilePath() {
  const CRecursiveMutexLock guard(LogLock);
  LogState& log = State();
  if (!log.filePath.empty() && !log.made) MakeLogFile();  // whoever asks finds the file there
  return log.filePath;
}

void SetKeepLogOpen(bool keepOpen) {
  const CRecursiveMutexLock guard(LogLock);
  State().keepOpen = keepOpen;
  if (!keepOpen) CloseHeldLogFile();
}

void CloseLogFileIfIdle(int mode) {
  const CRecursiveMutexLock guard(LogLock);
  LogState& log = State();
  if (log.fd < 0) return;
  // Lines are written unbuffered, so flushing has nothing to do; only closing remains.
  if (mode == 2 || TicksElapsed(log.lastLineTick, 1200)) {
    CloseHeldLogFile();
    log.keepOpen = false;
  }
}
