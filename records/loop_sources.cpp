/*
 * Finds a record-source code's table number by scanning the rows in order; the first match wins
 * and -2 means none.
 */
#include "records/loop_sources.h"

#include <cstdlib>

#include "platform/tsv_table.h"
#include "records/data/tables/loop_sources_table.h"

using records_data_tables::kLoopSourcesTable;

std::int16_t ForEachToFile(std::int32_t code) {
  const TsvTable& t = kLoopSourcesTable;
  for (std::size_t i = 0; i < t.rows; ++i)
    if (std::atoi(t.Cell(i, t.Column("code"))) == code) return std::int16_t(std::atoi(t.Cell(i, t.Column("table"))));
  return -2;
}
