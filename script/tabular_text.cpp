/*
 * Splits, extracts, sorts and transposes text made of rows of tab-separated cells. SplitListItems
 * does the cutting for all of it, and SplitRows applies it twice, first to rows and then to cells.
 * The pieces are views into the caller's text, so they are good only while that text lives, and
 * each public function that returns a string builds a new one. Sorting and transposing take their
 * width from the first row: missing cells come out empty and surplus ones are dropped.
 */
#include "script/tabular_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "foundation/str_case.h"

namespace {

constexpr char kCellDelimiter = '\t';
constexpr char kRowDelimiter = '\n';

using Cells = std::vector<std::string_view>;

// A blank row splits into no cells at all, not into one empty cell, so its first cell must be read
// through CellOrEmpty.
std::vector<Cells> SplitRows(std::string_view text, char rowDelimiter) {
  std::vector<Cells> rows;
  for (std::string_view row : SplitListItems(text, rowDelimiter)) rows.push_back(SplitListItems(row, kCellDelimiter));
  return rows;
}

std::string_view CellOrEmpty(const Cells& cells, std::size_t index) {
  return index < cells.size() ? cells[index] : std::string_view();
}

// The first width cells of a row (empty for missing ones) joined by tabs.
void AppendRow(std::string& out, const Cells& cells, std::size_t width) {
  for (std::size_t c = 0; c < width; ++c) {
    if (c) out += kCellDelimiter;
    out += CellOrEmpty(cells, c);
  }
}

// The cell position a sort column addresses among the first row's cells.
std::int64_t SortCellIndex(std::int32_t column, std::size_t firstRowCells) {
  // Columns count from 1, with 0 also meaning the first, so 3 gives index 2. Negative ones count
  // back from the first row's end: with 4 cells, -1 gives 3, while -5 gives -1, which the caller
  // has to reject.
  if (column >= 2) return std::int64_t(column) - 1;
  if (column < 0) return std::int64_t(firstRowCells) + column;
  return 0;
}

int CompareNumbers(double a, double b) {
  // Ranking NaN above every number and equal to itself gives the sort the consistent order it
  // requires; with plain comparisons NaN would tie with everything.
  if (std::isnan(a) || std::isnan(b)) return int(std::isnan(a)) - int(std::isnan(b));  // NaN last
  return a < b ? -1 : a > b ? 1 : 0;
}

}  // namespace

int CaselessOrder(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int x = AsciiUpper(static_cast<unsigned char>(a[i]));
    const int y = AsciiUpper(static_cast<unsigned char>(b[i]));
    if (x != y) return x - y;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::vector<std::string_view> SplitListItems(std::string_view text, ListDelimiter delimiter) {
  std::vector<std::string_view> items;
  if (text.empty()) return items;
  if (!delimiter) return {text};
  std::size_t start = 0;
  // Delimiters side by side give an empty item: with a comma, the text a,,b, yields a, an empty
  // item and b.
  while (start < text.size()) {
    const std::size_t end = text.find(*delimiter, start);
    if (end == std::string_view::npos) {
      items.push_back(text.substr(start));
      return items;
    }
    items.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return items;  // the text ended with the delimiter: no item after it
}

std::string ExtractListItems(std::string_view text, std::int32_t start, std::int32_t count, ListDelimiter delimiter) {
  const std::vector<std::string_view> items = SplitListItems(text, delimiter);
  const std::int64_t n = std::int64_t(items.size());
  // A negative count leaves that many items out: of five items, -2 takes three.
  const std::int64_t taken = std::clamp<std::int64_t>(count < 0 ? count + n : count, 0, n);
  std::int64_t first = start;
  std::int64_t end = 0;
  // A start of zero or more is the index of the first item, and one past the end makes the loop
  // below run zero times. Any negative start, whatever its size, takes the last items.
  if (start >= 0) {
    end = std::min(n, first + taken);
  } else {
    first = n - taken;
    end = n;
  }
  std::string out;
  const bool lines = delimiter == kRowDelimiter;
  for (std::int64_t i = first; i < end; ++i) {
    // The delimiter is read only from the second item on, and without a delimiter there is at most
    // one item. Line feeds instead close every item, the last included.
    if (i > first && !lines) out += *delimiter;
    out += items[std::size_t(i)];
    if (lines) out += kRowDelimiter;
  }
  return out;
}

std::string ScriptTableSort(std::string_view text, std::int32_t column, bool descending, TableSortMode mode,
                            bool skipFirst, char rowDelimiter) {
  const std::vector<Cells> rows = SplitRows(text, rowDelimiter);
  if (rows.empty()) return std::string();
  const std::size_t firstRowCells = rows.front().size();
  const std::int64_t index = SortCellIndex(column, firstRowCells);
  std::vector<std::string_view> keys;
  std::vector<double> numbers;
  for (const Cells& cells : rows) {
    const bool has = index >= 0 && std::size_t(index) < cells.size();
    // A row too short for the sort column is sorted by its first cell.
    keys.push_back(has ? cells[std::size_t(index)] : CellOrEmpty(cells, 0));
    // The string copy supplies the closing zero that atof needs and a view lacks; a cell that is
    // no number counts as 0.
    if (mode == TableSortMode::kNumeric) numbers.push_back(std::atof(std::string(keys.back()).c_str()));
  }
  auto compare = [&](std::size_t a, std::size_t b) {
    switch (mode) {
      case TableSortMode::kNumeric: return CompareNumbers(numbers[a], numbers[b]);
      case TableSortMode::kCaseless: return CaselessOrder(keys[a], keys[b]);
      default: return keys[a].compare(keys[b]);
    }
  };
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0);
  // Equal rows keep their input order in both directions, because descending uses a strict
  // greater-than and not the negated ascending test. The rows are known not to be empty, so
  // skipping one stays in range.
  std::stable_sort(order.begin() + (skipFirst ? 1 : 0), order.end(), [&](std::size_t a, std::size_t b) {
    const int sign = compare(a, b);
    return descending ? sign > 0 : sign < 0;
  });
  const std::size_t width = std::max<std::size_t>(firstRowCells, 1);
  std::string out;
  out.reserve(text.size() + 1);
  for (std::size_t row : order) {
    AppendRow(out, rows[row], width);
    out += rowDelimiter;
  }
  return out;
}

std::string SortTabularString(std::string_view text, char rowDelimiter) {
  // Text this short is returned as it is, without the row delimiter that sorting would add at the
  // end.
  if (text.size() <= 1) return std::string(text);
  return ScriptTableSort(text, 1, false, TableSortMode::kBytes, false, rowDelimiter);
}

std::string TransposeTabularText(std::string_view text) {
  const std::vector<Cells> rows = SplitRows(text, kRowDelimiter);
  std::string out;
  if (rows.empty()) return out;
  // Rows of a, b and of c alone become a, c and then b with an empty cell.
  for (std::size_t cell = 0; cell < rows.front().size(); ++cell) {
    for (std::size_t row = 0; row < rows.size(); ++row) {
      if (row) out += kCellDelimiter;
      out += CellOrEmpty(rows[row], cell);
    }
    out += kRowDelimiter;
  }
  return out;
}
