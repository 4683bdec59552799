// CBartender: the keeper of the program's menu bar (menu resource 1). It finds menus by
// their menu numbers (File 2, Edit 3, Select 128, Command 21, Show 125, Enquiries 127,
// Reports 126, Window 136, then Help) and submenus through the submenu table; enables,
// checks and renames commands; inserts and removes dynamic items; and runs the menu
// update before a menu opens: every command is disabled, then the current target's
// UpdateMenus enables what applies up the command chain. Command handlers never touch the
// menus otherwise. While the user moves through a menu the status line shows the help
// line of the highlighted command. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/dialogs.h"  // kHelpCommand, the help command (1013)
#include "platform/window/menus.h"

// Commands the framework itself knows.
constexpr std::int32_t kQuitCommand = 1;
constexpr std::int32_t kCloseCommand = 4;
constexpr std::int32_t kRecentDocumentsCommand = 2069;  // the Open Recent entry of File
// The Open Recent submenu: entry n of the recent-documents list is command 70 + n; then
// Clear Menu.
constexpr std::int16_t kRecentDocumentsMenu = 44;
constexpr std::int32_t kFirstRecentCommand = 71, kLastRecentCommand = 88;
constexpr std::int32_t kClearRecentCommand = 89;

constexpr int kMaxPendingCommands = 120;

class CBartender {
 public:
  struct TopMenu {
    Hmenu menu = 0;
    std::int16_t kind = 2;
  };
  // A command inside a submenu: the entry (holder, position) that leads to it.
  struct NestedCommand {
    std::int32_t command = 0;
    std::int16_t index = 0;
    std::int16_t position = 0;
    Hmenu holder = 0;
  };

  // The bar of the frame window (menus already set on it).
  CBartender(Hwnd frame, Hmenu bar);

  void BuildCommandTable();
  // Enables the command (2069: the Open Recent entry). A command no item carries is kept
  // in the pending list (at most 120); enabling a nested command enables the submenu
  // entries that lead to it. Clears the remembered command when it is this one.
  int EnableMenuCommand(std::int32_t command);
  bool IsMenuCommandEnabled(std::int32_t command) const;
  void MarkMenuCommand(std::int32_t command, bool on);
  // The position of a menu number in its parent (the bar for the top-level menus, moved
  // by one when a maximised document window has put its menu first) and that parent.
  // An unknown number is a broken invariant.
  int TranslateIDToOffset(std::int16_t menuNumber, Hmenu& parent) const;
  int FindMenuIndex(std::int16_t menuNumber) const;
  // The menu (submenu) of a menu number.
  Hmenu MenuOf(std::int16_t menuNumber) const;
  void EnableMenu(std::int16_t menuNumber);
  void DisableReportsMenu();
  // The item's text, shortcut part included; "" when there is no such item.
  std::string GetCmdText(std::int32_t command) const;
  std::int32_t GetCmdIcon(std::int32_t command) const;
  // Replaces the text before the item's tab, keeping the tab, the shortcut and the item's
  // states. An item whose text is empty or 255 bytes long is left alone.
  void SetCmdText(std::int32_t command, const std::string& text);
  // At position 1 when after < 0, after position after when that is not the last, else at
  // the end; "(-" inserts a separator.
  void InsertMenuCommand(std::int16_t menuNumber, int after, std::int32_t command, const std::string& title);
  void TruncateMenuByNumber(std::int16_t menuNumber, int keep);
  // The menu update (answers 0 while a queued chore forbids it: everything stays off).
  int UpdateMenus();
  // The status-line text for a highlighted item ("" clears it): a recent document's path,
  // else the item's line of the help table (its dimmed text when the item is grayed).
  std::string MenuHelpText(std::int32_t command, std::uint32_t menuFlags) const;

  Hwnd frame = 0;
  Hmenu bar = 0;
  std::vector<TopMenu> menus;
  std::vector<NestedCommand> nested;
  std::int32_t remembered = 0;  // a probe: cleared when that command is enabled
  std::vector<std::int32_t> pending;

 private:
  int Shift() const;
};

extern CBartender* gBartender;

// The window that shows the status line; 0 when there is none.
extern Hwnd gStatusWindow;

// The framework's calls on the bartender, as the Parts name them.
int EnableMenuCommand(std::int32_t command);
bool IsMenuCommandEnabled(std::int32_t command);
void MarkMenuCommand(std::int32_t command, bool on);
void SetMenuCommandText(std::int32_t command, const char* text);
// Rebuilds the Open Recent submenu from the recent-documents list: entry n (network paths
// beginning with two backslashes left out) as command 70 + n named by the document (the
// server document's name, or the file's name with its extension), a separator and Clear
// Menu (89). Server documents and links carry item data 12674, the server icon.
void BuildRecentMenu();
// Shows the help of the highlighted item in the status line (called by the frame window
// on every menu selection).
void ShowMenuHelp(std::int32_t command, std::uint32_t menuFlags);
