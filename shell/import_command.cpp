// "import": the data, file and map parameters and the whole parameter list go to the import
// subsystem's APIImport; the reply is its error text when there is one, else its output
// text, else nothing. The command first turns the request delay off, then refuses a closed
// or read-only document and a user without the Importing privilege.
#include "documents/document_hooks.h"
#include "documents/privileges.h"
#include "foundation/request_delay.h"
#include "import/api_import.h"
#include "records/privileges.h"
#include "shell/command_line_app.h"
#include "shell/document_commands.h"

bool CShellApp::CommandImport(const AssociativeList& parameters) {
  // An import runs at full speed, and so does what follows it.
  DelayRequests(0);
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
  std::string output;
  const std::string error =
      APIImport(parameters.Lookup("data"), parameters.Lookup("file"), parameters.Lookup("map"), output, parameters);
  // Neither an error nor an output: the command answers nothing.
  if (!error.empty()) {
    Reply(false, error, "");
  } else if (!output.empty()) {
    Reply(true, "", output);
  }
  return true;
}
