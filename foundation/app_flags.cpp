/*
 * Holds the process-wide run flags with their setters, checks the log name option and finds the
 * data folder. The flags are plain globals without locking.
 */
#include "foundation/app_flags.h"
#include "foundation/request_delay.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"

bool HeadlessFlag = false;
bool QuietFlag = false;
std::int32_t RequestDelay = 0;
bool SlowNetworkFlag = false;
FourCharCode DebugMode = 0;
// Repeats the start values above; a new flag needs its line in both places.
const ProcessStateReset kResetAppFlags([] {
  HeadlessFlag = false;
  QuietFlag = false;
  RequestDelay = 0;
  SlowNetworkFlag = false;
  DebugMode = 0;
});

void SetHeadlessFlag(bool headless) { HeadlessFlag = headless; }
void SetQuietFlag(bool quiet) { QuietFlag = quiet; }
void DelayRequests(std::int32_t milliseconds) { RequestDelay = milliseconds < 0 ? 0 : milliseconds; }
void MarkNetworkSlow(bool slow) { SlowNetworkFlag = slow; }

bool IsLogFileName(const char* name) {
  // The null test must come first, since strchr needs a valid string.
  if (!name || !*name || std::strchr(name, '/')) return false;
  return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

bool SetLogNameOption(const char* name) {
  if (!IsLogFileName(name)) return false;
  CToPStr(name, LogFileName);
  return true;
}

std::string ProgramDataFolder() {
  std::string root;
  // A relative path is passed over in favour of HOME.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
    root = data;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    root = std::string(home) + "/.local/share";
  } else {
    root = "/tmp";
  }
  // Each branch leaves root non-empty, as back() requires.
  if (root.back() != '/') root += '/';
  std::string folder = root + "Brantovale/";
  std::error_code ignored;
  // A failure is not reported: the path is returned whether or not the folder could be made.
  std::filesystem::create_directories(folder, ignored);
  return folder;
}

bool IsDebugMode() { return DebugMode == kDebugModeOn; }

void EnterDebugMode() { DebugMode = kDebugModeOn; }
