// Window placement records 'WPLC': where a window was and how it was shown (normal,
// maximised), kept under the window's form id in the current document (or, without one,
// the global preferences) so that it reopens where it was closed. Id 1 is the program's
// main window. A record of any size but 44 bytes is ignored. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/types.h"
#include "platform/window/window_types.h"
#include "ui/framework/toolkit_books.h"

class CForm;

constexpr FourCharCode kPlacementRecordType = MakeFourCharCode("WPLC");
constexpr std::size_t kPlacementRecordSize = 44;
constexpr std::int16_t kMainWindowPlacementId = 1;

// The 44 little-endian bytes of a record, and back (false for any other size).
std::string EncodePlacement(const WindowPlacement& placement);
bool DecodePlacement(const std::string& bytes, WindowPlacement& placement);

// Keeps the window's placement in the store as record id (replacing the one there).
void SaveWindowPlacement(std::int16_t id, Hwnd window, PlacementStore store);
// Applies record id of the store to the window; false when there is no such record (the
// caller places the window). A window stored minimised opens in its default state; a new
// document window opens maximised while the front one is; with keepSize the window keeps
// its present size at the stored place.
bool RestoreWindowPlacement(CForm* form, std::int16_t id, Hwnd window, PlacementStore store, bool keepSize);
// Moves (never resizes) the normal rectangle into the nearest monitor's work area (main,
// floating and modal windows) or into the desktop (document windows).
void ClipPlacementToMonitor(Hwnd window, WindowPlacement& placement, bool floating);
