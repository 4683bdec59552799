/*
 * Grays and enables the lines of the menu bar, changes their texts and checks, and supplies the
 * status window's help. Menus go by number: two constant tables turn a number into a position in
 * the bar or in a parent menu, and a table read from the live bar ties nested commands to the
 * lines that open their submenus. An update grays first, then asks the current gopher, or else the
 * application, to update the menus. BuildCommandTable has to run before the first update, while
 * the bar holds only the program's own menus. The free functions forward to gBartender and do
 * nothing without one.
 */
#include "ui/framework/bartender.h"

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/failure.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "platform/tsv_table.h"
#include "platform/window/window_system.h"
#include "ui/framework/application.h"
#include "ui/framework/data/menu_help_table.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/toolkit_books.h"

using ui_framework_data::kMenuHelpTable;

CBartender* gBartender = nullptr;
Hwnd gStatusWindow = 0;

namespace {

// Sets both globals back to null; neither the bartender nor the window is destroyed here.
const ProcessStateReset kReset([] {
  gBartender = nullptr;
  gStatusWindow = 0;
});

// Item data of a menu line drawn with icon n: 12600 + n; 74 is the server icon.
constexpr std::uintptr_t kServerIconData = 12674;

// In bar order: the index of a number is its position in the bar, so a menu added to the bar or
// moved there must be added or moved here too. 126, for example, is at index 6.
constexpr std::int16_t kTopMenus[] = {2, 3, 128, 21, 125, 127, 126, 136};

// Menu id opens from the zero-based line position of menu parent; separators count as lines. The
// parent may itself be a submenu, but the chain has to end in kTopMenus. Inserting or deleting a
// line above a submenu makes its position here stale.
struct Submenu {
  std::int16_t id, parent, position;
};
constexpr Submenu kSubmenus[] = {{86, 2, 0},    {44, 2, 2},    {64, 2, 19},   {89, 3, 9},    {90, 3, 10},
                                 {178, 3, 11},  {133, 21, 1},  {134, 21, 2},  {50, 21, 22},  {2070, 21, 23},
                                 {13, 178, 7},  {14, 178, 13}, {20, 178, 9},  {102, 178, 15}, {103, 178, 16},
                                 {139, 178, 11}, {140, 178, 4},  {99, 125, 9}};

// Submenus whose items the menu update leaves alone.
bool KeptEnabled(std::int16_t id) {
  for (std::int16_t kept : {15, 16, 17, 102, 103, 134})
    if (id == kept) return true;
  return false;
}

const Submenu* SubmenuAt(std::int16_t parent, int position) {
  for (const Submenu& s : kSubmenus)
    if (s.parent == parent && s.position == position) return &s;
  return nullptr;
}

// Goes through a Str255 because LocaliseSpelling changes a Pascal string in place.
std::string Localised(const char* text) {
  Str255 p;
  StringToPStr(text, p);
  LocaliseSpelling(p);
  return PStrToString(p);
}

}  // namespace

CBartender::CBartender(Hwnd frameWindow, Hmenu menuBar) : frame(frameWindow), bar(menuBar) {}

// Reads the live bar and records, for each command in a submenu, the menu and line that open that
// submenu. EnableMenuCommand needs this because a grayed line keeps its submenu shut, however many
// commands inside are enabled.
void CBartender::BuildCommandTable() {
  menus.clear();
  nested.clear();
  const int count = gMenus->GetMenuItemCount(bar);
  for (int i = 0; i < count; ++i) menus.push_back({gMenus->GetSubMenu(bar, i), 2});
  for (std::size_t index = 0; index < menus.size(); ++index) {
    const Hmenu top = menus[index].menu;
    for (int p = 0; p < gMenus->GetMenuItemCount(top); ++p) {
      const Hmenu sub = gMenus->GetSubMenu(top, p);
      if (!sub) continue;
      for (int q = 0; q < gMenus->GetMenuItemCount(sub); ++q) {
        const int command = gMenus->GetMenuItemID(sub, q);
        // Separators have the id 0 and lines that open a submenu have -1, so neither is recorded
        // as a command.
        if (command > 0) nested.push_back({command, static_cast<std::int16_t>(index), static_cast<std::int16_t>(p), top});
        const Hmenu inner = gMenus->GetSubMenu(sub, q);
        // One level further down, the holder is the submenu and the line is q, the one that opens
        // the inner menu.
        for (int r = 0; inner && r < gMenus->GetMenuItemCount(inner); ++r) {
          const int innerCommand = gMenus->GetMenuItemID(inner, r);
          if (innerCommand != 0 && innerCommand != -1)
            nested.push_back({innerCommand, static_cast<std::int16_t>(p), static_cast<std::int16_t>(q), sub});
        }
      }
    }
  }
}

