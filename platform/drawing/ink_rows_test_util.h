// Tests' reading of what a picture shows: the bands of rows that hold dark pixels (a line of
// text each), for comparing a picture with another rendering of the same page.
#pragma once

#include <utility>
#include <vector>

#include "platform/drawing/graphics.h"

// The first and last row of each run of consecutive rows with a pixel darker than mid grey.
inline std::vector<std::pair<int, int>> InkBands(ImageSurface& image) {
  std::vector<std::pair<int, int>> bands;
  for (int y = 0; y < image.Height(); ++y) {
    bool ink = false;
    for (int x = 0; x < image.Width() && !ink; ++x) {
      const std::uint32_t p = image.Pixel(x, y);
      ink = ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) < 3 * 128;
    }
    if (!ink) continue;
    if (!bands.empty() && bands.back().second == y - 1)
      bands.back().second = y;
    else
      bands.push_back({y, y});
  }
  return bands;
}
