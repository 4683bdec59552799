// The tables of Show > Tables (data/tables_menu.tsv): the names the menu shows, in its
// order, and the tables whose records the Record window shows read-only because posting,
// stock, reconciliation or the log keep them in step with other records. Read by the
// program's menu (app/tables_menu.h) and by the Record window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The table names of the menu, in menu order.
std::vector<std::string> TablesMenuNames();
// Whether the Record window shows the table's records read-only.
bool IsBooksKeptTable(std::int16_t table);
