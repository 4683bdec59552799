// The import of the script built-in Import: the shared import operation (APIImport) with
// return_seq on, installed into the built-ins at start-up.
#pragma once

#include <string>

// APIImport of data with the map name (no file), return_seq = "true": the error text, the
// output text (the last sequence number written) in output.
std::string ImportForScript(const std::string& data, const std::string& map, std::string& output);
// Installs ImportForScript as the built-in Import's routine (the program's start-up).
void InstallScriptImport();
