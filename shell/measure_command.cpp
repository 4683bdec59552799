#include "shell/measure_command.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/associative_list.h"
#include "foundation/process_state.h"
#include "platform/startup_code.h"
#include "shell/command_line_app.h"

namespace {

TextMeasurer sMeasurer = nullptr;
const ProcessStateReset kResetMeasurer([] { sMeasurer = nullptr; });

std::string ParameterOr(const AssociativeList& parameters, const char* name, const char* fallback) {
  std::string value = parameters.Lookup(name);
  return value.empty() ? std::string(fallback) : value;
}

}  // namespace

BV_STARTUP_CODE void SetTextMeasurer(TextMeasurer measurer) { sMeasurer = measurer; }

std::string MeasurementText(const TextMeasurement& measurement) {
  char text[160];
  std::snprintf(text, sizeof text, "width = %0.1f, height = %d, lineheight = %d, leading = %d",
                double(measurement.width), int(measurement.height), int(measurement.lineHeight),
                int(measurement.leading));
  return text;
}

bool CShellApp::CommandMeasure(const AssociativeList& parameters) {
  if (!sMeasurer) {
    Reply(false, "Not implemented", "");
    return true;
  }
  TextMeasureRequest request;
  request.font = ParameterOr(parameters, "font", "Arial");
  request.size = std::strtof(ParameterOr(parameters, "size", "11").c_str(), nullptr);
  request.style = std::int16_t(std::atoi(ParameterOr(parameters, "style", "0").c_str()));
  request.boxWidth = std::atoi(ParameterOr(parameters, "width", "1000").c_str());
  request.text = parameters.Lookup("text");
  Reply(true, "", MeasurementText(sMeasurer(request)));
  return true;
}