// Compares the first menu now in the bar with the first one BuildCommandTable saw. If they differ,
// every position in the bar is one higher: menu 3 moves from 1 to 2. Positions inside the menus
// are not affected.
int CBartender::Shift() const {
  // A maximised document window puts its own menu in front of File.
  return !menus.empty() && gMenus->GetSubMenu(bar, 0) != menus[0].menu ? 1 : 0;
}

int CBartender::TranslateIDToOffset(std::int16_t menuNumber, Hmenu& parent) const {
  for (std::size_t i = 0; i < std::size(kTopMenus); ++i) {
    if (kTopMenus[i] != menuNumber) continue;
    parent = bar;
    return static_cast<int>(i) + Shift();
  }
  for (const Submenu& s : kSubmenus) {
    if (s.id != menuNumber) continue;
    Hmenu grand = 0;
    const int at = TranslateIDToOffset(s.parent, grand);
    parent = gMenus->GetSubMenu(grand, at);
    return s.position;
  }
  BV_FAIL("MENUid not found");
}

int CBartender::FindMenuIndex(std::int16_t menuNumber) const {
  Hmenu parent = 0;
  const int at = TranslateIDToOffset(menuNumber, parent);
  if (at >= static_cast<int>(menus.size()) + Shift()) BV_FAIL("bad menu index");
  return at;
}

Hmenu CBartender::MenuOf(std::int16_t menuNumber) const {
  Hmenu parent = 0;
  const int at = TranslateIDToOffset(menuNumber, parent);
  return gMenus->GetSubMenu(parent, at);
}

// Enables the command and also the line that opens its submenu, which UpdateMenus has grayed. The
// result is the previous state as EnableMenuItem gives it; for a nested command it is that of the
// opening line instead.
int CBartender::EnableMenuCommand(std::int32_t command) {
  int result = 0;
  if (command == kRecentDocumentsCommand) {
    Hmenu parent = 0;
    const int file = TranslateIDToOffset(2, parent);
    result = gMenus->EnableMenuItem(gMenus->GetSubMenu(parent, file), 2, MF_BYPOSITION | MF_ENABLED);
  } else {
    result = gMenus->EnableMenuItem(bar, static_cast<std::uint32_t>(command), MF_BYCOMMAND | MF_ENABLED);
    // A command found in no menu is noted in pending, so that IsMenuCommandEnabled can still
    // answer true for it. Asking that method first keeps duplicates out; once the list is full,
    // further commands are dropped.
    if (result == -1 && !IsMenuCommandEnabled(command) && pending.size() < kMaxPendingCommands)
      pending.push_back(command);
  }
  for (const NestedCommand& n : nested)
    if (n.command == command)
      result = gMenus->EnableMenuItem(n.holder, static_cast<std::uint32_t>(n.position), MF_BYPOSITION | MF_ENABLED);
  if (command == remembered) remembered = 0;
  return result;
}

