// The shell's "import" command: the data, file and map parameters and the whole parameter
// list go to the shared import operation, which the import subsystem installs at start-up;
// the reply is its error text when there is one, else its output text, else nothing. The
// command first turns the request delay off, then refuses a read-only document and a user
// without the Importing privilege.
#pragma once

#include <string>

#include "foundation/associative_list.h"

// The shared import operation: the error text (empty on success); output is filled.
using ImportOperation = std::string (*)(const std::string& data, const std::string& path, const std::string& mapText,
                                        std::string& output, const AssociativeList& parameters);
// Installed by the composition root; null (the default) answers "Not implemented".
void SetImportOperation(ImportOperation operation);
