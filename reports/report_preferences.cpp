#include "reports/report_preferences.h"

#include "foundation/process_state.h"
#include "script/builtins/report_operation.h"

ReportPreferences gReportPreferences;

namespace {
const ProcessStateReset kResetReportPreferences([] { gReportPreferences = ReportPreferences(); });
}  // namespace

void SetReportOutputPreferences(const ReportOutputPreferences& preferences) {
  if (!preferences.fontName.empty()) gReportPreferences.fontName = preferences.fontName;
  if (preferences.fontSize > 0) gReportPreferences.fontSize = preferences.fontSize;
  if (preferences.leading >= 0) gReportPreferences.leading = preferences.leading;
}
