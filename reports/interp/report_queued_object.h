// A picture or chart queued by a cell or a Chart part until the heading row it belongs to
// has printed (report_charts.cpp); the interpreter's queue owns it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "output/chart.h"
#include "reports/interp/report_interpreter.h"

struct CRGTerp::QueuedObject {
  std::int32_t tab = 0;           // 0-based column
  std::string picture;            // PNG bytes, or empty for a chart
  std::unique_ptr<Chart> chart;   // or null for a picture
  std::int32_t height = 0, width = 0;
  char alignment = 0;             // 'L', 'C', 'R', 'D' or 0
};
