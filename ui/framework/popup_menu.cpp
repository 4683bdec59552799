/*
 * Builds menus by appending one line at a time, shows one and turns the posted command back into a
 * 1-based position. What ties these steps together is that a line's command is a fixed base plus
 * the number of lines before it, so lines are added and removed at the end and edits keep the
 * command at its place. Text passes through 255-byte Pascal strings on the way in, out and in
 * comparisons. Sorting works on a menu and first line held in file-wide state, which must be set
 * before the callbacks run.
 */
#include "ui/framework/popup_menu.h"

#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/window/menus.h"
#include "platform/window/window_system.h"
#include "ui/framework/desktop.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/framework_tables.h"
#include "ui/framework/pane.h"
#include "ui/framework/view.h"

bool gContextMenuPending = false;

namespace {

// Number of lines above the separator that last began a column; one value shared by all menus.
int sLastColumnBreak = 0;
Hmenu sSortMenu = 0;
std::int16_t sSortBase = 1;

const ProcessStateReset kReset([] {
  gContextMenuPending = false;
  sLastColumnBreak = 0;
  sSortMenu = 0;
  sSortBase = 1;
});

constexpr int kLinesPerColumn = 20;

// Call before appending: the count then equals the new line's 0-based position. The max keeps a
// negative count from lowering the base.
std::uintptr_t NextCommand(Hmenu menu) {
  return kPopupMenuCommandBase + static_cast<std::uintptr_t>(std::max(0, gMenus->GetMenuItemCount(menu)));
}

// Exactly two characters: "(-x" is not a separator but a disabled line reading "-x".
bool IsSeparatorItem(const std::string& item) {
  return item.size() == 2 && item[0] == '(' && item[1] == '-';
}

std::string Cut255(const std::string& text) {
  Str255 p;
  CToPStr(text.c_str(), p, 255);
  return PStrToString(p);
}

void AppendOne(Hmenu menu, const std::string& item) {
  if (IsSeparatorItem(item)) {
    const int lines = gMenus->GetMenuItemCount(menu);
    std::uint32_t flags = MF_SEPARATOR;
    if (lines >= kLinesPerColumn) {
      // With 25 lines and no earlier break, 25 - 0 >= 20 starts a column and records 25; a
      // separator after 27 lines gives 27 - 25 = 2 and stays in the column.
      if (lines - sLastColumnBreak >= kLinesPerColumn) {
        flags |= MF_MENUBARBREAK;
        sLastColumnBreak = lines;
      }
    } else {
      sLastColumnBreak = 0;
    }
    gMenus->AppendMenu(menu, flags, NextCommand(menu), "");
    return;
  }
  if (!item.empty() && item[0] == '(') {
    // Read before appending, so it is the index of the line about to be added. The rest goes in
    // unparsed, so a second "(" stays visible.
    const int position = gMenus->GetMenuItemCount(menu);
    AppendMenuItems(menu, item.substr(1), false);
    gMenus->EnableMenuItem(menu, static_cast<std::uint32_t>(position), MF_BYPOSITION | MF_DISABLED | MF_GRAYED);
    return;
  }
  AppendMenuItems(menu, item, false);
}

}  // namespace

Hmenu NewPopupMenu(std::int16_t kind) {
  const Hmenu menu = gMenus->CreatePopupMenu();
  if (kind == 0) return menu;
  const std::string list = FixedPopupItemList(kind);
  if (list.empty()) {
    if (!HeadlessFlag) SysBeep();
    gMenus->DestroyMenu(menu);
    return 0;
  }
  AppendMenuItems(menu, list, true);
  return menu;
}

void AppendMenuItems(Hmenu menu, const std::string& list, bool parse) {
  // The cut comes before the split, so items past byte 255 are lost and one straddling it is
  // shortened.
  const std::string text = Cut255(list);
  if (!parse) {
    gMenus->AppendMenu(menu, MF_STRING, NextCommand(menu), text);
    return;
  }
  // Items end at ";" or at the end; a start past the end stops, so a trailing ";" adds
  // nothing while ";;" adds an empty item and an empty list one empty item.
  std::size_t start = 0;
  do {
    // Without the min, a missing ";" would leave end at npos, and end + 1 would wrap to 0 and
    // restart the loop.
    const std::size_t end = std::min(text.find(';', start), text.size());
    AppendOne(menu, text.substr(start, end - start));
    start = end + 1;
  } while (start < text.size());
}

void AppendMenuItemsFromString(Hmenu menu, const std::string& text) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(';', start);
    // Each piece is cut to 255 bytes by itself, so the whole text may be longer than that.
    AppendMenuItems(menu, text.substr(start, end == std::string::npos ? std::string::npos : end - start), true);
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

void DisposeMenu(Hmenu menu) {
  if (menu && gMenus->IsMenu(menu)) gMenus->DestroyMenu(menu);
}

std::int16_t PopupMenuPosition(std::uint32_t command) {
  // The base's low 16 bits are 36888, and 36888 + 28649 = 65537, which wraps to 1 for the first
  // line. The fourth gives 36891 + 28649 = 65540, hence 4.
  return static_cast<std::int16_t>(((command & 0xFFFF) + 28649) % 65536);
}

