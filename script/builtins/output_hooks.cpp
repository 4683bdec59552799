#include "script/builtins/output_hooks.h"

#include "foundation/process_state.h"
#include "platform/startup_code.h"

namespace {

struct OutputHooks {
  SpoolFilePreviewRoutine preview = nullptr;
  ReportColumnWidthRoutine columnWidth = nullptr;
} gHooks;
const ProcessStateReset kResetOutputHooks([] { gHooks = {}; });

}  // namespace

BV_STARTUP_CODE void SetSpoolFilePreviewRoutine(SpoolFilePreviewRoutine routine) { gHooks.preview = routine; }
BV_STARTUP_CODE void SetReportColumnWidthRoutine(ReportColumnWidthRoutine routine) { gHooks.columnWidth = routine; }

bool ShowSpoolFilePreview(const std::string& title, const std::string& path, float scale) {
  return gHooks.preview && gHooks.preview(title, path, scale);
}

bool SetRunningReportColumnWidth(const std::string& pattern, std::int16_t points) {
  return gHooks.columnWidth && gHooks.columnWidth(pattern, points);
}
