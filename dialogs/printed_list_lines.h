// What the list printers share: the tab ruler of a printed list, made from its columns, and
// the line loop of its rows. A column's tab is as wide as the column in points (pixels
// divided by 1.1 times the display scale), a stretching column's tab negative; a row's
// cells each end with a tab, the last with a line feed, and a cell that would take the line
// past the printed line limit is left empty so the columns stay in place. Printing a line
// turns the busy cursor; the user's Escape (or the spool window's Cancel) stops the output
// through the report itself, which asks the UI port before every line. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reports/report_ruler.h"

class CReport;

// One column as printed: its width in points (negative: it stretches) and the alignment
// letter of its tab.
struct PrintedColumn {
  std::int16_t points = 0;
  char alignment = 'L';
};

// A column of pixels on screen in points.
std::int16_t PrintedPoints(std::int32_t pixels, double screenScale);
// A ruler of one tab per column in that font size.
CRepRuler PrintedListRuler(const std::vector<PrintedColumn>& columns, std::int16_t fontSize);

// Adds a cell and its tab to a line; the cell is left empty when it would take the line past
// the printed line limit.
void AddPrintedCell(std::string& line, const std::string& cell);
// Ends a line: its last tab becomes a line feed (an empty line gets one).
void EndPrintedLine(std::string& line);

// Prints the line and turns the busy cursor; false once the output has stopped: the user
// stopped it, or it failed (the report's errorCode says which).
bool PutListLine(CReport& report, std::string_view line);
// True when the user stopped the output.
bool ListPrintStopped(const CReport& report);
