// "measure": the size of a text in a font, for callers that lay out text themselves,
// measured on a small offscreen canvas of the output layer: "width = %0.1f, height = %d,
// lineheight = %d, leading = %d", the width on one line and the height wrapped in the box
// width (font Arial, size 11, style 0 and width 1000 unless given).
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "foundation/associative_list.h"
#include "output/canvas.h"
#include "shell/command_line_app.h"

namespace {

std::string ParameterOr(const AssociativeList& parameters, const char* name, const char* fallback) {
  std::string value = parameters.Lookup(name);
  return value.empty() ? std::string(fallback) : value;
}

}  // namespace

bool CShellApp::CommandMeasure(const AssociativeList& parameters) {
  const std::string font = ParameterOr(parameters, "font", "Arial");
  const float size = std::strtof(ParameterOr(parameters, "size", "11").c_str(), nullptr);
  const auto style = std::int16_t(std::atoi(ParameterOr(parameters, "style", "0").c_str()));
  const std::int32_t boxWidth = std::atoi(ParameterOr(parameters, "width", "1000").c_str());
  const std::string text = parameters.Lookup("text");

  auto canvas = MakeOffscreenCanvas(32, 32, true);
  canvas->CreateFont(font.c_str(), size, style);
  const auto length = std::int16_t(std::min<std::size_t>(text.size(), 32767));
  const float width = canvas->TextWidth(text.data(), length);
  Rect box{0, 0, boxWidth, 1000};
  canvas->MeasureWrappedText(text.data(), length, box, kAlignLeft);
  char reply[160];
  std::snprintf(reply, sizeof reply, "width = %0.1f, height = %d, lineheight = %d, leading = %d", double(width),
                int(box.bottom), int(canvas->mLineHeight), int(canvas->mLeading));
  Reply(true, "", reply);
  return true;
}
