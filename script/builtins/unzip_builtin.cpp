#include "script/builtins/unzip_builtin.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "foundation/log.h"
#include "foundation/pstring.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/script_sandbox.h"
#include "script/parser.h"
#include "script/script_value.h"
#include "storage/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPrefixRestMax = 255;
constexpr std::size_t kEntryNameMax = 511;
constexpr std::size_t kPiece = 8192;
constexpr char kTempPrefix[] = "TMP/";
constexpr char kCachePrefix[] = "CACHE/";

bool HasPrefix(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// rest cut to 255 bytes with every ".." that a separator follows (or that ends it) made
// "---".
std::string NeutralisedRest(std::string rest) {
  rest = CutText(std::move(rest), kPrefixRestMax);
  for (std::size_t at = rest.find(".."); at != std::string::npos; at = rest.find("..", at)) {
    const std::size_t after = at + 2;
    if (after == rest.size() || rest[after] == '/' || rest[after] == '\\') {
      rest.replace(at, after < rest.size() ? 3 : 2, "---");
      at += 3;
    } else {
      ++at;
    }
  }
  return rest;
}

// An entry name is kept only when it names something inside the destination: relative,
// with forward slashes, no empty (but a trailing), "." or ".." component and no drive.
bool EntryNameIsConfined(const std::string& name) {
  if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  std::size_t start = 0;
  while (start < name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string_view part(name.data() + start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// Creates the folder named by the part before each "/" of path; existing ones, and ones
// that cannot be made, are passed over.
void MakeFoldersForPath(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    ::mkdir(path.substr(0, slash).c_str(), 0777);
}

// One entry's bytes into a new file at path (replacing a file of that name, never through a
// link); false when the file cannot be made or the limit is passed. A read failure ends the
// file early, as it does in the archive reader.
bool WriteEntry(unzFile zip, const std::string& path, std::uint64_t& written, std::uint64_t limit) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  std::vector<char> piece(kPiece);
  bool ok = true;
  for (;;) {
    const int got = unzReadCurrentFile(zip, piece.data(), unsigned(piece.size()));
    if (got <= 0) break;
    written += std::uint64_t(got);
    if (written > limit) {
      LogMessage("[ERROR] Unzip: the archive inflates to more than %llu bytes", static_cast<unsigned long long>(limit));
      ok = false;
      break;
    }
    if (::write(fd, piece.data(), std::size_t(got)) != got) {
      ok = false;
      break;
    }
  }
  return ::close(fd) == 0 && ok;
}

// Moves an existing destination out of the way: into the private temporary folder, or
// removed when it cannot be moved there.
void MoveAside(const std::string& path) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(path, error))) return;
  const std::string folder = PrivateTempFolder();
  if (!folder.empty() && std::rename(path.c_str(), (folder + "unzipped-" + RandomNameSuffix()).c_str()) == 0) return;
  LogMessage("[ERROR] Delete File Shell op failed (%d)", errno);
  fs::remove_all(path, error);
}

}  // namespace

void ResolveScriptFolderPrefix(std::string& path) {
  if (HasPrefix(path, kTempPrefix)) {
    path = PrivateTempFolder() + NeutralisedRest(path.substr(sizeof kTempPrefix - 1));
  } else if (HasPrefix(path, kCachePrefix)) {
    std::error_code ignored;
    fs::create_directories(ScriptCacheFolder(), ignored);
    path = ScriptCacheFolder() + "/" + NeutralisedRest(path.substr(sizeof kCachePrefix - 1));
  }
}

bool UnzipToFolder(const std::string& archive, const std::string& destination, std::uint64_t byteLimit) {
  unzFile zip = unzOpen(archive.c_str());
  if (!zip) {
    std::fprintf(stderr, "Cannot open %s\n", archive.c_str());
    return false;
  }
  bool ok = unzGoToFirstFile(zip) == UNZ_OK;
  std::uint64_t written = 0;
  while (ok) {
    char name[kEntryNameMax + 1] = {};
    unz_file_info info;
    if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.size_filename > kEntryNameMax) {
      ok = false;
      break;
    }
    const std::string entry = name;
    if (!EntryNameIsConfined(entry)) {
      LogMessage("[ERROR] Unzip: refused entry %s", entry.c_str());
      ok = false;
      break;
    }
    const std::string full = destination + "/" + entry;
    MakeFoldersForPath(full);
    if (entry.back() != '/') {
      if (unzOpenCurrentFile(zip) != UNZ_OK) {
        ok = false;
        break;
      }
      const bool written_ok = WriteEntry(zip, full, written, byteLimit);
      unzCloseCurrentFile(zip);
      if (!written_ok) {
        ok = false;
        break;
      }
    }
    if (unzGoToNextFile(zip) != UNZ_OK) break;
  }
  unzClose(zip);
  return ok;
}

void IntrinsicUnzip(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 2)) return;
  std::string archive, destination;
  if (!TextArgument(parser, args, 0, archive) || !TextArgument(parser, args, 1, destination)) return;
  ResolveScriptFolderPrefix(archive);
  ResolveScriptFolderPrefix(destination);
  std::string archivePath, destinationPath;
  if (!IsScriptPathAllowed(archive, &archivePath) || !IsScriptPathAllowed(destination, &destinationPath))
    return ReportError(parser, kErrPrivilege);
  MoveAside(destinationPath);
  result->SetNumber(UnzipToFolder(archivePath, destinationPath) ? 1 : 0);
}
