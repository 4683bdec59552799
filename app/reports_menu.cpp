/*
 * Keeps the Reports menu in step with the document and its report folders, and runs the report
 * behind a chosen command. UpdateReportsMenu compares a fresh MenuSource with sBuiltFrom and
 * rebuilds only when they differ, while sCommands remembers the commands it inserted.
 * RunReportsMenuCommand turns a command back into a file through GetFileMenuItemPath.
 */
#include "app/reports_menu.h"

#include <filesystem>
#include <string>

#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/types.h"
#include "printwin/print_report_form_window.h"
#include "reports/report_file.h"
#include "reports/report_folders.h"
#include "reports/run/report_run.h"
#include "scriptide/plugins/plugin_menus.h"
#include "storage/file_spec.h"
#include "storage/file_system.h"
#include "storage/file_types.h"
#include "storage/plugin_folders.h"
#include "ui/framework/bartender.h"

namespace {

constexpr std::int16_t kReportsMenu = 126;
constexpr int kKeptItems = 4;  // the menu's own three items and the separator after them

// What the menu was built from: the document, the rebuilds asked for (a report saved) and
// the reports folders' times of change (a report added or taken away outside the program).
struct MenuSource {
  const CFileSys* document = nullptr;
  std::uint32_t generation = 0;
  std::filesystem::file_time_type custom{}, standard{};
  // Compares every member, so a field added here takes part in the decision to rebuild without
  // further code.
  bool operator==(const MenuSource&) const = default;
};
MenuSource sBuiltFrom;
std::vector<std::int32_t> sCommands;
const ProcessStateReset kReset([] {
  sBuiltFrom = MenuSource();
  sCommands.clear();
});

// A missing or unreadable folder gives the default time. It compares equal on each call, so it
// causes no rebuild until the folder appears.
std::filesystem::file_time_type ChangedAt(PlugInFolder which) {
  const CFileSpec folder = PlugInFolderSpec(which);
  std::error_code error;
  if (folder.IsEmpty()) return {};
  const auto when = std::filesystem::last_write_time(folder.GetPathString(), error);
  return error ? std::filesystem::file_time_type{} : when;
}

MenuSource CurrentSource() {
  MenuSource source{gFileSys, ReportsMenuGeneration()};
  if (gFileSys) {
    source.custom = ChangedAt(PlugInFolder::CustomReports);
    source.standard = ChangedAt(PlugInFolder::StandardReports);
  }
  return source;
}

// Flattens submenus into one list, with their titles as prefixes: "Sales" inside "Monthly" becomes
// "Monthly: Sales", and deeper levels add further prefixes. An item with command 0 is treated as a
// submenu.
void AddItems(const std::vector<PlugInMenuItem>& items, const std::string& folder) {
  for (const PlugInMenuItem& item : items) {
    if (item.separator) continue;
    if (item.command == 0) {
      AddItems(item.submenu, folder + item.title + ": ");
      continue;
    }
    gBartender->InsertMenuCommand(kReportsMenu, 9999, item.command, folder + item.title);
    sCommands.push_back(item.command);
  }
}

}  // namespace

const std::vector<std::int32_t>& UpdateReportsMenu() {
  // Returns before sBuiltFrom is touched, so the first call with a menu bar still builds.
  if (!gBartender) return sCommands;
  const MenuSource source = CurrentSource();
  if (source == sBuiltFrom) return sCommands;
  sBuiltFrom = source;
  sCommands.clear();
  // Cutting back to the menu's own items first keeps a rebuild from listing reports twice. Without
  // a document the menu stays that short.
  gBartender->TruncateMenuByNumber(kReportsMenu, kKeptItems);
  if (!gFileSys) return sCommands;
  PlugInMenu menu;
  BuildFileMenu(kReportsMenuKind,
                {MakeFourCharCode("CREP"), MakeFourCharCode("SREP"), MakeFourCharCode("HREP"), MakeFourCharCode("RCHN"),
                 kFormLayoutType},
                menu);
  AddItems(menu.items, "");
  return sCommands;
}

bool IsReportsMenuCommand(std::int32_t command) {
  // A range test only: it accepts kFirstReportCommand up to 899 above it, whether or not the menu
  // holds that command.
  return command >= kFirstReportCommand && command < kFirstReportCommand + 900;
}

bool RunReportsMenuCommand(std::int32_t command) {
  const std::string name = GetFileMenuItemPath(command);
  // An unknown command and a file that cannot be opened both end as an empty path, handled by one
  // check.
  const std::string path = name.empty() ? std::string() : OpenDataFileAtPath(name, true, true);
  if (path.empty()) {
    LogMessage("[ERROR] the Reports menu has no report for command %d", int(command));
    return false;
  }
  // A form without records (a context-free layout) prints through its own window.
  CFileSpec spec;
  spec.SetPath(path.c_str());
  if (FileTypeFromExtension(spec.GetExtension()) == kFormLayoutType) return RunPrintReportForm(path);
  return RunReportFile(path, nullptr, nullptr);
}
