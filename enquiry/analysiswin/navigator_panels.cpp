/*
 * Walks a plug-in folder into a tree of rows with a parallel list of paths, and checks or cleans
 * the names, row paths and addresses that panels bring. Nodes count from 1 and paths from 0, so
 * every added node needs exactly one added path. Collapsed bits are applied while the tree is
 * built and gathered later by the same heading count, so a bit keeps its heading only while the
 * folders stay the same.
 */
#include "enquiry/analysiswin/navigator_panels.h"

#include <algorithm>
#include <filesystem>
#include <strings.h>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kIdentifierMax = 31;
constexpr int kRememberedHeadings = 5;
constexpr std::uint32_t kFirstHeadingBit = 0x100;

std::string LowerExtension(const fs::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// Directory order is unspecified, and heading positions depend on it, so sorting is what keeps the
// collapsed bits on the same headings. An unreadable folder gives no entries.
std::vector<fs::directory_entry> SortedEntries(const fs::path& folder) {
  std::vector<fs::directory_entry> entries;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) entries.push_back(entry);
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return strcasecmp(a.path().filename().c_str(), b.path().filename().c_str()) < 0;
  });
  return entries;
}

// The headings count is shared by the whole recursion: folders A, A/B and C get positions 0, 1 and
// 2.
void AddFolder(const fs::path& folder, std::int8_t level, std::uint32_t collapsedBits, int& headings,
               NavigatorPanelList& panels) {
  const auto entries = SortedEntries(folder);
  // Panels of a folder come before its sub-folders' headings.
  for (const auto& entry : entries) {
    // A folder named "x.crep" is a heading, not a panel, hence the directory test first.
    if (entry.is_directory() || NavigatorPanelKindOf(entry.path().string()) == NavigatorPanelKind::kNone) continue;
    panels.list.NewNode(level, entry.path().stem().string());
    panels.paths.push_back(entry.path().string());
  }
  for (const auto& entry : entries) {
    if (!entry.is_directory()) continue;
    // The number is kept so that the heading can be looked up again once the recursion has added
    // its rows.
    const std::int32_t heading = panels.list.Count() + 1;
    CHierListNode& node = panels.list.NewNode(level, entry.path().filename().string());
    node.selectable = false;
    panels.paths.emplace_back();
    // Read before the count moves on to the sub-folders; the limit also keeps the shift within the
    // five remembered bits.
    const bool collapsed = headings < kRememberedHeadings && (collapsedBits & (kFirstHeadingBit << headings)) != 0;
    ++headings;
    AddFolder(entry.path(), std::int8_t(level + 1), collapsedBits, headings, panels);
    // Collapsing waits until the rows below are in the list; a heading without any is left alone.
    if (collapsed && panels.list.Node(heading).hasChildren) panels.list.ToggleExpanded(heading);
  }
}

// Compares whole path parts after resolving links and "..", so "/a/Nav" does not hold
// "/a/Navigator/x". The folder itself counts as inside.
bool Inside(const fs::path& folder, const fs::path& path) {
  std::error_code baseError, fullError;
  const fs::path base = fs::weakly_canonical(folder, baseError), full = fs::weakly_canonical(path, fullError);
  // A path that cannot be resolved is inside nothing (an empty base would hold everything).
  if (baseError || fullError || base.empty() || full.empty()) return false;
  const auto [end, ignored] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
  return end == base.end();
}

// An absolute path that a web view reads as the same path: no escapes, backslashes, control
// bytes or trailing blank, and already in its normal form (no empty, "." or ".." parts).
bool IsPlainNormalPath(const std::string& text) {
  if (text.empty() || text[0] != '/' || text.back() == ' ') return false;
  for (const char c : text)
    if (c == '%' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return fs::path(text).lexically_normal().string() == text;
}

}  // namespace

NavigatorPanelKind NavigatorPanelKindOf(const std::string& path) {
  const std::string extension = LowerExtension(path);
  if (extension == ".crep") return NavigatorPanelKind::kReport;
  if (extension == ".html" || extension == ".htm") return NavigatorPanelKind::kHTML;
  if (extension == ".invc" || extension == ".rept") return NavigatorPanelKind::kFormLayout;
  return NavigatorPanelKind::kNone;
}

