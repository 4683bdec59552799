// Value texts the record exports share: dates in their compact and ISO forms, text made
// valid UTF-8, and a value cleaned for a tab-separated line.
#pragma once

#include <string>
#include <string_view>

#include "foundation/dates.h"

// "YYYYMMDD" (and "hhmmss" after it withTime), or with iso "YYYY-MM-DD" (and
// "Thh:mm:ss"); the stored seconds since 1904 taken as they are (no time-zone shift).
std::string ExportDateText(Date1904 date, bool withTime, bool iso);

// Text made valid UTF-8: a sequence cut at the end loses its lead bytes, anything still
// invalid is read as the ANSI code page ("[ERROR] invalid utf8 in source text" logged).
std::string ExportValidUTF8(const std::string& text);

// A value of a tab-separated line: CR becomes VT (0x0B), LF is dropped and TAB becomes a
// blank, so that the value can neither end its line nor shift the columns after it.
std::string CleanTabValue(std::string_view text);
