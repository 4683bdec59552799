// The framework's process-wide tables and start-up values: the item lists of the fixed
// popup menus and of the toolbar pop-downs, the icon-name table (installed for
// IconNameFor), the window colour, the frame grey and the bullet mark; the titles of the
// list-window commands for a record kind.
// The tables are data (ui/framework/data/*.tsv) compiled in.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/window_types.h"

// The item list of a fixed popup (kinds 225-230 text colour, 142 display format, 14 line);
// "" for another kind.
std::string FixedPopupItemList(std::int16_t kind);
// The pop-down item list of toolbar menu index; "" for 12, 13 and unknown indexes.
std::string ToolbarMenuItemList(std::int16_t index);

// Values read once at start-up.
extern ColourRef gWindowColour;  // the system's window colour
extern ColourRef gFrameGrey;     // 0xC0C0C0: window frames and borders
extern const char kBulletMark[];  // "•"

// Fills the tables and values above and installs the icon-name table (start-up, once).
void InstallFrameworkTables();

// Retitles New (3008), Modify (3009), Delete (3010) and Duplicate (3011) of the menu bar
// for a record kind ("Company" gives "Duplicate Companies" when plural is asked); the
// shortcuts stay. Modify reads "View ..." while the document is read-only.
void SetListButtonTitles(const std::string& name, bool plural);
// The plural the titles use: "es" after "s", "ies" for a final "y", else "s".
std::string PluralRecordName(const std::string& name);
