/*
 * Walks the custom and standard plug-in folders and turns what it finds into menu items with
 * command numbers or into a plain list of names. A file menu or popup goes through
 * BuildFileTarget, which lets one FileMenuBuilder take in both folders, so that numbers, limits
 * and sub-menu records run on from the first to the second. Those records stay behind in static
 * tables, from which GetFileMenuItemPath later puts a path together again. The Scripts-folder
 * entries are built by a separate walk with its own number range, and OpenDataFileAtPath uses
 * neither the menus nor the tables.
 */
#include "scriptide/plugins/plugin_menus.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "foundation/exceptions.h"
#include "foundation/process_state.h"
#include "foundation/str_case.h"
#include "platform/tsv_table.h"
#include "scriptide/plugins/data/menu_icon_codes_table.h"
#include "storage/file_spec.h"
#include "storage/file_types.h"
#include "storage/folder_walk.h"
#include "storage/plugin_folders.h"
#include "storage/special_folders.h"

using scriptide_plugins_data::kMenuIconCodesTable;

namespace fs = std::filesystem;

namespace {

// Counts files and sub-menus together, while only files take a number, so the commands stay within
// 32000-32899.
constexpr int kMaxFileEntries = 900;
constexpr int kMaxSubMenus = 60;
constexpr std::size_t kMaxSubMenuName = 63;
// The bound for both Scripts folders together. The separators take numbers from the same 30, so
// the range 3200-3229 runs out first, after at most 29 files.
constexpr int kMaxExternals = 30;
constexpr int kMenuDepth = 4;
constexpr int kReportsMenuKeptItems = 3;
constexpr char kNoStandardPlugins[] = "No Standard Plugins";

// The sub-menus of the last file menu build: each folder's name and the record it lies in
// (negative: the top of the menu).
struct SubMenuRecord {
  std::string name;
  // The index of another record in sSubMenus, or a negative value at the top, where
  // GetFileMenuItemPath stops.
  std::int16_t parent = -10;
};
std::vector<SubMenuRecord> sSubMenus;
// Per report command: the record it lies in and its title.
std::map<std::int32_t, std::pair<std::int16_t, std::string>> sReportCommands;
const ProcessStateReset kResetMenus([] {
  sSubMenus.clear();
  sReportCommands.clear();
});

using WalkCallback = std::function<bool(const fs::path&, int depth, bool folder)>;

// Leads the walk's plain function pointer back to the callable. The context must be the pointer
// that WalkLocked hands over, as it is cast without a check.
bool WalkEntry(void* context, CFileSpec* entry, int depth, bool folder) {
  return (*static_cast<const WalkCallback*>(context))(entry->GetPathString(), depth, folder);
}

// The folder walk of the program (storage/folder_walk.h) under its lock: entries in name
// order; a file's true ends the walk, a folder's true keeps the walk out of it.
void WalkLocked(const CFileSpec& folder, int maxDepth, const WalkCallback& callback) {
  // A folder that is not set or not valid simply adds nothing, so callers need not test for it.
  if (folder.IsEmpty() || !folder.valid) return;
  // The const is cast away only to fit the untyped context; WalkEntry puts it back and does not
  // change the callable.
  ForEachFileInFolderLocked(const_cast<WalkCallback*>(&callback), &folder, 0, maxDepth, &WalkEntry);
}

// The name to show: without a known extension.
std::string DisplayName(const fs::path& path) {
  // An ending that is not a known extension stays part of the name. The extension comes with its
  // dot, which substr(1) takes off for the lookup.
  const std::string extension = path.extension().string();
  if (!extension.empty() && FileTypeFromExtension(extension.substr(1)) != 0) return path.stem().string();
  return path.filename().string();
}

FourCharCode TypeOf(const fs::path& path) {
  const std::string extension = path.extension().string();
  return extension.empty() ? 0 : FileTypeFromExtension(extension.substr(1));
}

// A menu takes a single '&' as the mark of a shortcut key, so "Profit & Loss" becomes "Profit &&
// Loss" to show one.
std::string DoubleAmpersands(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '&' ? std::string("&&") : std::string(1, c);
  return out;
}

std::string SingleAmpersands(std::string text) {
  // The search goes on behind the '&' that was kept. So "&&&&" becomes "&&"; starting at the same
  // place again would shrink it to a single one.
  for (std::size_t at = text.find("&&"); at != std::string::npos; at = text.find("&&", at + 1)) text.erase(at, 1);
  return text;
}

// Gives an empty spec when the plug-in folder is not set or the child cannot be made, which
// WalkLocked then passes over.
CFileSpec FolderOf(PlugInFolder which, const char* inside = nullptr) {
  CFileSpec folder = PlugInFolderSpec(which);
  if (!inside || folder.IsEmpty()) return folder;
  CFileSpec child;
  if (!child.MakeChild(folder, inside)) return CFileSpec();
  child.Exists(kFolderKind);
  return child;
}

// The custom and standard folders of a file menu kind.
std::pair<CFileSpec, CFileSpec> MenuFolders(int kind) {
  switch (kind) {
    case kReportsMenuKind: return {FolderOf(PlugInFolder::CustomReports), FolderOf(PlugInFolder::StandardReports)};
    case kFormsMenuKind: return {FolderOf(PlugInFolder::CustomForms), FolderOf(PlugInFolder::StandardForms)};
    case kPlainInvoiceFormsKind:
      return {FolderOf(PlugInFolder::CustomForms, "Plain/Invoices"), FolderOf(PlugInFolder::StandardForms, "Plain/Invoices")};
    default: throw Exception(0, "no such folder");
  }
}

// Only the presence of the marker counts, not its content. With the error code an unreadable
// folder counts as having no marker instead of raising an exception.
bool StandardPlugInsSuppressed() {
  const CFileSpec& root = PlugInFolderSpec(PlugInFolder::StandardRoot);
  std::error_code error;
  return !root.IsEmpty() && fs::exists(fs::path(root.GetPathString()) / kNoStandardPlugins, error);
}

// One run of BuildFileMenu (FileMenuBuilder).
class FileMenuBuilder {
 public:
  FileMenuBuilder(const std::vector<FourCharCode>& types, PlugInMenu* menu, std::vector<std::string>* popup)
      : mTypes(types), mPopup(popup) {
    // Depth 1 is the top of the menu. For a popup the pointer stays null, which is harmless
    // because Add returns before using it.
    mMenus[1] = menu ? &menu->items : nullptr;
    mParents[1] = menu ? -10 : 0;
  }

