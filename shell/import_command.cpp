#include "shell/import_command.h"

#include "foundation/message_texts.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "shell/command_line_app.h"

namespace {

ImportOperation gImportOperation = nullptr;
const ProcessStateReset kResetImportOperation([] { gImportOperation = nullptr; });

}  // namespace

void SetImportOperation(ImportOperation operation) { gImportOperation = operation; }

bool CShellApp::CommandImport(const AssociativeList& parameters) {
  if (!gImportOperation) {
    Str255 text;
    GetAutomationErrorText(text, kNotImplementedError);
    Reply(false, PStrToString(text), "");
    return true;
  }
  std::string output;
  const std::string error = gImportOperation(parameters.Lookup("data"), parameters.Lookup("file"),
                                             parameters.Lookup("map"), output, parameters);
  Reply(error.empty(), error, error.empty() ? output : std::string());
  return true;
}
