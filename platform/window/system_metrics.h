// System metrics and colours of the window layer, from the tables in tables/ (compiled in
// at build time): the fixed values at 96 dots per inch. The sizes that depend on the
// screen are answered by CWindowSystem::GetSystemMetrics from the host's monitors.
#pragma once

#include <optional>

#include "platform/window/window_types.h"

// Metric indexes the layer answers from the monitors, not from the table.
constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXFULLSCREEN = 16, SM_CYFULLSCREEN = 17,
              SM_CXMAXIMIZED = 61, SM_CYMAXIMIZED = 62, SM_XVIRTUALSCREEN = 76,
              SM_YVIRTUALSCREEN = 77, SM_CXVIRTUALSCREEN = 78, SM_CYVIRTUALSCREEN = 79,
              SM_CMONITORS = 80;
// Indexes the framework names.
constexpr int SM_CXVSCROLL = 2, SM_CYHSCROLL = 3, SM_CYCAPTION = 4, SM_CXBORDER = 5, SM_CXDLGFRAME = 7,
              SM_CYMENU = 15, SM_CXFRAME = 32, SM_CXMINTRACK = 34, SM_CYMINTRACK = 35,
              SM_CXEDGE = 45, SM_CXPADDEDBORDER = 92;
constexpr int COLOR_WINDOW = 5, COLOR_WINDOWFRAME = 6, COLOR_WINDOWTEXT = 8,
              COLOR_ACTIVECAPTION = 2, COLOR_INACTIVECAPTION = 3, COLOR_ACTIVEBORDER = 10,
              COLOR_INACTIVEBORDER = 11, COLOR_HIGHLIGHT = 13, COLOR_BTNFACE = 15,
              COLOR_BTNSHADOW = 16, COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18,
              COLOR_BTNHIGHLIGHT = 20, COLOR_MENU = 4, COLOR_MENUTEXT = 7, COLOR_HIGHLIGHTTEXT = 14,
              COLOR_3DDKSHADOW = 21, COLOR_MENUBAR = 30, COLOR_APPWORKSPACE = 12,
              COLOR_CAPTIONTEXT = 9, COLOR_INACTIVECAPTIONTEXT = 19;

// The table's value of a fixed metric; 0 for an index the table does not have.
int GetSysMetricValue(int index);
// The table's colour (0x00BBGGRR); nothing for an index it does not have.
std::optional<ColourRef> SysColourValue(int index);
