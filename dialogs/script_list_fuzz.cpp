// The column definitions and rows of scripts' plain lists come from scripts. Reading any
// bytes must end without a fault, make 1 to 16 columns with the stretch column among them,
// each showing its own cell, and one row per line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dialogs/script_edit_list.h"
#include "dialogs/script_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const ColumnTable table = ParseListColumnDefinition(input, 1.0);
  if (table.columns.empty() || table.columns.size() > kMostScriptColumns) std::abort();
  if (table.stretch < 0 || std::size_t(table.stretch) >= table.columns.size()) std::abort();
  for (std::size_t c = 0; c < table.columns.size(); ++c)
    if (table.columns[c].field != std::int16_t(c) || table.columns[c].width < 0) std::abort();
  std::size_t lineFeeds = 0;
  for (char c : input) lineFeeds += c == '\n';
  const ListRowObjects rows = ListRowsOfText(input);
  if (rows.size() > lineFeeds + 1) std::abort();
  for (const auto& row : rows) row->GetFieldText(17);
  return 0;
}