// The menu's own state decides when the command is in a menu; pending counts only for commands
// that are not, and holds just those enabled since the last UpdateMenus.
bool CBartender::IsMenuCommandEnabled(std::int32_t command) const {
  const int state = gMenus->GetMenuState(bar, static_cast<std::uint32_t>(command), MF_BYCOMMAND);
  if (state != -1) return (state & (MF_GRAYED | MF_DISABLED)) == 0;
  for (std::int32_t p : pending)
    if (p == command) return true;
  return false;
}

void CBartender::MarkMenuCommand(std::int32_t command, bool on) {
  gMenus->CheckMenuItem(bar, static_cast<std::uint32_t>(command), MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

void CBartender::EnableMenu(std::int16_t menuNumber) {
  Hmenu parent = 0;
  const int at = TranslateIDToOffset(menuNumber, parent);
  gMenus->EnableMenuItem(parent, static_cast<std::uint32_t>(at), MF_BYPOSITION | MF_ENABLED);
  // A change to the bar itself does not show until the bar is redrawn; a line in a dropped menu is
  // drawn when the menu opens.
  if (parent == bar) gMenus->DrawMenuBar(frame);
}

void CBartender::DisableReportsMenu() {
  Hmenu parent = 0;
  const int at = TranslateIDToOffset(126, parent);
  gMenus->EnableMenuItem(parent, static_cast<std::uint32_t>(at), MF_BYPOSITION | MF_GRAYED | MF_DISABLED);
  if (parent == bar) gMenus->DrawMenuBar(frame);
}

std::string CBartender::GetCmdText(std::int32_t command) const {
  if (command < 0) BV_FAIL("CBartender::GetCmdText");
  std::string text = gMenus->GetMenuString(bar, static_cast<std::uint32_t>(command), MF_BYCOMMAND);
  if (text.size() > 255) text.resize(255);
  return text;
}

// Undoes the 12600 + n coding of the item data: 12674 gives icon 74. A command that is in no menu
// gives 0.
std::int32_t CBartender::GetCmdIcon(std::int32_t command) const {
  if (command < 0) BV_FAIL("CBartender::GetCmdText");
  if (gMenus->GetMenuState(bar, static_cast<std::uint32_t>(command), MF_BYCOMMAND) == -1) return 0;
  return static_cast<std::int32_t>(gMenus->GetMenuItemData(bar, static_cast<std::uint32_t>(command), MF_BYCOMMAND)) -
         12600;
}

// Replaces only the title: the shortcut after the tab, the check mark and the grayed state stay.
// "Close\tCtrl+W" given "Shut" becomes "Shut\tCtrl+W". A line whose text is empty, as for a
// missing command, or 255 characters or longer is left as it is.
void CBartender::SetCmdText(std::int32_t command, const std::string& text) {
  Hmenu menu = bar;
  std::uint32_t item = static_cast<std::uint32_t>(command);
  std::uint32_t how = MF_BYCOMMAND;
  if (command == kRecentDocumentsCommand) {
    Hmenu parent = 0;
    // Both arguments leave parent equal to bar, because menu 2 is a top menu, so it does not
    // matter which is evaluated first.
    menu = gMenus->GetSubMenu(parent = bar, TranslateIDToOffset(2, parent));
    item = 2;
    how = MF_BYPOSITION;
  }
  const std::string current = gMenus->GetMenuString(menu, item, how);
  if (current.empty() || current.size() >= 255) return;
  std::string replaced = text;
  if (const std::size_t tab = current.find('\t'); tab != std::string::npos) replaced += current.substr(tab);
  const int state = gMenus->GetMenuState(menu, item, how);
  // For a line that opens a submenu the state also carries the submenu's item count in its higher
  // bits; the mask keeps that out of the flags.
  const std::uint32_t keep = static_cast<std::uint32_t>(state) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
  const Hmenu sub = how == MF_BYPOSITION ? gMenus->GetSubMenu(menu, static_cast<int>(item)) : 0;
  // ModifyMenu sets the whole line anew, so the submenu handle, or else the same command id, has
  // to be passed again; without MF_POPUP the line would become a plain command.
  gMenus->ModifyMenu(menu, item, how | MF_STRING | keep | (sub ? MF_POPUP : 0u), sub ? sub : item, replaced);
}

// The title "(-" makes a separator, which gets the id 0 whatever command was passed. In a menu of
// 10 lines, after = 3 puts the new line at position 4, and after = 9 or more appends it.
void CBartender::InsertMenuCommand(std::int16_t menuNumber, int after, std::int32_t command, const std::string& title) {
  const Hmenu menu = MenuOf(menuNumber);
  const int count = gMenus->GetMenuItemCount(menu);
  const bool separator = title == "(-";
  const std::uint32_t flags = MF_BYPOSITION | (separator ? MF_SEPARATOR : MF_STRING);
  const std::uintptr_t id = separator ? 0 : static_cast<std::uintptr_t>(command);
  if (after < 0) gMenus->InsertMenu(menu, 1, flags, id, separator ? "" : title);
  else if (after < count - 1) gMenus->InsertMenu(menu, static_cast<std::uint32_t>(after + 1), flags, id, separator ? "" : title);
  else gMenus->AppendMenu(menu, separator ? MF_SEPARATOR : MF_STRING, id, separator ? "" : title);
}

// Deletes from the end, so the lines that stay keep their positions. keep must be 0 or more: an
// emptied menu still counts more than a negative keep, and the loop would not end.
void CBartender::TruncateMenuByNumber(std::int16_t menuNumber, int keep) {
  const Hmenu menu = MenuOf(menuNumber);
  while (gMenus->GetMenuItemCount(menu) > keep)
    gMenus->DeleteMenu(menu, static_cast<std::uint32_t>(gMenus->GetMenuItemCount(menu) - 1), MF_BYPOSITION);
}

// Grays first and enables afterwards, so a command that nobody enables in this round ends up gray.
// Returns 1 when a target was looked for, 0 when the queued chores did not allow it; the lines
// then stay gray.
int CBartender::UpdateMenus() {
  pending.clear();
  for (std::size_t i = 0; i < menus.size(); ++i) {
    const Hmenu top = menus[i].menu;
    // The index needs no shift, because menus holds the bar as BuildCommandTable found it. Menus
    // beyond the table get 0 and are grayed without exceptions.
    const std::int16_t topNumber = i < std::size(kTopMenus) ? kTopMenus[i] : 0;
    for (int p = gMenus->GetMenuItemCount(top) - 1; p >= 0; --p) {
      gMenus->EnableMenuItem(top, static_cast<std::uint32_t>(p), MF_BYPOSITION | MF_GRAYED | MF_DISABLED);
      const Hmenu sub = gMenus->GetSubMenu(top, p);
      if (!sub) continue;
      const Submenu* known = topNumber ? SubmenuAt(topNumber, p) : nullptr;
      if (known && KeptEnabled(known->id)) continue;
      // The loop stops at this level: a line that opens an inner menu is grayed, but the items of
      // that inner menu keep their state.
      for (int q = 0; q < gMenus->GetMenuItemCount(sub); ++q)
        if (gMenus->GetMenuItemID(sub, q) != 0)
          gMenus->EnableMenuItem(sub, static_cast<std::uint32_t>(q), MF_BYPOSITION | MF_GRAYED | MF_DISABLED);
    }
  }
  // Check marks in these menus are cleared before the target's update, so a mark from the previous
  // round does not linger beside the new one.
  for (std::int16_t checked : {13, 14, 20}) {
    const Hmenu menu = MenuOf(checked);
    for (int q = 0; menu && q < gMenus->GetMenuItemCount(menu); ++q) {
      const int command = gMenus->GetMenuItemID(menu, q);
      if (command >= 1 && command <= 65534) gMenus->CheckMenuItem(menu, static_cast<std::uint32_t>(q), MF_BYPOSITION | MF_UNCHECKED);
    }
  }
  if (gApplication && !gApplication->ForEachQueuedChore([](CChore* chore) { return chore->AllowsMenuUpdate(); }))
    return 0;
  CBureaucrat* target = gGopher ? gGopher : gApplication;
  if (target) target->UpdateMenus();
  return 1;
}

// Text for the status window; empty for a line that opens a submenu and for a command not in the
// table. Recent document commands show the document's path, read afresh from the list, and nothing
// if the list has become shorter.
std::string CBartender::MenuHelpText(std::int32_t command, std::uint32_t menuFlags) const {
  if (menuFlags & MF_POPUP) return {};
  if (command >= kFirstRecentCommand && command <= kLastRecentCommand)
  {
    const std::vector<RecentDocument> recent = ToolkitBooks().RecentDocuments();
    const auto n = static_cast<std::size_t>(command - kFirstRecentCommand);
    return n < recent.size() ? recent[n].path : std::string();
  }
  const std::size_t help = kMenuHelpTable.Column("help"), dimmed = kMenuHelpTable.Column("dimmed");
  for (std::size_t row = 0; row < kMenuHelpTable.rows; ++row) {
    if (std::atoi(kMenuHelpTable.Cell(row, 0)) != command) continue;
    const char* whenDimmed = kMenuHelpTable.Cell(row, dimmed);
    // A grayed command gets the text for dimmed items if its row has one, otherwise the ordinary
    // help.
    if ((menuFlags & MF_GRAYED) && *whenDimmed) return Localised(whenDimmed);
    return Localised(kMenuHelpTable.Cell(row, help));
  }
  return {};
}

int EnableMenuCommand(std::int32_t command) { return gBartender ? gBartender->EnableMenuCommand(command) : 0; }

bool IsMenuCommandEnabled(std::int32_t command) {
  return gBartender && gBartender->IsMenuCommandEnabled(command);
}

void MarkMenuCommand(std::int32_t command, bool on) {
  if (gBartender) gBartender->MarkMenuCommand(command, on);
}

void SetMenuCommandText(std::int32_t command, const char* text) {
  if (gBartender) gBartender->SetCmdText(command, text);
}

void ShowMenuHelp(std::int32_t command, std::uint32_t menuFlags) {
  if (!gStatusWindow || !gBartender) return;
  gWindowSystem->SetWindowText(gStatusWindow, gBartender->MenuHelpText(command, menuFlags));
  gWindowSystem->InvalidateRect(gStatusWindow, nullptr, true);
}

// Empties the submenu and fills it again from the list, so it can be called at any time. The
// separator and "Clear Menu" are added even when the list is empty.
void BuildRecentMenu() {
  if (!gBartender) return;
  const Hmenu menu = gBartender->MenuOf(kRecentDocumentsMenu);
  if (!menu) return;
  while (gMenus->GetMenuItemCount(menu) > 0) gMenus->DeleteMenu(menu, 0, MF_BYPOSITION);
  const std::vector<RecentDocument> list = ToolkitBooks().RecentDocuments();
  // The bound keeps 70 + i + 1 from passing kLastRecentCommand.
  for (std::size_t i = 0; i < list.size() && static_cast<std::int32_t>(i) < kLastRecentCommand - 70; ++i) {
    // Paths beginning with two backslashes (network shares) are not offered.
    if (list[i].path.rfind("\\\\", 0) == 0) continue;
    // The command follows the place in the list, not in the menu: if entry 1 is skipped, entries 0
    // and 2 still get 71 and 73. Numbering the menu lines instead would make a command point at
    // the wrong document.
    const auto command = static_cast<std::uintptr_t>(70 + i + 1);
    gMenus->AppendMenu(menu, MF_STRING, command, list[i].name);
    if (list[i].server) gMenus->SetMenuItemData(menu, static_cast<std::uint32_t>(command), MF_BYCOMMAND, kServerIconData);
  }
  gMenus->AppendMenu(menu, MF_SEPARATOR, 0, "");
  gMenus->AppendMenu(menu, MF_STRING, kClearRecentCommand, "Clear Menu");
}
