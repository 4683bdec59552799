// Owner drawing of the framework's controls, as their window asks for it (WM_DRAWITEM):
// the lines of popups (and list boxes) with their conventions - a line "(-" is a separator
// across the middle in the button-face colour, a line beginning "(" is drawn without it in
// grey, the selected line in the highlight colours, colour popups with a swatch after
// their first two lines, history-period popups with the badge of each period's year,
// destination popups with the icon of each destination (from the icon table; one the table
// names no icon for shows its text alone) - and buttons whose title ends in "*" (a small
// indicator and a caption) or "-" (a caption centred on a separator line). Sizes are
// scaled and rounded up. Main thread only.
#pragma once

#include <cstdint>
#include <string>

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
// The badge of a period among the history periods: "EOTY" (its year's last period) or "TY"
// in the current period's year, "EOLY" or "LY" in the year before, "EOY" for the last
// period of an older year, "" otherwise.
std::string PeriodBadgeName(std::int16_t period, std::int16_t current, int periodsPerYear);
// The badge of history line n of a popup at (x, y): a 24 x 12 label (scaled) 6 right and
// 2 down; nothing without the document's periods or a badge.
void DrawPeriodBadge(CPopup& popup, CWindowDC& dc, std::int32_t x, std::int32_t y, int n);
// The icon of destination index (0 screen, 1 printer, 2 mail, 3 HTML, 4 text, 5 spreadsheet,
// 6 word processor, 7 clipboard, 8 PDF) at (x, y): 16 x 16 (scaled), 6 right; disabled on a
// white square at half opacity. The icon table's name for it ("out_screen" ..., with "2"
// appended at a scale of 2 or more) gives the icon; false, nothing drawn, when it gives none.
bool DrawDestinationIcon(CWindowDC& dc, std::int32_t x, std::int32_t y, int index, bool disabled);
