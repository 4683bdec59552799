// The named filters of list windows as their filter menus show them: the menu text of a
// table's filters for one tab set and tab, cached for the last three values asked on the
// open document; a document whose filter table is empty gets the standard filters
// (documents/standard_filters.h) on the first menu asked for. Main thread only.
#pragma once

#include <cstdint>
#include <string>

// The names of the table's filters for the tab set and tab (a filter's -1 matching any),
// in Order then record order, each followed by ";". An empty filter table first gets the
// standard filters.
std::string MakeFilterMenuText(std::int16_t table, std::int16_t tabSet, std::int16_t tab);
// MakeFilterMenuText (on a server document, the server's text), kept for the same three
// values; table -1 empties the cache and answers "".
std::string GetFilterMenuText(std::int16_t table, std::int16_t tabSet, std::int16_t tab);
