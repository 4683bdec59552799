// "doreport": runs a report through the report writer's DoReportOperation with
// the output settings its parameters carry, into a temporary file when the format asks for
// a file and no output path is given, and answers with the file or the report's text.
#include <cstdlib>
#include <string>

#include "foundation/name_utils.h"
#include "foundation/num_formatter.h"
#include "reports/report_preferences.h"
#include "reports/run/api_report.h"
#include "script/builtins/report_operation.h"
#include "shell/command_line_app.h"
#include "shell/default_font_name.h"

namespace {

// The canvas font scale of "dpi=72" (the single-precision value 0x3F855555).
constexpr float kSeventyTwoDPIScale = 25.0f / 24.0f;
constexpr int kMinFontSize = 4;
constexpr int kMaxFontSize = 71;

bool FormatWantsFile(const std::string& format) {
  for (const char* word : {"pdf", "html", "html-nocss", "xml", "png", "xml-noremote", "text", "text-bin"}) {
    if (format == word) return true;
  }
  return false;
}

}  // namespace

bool CShellApp::CommandDoReport(const AssociativeList& parameters) {
  ReportOperationRequest request;
  request.report = parameters.Lookup("report");
  request.format = parameters.Lookup("format");
  request.output = parameters.Lookup("output");
  request.from = parameters.Lookup("from");
  request.to = parameters.Lookup("to");
  request.title = parameters.Lookup("title");
  request.noRemote = parameters.Lookup("noremote") == "true";
  request.parameters = parameters;

  // Output settings, before anything else: the scale and plain numbers for this command,
  // the font and its size for the rest of the run.
  if (parameters.Lookup("dpi") == "72") request.fontScale = kSeventyTwoDPIScale;
  const std::string suppress = parameters.Lookup("suppressFormatting");
  StUnlocalisedNumbers plainNumbers(suppress == "1" || suppress == "true" || StartNumFormatter().mUnlocalised);
  ReportOutputPreferences preferences;
  const std::string font = parameters.Lookup("font");
  if (!font.empty()) {
    SetDefaultFontName(font);
    preferences.fontName = font;
  }
  const std::string size = parameters.Lookup("size");
  const long points = std::strtol(size.c_str(), nullptr, 10);
  if (points >= kMinFontSize && points <= kMaxFontSize) preferences.fontSize = std::int16_t(points);
  SetReportOutputPreferences(preferences);
  if (request.to.empty() && !request.from.empty()) request.to = request.from;

  if (!DocumentIsOpen()) {
    Reply(false, "no document open", "");
    return true;
  }
  const std::string leading = parameters.Lookup("leading");
  if (!leading.empty()) {
    ReportOutputPreferences lineLeading;
    lineLeading.leading = std::int16_t(std::strtol(leading.c_str(), nullptr, 10));
    SetReportOutputPreferences(lineLeading);
  }
  if (FormatWantsFile(request.format) && (request.output.empty() || request.output == "tmp")) {
    request.output = TempFileFor(request.format);
    if (request.output.empty()) {
      Reply(false, "can't create output file", "");
      return true;
    }
  }
  std::string text;
  if (!DoReportOperation(request, text)) {
    Reply(false, text, "");
  } else if (!request.output.empty()) {
    ReplyWithFile(request.output);
  } else {
    Reply(true, "", text);
  }
  return true;
}
