// Tabular text and delimited lists: rows ended by a newline, cells separated by a tab, and
// the list cutting, sorting and transposing that the table and list built-ins share. All
// of it works on bytes; any text is accepted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Orders two texts ignoring ASCII letter case, byte by byte (upper-cased, unsigned), a
// proper prefix first. Negative, 0 or positive.
int CaselessOrder(std::string_view a, std::string_view b);

// A one-byte delimiter, or none (the whole text is one item).
using ListDelimiter = std::optional<char>;

// The items of text split at every delimiter byte: one more than the delimiters, one fewer
// when the text ends with the delimiter; empty text has none. The views point into text.
std::vector<std::string_view> SplitListItems(std::string_view text, ListDelimiter delimiter);

// Items start to start + count - 1 of the list, joined by the delimiter. A negative count
// means all but that many items; count is limited to the item count. A negative start
// takes the last count items; a start past the last item takes none. With the newline as
// delimiter every item, the last included, is followed by a newline.
std::string ExtractListItems(std::string_view text, std::int32_t start, std::int32_t count, ListDelimiter delimiter);

// How ScriptTableSort compares the sort cells.
enum class TableSortMode : std::int32_t {
  kBytes = 0,    // unsigned bytes, a proper prefix first
  kNumeric = 1,  // as decimal numbers (atof); a cell that is no number reads 0, NaN last
  kCaseless = 2, // ASCII letter case ignored
};

// Sorts the rows (delimiter items) of text by one cell: column n >= 2 counts from the left
// (1-based), a negative n from the right of the first row's cells (-1 the last); 0 and 1
// mean the first cell, and a row without that cell sorts by its first cell. Descending
// reverses the order; with skipFirst the first row stays first. Rows with equal cells keep
// their order. Every row is written as the first row's number of cells (at least one; empty
// cells stand in for missing ones, cells beyond are dropped) joined by tabs, followed by the
// delimiter.
std::string ScriptTableSort(std::string_view text, std::int32_t column, bool descending, TableSortMode mode,
                            bool skipFirst, char rowDelimiter);
// The rows of text sorted by their first cell in byte order; a text of at most one byte
// comes back as it is.
std::string SortTabularString(std::string_view text, char rowDelimiter);

// Rows become columns: one output row per cell of the first input row, holding that cell
// of every input row in order (empty when a row has none; cells beyond the first row's
// count are dropped), tab-separated, each row followed by a newline.
std::string TransposeTabularText(std::string_view text);
