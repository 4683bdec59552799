/*
 * Runs an export in one pass: the privilege is checked before any parameter is read, the
 * parameters become a request, and APIExport's result decides between three replies. Start and
 * limit stay text all the way to APIExport.
 */
#include "shell/export_command.h"

#include "documents/privileges.h"
#include "export/api_export.h"
#include "shell/command_line_app.h"

ExportRequest ExportRequestFromParameters(const AssociativeList& parameters) {
  ExportRequest request;
  request.table = parameters.Lookup("table");
  request.format = parameters.Lookup("format");
  request.search = parameters.Lookup("search");
  request.sort = parameters.Lookup("sort");
  request.descending = parameters.Lookup("direction") == "descending";
  request.start = parameters.Lookup("start");
  request.limit = parameters.Lookup("limit");
  request.output = parameters.Lookup("output");
  return request;
}

bool CShellApp::CommandExport(const AssociativeList& parameters) {
  if (!CheckPrivilege(kExportingPrivilege, true)) {
    Reply(false, "privilege violation", "");
    return true;
  }
  const ExportRequest request = ExportRequestFromParameters(parameters);
  std::string error;
  const std::string result = APIExport(request, error);
  if (!error.empty()) {
    Reply(false, error, "");
  } else if (!request.output.empty() && request.output != "tmp") {
    ReplyWithFile(result);
  } else {
    // An output of "tmp" also ends here, so its result goes back as reply text, not as a file
    // reply.
    Reply(true, "", result);
  }
  return true;
}
