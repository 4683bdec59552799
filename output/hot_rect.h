// CHotRect: a clickable area of output. A report makes one as the pending link of a line's
// columns and writes it to the spool; the spool reader makes one for each link it plays back
// and the preview follows it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/rect.h"

struct CHotRect {
  // Where the preview finds it: a link (table -1, its target text) or a link set (the
  // record table and the record set in its text form).
  Rect rect{0, 0, 0, 0};
  std::int16_t page = 0;
  std::int16_t table = -1;
  std::string target;
  std::string records;
  std::string tip;
  std::string extendedTip;
  std::string clickCoach;
  char key = 0;
  // Pending in a report line: the columns it covers and, for a link set, the record positions.
  std::int32_t column = 0;
  std::int32_t lastColumn = 0;
  std::vector<std::int32_t> recordPositions;
  bool isSet = false;
};
