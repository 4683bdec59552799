// Tabular text comes from files, imports and other programs' output through scripts. Any
// bytes must parse without a fault; the text of a parsed table must read back as the same
// table (its text a fixed point); accumulating rows must never hold two keys that are equal
// ignoring letter case; sorting keeps every row; cutting and transposing end cleanly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "script/script_table.h"
#include "script/tabular_text.h"

namespace {

std::string TextOf(const ScriptTable& table) {
  std::string text;
  ScriptTableToText(table, text);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  ScriptTable parsed;
  const std::size_t columns = ScriptTableFromText(input, parsed);
  if (columns != parsed.valueColumns.size() || columns > kMaxScriptTableColumns) std::abort();
  // A header row ending in a tab holds no cell after it, so a last value column without a
  // header cannot be written; every other table reads back as itself.
  const std::string text = TextOf(parsed);
  ScriptTable again;
  ScriptTableFromText(text, again);
  if ((columns == 0 || !parsed.valueColumns.back().header.empty()) && TextOf(again) != text) std::abort();

  ScriptTable accumulated;
  const std::vector<std::string_view> lines = SplitListItems(input, '\n');
  for (std::string_view line : lines) ScriptTableAccumulateRow(accumulated, std::string(line), {1});
  for (std::size_t row = 0; row < accumulated.Rows(); ++row)
    if (ScriptTableFindKey(accumulated, accumulated.keyColumn->keys[row]) != std::int64_t(row)) std::abort();

  const std::int32_t column = size ? std::int32_t(std::int8_t(input[0])) : 1;
  for (TableSortMode mode : {TableSortMode::kBytes, TableSortMode::kNumeric, TableSortMode::kCaseless}) {
    const std::string sorted = ScriptTableSort(input, column, size % 2, mode, size % 3 == 0, '\n');
    if (SplitListItems(sorted, '\n').size() != lines.size()) std::abort();
  }
  TransposeTabularText(input);
  ExtractListItems(input, column, column / 2, size ? std::optional<char>(input[size / 2]) : std::nullopt);
  return 0;
}
