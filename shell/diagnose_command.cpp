#include "shell/diagnose_command.h"

#include "documents/document_open.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "platform/startup_code.h"
#include "shell/command_line_app.h"
#include "shell/program_version.h"
#include "storage/file_spec.h"
#include "storage/file_spec_io.h"

namespace {

DiagnosticsRoutine gDiagnostics = nullptr;
const ProcessStateReset kResetDiagnostics([] { gDiagnostics = nullptr; });

}  // namespace

BV_STARTUP_CODE void SetDiagnosticsRoutine(DiagnosticsRoutine routine) { gDiagnostics = routine; }

bool CShellApp::CommandDiagnose(const AssociativeList& parameters) {
  LogMessage("Brantovale version %s", ProgramVersionNumber());
  std::string text;
  if (DocumentIsOpen() && gDiagnostics) text = gDiagnostics(LocalDocumentIsOpen());
  Reply(true, "", text);
  const std::string output = parameters.Lookup("output");
  CFileSpec spec;
  if (!output.empty() && (!spec.SetPath(output.c_str()) || WriteStringToFile(text, spec) != noErr))
    LogMessage("[ERROR] diagnose: could not write %s", output.c_str());
  return true;
}
