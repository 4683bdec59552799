// AnalysisSpec: the parameters the built-in Analyse hands to the analysis engine, which
// lies above the script library; the composition root installs the engine's
// RunAnalysisToText at start-up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CNameTable;

struct AnalysisSpec {
  struct Breakdown {
    std::int16_t table = 0;
    std::int16_t field = 0;   // 0: expression
    std::string expression;
  };
  struct Column {
    std::int32_t kind = 2;
    std::string heading;
  };
  std::int16_t sourceTable = 0;
  std::int16_t mode = 1;      // 1 a list, 2 a two-dimensional table
  std::uint32_t flags = 0x2000;
  std::uint32_t from = 0, to = 0;  // periods, or dates (seconds since 1904) with flag 0x10
  std::vector<Breakdown> breakdowns;  // at most 3
  std::vector<Column> columns;        // at most 15
  std::string search;
  std::string filter;
};

// The engine: the analysis's text, empty text when no records were selected, nothing when
// the search cannot be run. names: the caller's names (selection variables).
using AnalysisTextRoutine = std::optional<std::string> (*)(const AnalysisSpec& spec, CNameTable* names);
void SetAnalysisTextRoutine(AnalysisTextRoutine routine);
// Runs the installed engine; without one the answer is nothing.
std::optional<std::string> RunAnalysisToText(const AnalysisSpec& spec, CNameTable* names);
