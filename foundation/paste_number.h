// The number in one cell of pasted text (the budget and balance grids paste tab- and
// line-separated blocks): blanks left out, then read as a typed number is, with the
// locale's separators and parentheses for negatives.
#pragma once

#include <string_view>

// Blanks (0x20 only) are dropped and at most 63 bytes kept; an empty result, or one that
// begins with a control character, is 0; otherwise CNumFormatter::ParseNumber type 1
// (unreadable text gives 0).
double ParseNumberNoBlanks(std::string_view text);
