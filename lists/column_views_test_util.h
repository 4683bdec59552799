// Test support for the column views of the account list: the fields and widths of a column
// table, the declaration's columns picked by position, and two saved views of the account
// table ("Codes": columns 0 and 1; "Types": columns 0, 2 and 1) in the open document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/column_declarations.h"
#include "dialogs/list_layout.h"
#include "dialogs/record_columns.h"
#include "records/schema_tables.h"
#include "scriptide/windows/resource_list_bytes.h"

namespace column_views_test {

constexpr std::int16_t kAccountsDeclaration = 998;

inline std::vector<std::int16_t> Fields(const ColumnTable& table) {
  std::vector<std::int16_t> fields;
  for (const RecordListColumn& column : table.columns) fields.push_back(column.field);
  return fields;
}

inline std::vector<std::int16_t> Widths(const ColumnTable& table) {
  std::vector<std::int16_t> widths;
  for (const RecordListColumn& column : table.columns) widths.push_back(column.width);
  return widths;
}

// The account list declaration's columns at these positions, the last one stretching.
inline ColumnTable PickAccountColumns(const std::vector<std::size_t>& positions) {
  const ColumnTable all = LoadColumnWidths(kAccountsDeclaration, 1.0);
  ColumnTable picked;
  for (std::size_t p : positions) picked.columns.push_back(all.columns.at(p));
  picked.stretch = static_cast<std::int16_t>(picked.columns.size() - 1);
  return picked;
}

// The fields of the account list's stored layout; none when it has none.
inline std::vector<std::int16_t> StoredAccountFields() {
  std::string bytes;
  if (!LoadStoredColumns(kAccountsDeclaration, bytes)) return {};
  std::size_t position = 0;
  ColumnTable table;
  return ReadColumnsResource(bytes, position, 1.0, table) ? Fields(table) : std::vector<std::int16_t>{};
}

inline void SaveAccountViews() {
  OwnedBlobList library;
  StoreColumnSet(library.list, "Codes", PickAccountColumns({0, 1}), 1.0);
  StoreColumnSet(library.list, "Types", PickAccountColumns({0, 2, 1}), 1.0);
  SaveColumnLibrary(kAccountTable, library.list);
}

}  // namespace column_views_test
