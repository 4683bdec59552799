// Record-source codes: the table codes of a report's For Each loops and of the lists of
// printed forms (data/tables/loop_sources.tsv), and their table numbers.
#pragma once

#include <cstdint>

// The table number of a record-source code: -1 for a loop over a list (no table), -2 for
// a code no table has (a damaged file).
std::int16_t ForEachToFile(std::int32_t code);
