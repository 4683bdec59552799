// Owner drawing of the framework's controls, as their window asks for it (WM_DRAWITEM):
// the lines of popups (and list boxes) with their conventions - a line "(-" is a separator
// across the middle in the button-face colour, a line beginning "(" is drawn without it in
// grey, the selected line in the highlight colours, colour popups with a swatch after
// their first two lines - and buttons whose title ends in "*" (a small indicator and a
// caption) or "-" (a caption centred on a separator line). Sizes are scaled and rounded
// up. Main thread only.
#pragma once

#include <cstdint>

class CControl;
class CPopup;
class CWindowDC;
class CXButton;
struct DrawItemStruct;

// The disabled text colour (0x7F7F7F) and the marker colour (navy).
constexpr std::uint32_t kDisabledTextColour = 0x7F7F7F, kMarkerColour = 0x800000;

// One line of a popup's combo box: its closed field or a line of its open list.
void DrawPopupLine(CPopup& popup, const DrawItemStruct& draw);
// An owner-drawn button ("*" or "-" titles); other titles draw nothing.
void DrawOwnerButton(CXButton& button, const DrawItemStruct& draw);
// The swatch of colour index centred at (x, y): the colour lightened (c * 10 / 7 + 20, at
// most 255), framed in black.
void DrawColourSwatch(CWindowDC& dc, std::int32_t x, std::int32_t y, std::int16_t index);