  // The result steers the walk: true for a file ends it, true for a folder skips its contents. At
  // the entry limit both are wanted, so that check needs no look at the kind.
  bool Add(const fs::path& path, int depth, bool folder) {
    if (mEntries >= kMaxFileEntries) return true;
    std::string name = DisplayName(path);
    if (!mPopup) name = DoubleAmpersands(name);
    if (name.starts_with('~')) return folder;  // hidden: a file is skipped, a folder not entered
    // A popup has no sub-menus, but its folders are still entered, so that their files join the
    // flat list.
    if (folder) return mPopup ? false : AddFolder(name, depth);
    if (std::find(mTypes.begin(), mTypes.end(), TypeOf(path)) == mTypes.end()) return false;
    ++mEntries;
    if (mPopup) {
      mPopup->push_back(name);
      return false;
    }
    // The title is kept with its doubled '&', and GetFileMenuItemPath turns it back.
    sReportCommands[mNextCommand] = {mParents[depth], name};
    PlugInMenuItem item;
    item.command = mNextCommand++;
    item.title = name;
    item.icon = FileTypeMenuIcon(TypeOf(path));
    mMenus[depth]->push_back(std::move(item));
    return false;
  }

 private:
  bool AddFolder(const std::string& name, int depth) {
    // Returning true keeps the walk out of a folder that got no sub-menu; its files would
    // otherwise land in the menu of an earlier folder.
    if (int(sSubMenus.size()) >= kMaxSubMenus) return true;
    sSubMenus.push_back(SubMenuRecord{name.substr(0, kMaxSubMenuName), mParents[depth]});
    PlugInMenuItem item;
    item.title = name;
    item.icon = kFolderMenuIcon;
    mMenus[depth]->push_back(std::move(item));
    // Points into the item just added, which moves if the vector around it grows. This works as
    // long as the walk finishes a folder before it reports the next entry beside it, since the
    // pointer is set anew for each folder.
    mMenus[depth + 1] = &mMenus[depth]->back().submenu;
    mParents[depth + 1] = std::int16_t(sSubMenus.size() - 1);
    ++mEntries;
    return false;
  }

