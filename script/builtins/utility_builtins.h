// Small services of scripts (utility_builtins.cpp): BaseName, Gestalt, WaitMilliseconds,
// SetSidebarColour, ParamsFromArray and Clicks, registered from data/intrinsics/utility.tsv.
// The process-wide values they keep for the windows: the sidebar colours that the list
// windows draw their highlighted rows and row backgrounds with, and the click count of the
// last mouse event, which the window framework records. Main thread.
#pragma once

#include <cstdint>

// 0xRRGGBB; both 0 while the document's colour choice holds.
extern std::uint32_t gSidebarHighlightColour;
extern std::uint32_t gSidebarTintColour;
// 1 after a single click, 2 after a double click...; 0 before any mouse event.
extern std::int32_t gLastClickCount;
