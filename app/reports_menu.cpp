#include "app/reports_menu.h"

#include <string>

#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/types.h"
#include "reports/run/report_run.h"
#include "scriptide/plugins/plugin_menus.h"
#include "storage/file_system.h"
#include "ui/framework/bartender.h"

namespace {

constexpr std::int16_t kReportsMenu = 126;
constexpr int kKeptItems = 4;  // the menu's own three items and the separator after them

const CFileSys* sBuiltFor = nullptr;
std::vector<std::int32_t> sCommands;
const ProcessStateReset kReset([] {
  sBuiltFor = nullptr;
  sCommands.clear();
});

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
  if (!gBartender || gFileSys == sBuiltFor) return sCommands;
  sBuiltFor = gFileSys;
  sCommands.clear();
  gBartender->TruncateMenuByNumber(kReportsMenu, kKeptItems);
  if (!gFileSys) return sCommands;
  PlugInMenu menu;
  BuildFileMenu(kReportsMenuKind,
                {MakeFourCharCode("CREP"), MakeFourCharCode("SREP"), MakeFourCharCode("HREP"), MakeFourCharCode("RCHN")},
                menu);
  AddItems(menu.items, "");
  return sCommands;
}

bool IsReportsMenuCommand(std::int32_t command) {
  return command >= kFirstReportCommand && command < kFirstReportCommand + 900;
}

bool RunReportsMenuCommand(std::int32_t command) {
  const std::string name = GetFileMenuItemPath(command);
  const std::string path = name.empty() ? std::string() : OpenDataFileAtPath(name, true, true);
  if (path.empty()) {
    LogMessage("[ERROR] the Reports menu has no report for command %d", int(command));
    return false;
  }
  return RunReportFile(path, nullptr, nullptr);
}
