// Small services of scripts (utility_builtins.cpp): BaseName, Gestalt, WaitMilliseconds,
// SetSidebarColour, ParamsFromArray and Clicks, registered from data/intrinsics/utility.tsv.
// SetSidebarColour sets the sidebar colours of documents/sidebar_colours.h. The process-wide
// value kept for the windows: the click count of the last mouse event, which the window
// framework records. Main thread.
#pragma once

#include <cstdint>

// 1 after a single click, 2 after a double click...; 0 before any mouse event.
extern std::int32_t gLastClickCount;
