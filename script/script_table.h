// ScriptTable: the table value of the script language (value kind 15), a keyed accumulator
// of numbers shared by reference count, with its text form (tabular text: a header row of
// the value column names after an empty cell, then one row per key) and the parse back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ScriptValue;
struct ValueTextModes;

// The most value columns CreateTable makes, the accumulators create and address, and a
// table parsed from text keeps.
constexpr std::size_t kMaxScriptTableColumns = 100;

// The key column: one key per row. The ascending flag says the keys are in the order of the
// key search (ASCII letter case ignored), so that the search may bisect; it is cleared for
// good by the first append that breaks that order.
struct ScriptTableKeyColumn {
  std::string header = "key";
  std::vector<std::string> keys;
  bool ascending = true;

  void Append(std::string key);
};

// A value column: element n belongs to row n (missing elements read as 0).
struct ScriptTableValueColumn {
  std::string header = "value";
  std::vector<double> values;
};

struct ScriptTable {
  std::int32_t refCount = 1;
  std::optional<ScriptTableKeyColumn> keyColumn;  // none: a table created without columns
  std::vector<ScriptTableValueColumn> valueColumns;

  // Rows: the number of keys (0 without key column).
  std::size_t Rows() const { return keyColumn ? keyColumn->keys.size() : 0; }
  // Element row of value column column (0-based), 0 when it has none.
  double Value(std::size_t column, std::size_t row) const;
};

// A new empty table holding one reference.
ScriptTable* NewScriptTable();

// The text form: a header row (a tab and the header of each value column), then per key
// the key and per value column a tab and the value "%0.4lf" ("inf" for positive infinity
// or not-a-number, "-inf" for negative infinity), every row ended by a newline. A table
// without key column gives its header row only.
void ScriptTableToText(const ScriptTable& table, std::string& out);

// Parses tabular text into table (which should be empty): the first row gives the key
// column's header (its first cell) and the value columns' headers (the cells after it, at
// most kMaxScriptTableColumns); every later row gives a key and its values. Cells past the
// first row's count are ignored, missing cells read 0; a cell is read as a decimal number
// (commas dropped, trailing text ignored, no number 0; "inf" infinity). Empty text, or a
// header row without cells alone, gives a table without columns (the text of one). Returns
// the number of value columns.
std::size_t ScriptTableFromText(std::string_view text, ScriptTable& table);

// A number cell of tabular text as the parse reads it.
double TableCellNumber(std::string_view cell);

// Leaves a table value alone; converts any other value to text and replaces it by a new
// table parsed from it. False when the conversion failed (the value is then the error).
bool CoerceToScriptTable(const ValueTextModes& modes, ScriptValue& value);

// Row (0-based) of the first key equal to key ignoring ASCII letter case; -1 when absent or
// without key column.
std::int64_t ScriptTableFindKey(const ScriptTable& table, std::string_view key);

// Adds values to the row of key, appending the row (zeros in other columns) when the key is
// new. A table without key column gets one, and when it also has no value columns, as many
// as values holds (at most kMaxScriptTableColumns). Values beyond the value columns are
// ignored. A key is found by bisection while the key column is ascending, else by a scan.
void ScriptTableAccumulateRow(ScriptTable& table, const std::string& key, const std::vector<double>& values);
