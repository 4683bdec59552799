#include "reports/report_preferences.h"

#include "foundation/process_state.h"

ReportPreferences gReportPreferences;

namespace {
const ProcessStateReset kResetReportPreferences([] { gReportPreferences = ReportPreferences(); });
}  // namespace
