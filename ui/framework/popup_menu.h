// Popup menus from item lists: the small toolkit with which windows show a short-lived
// menu beside a pane (a choice button, a toolbar icon, a list heading) and read back the
// line chosen. An item list is one text of items separated by ";": "(-" (any case) is a
// separator, an item beginning "(" is disabled (the "(" is not shown), anything else is an
// enabled line. Every line appended here, separators included, gets the command
// 1999999000 + its 0-based position; a chosen command's low 16 bits give the 1-based
// position back. A separator appended after 20 or more lines since the last column break
// starts a new column. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/window_types.h"

class CPane;
using Hmenu = std::uint32_t;

constexpr std::uint32_t kPopupMenuCommandBase = 1999999000u;

// An empty popup menu; kinds 14 (lines), 142 (display formats) and 225-230 (colours) get
// their fixed lists. Any other kind but 0 beeps (not headless) and answers 0.
Hmenu NewPopupMenu(std::int16_t kind);
// Appends the items of a list (at most 255 bytes) with parse, else the whole text as one
// enabled line.
void AppendMenuItems(Hmenu menu, const std::string& list, bool parse);
// Splits on ";" with a plain search and appends each piece parsed: a trailing ";" adds an
// empty line, an empty text one empty line.
void AppendMenuItemsFromString(Hmenu menu, const std::string& text);
// Destroys the menu when it is one.
void DisposeMenu(Hmenu menu);
// Shows the menu at a screen point, owned by the application's frame window, and answers
// the 1-based position chosen, 0 for none. current > 0 radio-checks that line first;
// current = -1 leaves the choice in the queue for the frame window and answers 0.
std::int16_t PopUpMenuSelect(Hmenu menu, Point screen, std::int16_t current);
// The position a command of these menus stands for (1-based).
std::int16_t PopupMenuPosition(std::uint32_t command);
// The pane's bottom-left corner on the screen, where its menu opens.
Point GetPanePopupPoint(CPane* pane);
// The text of the line at the 1-based position, cut to 255 bytes; "-" for a line without
// text.
std::string GetMenuItemTextAt(Hmenu menu, int position);
// The first line (1-based) whose text equals text ignoring ASCII letter case; 0 when none.
std::int16_t FindMenuItem(Hmenu menu, const std::string& text);
// Deletes lines from the end until at most count remain.
void TruncateMenu(Hmenu menu, int count);
// Makes the line at the 0-based position an owner-drawn icon line (item data 12600 + icon).
void SetMenuItemIcon(Hmenu menu, int position, std::int16_t icon);

// Sorting one section of a menu through QuickSort: the caller sets the menu and the
// 1-based position of the section's first line; the callbacks address lines base + i.
void SetMenuSortSection(Hmenu menu, std::int16_t base);
void SetMenuItemTextAt(int position, const std::string& text);  // of the sort menu
void SwapMenuItemTexts(std::int32_t i, std::int32_t j);
std::int16_t CompareMenuItemTexts(std::int32_t i, std::int32_t j);

// Set by the context-menu chore when the next menu answers a right click: it is then
// tracked with the right button. PopUpMenuSelect reads and clears it.
extern bool gContextMenuPending;