void AddNavigatorPanels(const std::string& folder, std::uint32_t collapsedBits, NavigatorPanelList& panels) {
  int headings = 0;
  AddFolder(folder, 1, collapsedBits, headings, panels);
}

std::uint32_t NavigatorCollapsedBits(const NavigatorPanelList& panels) {
  std::uint32_t bits = 0;
  int headings = 0;
  auto& list = const_cast<CHierList&>(panels.list);
  for (std::int32_t n = 1; n <= list.Count() && headings < kRememberedHeadings; ++n) {
    const CHierListNode& node = list.Node(n);
    if (node.selectable) continue;
    // An empty heading sets no bit but still takes a position, as it did when the bits were
    // applied; skipping it would shift the later ones.
    if (node.hasChildren && !node.expanded) bits |= kFirstHeadingBit << headings;
    ++headings;
  }
  return bits;
}

std::string FindNavigatorPanelFile(const std::string& folder, const std::string& rowPath) {
  if (rowPath.empty()) return {};
  const fs::path base = fs::path(folder) / rowPath;
  // Joining an absolute rowPath replaces the folder altogether, so this check stops that as well
  // as "..".
  if (!Inside(folder, base)) return {};
  std::error_code error;
  if (fs::is_regular_file(base, error)) return base.string();
  for (const char* extension : {".invc", ".crep", ".rept", ".html"}) {
    fs::path candidate = base;
    // Appends rather than replaces, so "Sales 1.5" becomes "Sales 1.5.crep" and keeps its ".5".
    candidate += extension;
    if (fs::is_regular_file(candidate, error)) return candidate.string();
  }
  return {};
}

// "1. Sales & Tax" gives "Sales___Tax": the leading "1. " is dropped and each later blank or "&"
// becomes "_". A name of digits alone gives "".
std::string NavigatorPanelIdentifier(const std::string& name) {
  std::size_t start = 0;
  while (start < name.size() && static_cast<unsigned char>(name[start]) <= '@') ++start;
  std::string identifier;
  for (std::size_t i = start; i < name.size() && identifier.size() < kIdentifierMax; ++i) {
    const char c = name[i];
    identifier += std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80 ? c : '_';
  }
  return identifier;
}

std::string NavigatorSafeCompanyName(const std::string& company) {
  static const std::string kUnsafe = "<>:\"/\\|[]'*$";
  std::string safe;
  for (const char c : company) {
    const auto byte = static_cast<unsigned char>(c);
    // Works byte by byte, so a two-byte UTF-8 letter becomes two dashes.
    safe += byte < 0x20 || byte == 0x7F || byte >= 0x80 || kUnsafe.find(c) != std::string::npos ? '-' : c;
  }
  while (!safe.empty() && safe.back() == ' ') safe.pop_back();
  return safe;
}

NavigatorHTMLKind ClassifyNavigatorHTML(const std::string& text) {
  if (!text.empty() && text[0] == '<') return NavigatorHTMLKind::kPage;
  if (text.rfind("http", 0) == 0 || text.rfind("file://", 0) == 0) return NavigatorHTMLKind::kAddress;
  return NavigatorHTMLKind::kExpression;
}

bool NavigatorAddressAllowed(const std::string& address, const std::vector<std::string>& folders) {
  if (strncasecmp(address.c_str(), "http://", 7) == 0 || strncasecmp(address.c_str(), "https://", 8) == 0) return true;
  if (address.rfind("file://", 0) != 0) return false;
  const std::string text = address.substr(7);
  // The web view reads the address by its own rules: "file:////x" names a host, "%2e%2e" and
  // "..\" climb, control bytes and trailing blanks are dropped. Only a plain absolute path
  // in its normal form is the path checked here.
  if (!IsPlainNormalPath(text)) return false;
  const fs::path path = text;
  // An empty folder entry admits nothing, and with no folders every file address is refused.
  return std::any_of(folders.begin(), folders.end(),
                     [&](const std::string& folder) { return !folder.empty() && Inside(folder, path); });
}
