#include "shell/import_command.h"

#include "documents/document_hooks.h"
#include "documents/privileges.h"
#include "foundation/request_delay.h"
#include "foundation/message_texts.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/startup_code.h"
#include "records/privileges.h"
#include "shell/command_line_app.h"
#include "shell/document_commands.h"

namespace {

ImportOperation gImportOperation = nullptr;
const ProcessStateReset kResetImportOperation([] { gImportOperation = nullptr; });

}  // namespace

BV_STARTUP_CODE void SetImportOperation(ImportOperation operation) { gImportOperation = operation; }

bool CShellApp::CommandImport(const AssociativeList& parameters) {
  // An import runs at full speed, and so does what follows it.
  RequestDelay = 0;
  if (!DocumentIsOpen()) {
    Reply(false, "no document open", "");
    return true;
  }
  if (DocumentHooks().IsReadOnly()) {
    Reply(false, "document is read-only", "");
    return true;
  }
  if (!CheckPrivilege(kImportingPrivilege, true)) {
    Reply(false, "privilege violation", "");
    return true;
  }
  if (!gImportOperation) {
    Str255 text;
    GetAutomationErrorText(text, kNotImplementedError);
    Reply(false, PStrToString(text), "");
    return true;
  }
  std::string output;
  const std::string error = gImportOperation(parameters.Lookup("data"), parameters.Lookup("file"),
                                             parameters.Lookup("map"), output, parameters);
  // Neither an error nor an output: the command answers nothing.
  if (!error.empty()) {
    Reply(false, error, "");
  } else if (!output.empty()) {
    Reply(true, "", output);
  }
  return true;
}
