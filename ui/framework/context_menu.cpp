/*
 * Builds a popup menu from the commands that are enabled, shows it and returns the chosen command.
 * Menu commands and record commands find their titles in different places but meet in AppendItem.
 * Separators are only noted when requested and written along with the next item, so disabled
 * commands leave no stray lines. The chore at the end opens a pane's menu only if that pane is
 * still the last one clicked.
 */
#include "ui/framework/context_menu.h"

#include <cstdlib>

#include "foundation/log.h"
#include "foundation/process_state.h"
#include "platform/tsv_table.h"
#include "platform/window/window_system.h"
#include "ui/framework/bartender.h"
#include "ui/framework/data/record_commands_table.h"
#include "ui/framework/desktop.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/pane.h"
#include "ui/framework/view.h"

using ui_framework_data::kRecordCommandsTable;

bool gContextMenuRunning = false;

namespace {

const ProcessStateReset kReset([] { gContextMenuRunning = false; });

constexpr std::int32_t kIconItemData = 12600;

}  // namespace

std::string GetRecordCommandText(std::int32_t command) {
  // An unknown command gives an empty string, which AddRecordCommand takes as a reason to add
  // nothing.
  for (std::size_t row = 0; row < kRecordCommandsTable.rows; ++row)
    if (std::atoi(kRecordCommandsTable.Cell(row, 0)) == command) return kRecordCommandsTable.Cell(row, 1);
  return {};
}

CContextMenu::CContextMenu() { menu = gMenus ? gMenus->CreatePopupMenu() : 0; }

void CContextMenu::Dispose() {
  if (menu && gMenus) gMenus->DestroyMenu(menu);
  menu = 0;
  CObject::Dispose();
}

void CContextMenu::AddItems(std::initializer_list<std::int32_t> commands) {
  // Each call forms a group of its own, set off from what the menu already holds.
  if (count > 0) RequestSeparator();
  for (std::int32_t command : commands) {
    if (command == 0) RequestSeparator();
    else if (command >= kFirstRecordCommand && command <= kLastRecordCommand) AddRecordCommand(command);
    else AddMenuCommand(command);
  }
}

void CContextMenu::AddMenuCommand(std::int32_t command) {
  if (command == 0) {
    RequestSeparator();
    return;
  }
  if (!gBartender || !IsMenuCommandEnabled(command)) return;
  std::string title = gBartender->GetCmdText(command);
  if (title.empty()) {
    LogMessage("[ERROR] menu item not found for %d", command);
    return;
  }
  // Cuts off whatever follows a tab; a title without one stays whole.
  title = title.substr(0, title.find('\t'));
  AppendItem(title, command, gBartender->GetCmdIcon(command));
}

void CContextMenu::AddRecordCommand(std::int32_t command) {
  if (!gBartender || !IsMenuCommandEnabled(command)) return;
  const std::string title = GetRecordCommandText(command);
  if (!title.empty()) AppendItem(title, command, 0);
}

void CContextMenu::AppendItem(const std::string& title, std::int32_t command, std::int32_t icon) {
  if (!menu) return;
  // Written only now that an item is certain to follow, so the menu cannot end in a separator.
  if (pendingSeparator) {
    gMenus->AppendMenu(menu, MF_SEPARATOR, 0, "");
    pendingSeparator = false;
  }
  // The item keeps its whole command, record commands above 16 bits too.
  gMenus->AppendMenu(menu, MF_STRING, static_cast<std::uintptr_t>(command), title);
  ++count;
  if (icon > 0) {
    // The item just appended is the last one, and its data is set by that position.
    const int last = gMenus->GetMenuItemCount(menu) - 1;
    gMenus->SetMenuItemData(menu, static_cast<std::uint32_t>(last), MF_BYPOSITION,
                            static_cast<std::uintptr_t>(icon + kIconItemData));
  }
}

void CContextMenu::RequestSeparator() {
  if (!menu || count == 0) return;
  const int items = gMenus->GetMenuItemCount(menu);
  const std::string last = items > 0 ? gMenus->GetMenuString(menu, static_cast<std::uint32_t>(items - 1), MF_BYPOSITION) : "";
  // An empty text or a leading dash marks a separator, and two in a row are not wanted.
  if (last.empty() || last[0] == '-') return;
  pendingSeparator = true;
}

std::int32_t CContextMenu::Show(Point screen) {
  if (!menu || count == 0 || !gWindowSystem) return 0;
  const Hwnd owner = gApplicationFrame;
  const int chosen = gMenus->TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, {screen.x + 2, screen.y}, owner);
  // TPM_RETURNCMD makes the call return the chosen command itself, or 0 if the menu was dismissed.
  return chosen > 0 ? chosen : 0;
}

std::string CContextMenu::Describe() const {
  std::string shown;
  const int items = menu ? gMenus->GetMenuItemCount(menu) : 0;
  for (int i = 0; i < items; ++i) {
    const std::string text = gMenus->GetMenuString(menu, static_cast<std::uint32_t>(i), MF_BYPOSITION);
    shown += (i ? ";" : "") + (text.empty() ? std::string("-") : text);
  }
  return shown;
}

void CContextMenuChore::Perform() {
  // If another view has been clicked since, the stored pane is not touched at all.
  if (!mPane || gLastClickedView != mPane) return;
  CPane* pane = mPane;
  // Cleared before the menu opens, so performing the chore again does nothing.
  mPane = nullptr;
  gContextMenuRunning = true;
  pane->ShowContextMenu(mPoint, mEvent);
  gContextMenuRunning = false;
}
