// The lines and cells of the tab-separated texts the fixed-column importers read whole
// (charts of accounts, budgets).
#pragma once

#include <string>
#include <vector>

// The lines of text, ended by CR, LF or CR LF; an ending on the last line opens no empty
// line after it.
std::vector<std::string> SplitTextLines(const std::string& text);
// The TAB-separated cells of a line, empty cells kept; an empty line is one empty cell.
std::vector<std::string> SplitTabCells(const std::string& line);
