// The run-time column table of a record list: one entry per column with its width in
// screen pixels, the field it shows (a field number, a negative virtual column of the
// list's class, or kCalculatedField for an expression), its alignment kind, a flag byte,
// its title and, for calculated columns, the expression. Built from a column declaration
// (column_declarations.h) or a stored layout (list_layout.h); owned by whoever holds it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr std::int16_t kCalculatedField = -128;

struct RecordListColumn {
  std::int16_t width = 0;    // pixels at the current screen scale
  std::int16_t field = 0;    // field number, negative virtual column, or kCalculatedField
  char kind = 'L';           // 'L', 'C', 'R' or 'D' (decimal figures)
  std::uint8_t flags = 0;    // 0 for columns made by this system
  std::optional<std::string> title;  // none: the column has no title
  std::string expression;    // a calculated column's expression text; empty otherwise

  bool IsCalculated() const { return field == kCalculatedField; }
  bool operator==(const RecordListColumn&) const = default;
};

// A list's columns with the index of the column that absorbs width changes (-1 none).
struct ColumnTable {
  std::vector<RecordListColumn> columns;
  std::int16_t stretch = -1;
  bool operator==(const ColumnTable&) const = default;
};
