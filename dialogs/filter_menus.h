// The filter menus of list windows: the menu text of a table's filters for one tab set and
// tab (documents/filter_menu_text.h, or on a server document the server's), cached for the
// last three values asked on the open document. Main thread only.
#pragma once

#include <cstdint>
#include <string>

// MakeFilterMenuText (on a server document, the server's text), kept for the same three
// values; table -1 empties the cache and answers "".
std::string GetFilterMenuText(std::int16_t table, std::int16_t tabSet, std::int16_t tab);
