// A table of texts compiled from a TSV data file of the repository (tools/gen_tsv_table.py,
// CMake bv_tsv_table): vocabularies, message texts and other tables kept as data.
#pragma once

#include <cstddef>
#include <string_view>

struct TsvTable {
  const char* const* cells;  // row after row, `columns` cells each
  std::size_t rows;
  std::size_t columns;
  const char* const* columnNames;

  const char* Cell(std::size_t row, std::size_t column) const { return cells[row * columns + column]; }
  // The index of a named column; columns when there is none of that name.
  std::size_t Column(std::string_view name) const {
    for (std::size_t i = 0; i < columns; ++i)
      if (name == columnNames[i]) return i;
    return columns;
  }
};
