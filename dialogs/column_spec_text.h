// The column definition text of one list column as GetListContents answers it:
// "title|width[*]|alignment", the width in list units (pixels / pixelsPerUnit, rounded,
// written with six decimals: a list draws a unit at scale × 1.1 pixels, a grid at the
// scale), "*" after the stretch column's, L for no alignment.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

inline std::string ColumnSpecText(const std::string& title, std::int32_t width, double pixelsPerUnit, bool stretch,
                                  char alignment) {
  char units[64];
  std::snprintf(units, sizeof units, "%f", std::floor(width / pixelsPerUnit + 0.5));
  return title + "|" + units + (stretch ? "*" : "") + "|" + (alignment <= 'A' ? 'L' : alignment);
}
