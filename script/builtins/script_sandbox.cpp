#include "script/builtins/script_sandbox.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "platform/startup_code.h"
#include "platform/tsv_table.h"
#include "script/builtins/data/refused_extensions_table.h"
#include "storage/plugin_folders.h"
#include "storage/temp_folder.h"

using script_builtins_data::kRefusedExtensionsTable;

bool gNoRemoteMode = false;
bool gSandboxedPostAllowed = false;

namespace {

namespace fs = std::filesystem;

SafePathListSource sSafePathSource = nullptr;
std::string sOwnSafePathList;

const ProcessStateReset kResetSandbox([] {
  gNoRemoteMode = false;
  gSandboxedPostAllowed = false;
  sSafePathSource = nullptr;
  sOwnSafePathList.clear();
});

// The extension of a name is looked for within this many last bytes.
constexpr std::size_t kExtensionWindow = 11;
// A safe entry and the path compared with it are cut to this many bytes.
constexpr std::size_t kSafeEntryMax = 255;
constexpr char kWriteTestName[] = "_brantovale_temp_writeability_test.testfile";

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool EqualsIgnoringASCIICase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Absolute, and no empty, "." or ".." component (one trailing '/' allowed).
bool IsPlainAbsolutePath(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  const std::string trimmed = path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
  std::size_t start = 1;
  while (start <= trimmed.size()) {
    const std::size_t end = std::min(trimmed.find('/', start), trimmed.size());
    const std::string_view part(trimmed.data() + start, end - start);
    if (trimmed.size() > 1 && (part.empty() || part == "." || part == "..")) return false;
    start = end + 1;
  }
  return true;
}

// The canonical form of an absolute path: its longest existing head with every symbolic
// link resolved, then the parts that do not exist yet. Empty when it cannot be had.
std::string CanonicalPath(const std::string& path) {
  fs::path head = fs::path(WithoutTrailingSlash(path));
  std::vector<fs::path> tail;
  std::error_code error;
  while (!fs::exists(fs::symlink_status(head, error)) || error) {
    // A dangling link counts as existing: canonicalising it below fails and refuses it.
    if (!head.has_relative_path()) return {};
    tail.push_back(head.filename());
    head = head.parent_path();
  }
  fs::path canonical = fs::canonical(head, error);
  if (error) return {};
  for (auto it = tail.rbegin(); it != tail.rend(); ++it) canonical /= *it;
  return canonical.string();
}

// The canonical folder of a known folder path; empty when it does not exist as a folder.
std::string CanonicalFolder(const std::string& folder) {
  std::error_code error;
  if (folder.empty() || !fs::is_directory(folder, error)) return {};
  const fs::path canonical = fs::canonical(folder, error);
  return error ? std::string() : canonical.string();
}

// path lies strictly below folder, whole components compared.
bool IsInside(const std::string& path, const std::string& folder) {
  if (folder.empty() || path.size() <= folder.size()) return false;
  if (path.compare(0, folder.size(), folder) != 0) return false;
  return folder == "/" || path[folder.size()] == '/';
}

bool IsInsideKnown(const std::string& canonical, const std::string& folder) {
  return IsInside(canonical, CanonicalFolder(folder));
}

// A refused folder is refused whether it exists yet or not, itself included, so a script
// cannot make it and then fill it.
bool IsAtOrInsideRefused(const std::string& canonical, const std::string& folder) {
  if (folder.empty() || folder[0] != '/') return false;
  const std::string refused = CanonicalPath(folder);
  return !refused.empty() && (canonical == refused || IsInside(canonical, refused));
}

std::string PlugInPath(PlugInFolder which) { return PlugInFolderSpec(which).GetPathString(); }

bool IsSeparator(char c) { return c == '\r' || c == '\n' || c == ';'; }

// An empty list becomes the Automation Files folder.
std::string& FilledSafePathList() {
  std::string& list = SafePathList();
  if (list.empty()) list = AutomationFilesFolder();
  return list;
}

bool MakeFolder(const std::string& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  return fs::is_directory(folder, error);
}

// A file can be made in folder (and is removed again).
bool CanWriteIn(const std::string& folder) {
  const std::string probe = WithoutTrailingSlash(folder) + "/" + kWriteTestName;
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

}  // namespace

void SetNoRemoteMode(bool noRemote, bool sandboxedPostAllowed) {
  gNoRemoteMode = noRemote;
  gSandboxedPostAllowed = sandboxedPostAllowed;
}

BV_STARTUP_CODE void InstallSafePathList(SafePathListSource source) { sSafePathSource = source; }

std::string& SafePathList() {
  std::string* installed = sSafePathSource ? sSafePathSource() : nullptr;
  return installed ? *installed : sOwnSafePathList;
}

std::string AutomationFilesFolder() { return ProgramDataFolder() + "Automation Files"; }
std::string ScriptCacheFolder() { return ProgramDataFolder() + "Cache"; }
std::string ExternalsFolder() { return ProgramDataFolder() + "Externals"; }

bool HasRefusedExtension(const std::string& path) {
  std::string_view extension = path;
  const std::size_t lowest = path.size() > kExtensionWindow ? path.size() - kExtensionWindow : 0;
  for (std::size_t i = path.size(); i-- > 1;) {
    const char c = path[i];
    if (c == '/' || c == '\\' || c == ' ' || i < lowest) break;
    if (c == '.') {
      extension = std::string_view(path).substr(i + 1);
      break;
    }
  }
  const std::size_t column = kRefusedExtensionsTable.Column("extension");
  for (std::size_t row = 0; row < kRefusedExtensionsTable.rows; ++row)
    if (EqualsIgnoringASCIICase(extension, kRefusedExtensionsTable.Cell(row, column))) return true;
  return false;
}

bool IsScriptPathAllowed(const std::string& path, std::string* resolved) {
  if (path.size() < 2) return false;
  if (HasRefusedExtension(path)) {
    LogMessage("[ERROR] Illegal extension: %s", path.c_str());
    return false;
  }
  if (!IsPlainAbsolutePath(path)) return false;
  const std::string canonical = CanonicalPath(path);
  if (canonical.empty() || HasRefusedExtension(canonical)) return false;
  if (resolved) *resolved = canonical;

  // The plug-in folders follow the open document; their values are brought up to date.
  SetUpPlugInFolders();
  if (IsAtOrInsideRefused(canonical, ExternalsFolder())) return false;
  if (IsAtOrInsideRefused(canonical, PlugInPath(PlugInFolder::CustomScripts))) return false;
  if (IsAtOrInsideRefused(canonical, PlugInPath(PlugInFolder::StandardScripts))) return false;
  if (IsInsideKnown(canonical, ProgramDataFolder())) return true;
  if (IsInsideKnown(canonical, PlugInPath(PlugInFolder::CustomRoot))) return true;
  if (IsInsideKnown(canonical, PrivateTempFolder())) return true;

  const std::string list = FilledSafePathList();
  std::size_t position = 0;
  std::string entry;
  while (NextSafePathItem(list, position, entry)) {
    if (entry[0] != '/') continue;
    if (canonical.size() > kSafeEntryMax || !MakeFolder(entry)) continue;
    if (IsInsideKnown(canonical, entry)) return true;
  }
  return false;
}

std::string QualifyScriptPath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  return DefaultScriptFolder() + "/" + path;
}

std::string DefaultScriptFolder() {
  const std::string list = FilledSafePathList();
  std::size_t position = 0;
  std::string entry;
  while (NextSafePathItem(list, position, entry)) {
    std::error_code error;
    if (fs::is_directory(entry, error) && CanWriteIn(entry)) return WithoutTrailingSlash(entry);
  }
  const std::string folder = AutomationFilesFolder();
  MakeFolder(folder);
  return folder;
}

std::string LastSafePathItem() {
  const std::string list = FilledSafePathList();
  std::size_t position = 0;
  std::string entry;
  std::string last;
  while (position < list.size()) {
    if (!NextSafePathItem(list, position, entry)) return {};
    last = entry;
  }
  return last;
}

bool NextSafePathItem(const std::string& list, std::size_t& position, std::string& entry) {
  entry.clear();
  if (position >= list.size()) return false;
  std::size_t end = position;
  while (end < list.size() && !IsSeparator(list[end])) ++end;
  entry = list.substr(position, std::min(end - position, kSafeEntryMax));
  position = end < list.size() ? end + 1 : end;
  return !entry.empty();
}
