// The shared export operation as the layers below the export subsystem see it: the shell's
// "export" command and the script built-in Export hand it a request; the export subsystem
// installs the real operation at start-up.
#pragma once

#include <cstdint>
#include <string>

#include "records/data/tables/privilege_numbers.h"

// Texts as the caller gave them; start and limit are decimal texts (empty: from the first
// record, no limit).
struct ExportRequest {
  std::string table;     // a table name, "Table.Field[-]", or a whole-document kind
  std::string format;
  std::string search;
  std::string sort;
  bool descending = false;
  std::string start;
  std::string limit;
  std::string output;    // empty: answer with the text; "tmp": a temporary file; else a path
};

// Returns the reply text (the exported text or the path of the file written); error is
// empty on success, else the operation's error text.
using ExportOperation = std::string (*)(const ExportRequest& request, std::string& error);

// Installed by the composition root; null until then.
void SetExportOperation(ExportOperation operation);
// Runs the installed operation; without one, error is set and the reply is empty.
std::string RunExportOperation(const ExportRequest& request, std::string& error);
