/*
 * Builds tables row by row through accumulation or in one go from tabular text, and writes them
 * back as text. Both ways in add keys through the same append, which tracks whether the keys are
 * still in order; accumulation reads that flag to choose between bisection and a scan.
 * Accumulation merges keys that differ only in letter case, while parsing appends a row for each
 * line after the header, even when a key repeats.
 */
#include "script/script_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/str_case.h"
#include "script/script_value.h"
#include "script/tabular_text.h"
#include "script/value_conversions.h"

namespace {

constexpr char kCellDelimiter = '\t';
constexpr char kRowDelimiter = '\n';
// The characters a number cell with thousands separators keeps once its commas are gone.
constexpr std::size_t kMaxNumberCellBytes = 61;

void AppendNumberCell(std::string& out, double value) {
  // Not-a-number compares false with 0, so it takes the "inf" branch.
  if (std::isnan(value) || std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
    return;
  }
  char cell[400];  // "%0.4lf" of the largest double needs 314
  std::snprintf(cell, sizeof cell, "%0.4lf", value);
  out += cell;
}

// Bisection over keys in CaselessOrder order; -1 when absent.
std::int64_t BisectKey(const std::vector<std::string>& keys, std::string_view key) {
  std::size_t lo = 0;
  std::size_t hi = keys.size();
  // A key that is present lies in [lo, hi); each pass shrinks that range, so an absent key or an
  // empty column ends with lo equal to hi.
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const int order = CaselessOrder(keys[mid], key);
    if (order == 0) return std::int64_t(mid);
    if (order > 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  return -1;
}

}  // namespace

void ScriptTableKeyColumn::Append(std::string key) {
  // Comparing with the last key is enough, and equal neighbours keep the flag. After b and d,
  // appending c clears it, because bisection could then miss a key that is present.
  if (!keys.empty() && CaselessOrder(key, keys.back()) < 0) ascending = false;
  keys.push_back(std::move(key));
}

double ScriptTable::Value(std::size_t column, std::size_t row) const {
  if (column >= valueColumns.size()) return 0;
  const std::vector<double>& values = valueColumns[column].values;
  return row < values.size() ? values[row] : 0;
}

ScriptTable* NewScriptTable() { return new ScriptTable(); }

void ScriptTableToText(const ScriptTable& table, std::string& out) {
  for (const ScriptTableValueColumn& column : table.valueColumns) (out += kCellDelimiter) += column.header;
  out += kRowDelimiter;
  // Rows() is 0 without a key column, so the loop body never dereferences an absent one.
  for (std::size_t row = 0; row < table.Rows(); ++row) {
    out += table.keyColumn->keys[row];
    for (std::size_t column = 0; column < table.valueColumns.size(); ++column) {
      out += kCellDelimiter;
      AppendNumberCell(out, table.Value(column, row));
    }
    out += kRowDelimiter;
  }
}

double TableCellNumber(std::string_view cell) {
  // "-inf" passes this test and is read as negative infinity by strtod.
  if (cell == "inf") return HUGE_VAL;
  std::string digits;
  if (cell.find(',') != std::string_view::npos) {
    // The cap counts kept characters, not commas: "1,234.5" becomes "1234.5". A cell without
    // commas is not cut.
    for (char c : cell)
      if (c != ',' && digits.size() < kMaxNumberCellBytes) digits += c;
  } else {
    digits.assign(cell);
  }
  return std::strtod(digits.c_str(), nullptr);
}

std::size_t ScriptTableFromText(std::string_view text, ScriptTable& table) {
  const std::vector<std::string_view> rows = SplitListItems(text, kRowDelimiter);
  std::vector<std::string_view> header;
  if (!rows.empty()) header = SplitListItems(rows.front(), kCellDelimiter);
  // Leaving before keyColumn is created lets "\n" come back as a table that writes "\n" again.
  if (rows.size() <= 1 && header.empty()) return 0;  // the text of a table without columns
  table.keyColumn.emplace();
  table.keyColumn->header.assign(header.empty() ? std::string_view() : header.front());
  // The empty check keeps the unsigned size() - 1 from wrapping; "k\ta\tb" gives 2.
  const std::size_t valueColumns = header.empty() ? 0 : std::min(header.size() - 1, kMaxScriptTableColumns);
  table.valueColumns.resize(valueColumns);
  for (std::size_t column = 0; column < valueColumns; ++column) {
    table.valueColumns[column].header.assign(header[column + 1]);
    table.valueColumns[column].values.reserve(rows.size() - 1);
  }
  for (std::size_t row = 1; row < rows.size(); ++row) {
    const std::vector<std::string_view> cells = SplitListItems(rows[row], kCellDelimiter);
    table.keyColumn->Append(cells.empty() ? std::string() : std::string(cells.front()));
    // Cell 0 is the key, hence column + 1. Each column gets one value per row, which keeps it
    // aligned with the keys: under two value columns, "r1\t1,234.5" stores 1234.5 and 0.
    for (std::size_t column = 0; column < valueColumns; ++column)
      table.valueColumns[column].values.push_back(column + 1 < cells.size() ? TableCellNumber(cells[column + 1]) : 0);
  }
  return valueColumns;
}

bool CoerceToScriptTable(const ValueTextModes& modes, ScriptValue& value) {
  if (value.kind == kValueTable && value.payload.table) return true;
  if (!ValueToText(modes, value, kFormatDefault, 0)) return false;
  ScriptTable* table = NewScriptTable();
  // The parse has to come before SetTable, which replaces the text being read.
  ScriptTableFromText(value.Text(), *table);
  value.SetTable(table);
  return true;
}

std::int64_t ScriptTableFindKey(const ScriptTable& table, std::string_view key) {
  for (std::size_t row = 0; row < table.Rows(); ++row)
    if (StrCaseEqual(table.keyColumn->keys[row], key)) return std::int64_t(row);
  return -1;
}

void ScriptTableAccumulateRow(ScriptTable& table, const std::string& key, const std::vector<double>& values) {
  if (!table.keyColumn) {
    table.keyColumn.emplace();
    // Columns are sized only along with a new key column; a table that already has keys but no
    // value columns stays that way.
    if (table.valueColumns.empty()) table.valueColumns.resize(std::min(values.size(), kMaxScriptTableColumns));
  }
  const std::size_t count = std::min(values.size(), table.valueColumns.size());
  ScriptTableKeyColumn& keys = *table.keyColumn;
  const std::int64_t found = keys.ascending ? BisectKey(keys.keys, key) : ScriptTableFindKey(table, key);
  // For a new key this is the size before the append, which is the index the key then gets.
  const std::size_t row = found >= 0 ? std::size_t(found) : keys.keys.size();
  if (found < 0) keys.Append(key);
  // Runs over all columns, not just count, so those without a given value are still padded with 0
  // up to this row.
  for (std::size_t column = 0; column < table.valueColumns.size(); ++column) {
    std::vector<double>& cells = table.valueColumns[column].values;
    if (cells.size() <= row) cells.resize(row + 1, 0);
    if (column < count) cells[row] += values[column];
  }
}
