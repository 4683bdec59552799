// A table of texts compiled from a TSV data file of the repository (tools/gen_tsv_table.py,
// CMake bv_tsv_table): vocabularies, message texts and other tables kept as data.
// The texts are one array of zero-ended texts and the table holds offsets into it, not
// pointers: read-only data that the loader does not relocate, read only where it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct TsvTable {
  const char* text;              // every text of the table, each ended by a zero byte
  const std::uint32_t* offsets;  // into text: the column names, then row after row
  std::size_t rows;
  std::size_t columns;

  const char* ColumnName(std::size_t column) const { return text + offsets[column]; }
  const char* Cell(std::size_t row, std::size_t column) const {
    return text + offsets[(row + 1) * columns + column];
  }
  // The index of a named column; columns when there is none of that name.
  std::size_t Column(std::string_view name) const {
    for (std::size_t i = 0; i < columns; ++i)
      if (name == ColumnName(i)) return i;
    return columns;
  }
};
