// Context menus: a right click on a pane shows a menu built on the spot from command
// numbers. Menu commands take their title (without the shortcut) and icon from the menu
// bar and appear only when enabled there; record commands (80000-83099) exist only here
// and take their titles from a fixed table. 0 asks for a separator, which never starts a
// menu, never doubles, and is added only before a following item. The menu answers the
// chosen command, which the pane handles like a menu command. Menu items keep 16-bit ids (as
// WM_COMMAND carries them), so the menu keeps each item's whole command and answers it. The pane posts a chore so
// that the menu opens after the click that asked for it. Main thread only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/window/menus.h"
#include "ui/framework/application.h"
#include "ui/framework/machine_event.h"

class CPane;

// The record commands' range and the table's title of one ("" when it has none).
constexpr std::int32_t kFirstRecordCommand = 80000, kLastRecordCommand = 83099;
std::string GetRecordCommandText(std::int32_t command);

class CContextMenu : public CObject {
 public:
  Hmenu menu = 0;
  std::int16_t count = 0;
  bool pendingSeparator = false;

  CContextMenu();
  // Destroys the menu when it still exists.
  void Dispose() override;
  // The commands in order (0: a separator); a menu that has items gets a separator first.
  void AddItems(std::initializer_list<std::int32_t> commands);
  void AddMenuCommand(std::int32_t command);
  void AddRecordCommand(std::int32_t command);
  // Appends an item (a pending separator first); an icon number above 0 is kept as the
  // item's data, icon + 12600, as the menu bar keeps its icons. A command whose low 16 bits
  // are those of an item already there is left out (the answer could not tell them apart).
  void AppendItem(const std::string& title, std::int32_t command, std::int32_t icon);
  void RequestSeparator();
  // Tracks the menu at the screen point, owned by the frame window: the chosen command,
  // 0 when cancelled or when the menu has no items.
  std::int32_t Show(Point screen);
  // The items' texts ("-" for a separator), for what the menu shows.
  std::string Describe() const;
};

// Calls the pane's ShowContextMenu after the current event, unless the pane is no longer
// the last clicked view.
class CContextMenuChore : public CChore {
 public:
  CContextMenuChore(CPane* pane, Point point, const CMachineEvent& event) : mPane(pane), mPoint(point), mEvent(event) {}
  void Perform() override;

 private:
  CPane* mPane;
  Point mPoint;
  CMachineEvent mEvent;
};

// Set while a context menu chore shows a pane's menu.
extern bool gContextMenuRunning;
