/*
 * Finds the PNG file of an icon among theme folders on disk. A lookup asks the chosen theme, then
 * its parents depth first, then hicolor, and stops at the first theme that has the icon at any
 * size. An index is parsed when its theme is first asked for and kept by name, failures included,
 * so the same object does not see later changes to it. The icon files themselves are looked for on
 * disk at each lookup.
 */
#include "platform/window/icon_theme_files.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// A theme's chain of parents is cut here, so that themes inheriting each other end.
constexpr int kMaxInheritDepth = 8;

// Spaces around a part are trimmed and empty parts dropped: "a, ,b," gives "a" and "b".
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  for (std::string part; std::getline(stream, part, ',');) {
    while (!part.empty() && part.back() == ' ') part.pop_back();
    while (!part.empty() && part.front() == ' ') part.erase(0, 1);
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

// Only a missing key gives the fallback; a value that does not start with a number reads as 0, as
// atoi has it.
int Number(const std::map<std::string, std::string>& keys, const char* key, int otherwise) {
  const auto it = keys.find(key);
  return it == keys.end() ? otherwise : std::atoi(it->second.c_str());
}

// The error_code form makes a missing or unreadable path answer false where the other form would
// throw.
bool IsFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

CIconThemeFiles::CIconThemeFiles(std::string theme, std::vector<std::string> baseFolders)
    : mTheme(std::move(theme)), mBaseFolders(std::move(baseFolders)) {}

std::vector<std::string> CIconThemeFiles::DefaultBaseFolders() {
  std::vector<std::string> folders;
  if (const char* home = std::getenv("HOME"); home && *home) folders.push_back(std::string(home) + "/.icons");
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  std::stringstream stream(dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share");
  for (std::string folder; std::getline(stream, folder, ':');)
    if (!folder.empty()) folders.push_back(folder + "/icons");
  return folders;
}

// Folders drawn for another scale never match; they compete by Distance alone. A threshold folder
// of size 48 and threshold 4 takes 44 to 52.
bool CIconThemeFiles::Folder::Matches(int wanted) const {
  if (scale != 1) return false;
  switch (type) {
    case Type::kFixed: return size == wanted;
    case Type::kScalable: return minSize <= wanted && wanted <= maxSize;
    case Type::kThreshold: return size - threshold <= wanted && wanted <= size + threshold;
  }
  return false;
}

// Measured in real pixels, size times scale: a fixed 16 at scale 2 is at distance 0 from 32. A
// threshold folder is at 0 inside its range; outside, the distance runs from MinSize or MaxSize,
// which default to Size, so 48 with threshold 4 is 8 away from 40.
int CIconThemeFiles::Folder::Distance(int wanted) const {
  switch (type) {
    case Type::kFixed: return std::abs(size * scale - wanted);
    case Type::kScalable:
      if (wanted < minSize * scale) return minSize * scale - wanted;
      if (wanted > maxSize * scale) return wanted - maxSize * scale;
      return 0;
    case Type::kThreshold:
      if (wanted < (size - threshold) * scale) return minSize * scale - wanted;
      if (wanted > (size + threshold) * scale) return wanted - maxSize * scale;
      return 0;
  }
  return INT_MAX;
}

const CIconThemeFiles::Theme* CIconThemeFiles::Load(const std::string& name) {
  if (const auto it = mThemes.find(name); it != mThemes.end()) return it->second.folders.empty() ? nullptr : &it->second;
  // The entry is made before any check, so a name that fails keeps an entry without folders and is
  // not read again. Later insertions into a std::map leave the returned pointer valid, which
  // FindIn relies on while it loads the parents.
  Theme& theme = mThemes[name];
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return nullptr;
  std::string indexPath;
  for (const std::string& base : mBaseFolders) {
    const std::string root = base + "/" + name;
    std::error_code error;
    if (!std::filesystem::is_directory(root, error)) continue;
    // Each base folder that has the theme is kept, though only the first index found is read: a
    // folder without an index can still add icons to the theme.
    theme.roots.push_back(root);
    if (indexPath.empty() && IsFile(root + "/index.theme")) indexPath = root + "/index.theme";
  }
  if (indexPath.empty()) return nullptr;
  // The index: groups of keys; the "Icon Theme" group names the folders.
  std::map<std::string, std::map<std::string, std::string>> groups;
  std::ifstream index(indexPath);
  std::string group;
  for (std::string line; std::getline(index, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // A lone "[" fails the second test, so size() - 2 cannot go below zero.
    if (line.front() == '[' && line.back() == ']') {
      group = line.substr(1, line.size() - 2);
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    groups[group][line.substr(0, equals)] = line.substr(equals + 1);
  }
  const std::map<std::string, std::string>& head = groups["Icon Theme"];
  std::vector<std::string> names;
  // The order of these names counts: at equal distance LookUp keeps the folder listed first.
  for (const char* key : {"Directories", "ScaledDirectories"})
    if (const auto it = head.find(key); it != head.end())
      for (const std::string& folder : SplitList(it->second)) names.push_back(folder);
  for (const std::string& path : names) {
    const auto found = groups.find(path);
    if (found == groups.end()) continue;
    const std::map<std::string, std::string>& keys = found->second;
    Folder folder;
    folder.path = path;
    folder.size = Number(keys, "Size", 0);
    if (folder.size <= 0) continue;
    folder.scale = Number(keys, "Scale", 1);
    // Size has to be read before these two, since it is their default.
    folder.minSize = Number(keys, "MinSize", folder.size);
    folder.maxSize = Number(keys, "MaxSize", folder.size);
    folder.threshold = Number(keys, "Threshold", 2);
    const auto type = keys.find("Type");
    const std::string kind = type == keys.end() ? "Threshold" : type->second;
    folder.type = kind == "Fixed" ? Folder::Type::kFixed : kind == "Scalable" ? Folder::Type::kScalable : Folder::Type::kThreshold;
    theme.folders.push_back(folder);
  }
  if (const auto it = head.find("Inherits"); it != head.end()) theme.inherits = SplitList(it->second);
  // A theme with no usable folder counts as absent, so its parents are not followed either.
  return theme.folders.empty() ? nullptr : &theme;
}

std::string CIconThemeFiles::LookUp(const Theme& theme, std::string_view name, int size) const {
  std::vector<std::string> files{std::string(name) + ".png"};
  if (name.ends_with("-symbolic")) files.push_back(std::string(name) + ".symbolic.png");
  std::string closest;
  int closestDistance = INT_MAX;
  // The first pass takes folders that match the size and returns at once; the second takes the
  // rest and remembers the nearest file. Asked for 24, folders of 16 and 32 are both 8 away and
  // the one listed first wins.
  for (const bool exact : {true, false}) {
    for (const Folder& folder : theme.folders) {
      if (exact != folder.Matches(size)) continue;
      const int distance = exact ? 0 : folder.Distance(size);
      if (!exact && distance >= closestDistance) continue;
      for (const std::string& root : theme.roots) {
        // Once a root has given a file at this distance the later roots are passed over, so the
        // earlier base folder wins.
        if (!exact && closestDistance <= distance) break;
        for (const std::string& file : files) {
          const std::string path = root + "/" + folder.path + "/" + file;
          if (!IsFile(path)) continue;
          if (exact) return path;
          closest = path;
          closestDistance = distance;
          break;
        }
      }
    }
  }
  return closest;
}

std::string CIconThemeFiles::FindIn(const std::string& themeName, std::string_view name, int size, int depth) {
  const Theme* theme = Load(themeName);
  if (!theme) return {};
  std::string found = LookUp(*theme, name, size);
  // An icon of the wrong size here still beats one of the right size in a parent. The depth limit
  // ends the walk when themes inherit each other.
  if (!found.empty() || depth >= kMaxInheritDepth) return found;
  const std::vector<std::string> parents = theme->inherits;
  for (const std::string& parent : parents)
    if (found = FindIn(parent, name, size, depth + 1); !found.empty()) return found;
  return {};
}

std::string CIconThemeFiles::Find(std::string_view name, int size) {
  // A slash would let the name reach into other folders.
  if (name.empty() || name.find('/') != std::string_view::npos) return {};
  std::string found = FindIn(mTheme, name, size, 0);
  if (found.empty() && mTheme != "hicolor") found = FindIn("hicolor", name, size, 0);
  return found;
}