std::int16_t PopUpMenuSelect(Hmenu menu, Point screen, std::int16_t current) {
  const bool right = gContextMenuPending;
  // Cleared before tracking, so the right button applies to this menu alone, even if nothing is
  // chosen.
  gContextMenuPending = false;
  if (current > 0) {
    const int last = gMenus->GetMenuItemCount(menu) - 1;
    gMenus->CheckMenuRadioItem(menu, 0, static_cast<std::uint32_t>(std::max(last, 0)),
                               static_cast<std::uint32_t>(current - 1), MF_BYPOSITION);
  }
  const Hwnd owner = gApplicationFrame;
  gMenus->TrackPopupMenu(menu, right ? TPM_RIGHTBUTTON : TPM_LEFTBUTTON, screen, owner);
  gMouseButtonDown = false;
  // Must precede PeekMessage, which would remove the command the frame window is to receive.
  if (current == -1) return 0;
  Msg msg;
  if (!gWindowSystem->PeekMessage(msg, owner, WM_COMMAND, WM_COMMAND, true)) return 0;
  return PopupMenuPosition(static_cast<std::uint32_t>(LowWord(msg.wParam)));
}

Point GetPanePopupPoint(CPane* pane) {
  pane->Prepare();
  return pane->LocalToScreen({pane->frame.left, pane->frame.bottom});
}

std::string GetMenuItemTextAt(Hmenu menu, int position) {
  const int index = position - 1;
  if (index < 0 || index >= gMenus->GetMenuItemCount(menu)) return "-";
  // A submenu's state carries its item count in the high byte, where the separator bit lies.
  const int state = gMenus->GetMenuState(menu, static_cast<std::uint32_t>(index), MF_BYPOSITION);
  // A submenu of 8 items has 8 << 8 = 0x0800 in its state, the value of MF_SEPARATOR; without the
  // MF_POPUP test its title would read "-".
  if (!(state & MF_POPUP) && (state & MF_SEPARATOR)) return "-";
  return Cut255(gMenus->GetMenuString(menu, static_cast<std::uint32_t>(index), MF_BYPOSITION));
}

std::int16_t FindMenuItem(Hmenu menu, const std::string& text) {
  Str255 wanted;
  // Both sides are cut alike, so a longer text still matches the line made from it.
  CToPStr(text.c_str(), wanted, 255);
  const int count = gMenus->GetMenuItemCount(menu);
  for (int position = 1; position <= count; ++position) {
    Str255 line;
    CToPStr(GetMenuItemTextAt(menu, position).c_str(), line, 255);
    if (PStrCompare(line, wanted) == 0) return static_cast<std::int16_t>(position);
  }
  return 0;
}

void TruncateMenu(Hmenu menu, int count) {
  // Removing from the end keeps the remaining commands equal to base plus position, also for lines
  // appended later.
  while (gMenus->GetMenuItemCount(menu) > std::max(count, 0))
    gMenus->DeleteMenu(menu, static_cast<std::uint32_t>(gMenus->GetMenuItemCount(menu) - 1), MF_BYPOSITION);
}

// The position is 0-based here, unlike in the text functions.
void SetMenuItemIcon(Hmenu menu, int position, std::int16_t icon) {
  const auto at = static_cast<std::uint32_t>(position);
  const int state = gMenus->GetMenuState(menu, at, MF_BYPOSITION);
  if (state < 0) return;
  const int command = gMenus->GetMenuItemID(menu, position);
  // ModifyMenu replaces the line's flags and command, so the greyed state and the command are
  // passed in again.
  gMenus->ModifyMenu(menu, at, MF_BYPOSITION | MF_OWNERDRAW | (static_cast<std::uint32_t>(state) & (MF_GRAYED | MF_DISABLED)),
                     static_cast<std::uintptr_t>(command), "");
  gMenus->SetMenuItemData(menu, at, MF_BYPOSITION, static_cast<std::uintptr_t>(12600 + icon));
}

// The callbacks receive only two indexes, so the menu and base are kept here; the handle must stay
// valid while sorting.
void SetMenuSortSection(Hmenu menu, std::int16_t base) {
  sSortMenu = menu;
  sSortBase = base;
}

void SetMenuItemTextAt(int position, const std::string& text) {
  const int index = position - 1;
  if (!sSortMenu || index < 0 || index >= gMenus->GetMenuItemCount(sSortMenu)) return;
  const auto at = static_cast<std::uint32_t>(index);
  const int state = gMenus->GetMenuState(sSortMenu, at, MF_BYPOSITION);
  const int command = gMenus->GetMenuItemID(sSortMenu, index);
  // Only the text changes: command, check and greyed state stay with the position, so choices
  // still map correctly after a sort.
  gMenus->ModifyMenu(sSortMenu, at, MF_BYPOSITION | MF_STRING | (static_cast<std::uint32_t>(state) & (MF_GRAYED | MF_DISABLED | MF_CHECKED)),
                     static_cast<std::uintptr_t>(command), text);
}

void SwapMenuItemTexts(std::int32_t i, std::int32_t j) {
  const std::string a = GetMenuItemTextAt(sSortMenu, sSortBase + i);
  const std::string b = GetMenuItemTextAt(sSortMenu, sSortBase + j);
  SetMenuItemTextAt(sSortBase + i, b);
  SetMenuItemTextAt(sSortBase + j, a);
}

std::int16_t CompareMenuItemTexts(std::int32_t i, std::int32_t j) {
  Str255 a, b;
  CToPStr(GetMenuItemTextAt(sSortMenu, sSortBase + i).c_str(), a, 255);
  CToPStr(GetMenuItemTextAt(sSortMenu, sSortBase + j).c_str(), b, 255);
  return PStrCompare(a, b);
}
