// CFileSpec: setting, splitting and testing paths, and the changes on disk. The special
// folders are in special_folders.cpp; MoveTo and the whole-file helpers, which go
// through the file layer, in file_spec_io.cpp.
#include "storage/file_spec.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/encodings.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/os_error.h"
#include "foundation/pstring.h"
#include "foundation/str_case.h"
#include "storage/file.h"
#include "storage/file_types.h"
#include "storage/folder_walk.h"

namespace {

// Reads a Pascal string: the length byte name[0], then the text from name + 1. The view points
// into the caller's buffer and must not outlive it; name must not be null.
std::string_view NameOf(ConstStr255Param name) {
  return std::string_view(reinterpret_cast<const char*>(name + 1), name[0]);
}

// The path without a trailing '/' (the root keeps it).
std::string_view WithoutTrailingSlash(std::string_view path) {
  // Drops one slash at most, so "/a//" becomes "/a/".
  if (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

// True when a component of the path is "." or "..": such a path cannot be placed by
// comparing its text.
bool HasDotComponent(std::string_view path) {
  std::size_t start = 0;
  // The <= lets the empty part after a trailing '/' be looked at too; the loop ends because start
  // then becomes size + 1. "/a/../b" is split into "", "a" and "..", while a name such as "..a" is
  // no match.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part == "." || part == "..") return true;
    start = end + 1;
  }
  return false;
}

bool IsFolderOnDisk(const char* path) {
  struct stat info {};
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// A path looked up by CFileSpec::Exists.
struct Match {
  std::string path;
  bool folder = false;
  bool hasExtension = false;
};

// Fills match only on success. stat follows links, so a link whose target is gone counts as not
// found.
bool LookUp(const std::string& path, Match& match) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  match.path = path;
  match.folder = S_ISDIR(info.st_mode);
  match.hasExtension = PathExtensionOffset(path.c_str()) >= 0;
  return true;
}

// What FindFirstFile of "path.*" would give: the path itself, then every entry of its
// folder whose name starts with the path's name and a dot, in the walk's name order.
struct StemSearch {
  std::string prefix;  // the folder's path, '/', the name and '.'
  std::vector<Match> matches;
};

bool CollectStemMatch(void* context, CFileSpec* entry, int, bool isFolder) {
  auto* search = static_cast<StemSearch*>(context);
  std::string_view entryPath(entry->path);
  // The strict size test wants at least one byte after the dot: for the prefix "/d/a." the entry
  // "/d/a.txt" matches and "/d/a." does not.
  if (entryPath.size() > search->prefix.size() && entryPath.substr(0, search->prefix.size()) == search->prefix) {
    Match match;
    match.path = entry->path;
    match.folder = isFolder;
    match.hasExtension = PathExtensionOffset(entry->path) >= 0;
    search->matches.push_back(std::move(match));
  }
  return isFolder;  // never enter a folder; go on after a file
}

// The exact path, when it exists, comes first in the result; Exists relies on that order when it
// prefers the second match to a bare file.
std::vector<Match> SearchStem(const CFileSpec& spec) {
  std::vector<Match> matches;
  Match exact;
  if (LookUp(spec.path, exact)) matches.push_back(exact);
  // A copy, because MakeParent cuts the path in place and spec.path is still needed for the
  // prefix.
  CFileSpec folder(spec);
  if (!folder.MakeParent()) return matches;
  folder.valid = 1;
  StemSearch search;
  search.prefix = std::string(spec.path) + ".";
  ForEachFileInFolderLocked(&search, &folder, 0, 1, CollectStemMatch);
  matches.insert(matches.end(), search.matches.begin(), search.matches.end());
  return matches;
}

}  // namespace

CObject* CFileSpec::Clone() { return new CFileSpec(*this); }

void CFileSpec::Clear() {
  path[0] = 0;
  nameOffset = 0;
  extensionOffset = 0;
  valid = 0;
}

// Leaves valid alone on success, but a refusal clears the whole object, so a caller that must keep
// its old path checks the length first or stores into a scratch spec. A zero byte is refused
// because C string readers of path would stop at it.
bool CFileSpec::StorePath(std::string_view text) {
  if (text.size() > std::size_t(kFileSpecMaxPath) || text.find('\0') != std::string_view::npos) {
    std::string shown(text.substr(0, 80));
    LogMessage("[ERROR] path refused, %d bytes is too long: %s...", int(text.size()), shown.c_str());
    Clear();
    return false;
  }
  std::memcpy(path, text.data(), text.size());
  path[text.size()] = 0;
  FindNameAndExtension();
  return true;
}

// Both offsets derive from path and must be refreshed after any direct write to it. For "/a/b.txt"
// the last slash is at 2 and the dot at 4, giving nameOffset 3 and extensionOffset 5; an
// extensionOffset of 0 means no extension.
void CFileSpec::FindNameAndExtension() {
  const char* slash = std::strrchr(path, '/');
  nameOffset = slash ? std::uint16_t(slash - path + 1) : 0;
  int dot = PathExtensionOffset(path);
  extensionOffset = dot >= 0 ? std::uint16_t(dot + 1) : 0;
}

bool CFileSpec::SetPath(const char* text) {
  // Null or empty text is a successful reset: the answer is true, yet valid is 0.
  if (!text || !*text) {
    Clear();
    return true;
  }
  std::string full;
  // Server addresses (holding '@' or the scheme) are not file names: kept as given.
  if (text[0] != '/' && !std::strchr(text, '@') && !std::strstr(text, kServerAddressScheme.data())) {
    char folder[PATH_MAX];
    if (!getcwd(folder, sizeof folder)) {
      LogMessage("[ERROR] cannot read the current folder (%d)", errno);
      Clear();
      return false;
    }
    full = folder;
    // In the root, getcwd already gives "/", so a second slash must not be added.
    if (full.back() != '/') full += '/';
  }
  full += text;
  if (!StorePath(full)) return false;
  // Here valid means that the path was accepted; nothing has been looked up on disk, which is the
  // job of Exists.
  valid = 1;
  // A link named "*.lnk" is followed to its target, and a link to a link once more.
  for (int hop = 0; hop < 2 && StrCaseEqual(GetExtension(), "lnk"); ++hop) {
    std::string target;
    // An ordinary file named "*.lnk" makes readlink fail, and the path stays as given.
    if (ResolveShortcut(path, target) != 0) break;
    // The target goes through a scratch spec, since a refused StorePath would otherwise wipe the
    // path already held.
    CFileSpec resolved;
    if (!resolved.StorePath(target)) break;
    std::memcpy(path, resolved.path, sizeof path);
    FindNameAndExtension();
  }
  return true;
}

bool CFileSpec::SetPathWide(const char16_t* text) {
  if (!text) return SetPath(nullptr);
  std::size_t count = 0;
  while (text[count]) ++count;
  return SetPath(WideToUTF8(text, count).c_str());
}

void CFileSpec::CopyFrom(const CFileSpec& other) {
  // SetPath makes a relative path absolute and follows "*.lnk" links, so the result can differ
  // from other.path. It also sets valid to 1, hence the assignment after it.
  SetPath(other.path);
  valid = other.valid;
}

bool CFileSpec::SpecifyInFolder(const CFileSpec& folder, ConstStr255Param name) {
  std::memcpy(path, folder.path, sizeof path);
  FindNameAndExtension();
  valid = folder.valid;
  if (!name || name[0] == 0) return true;
  std::string withSlash(path);
  // The slash moves nameOffset to the end of the path, so that SetName appends instead of
  // replacing the folder's own name. "/a/b" becomes "/a/b/" with nameOffset 5, and the name
  // "c.txt" then gives "/a/b/c.txt".
  if (withSlash.empty() || withSlash.back() != '/') withSlash += '/';
  std::uint8_t keepValid = valid;
  if (!StorePath(withSlash)) return false;
  valid = keepValid;
  return SetName(name);
}

bool CFileSpec::MakeChild(const CFileSpec& parent, const char* name) {
  if (!name || !*name) {
    CopyFrom(parent);
    // An empty result counts as success only when the parent was empty as well; otherwise the copy
    // was refused.
    return !IsEmpty() || parent.IsEmpty();
  }
  std::string child(name);
  // Both separators are accepted: "\sub\f" turns into "/sub/f" and, without its leading slash, is
  // joined to the parent as "sub/f".
  std::replace(child.begin(), child.end(), '\\', '/');
  if (child[0] == '/') child.erase(0, 1);
  std::string full(parent.path);
  if (!full.empty() && full.back() != '/') full += '/';
  full += child;
  return SetPath(full.c_str());
}

bool CFileSpec::SetName(ConstStr255Param name) {
  std::string_view text = NameOf(name);
  if (!text.empty() && text[0] == '/') text.remove_prefix(1);
  FindNameAndExtension();
  // Keeps the folder part with its slash; everything from nameOffset on, extension included, is
  // replaced.
  std::string full(path, nameOffset);
  full += text;
  // Tested before StorePath, whose refusal would clear the object: a name that is too long leaves
  // the old path in place.
  if (full.size() > std::size_t(kFileSpecMaxPath)) {
    LogMessage("[ERROR] name refused, the path would be too long: %s", path);
    return false;
  }
  std::uint8_t keepValid = valid;
  StorePath(full);
  valid = keepValid;
  return true;
}

// Cuts the path at its last slash: "/a/b.txt" gives "/a", then "/", then false. A trailing slash
// takes a step of its own, "/a/b/" giving "/a/b". Each success shortens the path, so loops over it
// end.
bool CFileSpec::MakeParent() {
  FindNameAndExtension();
  if (nameOffset == 0) return false;
  if (nameOffset == 1) {
    // Only "/name" has a parent here: the root. A relative "x/..." names none.
    if (path[0] != '/' || path[1] == 0) return false;
    path[1] = 0;
  } else {
    path[nameOffset - 1] = 0;
  }
  FindNameAndExtension();
  isFolder = 1;
  return true;
}

// Reads one link only and returns 0 or a negative errno, with target left empty on failure.
std::int32_t CFileSpec::ResolveShortcut(const char* linkPath, std::string& target) {
  target.clear();
  char buffer[PATH_MAX];
  ssize_t length = readlink(linkPath, buffer, sizeof buffer - 1);
  if (length < 0) return -std::int32_t(errno ? errno : EINVAL);
  // readlink writes no terminating zero, so the length it returned bounds the text.
  std::string result(buffer, std::size_t(length));
  if (result.empty()) return -EINVAL;
  // A relative target counts from the link's folder, not the current one: "/a/b.lnk" pointing to
  // "c/d" gives "/a/c/d".
  if (result[0] != '/') {
    const char* slash = std::strrchr(linkPath, '/');
    if (slash) result = std::string(linkPath, slash + 1) + result;
  }
  target = std::move(result);
  return 0;
}

void CFileSpec::GetName(Str255 out) const {
  std::string name = GetNameString();
  std::size_t length = std::min<std::size_t>(name.size(), 255);
  std::memcpy(out + 1, name.data(), length);
  // The length byte is set last, from a cut that keeps a UTF-8 character from being split at 255
  // bytes.
  out[0] = static_cast<unsigned char>(UTF8CutLength(out + 1, length));
}

// A server address is returned whole, and text followed by a tab and an address gives the part
// before the tab. Otherwise it is the file name without its extension: "/a/b.txt" gives "b".
std::string CFileSpec::GetNameString() const {
  std::string_view whole(path);
  if (whole.substr(0, kServerAddressScheme.size()) == kServerAddressScheme) return std::string(whole);
  std::size_t tab = whole.find('\t');
  if (tab != std::string_view::npos && whole.substr(tab + 1, kServerAddressScheme.size()) == kServerAddressScheme) {
    return std::string(whole.substr(0, tab));
  }
  // The offsets are recomputed on a copy, as this method is const and the stored ones may be
  // stale.
  CFileSpec split(*this);
  split.FindNameAndExtension();
  std::size_t end = split.extensionOffset ? split.extensionOffset - 1u : whole.size();
  return std::string(whole.substr(split.nameOffset, end - split.nameOffset));
}

std::string CFileSpec::GetExtension() const {
  // Scans path afresh instead of trusting extensionOffset. A name ending in a dot and a name
  // without one both give an empty string.
  int dot = PathExtensionOffset(path);
  return dot >= 0 ? std::string(path + dot + 1) : std::string();
}

FourCharCode CFileSpec::GetFileType() {
  FindNameAndExtension();
  return FileTypeFromExtension(GetExtension());
}

Handle CFileSpec::NewPathHandle() const {
  std::size_t length = std::strlen(path);
  Handle handle = NewHandle(length + 1);
  if (handle) std::memcpy(*handle, path, length + 1);
  return handle;
}

bool CFileSpec::SamePath(const CFileSpec& other) const {
  // Compares text byte by byte, case included, without looking at the disk or following links.
  return WithoutTrailingSlash(path) == WithoutTrailingSlash(other.path);
}

// Climbs from parent to parent, so whole components are compared: "/a/b/c" is inside "/a" by way
// of "/a/b", while "/ab/c" is not. Dot components are refused because "/a/../b" would seem to lie
// inside "/a".
bool CFileSpec::IsInsideFolder(const CFileSpec& folder) const {
  if (folder.IsEmpty() || HasDotComponent(path)) return false;
  CFileSpec ancestor(*this);
  while (ancestor.MakeParent()) {
    if (ancestor.SamePath(folder)) return true;
  }
  return false;
}

// Changes the object as well as answering: valid takes the answer, isFolder may be set, and the
// path may gain an extension.
bool CFileSpec::Exists(FourCharCode kind) {
  if (IsEmpty()) return valid = 0, false;
  FindNameAndExtension();
  Match match;
  bool found = false;
  if (extensionOffset != 0 || kind == kFolderKind) {
    std::string lookup(kind == kFolderKind ? WithoutTrailingSlash(path) : std::string_view(path));
    found = LookUp(lookup, match);
  } else if (kind == 0) {
    found = LookUp(path, match);
  } else {
    // A path without an extension, asked for as some kind of file, may stand for "name.ext", so
    // its folder is searched.
    std::vector<Match> matches = SearchStem(*this);
    found = !matches.empty();
    if (found) {
      match = matches[0];
      // A bare file of the name gives way to one that has an extension.
      if (!match.folder && !match.hasExtension && matches.size() > 1) match = matches[1];
    }
  }
  if (!found) return valid = 0, false;

  bool answer;
  if (kind == kFolderKind && match.folder) {
    isFolder = 1;
    answer = true;
  } else if (kind == 0) {
    answer = true;
  } else if (kind == kAnyFileKind) {
    // Completes the path from the match: "/a/report" found as "/a/report.txt" gets ".txt"
    // appended.
    if (extensionOffset == 0 && match.hasExtension) {
      int dot = PathExtensionOffset(match.path.c_str());
      std::string completed = std::string(path) + match.path.substr(std::size_t(dot));
      if (!StorePath(completed)) return false;
    }
    answer = match.hasExtension || match.folder;
  } else {
    // Just the one chosen match is tested against kind, and the path is not completed in this
    // branch.
    int dot = PathExtensionOffset(match.path.c_str());
    std::string extension = dot >= 0 ? match.path.substr(std::size_t(dot) + 1) : std::string();
    answer = FileTypeFromExtension(extension) == kind;
  }
  valid = answer ? 1 : 0;
  return answer;
}

// Makes a single level, so the parent must exist. A folder already there is success; a file of
// that name is a failure.
bool CFileSpec::CreateFolder() {
  std::string folder(WithoutTrailingSlash(path));
  if (folder.empty()) return valid = 0, false;
  if (mkdir(folder.c_str(), 0777) == 0 || (errno == EEXIST && IsFolderOnDisk(folder.c_str()))) {
    valid = 1;
    return true;
  }
  TranslateWindowsFsError(errno, path);
  valid = 0;
  return false;
}

OSErr CFileSpec::Delete() {
  if (IsEmpty()) return fnfErr;
  // With its trailing slash, a path to a link would be resolved to the target folder even by
  // lstat.
  std::string target(WithoutTrailingSlash(path));
  // A link is removed itself, never followed into its target.
  struct stat info {};
  if (lstat(target.c_str(), &info) != 0) return TranslateWindowsFsError(errno, path);
  // rmdir removes only an empty folder; one with entries gives an error and stays.
  int result = S_ISDIR(info.st_mode) ? rmdir(target.c_str()) : unlink(target.c_str());
  return result == 0 ? noErr : TranslateWindowsFsError(errno, path);
}

bool EqualNoCase(const char* a, const char* b) { return StrCaseCompare(a, b) == 0; }

// Works byte by byte, so a two-byte UTF-8 character becomes "--"; "a/b: c " gives "a-b- c". The
// result can be empty, which callers must expect.
std::string PathComponentFromText(std::string_view text) {
  static constexpr std::string_view kReplaced = "<>:\"/\\|[]'*$";
  std::string out;
  for (unsigned char c : text) {
    bool bad = c < 0x20 || c == 0x7F || c > 0x7F || kReplaced.find(char(c)) != std::string_view::npos;
    out += bad ? '-' : char(c);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  // Tested after the trailing blanks are gone, so that ".. " is caught as well.
  if (out == "." || out == "..") return std::string();
  return out;
}

// Judges the text alone. Backslashes separate parts too, since MakeChild turns them into '/'.
// Empty parts are refused, so "a//b" and "a/" both fail.
bool IsConfinedRelativeName(std::string_view name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return name.find('\0') == std::string_view::npos;
}

std::string QuoteString(const std::string& text) {
  // Text that already starts with a quote is returned unchanged, so quoting twice adds nothing;
  // empty text stays empty.
  if (text.empty() || text[0] == '"') return text;
  return "\"" + text + "\"";
}
