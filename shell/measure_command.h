// The shell's "measure" command: the size of a text in a font, for callers that lay out
// text themselves. The measuring is the output layer's canvas, installed at start-up.
#pragma once

#include <cstdint>
#include <string>

struct TextMeasureRequest {
  std::string font;   // family name
  float size = 11;    // points
  std::int16_t style = 0;
  std::string text;
  std::int32_t boxWidth = 1000;  // width the text is wrapped in
};

struct TextMeasurement {
  float width = 0;            // the text on one line
  std::int32_t height = 0;    // the text wrapped in the box width
  std::int32_t lineHeight = 0;
  std::int32_t leading = 0;
};

using TextMeasurer = TextMeasurement (*)(const TextMeasureRequest& request);
// Installed by the composition root; without one "measure" answers "Not implemented".
void SetTextMeasurer(TextMeasurer measurer);

// The reply text: "width = %0.1f, height = %d, lineheight = %d, leading = %d".
std::string MeasurementText(const TextMeasurement& measurement);
