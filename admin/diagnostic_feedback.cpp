#include "admin/diagnostic_feedback.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "platform/ui_port.h"

std::string FormatLine(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

void CDiagnosticFeedback::Log(std::string_view line) {
  if (mOutput) {
    mOutput->append(line);
    mOutput->append("\r\n");
    return;
  }
  const std::string text(line);
  LogMessage("%s", text.c_str());
}

void CProgressLogFeedback::Log(std::string_view line) {
  const std::string text(line);
  LogMessage("[ERROR] %s", text.c_str());
}

void CProgressLogFeedback::LogDetail(std::string_view line) {
  const std::string text(line);
  LogMessage("%s", text.c_str());
}

void CProgressLogFeedback::SetProgressMax(std::uint32_t maximum) {
  mMaximum = maximum;
  SetProgress(0);
}

void CProgressLogFeedback::SetProgress(std::uint32_t done) {
  if (HeadlessFlag) return;
  const int percent = mMaximum == 0 ? 0 : int(std::uint64_t(done) * 100 / mMaximum);
  CurrentUIPort().ProgressUpdate(percent > 100 ? 100 : percent, "");
}
