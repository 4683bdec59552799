// The named filters of list windows as their filter menus show them, read from the open
// document's Filter table: a document whose filter table is empty gets the standard
// filters (standard_filters.h) first. The menus (dialogs/filter_menus.h) and the server's
// answer to a client's menu ask for it. Main thread only.
#pragma once

#include <cstdint>
#include <string>

// The names of the table's filters for the tab set and tab (a filter's -1 matching any),
// in Order then record order, each followed by ";". An empty filter table first gets the
// standard filters; "" with no document open.
std::string MakeFilterMenuText(std::int16_t table, std::int16_t tabSet, std::int16_t tab);
