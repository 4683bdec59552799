/*
 * Three function pointers connect callers to routines installed at start-up. Each starts out null
 * and has one setter and one calling function, which tests the pointer first, so a call made
 * before installation is harmless: it answers with a failure text, does nothing, or returns an
 * empty string.
 */
#include "script/builtins/report_operation.h"

#include "foundation/process_state.h"
#include "platform/startup_code.h"

namespace {

ReportOperation gReportOperation = nullptr;
ReportOutputPreferencesRoutine gReportOutputPreferencesRoutine = nullptr;
SignatureListRoutine gSignatureListRoutine = nullptr;
// Clears all three pointers together; a pointer added above needs its line here as well.
const ProcessStateReset kResetReportOperation([] {
  gReportOperation = nullptr;
  gReportOutputPreferencesRoutine = nullptr;
  gSignatureListRoutine = nullptr;
});

}  // namespace

BV_STARTUP_CODE void SetReportOperation(ReportOperation operation) { gReportOperation = operation; }

bool RunReportOperation(const ReportOperationRequest& request, std::string& text) {
  // Emptied before the test, so the caller's earlier text can't be taken for the report's.
  text.clear();
  if (!gReportOperation) {
    text = "Not implemented";
    return false;
  }
  return gReportOperation(request, text);
}

BV_STARTUP_CODE void SetReportOutputPreferencesRoutine(ReportOutputPreferencesRoutine routine) {
  gReportOutputPreferencesRoutine = routine;
}

void ApplyReportOutputPreferences(const ReportOutputPreferences& preferences) {
  if (gReportOutputPreferencesRoutine) gReportOutputPreferencesRoutine(preferences);
}

BV_STARTUP_CODE void SetSignatureListRoutine(SignatureListRoutine routine) { gSignatureListRoutine = routine; }

std::string ListSignatures(const std::string& path, bool privileges) {
  return gSignatureListRoutine ? gSignatureListRoutine(path, privileges) : std::string();
}
