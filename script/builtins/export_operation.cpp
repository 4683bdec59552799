#include "script/builtins/export_operation.h"

#include "foundation/process_state.h"
#include "platform/startup_code.h"

namespace {

ExportOperation gExportOperation = nullptr;
const ProcessStateReset kResetExportOperation([] { gExportOperation = nullptr; });

}  // namespace

BV_STARTUP_CODE void SetExportOperation(ExportOperation operation) { gExportOperation = operation; }

std::string RunExportOperation(const ExportRequest& request, std::string& error) {
  if (!gExportOperation) {
    error = "Not implemented";
    return {};
  }
  error.clear();
  return gExportOperation(request, error);
}
