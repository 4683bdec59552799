// Drop shadows of transparency layers. In graphics mode the canvas records a layer's
// drawing into a private spool document; when the layer ends the spool is played twice:
// first in grey onto a picture of the layer's bounds that is blurred and painted offset
// (the shadow), then onto the canvas itself (the content).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/rect.h"

class MCanvas;

// What the canvas keeps of an open layer: the shadow offsets (h to the right, v upward),
// the blur size, the bounds grown to hold the shadow, and the canvas's font scale.
struct ShadowRecord {
  std::int16_t hOffset = 0;
  std::int16_t vOffset = 0;
  std::int16_t size = 0;
  Rect bounds{0, 0, 0, 0};
  float fontScale = 0.75f;
};

// Plays a recorded layer onto target: with a record, the blurred grey shadow; without,
// the content itself.
void RenderSpoolToPNG(std::string_view text, MCanvas& target, const ShadowRecord* record);

// Blurs un-premultiplied ARGB pixels (width x height, row by row): a horizontal pass of
// weights 1 4 7 4 1 over 17 into the result, a vertical pass in place that also turns the
// colour grey, then every alpha halved. Outside pixels count as 0.
std::vector<std::uint32_t> BlurShadowBitmap(const std::vector<std::uint32_t>& source, int width, int height);

// Writes the pixels as a PNG of grey and alpha: grey = blue / 16, alpha = (green + red +
// alpha) / 3 of each pixel. False when the file cannot be written.
bool WriteGreyAlphaPNG(int width, int height, const std::vector<std::uint32_t>& pixels, const std::string& path);