  const std::vector<FourCharCode>& mTypes;
  std::vector<std::string>* mPopup;
  std::vector<PlugInMenuItem>* mMenus[kMenuDepth + 2] = {};
  std::int16_t mParents[kMenuDepth + 2] = {};
  std::int32_t mNextCommand = kFirstReportCommand;
  int mEntries = 0;
};

// Exactly one of menu and popup is given, and that choice decides between items with commands and
// bare names.
void BuildFileTarget(int kind, const std::vector<FourCharCode>& types, PlugInMenu* menu,
                     std::vector<std::string>* popup) {
  // Comes before any clearing, so an unknown kind raises its exception while the menu and the
  // records are still as they were.
  const auto [custom, standard] = MenuFolders(kind);
  FileMenuBuilder builder(types, menu, popup);
  auto add = [&builder](const fs::path& path, int depth, bool folder) { return builder.Add(path, depth, folder); };
  sSubMenus.clear();
  if (menu) {
    if (kind == kReportsMenuKind) sReportCommands.clear();
    const std::size_t kept = kind == kReportsMenuKind ? kReportsMenuKeptItems : 0;
    // Shrinks only: a Reports menu with fewer than three items is not filled up with empty ones.
    if (menu->items.size() > kept) menu->items.resize(kept);
  }
  WalkLocked(custom, popup ? 1 : kMenuDepth, add);
  // Tested after the custom walk, so the marker hides the standard files and leaves the custom
  // ones.
  if (StandardPlugInsSuppressed()) return;
  WalkLocked(standard, kMenuDepth, add);
}

bool IsExecutable(const fs::path& path) {
  struct stat status {};
  // Looks at the owner's execute permission. A file that cannot be examined counts as not
  // executable.
  return ::stat(path.c_str(), &status) == 0 && (status.st_mode & S_IXUSR);
}

// Files that may stand directly in a Scripts folder's list.
bool IsExternalsFile(const fs::path& path) {
  static const FourCharCode kTypes[] = {MakeFourCharCode("BVsl"), MakeFourCharCode("BVxx"), MakeFourCharCode("ZOra"),
                                        MakeFourCharCode("Sbpk"), MakeFourCharCode("W8BN"), MakeFourCharCode("XLS8")};
  const FourCharCode type = TypeOf(path);
  if (std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes)) return true;
  // A program is listed only when it is an executable file of this machine.
  if (type == MakeFourCharCode("APPL")) return IsExecutable(path);
  const std::string name = path.filename().string();
  // Report files are the last type let in, except those with one of the two marks in their name,
  // in upper or lower case: Summary.report is listed, Statement.Bank.report is not.
  return type == MakeFourCharCode("CREP") && !StrCaseContains(name, ".Bank.") && !StrCaseContains(name, ".ExSys.");
}

bool IsSkippedScriptsFolder(const std::string& name) {
  for (const char* skipped : {"Externals", "Autoload", "Optional", "Bank Statement Importers"})
    if (name == skipped) return true;
  return false;
}

}  // namespace

