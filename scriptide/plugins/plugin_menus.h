// The menus built from the plug-in folders (storage/plugin_folders.h), as a model that the
// menu bar of the windowed program shows: the Reports menu and the form popups (custom
// files first, then standard ones, a sub-menu per folder) and the Scripts-folder entries
// of the Command menu. Command numbers:
//   32000-32899  report files (at most 900 entries, 60 sub-menus, 4 folder levels)
//   3200-3229    Scripts-folder files and the separators before each folder's files
// A command number means something only until the next build. Main thread; each folder
// walk holds the file-operations lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/types.h"

constexpr std::int32_t kFirstReportCommand = 32000;
constexpr std::int32_t kFirstExternalsCommand = 3200;
constexpr std::int32_t kLastExternalsCommand = 3229;
constexpr std::int16_t kFolderMenuIcon = 69;
constexpr std::int16_t kExternalsMenuIcon = 72;

// Folder kinds a file menu is built from.
constexpr int kReportsMenuKind = 10;
constexpr int kFormsMenuKind = 11;
constexpr int kPlainInvoiceFormsKind = 27;

struct PlugInMenuItem {
  std::int32_t command = 0;  // 0 for a sub-menu
  std::string title;         // as shown: '&' doubled in menus
  std::int16_t icon = 0;     // icon code (item data 12600 + code)
  bool separator = false;
  std::vector<PlugInMenuItem> submenu;  // a folder's items
};

struct PlugInMenu {
  std::vector<PlugInMenuItem> items;
};

// The icon code of a file type (data/menu_icon_codes.tsv); 0 for none.
std::int16_t FileTypeMenuIcon(FourCharCode type);

// Menu mode: fills menu with the files of the accepted types of the folder kind, custom
// folder first, then the standard one unless "No Standard Plugins" lies in the standard
// plug-ins folder. The Reports menu (kind 10) keeps its first three items. Another kind
// raises "no such folder".
void BuildFileMenu(int kind, const std::vector<FourCharCode>& types, PlugInMenu& menu);
// Control mode: the names for a form popup (custom folder to depth 1, no sub-menus).
std::vector<std::string> BuildFilePopup(int kind, const std::vector<FourCharCode>& types);

// The path of the report of a Reports-menu command relative to the reports folders: its
// folders and name joined by '/', '&' shown once; "" for a command of no item.
std::string GetFileMenuItemPath(std::int32_t command);

// Replaces the Scripts-folder entries (3200-3229) at the end of the Command menu.
void BuildExternalsMenu(PlugInMenu& commandMenu);

// The file of a plug-in by name: an absolute path is taken as it is; otherwise the custom
// Reports folder (custom), the standard one (standard) or both, custom first, with any
// known extension. "" when there is no such file.
std::string OpenDataFileAtPath(const std::string& name, bool custom, bool standard);
