// "diagnose": the administration layer's integrity checks of the open document, their
// lines as the reply and, with output=, written to that file too.
#include "admin/document_diagnostics.h"
#include "documents/document_open.h"
#include "foundation/log.h"
#include "shell/command_line_app.h"
#include "shell/program_version.h"
#include "storage/file_spec.h"
#include "storage/file_spec_io.h"

bool CShellApp::CommandDiagnose(const AssociativeList& parameters) {
  LogMessage("Brantovale version %s", ProgramVersionNumber());
  std::string text;
  if (DocumentIsOpen()) text = RunDocumentDiagnostics(LocalDocumentIsOpen());
  Reply(true, "", text);
  const std::string output = parameters.Lookup("output");
  CFileSpec spec;
  if (!output.empty() && (!spec.SetPath(output.c_str()) || WriteStringToFile(text, spec) != noErr))
    LogMessage("[ERROR] diagnose: could not write %s", output.c_str());
  return true;
}