std::int16_t FileTypeMenuIcon(FourCharCode type) {
  // Unpacks the code from its highest byte down into text with a closing zero, for comparison with
  // the first column of the table.
  char text[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};
  for (std::size_t row = 0; row < kMenuIconCodesTable.rows; ++row)
    if (std::string_view(kMenuIconCodesTable.Cell(row, 0)) == text)
      return std::int16_t(std::stoi(kMenuIconCodesTable.Cell(row, 1)));
  return 0;
}

void BuildFileMenu(int kind, const std::vector<FourCharCode>& types, PlugInMenu& menu) {
  BuildFileTarget(kind, types, &menu, nullptr);
}

std::vector<std::string> BuildFilePopup(int kind, const std::vector<FourCharCode>& types) {
  std::vector<std::string> popup;
  BuildFileTarget(kind, types, nullptr, &popup);
  return popup;
}

std::string GetFileMenuItemPath(std::int32_t command) {
  const auto found = sReportCommands.find(command);
  if (found == sReportCommands.end()) return {};
  std::string path = found->second.second;
  // Climbs from the innermost folder to the top, putting each name in front. With Tax as record 1
  // and Quarterly as record 2 below it, "GST" grows to "Quarterly/GST", then to
  // "Tax/Quarterly/GST", and the parent -10 ends the loop.
  for (std::int16_t record = found->second.first; record >= 0 && std::size_t(record) < sSubMenus.size();
       record = sSubMenus[std::size_t(record)].parent) {
    path = sSubMenus[std::size_t(record)].name + "/" + path;
  }
  return SingleAmpersands(path);
}

void BuildExternalsMenu(PlugInMenu& commandMenu) {
  auto& items = commandMenu.items;
  // Goes by number and not by place, so all other commands of the menu survive a rebuild.
  std::erase_if(items, [](const PlugInMenuItem& item) {
    return item.command >= kFirstExternalsCommand && item.command <= kLastExternalsCommand;
  });
  std::int32_t next = kFirstExternalsCommand;
  int entries = 0;
  for (PlugInFolder which : {PlugInFolder::CustomScripts, PlugInFolder::StandardScripts}) {
    bool separatorAdded = false;
    WalkLocked(PlugInFolderSpec(which), 1, [&](const fs::path& path, int depth, bool folder) {
      if (entries >= kMaxExternals) return true;
      // A folder gets no item of its own. Unless it is one of the skipped ones, it is entered and
      // its files join the same flat list.
      if (folder) return IsSkippedScriptsFolder(path.filename().string());
      // The type is checked only for files directly in the Scripts folder; those in a sub-folder
      // are listed whatever they are.
      if (depth == 1 && !IsExternalsFile(path)) return false;
      // The first file of a folder needs two numbers, one for the separator. With next at 3229 and
      // no separator yet, 3230 is past the end and nothing is added, so no separator is left
      // without a file.
      if (next + (separatorAdded ? 0 : 1) > kLastExternalsCommand) return true;
      if (!separatorAdded) {
        PlugInMenuItem separator;
        separator.command = next++;
        separator.separator = true;
        items.push_back(separator);
        separatorAdded = true;
      }
      PlugInMenuItem item;
      item.command = next++;
      item.title = path.filename().string();
      item.icon = kExternalsMenuIcon;
      items.push_back(std::move(item));
      ++entries;
      return false;
    });
  }
}

std::string OpenDataFileAtPath(const std::string& name, bool custom, bool standard) {
  std::error_code error;
  // An absolute path that is no regular file gives "" at once, without a search in the Reports
  // folders.
  if (name.size() > 3 && name.front() == '/') return fs::is_regular_file(name, error) ? name : std::string();
  // Both flags or neither search the two folders; a single flag limits the search to its own.
  const int kind = custom && !standard ? kMagicCustomReports : standard && !custom ? kMagicStandardReports : kMagicReports;
  CFileSpec file;
  if (!file.SpecifyInMagicFolderC(kind, name.c_str(), kMagicAnyKnownExtension)) return {};
  return fs::is_regular_file(file.GetPathString(), error) ? file.GetPathString() : std::string();
}
