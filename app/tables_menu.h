// Show > Tables (menu 99): the tables without an entry window of their own, by name, in the
// order of recwin/generic_record_tables.h. Item n of the menu is command -(99 × 65536 + n);
// the dispatcher turns it into the list command 10000 + t of the table whose name the item
// shows, which opens the table's plain list, whose records open in the Record window.
// Main thread.
#pragma once

#include <cstdint>
#include <vector>

constexpr std::int16_t kTablesMenu = 99;

// Fills the menu when the menu bar has not got its items yet; the commands of the items
// (enabled by the application's menu update while a document is open).
const std::vector<std::int32_t>& UpdateTablesMenu();
// Whether the command is an item of the menu (whatever its name).
bool IsTablesMenuCommand(std::int32_t command);
// The list command 10000 + t of an item of the menu: its shown name looked up as a table
// name (letter case ignored); 0 when the name is no table or the list commands do not
// serve the table.
std::int32_t TableListCommandOfItem(std::int32_t command);
// Whether the list commands serve command - 10000: a table from 1 to 36 below the
// document's table count.
bool IsServedTableListCommand(std::int32_t command);
