/*
 * Both functions walk the rows of the Tables menu table and find its columns by heading, so menu
 * order is simply row order.
 */
#include "recwin/generic_record_tables.h"

#include <cstring>

#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "records/table_lookup.h"
#include "recwin/data/tables_menu_table.h"

using recwin_data::kTablesMenuTable;

std::vector<std::string> TablesMenuNames() {
  std::vector<std::string> names;
  const std::size_t name = kTablesMenuTable.Column("name");
  for (std::size_t row = 0; row < kTablesMenuTable.rows; ++row) names.emplace_back(kTablesMenuTable.Cell(row, name));
  return names;
}

bool IsBooksKeptTable(std::int16_t table) {
  const std::size_t name = kTablesMenuTable.Column("name"), books = kTablesMenuTable.Column("books");
  for (std::size_t row = 0; row < kTablesMenuTable.rows; ++row) {
    // Only the exact text "1" marks a table as kept; any other cell skips the row before its name
    // is looked up.
    if (std::strcmp(kTablesMenuTable.Cell(row, books), "1") != 0) continue;
    Str255 text;
    CToPStr(kTablesMenuTable.Cell(row, name), text);
    if (FindTableByName(text) == table) return true;
  }
  return false;
}
